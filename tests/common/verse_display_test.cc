// The verse block on the screen (ShowVerse) and on the printer (PrintVerse).
#include "common/verse_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program.h"
#include "common/verse_record.h"
#include "common/verse_table.h"
#include "console/pc/console.h"
#include "console/pc/machine.h"
#include "tests/support/headless.h"
#include "tests/support/verse_fixture.h"

namespace common {
namespace {

using VerseDisplay = test_support::VerseFixture;

// The topic row of a block: the topic, then the reference from column 49.
std::string TopicRow(const std::string& topic, const std::string& reference) {
  // The subtraction is unsigned: a topic longer than 48 characters would wrap to a huge count and
  // make std::string throw. A topic of 4 characters gets 44 blanks.
  return topic + std::string(48 - topic.size(), ' ') + reference;
}

const std::string kReferenceRow = std::string(48, ' ') + "Ps 119:105 KJV";

// Rows() is indexed from 0 and Locate counts from 1, so the block that starts on screen row 4
// begins at rows[3]. Topic, blank, text, blank and reference fill rows 4 to 8 and leave the cursor
// on row 9.
TEST_F(VerseDisplay, OneLineBlockTakesFiveRowsFromTheCursor) {
  verse_table[3] = {"Word", "Ps 119:105 KJV", "Thy word is a lamp unto my feet."};
  // A result of -1 means that the lambda ran to its end; had the program been ended inside it, Run
  // would give the exit code instead.
  ASSERT_EQ(Run([&] {
              console::Locate(4, 1);
              ShowVerse(verse_table, 3);
            }),
            -1);
  const std::vector<std::string> rows = console::Rows();
  EXPECT_EQ(rows[2], "");
  EXPECT_EQ(rows[3], TopicRow("Word", "Ps 119:105 KJV"));
  EXPECT_EQ(rows[4], "");
  EXPECT_EQ(rows[5], "Thy word is a lamp unto my feet.");
  EXPECT_EQ(rows[6], "");
  EXPECT_EQ(rows[7], kReferenceRow);
  EXPECT_EQ(rows[8], "");
  EXPECT_EQ(console::CursorRow(), 9);
  EXPECT_EQ(console::CursorColumn(), 1);
}

TEST_F(VerseDisplay, PaddedRecordTextTakesSevenRows) {
  const std::string text =
      "Thy word is a lamp unto my feet, and a light unto my path. I have sworn, and I will "
      "perform it, that I will keep thy righteous judgments.";
  // The trip through the record bytes pads topic and reference to 16 characters and the text to
  // 224. The padding is broken into lines like the words, so a third, blank line appears, and the
  // block takes three text rows plus the same four others.
  verse_table[1] = FromRecordBytes(ToRecordBytes({"Word", "Ps 119:105 KJV", text}));
  ASSERT_EQ(Run([&] {
              console::Locate(1, 1);
              ShowVerse(verse_table, 1);
            }),
            -1);
  const std::vector<std::string> lines = BreakVerseLines(verse_table[1].text);
  ASSERT_EQ(lines.size(), 3u);
  const std::vector<std::string> rows = console::Rows();
  EXPECT_EQ(rows[0], TopicRow("Word            ", "Ps 119:105 KJV"));
  EXPECT_EQ(rows[2],
            "Thy word is a lamp unto my feet, and a light unto my path. I have sworn, and I");
  EXPECT_EQ(rows[3], "will perform it, that I will keep thy righteous judgments.");
  EXPECT_EQ(rows[4], "");  // the third line holds only the padding
  EXPECT_EQ(rows[5], "");
  EXPECT_EQ(rows[6], kReferenceRow);
  EXPECT_EQ(console::CursorRow(), 8);
}

TEST_F(VerseDisplay, EightyCharacterLinesTakeOneRowAndOnePrinterLineEach) {
  // One space, at 60: line 2 is the 80 characters after it, line 3 the next 80.
  std::string text;
  for (int p = 1; p <= 224; ++p) text += static_cast<char>('a' + p % 26);
  text[59] = ' ';
  verse_table[1] = {"Word", "Ps 1:1 KJV", text};
  ASSERT_EQ(Run([&] {
              console::Locate(1, 1);
              ShowVerse(verse_table, 1);
            }),
            -1);
  const std::vector<std::string> rows = console::Rows();
  EXPECT_EQ(rows[2], text.substr(0, 59));
  // A line of 80 characters fills its row to the last column. Showing it must not move the cursor
  // down twice, or the third line would land on rows[5] and the reference one row lower still.
  EXPECT_EQ(rows[3], text.substr(60, 80));
  EXPECT_EQ(rows[4], text.substr(140, 80));
  EXPECT_EQ(rows[5], "");
  EXPECT_EQ(rows[6], std::string(48, ' ') + "Ps 1:1 KJV");
  EXPECT_EQ(console::CursorRow(), 8);

  ASSERT_EQ(Run([&] { PrintVerse(settings, verse_table, 1); }), -1);
  // On paper the reference is not repeated under the text; the dashes follow the last text line
  // directly.
  EXPECT_EQ(
      keys().printer_lines,
      (std::vector<std::string>{TopicRow("Word", "Ps 1:1 KJV"), "", text.substr(0, 59),
                                text.substr(60, 80), text.substr(140, 80), std::string(79, '-')}));
}

TEST_F(VerseDisplay, EmptySlotShowsNothingAndLeavesTheCursor) {
  const std::string nul(1, '\0');
  // A missing topic or a missing reference is enough to make a slot empty, even when it holds
  // text.
  const VerseRecord empty_slots[] = {
      {"", "John 3:16", "text"}, {"Love", "", "text"}, FromRecordBytes("")};
  for (const VerseRecord& verse : empty_slots) {
    verse_table[5] = verse;
    ASSERT_EQ(Run([&] {
                console::Cls();
                // PrintVerse clears the screen and puts up a notice when it has something to
                // print, so a cursor still at row 7, column 12 shows that it returned before doing
                // so.
                console::Locate(7, 12);
                ShowVerse(verse_table, 5);
                PrintVerse(settings, verse_table, 5);
              }),
              -1);
    EXPECT_EQ(console::Rows(), std::vector<std::string>(25, ""));
    EXPECT_EQ(console::CursorRow(), 7);
    EXPECT_EQ(console::CursorColumn(), 12);
    EXPECT_TRUE(keys().printer_lines.empty());
  }
}

TEST_F(VerseDisplay, ShortTextPrintsWithoutTheDashedLine) {
  const std::string text(60, 'x');
  verse_table[2] = {"Love", "1 John 4:8 KJV", text};
  console::Color(7, 0);
  console::Print("something on the screen");
  ASSERT_EQ(Run([&] { PrintVerse(settings, verse_table, 2); }), -1);
  EXPECT_EQ(keys().printer_lines,
            (std::vector<std::string>{TopicRow("Love", "1 John 4:8 KJV"), "", text}));

  // The blinking notice on a cleared screen; the other-text colour is left in force.
  std::vector<std::string> screen(25, "");
  // Index 9 is screen row 10, and the 14 characters of the notice cover columns 5 to 18; the
  // colour is checked at both ends. Adding 16 to a foreground colour makes it blink.
  screen[9] = "    PRINTING . . .";
  EXPECT_EQ(console::Rows(), screen);
  EXPECT_EQ(console::machine().screen().text.at(10, 5).fg, 15 + 16);
  EXPECT_EQ(console::machine().screen().text.at(10, 18).fg, 15 + 16);
  EXPECT_EQ(console::machine().screen().text.fg, 15);
  EXPECT_EQ(console::machine().screen().text.bg, 0);
}

TEST_F(VerseDisplay, RecordTextPrintsTheDashedLine) {
  const std::string words =
      "Thy word is a lamp unto my feet, and a light unto my path. I have sworn, and I will "
      "perform it, that I will keep thy righteous judgments.";
  verse_table[1] = FromRecordBytes(ToRecordBytes({"Word", "Ps 119:105 KJV", words}));
  ASSERT_EQ(Run([&] { PrintVerse(settings, verse_table, 1); }), -1);
  // The printer lines keep the blanks that pad the reference to 16 characters, whereas the screen
  // rows are compared without trailing blanks.
  std::vector<std::string> expected{TopicRow("Word            ", "Ps 119:105 KJV  "), ""};
  for (const std::string& line : BreakVerseLines(verse_table[1].text)) expected.push_back(line);
  expected.push_back(std::string(79, '-'));
  // Topic, blank line, three text lines and the dashes. The third text line holds only padding but
  // is still printed.
  ASSERT_EQ(expected.size(), 6u);
  EXPECT_EQ(keys().printer_lines, expected);
}

}  // namespace
}  // namespace common
