// Line input: editing the answer on the screen, and the item forms' "?Redo from start".
#include <gtest/gtest.h>

#include <string>

#include "console/pc/console.h"
#include "console/pc/machine.h"
#include "tests/support/headless_fixture.h"

namespace {

using console::Extended;
using console::kScanEnd;
using console::kScanHome;
using console::kScanLeft;
using console::kScanRight;
using console::RowText;

class LineInputTest : public test_support::HeadlessTest {};

// Each case types its keys, then Enter, and compares both the answer and the beeps. A beep marks a
// key that was refused; an editing key with nothing to do, such as backspace at the start, stays
// silent.
TEST_F(LineInputTest, EditingKeys) {
  struct Case {
    const char* name;
    std::function<void(console::Headless&)> keys;
    std::string answer;
    int beeps;
  };
  // For "other keys beep" the refused keys are Tab, F1 and the extended key 83, which makes 3, and
  // the answer keeps just "ab". In the last case 255 characters fill the answer, so "y" and "z"
  // beep once each and are dropped.
  const Case cases[] = {
      {"typed as is", [](auto& k) { k.Type("  Hello, World  "); }, "  Hello, World  ", 0},
      {"backspace deletes before the cursor", [](auto& k) { k.Type("abc\b\bx"); }, "ax", 0},
      {"backspace at the start does nothing",
       [](auto& k) { k.Type("ab").Press(Extended(kScanHome)).Type("\b"); }, "ab", 0},
      {"left and right move; typing inserts",
       [](auto& k) {
         // After "ac", Left puts the cursor on "c" and "b" goes in before it. The first Right
         // passes "c"; the second is already at the end and neither moves nor beeps, so "d" is
         // appended.
         k.Type("ac")
             .Press(Extended(kScanLeft))
             .Type("b")
             .Press(Extended(kScanRight))
             .Press(Extended(kScanRight))
             .Type("d");
       },
       "abcd", 0},
      {"home and end",
       [](auto& k) {
         k.Type("bc").Press(Extended(kScanHome)).Type("a").Press(Extended(kScanEnd)).Type("d");
       },
       "abcd", 0},
      {"escape clears", [](auto& k) { k.Type("junk\x1bok"); }, "ok", 0},
      {"other keys beep",
       [](auto& k) { k.Type("a\t").Press(console::FKey(1)).Press(Extended(83)).Type("b"); }, "ab",
       3},
      {"high bytes are typed", [](auto& k) { k.Type("caf\x82"); }, "caf\x82", 0},
      {"at most 255 characters", [](auto& k) { k.Type(std::string(255, 'x')).Type("yz"); },
       std::string(255, 'x'), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new back-end for each case starts the beep count at zero: the case with 3 beeps is
    // followed by one that expects none.
    console::Headless& k = console::UseHeadless();
    c.keys(k);
    k.Type("\r");
    EXPECT_EQ(console::LineInput(), c.answer);
    EXPECT_EQ(k.beeps, c.beeps);
  }
}

// The answer starts in column 30 of 40, which leaves 11 cells on row 3. Of the 14 letters,
// "abcdefghijk" fills them and "lmn" goes on to row 4, leaving the cursor in column 4.
TEST_F(LineInputTest, AnswerIsEditedInPlaceAndTheCursorMovesToTheNextLine) {
  console::Width(40);
  console::Locate(3, 30);
  // The checks are queued as part of the script, so they run inside LineInput while the answer is
  // still being edited. That is the one moment the visible cursor can be seen; it is hidden again
  // once LineInput returns.
  keys().Type("abcdefghijklmn").Then([] {
    EXPECT_EQ(RowText(3), std::string(29, ' ') + "abcdefghijk");
    EXPECT_EQ(RowText(4), "lmn");
    EXPECT_EQ(console::CursorRow(), 4);
    EXPECT_EQ(console::CursorColumn(), 4);
    EXPECT_TRUE(console::machine().screen().text.cursor_visible);
  });
  // Five backspaces cut 14 letters to 9, so the answer shrinks back over the row boundary and row
  // 4 must be blanked too.
  keys().Type("\b\b\b\b\b").Then([] {
    EXPECT_EQ(RowText(3), std::string(29, ' ') + "abcdefghi");  // erased as it shrank
    EXPECT_EQ(RowText(4), "");
  });
  keys().Type("\r");
  EXPECT_EQ(console::LineInput(), "abcdefghi");
  // The answer now ends on row 3, so Enter leads to row 4 and not to the row below its longest
  // extent.
  EXPECT_EQ(console::CursorRow(), 4);
  EXPECT_EQ(console::CursorColumn(), 1);
  EXPECT_FALSE(console::machine().screen().text.cursor_visible);
}

// Ten characters from column 31 end exactly in column 40. Filling the last column and pressing
// Enter must together move down one row, to 6, and not two.
TEST_F(LineInputTest, AnswerEndingInTheLastColumnMovesDownOneRow) {
  console::Width(40);
  console::Locate(5, 31);
  keys().Type("0123456789\r");
  EXPECT_EQ(console::LineInput(), "0123456789");
  EXPECT_EQ(console::CursorRow(), 6);
  EXPECT_EQ(console::CursorColumn(), 1);
}

// Columns 35 to 40 take "abcdef", and the rest needs a row below 24. The screen scrolls during
// typing, so the start of the answer moves up to row 23 and the editor has to follow it there.
TEST_F(LineInputTest, LongAnswerAtTheBottomScrolls) {
  console::Width(40);
  console::Locate(1, 1);
  console::Print("top");
  console::Locate(24, 35);
  keys().Type("abcdefghij").Then([] {
    EXPECT_EQ(RowText(23), std::string(34, ' ') + "abcdef");
    EXPECT_EQ(RowText(24), "ghij");
  });
  keys().Type("\r");
  EXPECT_EQ(console::LineInput(), "abcdefghij");
  EXPECT_EQ(RowText(1), "");  // scrolled off
  EXPECT_EQ(console::CursorRow(), 24);
}

// The flag decides whether "? " follows the prompt. Without it the answer starts directly after
// the last letter, hence "Namey".
TEST_F(LineInputTest, PromptWithQuestionMark) {
  keys().Type("x\r");
  EXPECT_EQ(console::InputText("Name", true), "x");
  EXPECT_EQ(RowText(1), "Name? x");
  keys().Type("y\r");
  EXPECT_EQ(console::InputText("Name", false), "y");
  EXPECT_EQ(RowText(2), "Namey");
}

// An unquoted item loses the blanks at both ends, while quotes keep blanks and commas inside them.
// A missing closing quote is accepted, but then the trailing blanks go. An empty answer is valid
// and gives "" or 0.
TEST_F(LineInputTest, ItemForms) {
  struct Case {
    const char* answer;
    std::string item;
  };
  const Case texts[] = {
      {"  plain text  ", "plain text"},
      {"\" quoted, with comma \"  ", " quoted, with comma "},
      {"\"unclosed  ", "unclosed"},
      {"", ""},
  };
  for (const Case& c : texts) {
    SCOPED_TRACE(c.answer);
    console::UseHeadless().Type(c.answer).Type("\r");
    EXPECT_EQ(console::InputText("", false), c.item);
    // A refused answer would print its message on row 2, so a blank row shows that the first
    // answer was taken.
    EXPECT_EQ(RowText(2), "");  // no redo
  }
  const std::pair<const char*, double> numbers[] = {
      {" 12 ", 12}, {"-1.5", -1.5}, {"", 0}, {"1e2", 100}, {".5", 0.5}};
  for (const auto& [answer, value] : numbers) {
    SCOPED_TRACE(answer);
    console::UseHeadless().Type(answer).Type("\r");
    EXPECT_DOUBLE_EQ(console::InputNumber("", false), value);
  }
}

// A comma outside quotes, or text after a closing quote, makes the whole answer invalid. The
// message goes on the next row and the prompt is printed again below it.
TEST_F(LineInputTest, RedoFromStart) {
  const char* bad_texts[] = {"a,b", "\"a\" b", "\"a\",b"};
  for (const char* answer : bad_texts) {
    SCOPED_TRACE(answer);
    // The first Enter sends the bad answer; "good" is there for the second prompt, which would
    // otherwise find the script empty.
    console::UseHeadless().Type(answer).Type("\rgood\r");
    EXPECT_EQ(console::InputText("Word", true), "good");
    EXPECT_EQ(RowText(1), std::string("Word? ") + answer);
    EXPECT_EQ(RowText(2), "?Redo from start");
    EXPECT_EQ(RowText(3), "Word? good");
  }
  // The number form needs the whole answer to be one number. Val would read the leading 12 of
  // "12x" and ignore the rest; here the same text is refused.
  const char* bad_numbers[] = {"12x", "1 2", "abc", "1,2", "\"5\""};
  for (const char* answer : bad_numbers) {
    SCOPED_TRACE(answer);
    console::UseHeadless().Type(answer).Type("\r7\r");
    EXPECT_DOUBLE_EQ(console::InputNumber("N", true), 7);
    EXPECT_EQ(RowText(2), "?Redo from start");
    EXPECT_EQ(RowText(3), "N? 7");
  }
}

// The printout is made at the moment of the key, so it holds "ab" without the later "c". F12
// leaves no trace in the answer and does not end the input.
TEST_F(LineInputTest, F12DuringInputPrintsTheScreen) {
  keys().Type("ab").Press(console::Extended(console::kScanF12)).Type("c\r");
  EXPECT_EQ(console::LineInput(), "abc");
  ASSERT_FALSE(keys().printer_lines.empty());
  EXPECT_EQ(keys().printer_lines[0], "ab");
}

}  // namespace
