// The verse record's 256-byte form and the line breaking of a verse text.
#include "common/verse_record.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "common/verse_display.h"
#include "common/verse_table.h"
#include "console/pc/errors.h"

namespace common {
namespace {

// A text of `length` characters with spaces at the given positions (counted from 1); every
// other position holds a letter that varies with the position, so a misplaced cut shows.
std::string TextWithSpaces(int length, std::initializer_list<int> spaces) {
  // Position p is stored at index p - 1, so each space position must lie in 1 to `length`. The
  // letters run from 'b' at p = 1 to 'a' at p = 26, then repeat.
  std::string text;
  for (int p = 1; p <= length; ++p) text += static_cast<char>('a' + p % 26);
  for (int p : spaces) text[p - 1] = ' ';
  return text;
}

// Positions first to last (counted from 1) of a text.
std::string Positions(const std::string& text, int first, int last) {
  // Both ends are included: 61 to 80 becomes offset 60 and 20 characters.
  return text.substr(first - 1, last - first + 1);
}

TEST(BreakVerseLines, FollowsTheBreakingSteps) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::pair<int, int>> lines;  // each line as its first and last position
  };
  const std::string padded =
      std::string(
          "The LORD is my shepherd; I shall not want. He maketh me to lie down in green "
          "pastures: he leadeth me beside the still waters.")
          .append(224 - 125, ' ');
  // The verse itself is 125 characters, so 99 spaces follow; a miscount would shift the lines
  // expected of it below.
  ASSERT_EQ(padded.size(), 224u);
  // A gap between two pairs is the character used up by the break. With no space to break at, the
  // first break still drops position 49, a letter, while the second cuts after eighty characters
  // and drops nothing, so 129 is followed by 130. The third line also stops at eighty: in the last
  // case positions 210 to 224 appear in no line.
  const Case cases[] = {
      {"79 characters take one line", TextWithSpaces(79, {10, 60}), {{1, 79}}},
      {"80 characters with the only space at 60", TextWithSpaces(80, {60}), {{1, 59}, {61, 80}}},
      {"120 characters, no space in 50 to 80, break at 49",
       TextWithSpaces(120, {30, 100}),
       {{1, 48}, {50, 120}}},
      {"a space at 80 leaves an empty second line", TextWithSpaces(80, {80}), {{1, 79}, {81, 80}}},
      {"224 characters with spaces every ten",
       TextWithSpaces(224, {10,  20,  30,  40,  50,  60,  70,  80,  90,  100, 110,
                            120, 130, 140, 150, 160, 170, 180, 190, 200, 210, 220}),
       {{1, 79}, {81, 159}, {161, 224}}},
      {"length exactly b1 + 80 looks for a second break",
       TextWithSpaces(140, {60, 130}),
       {{1, 59}, {61, 129}, {131, 140}}},
      {"no space in b1+1 to b1+80: eighty characters, then the rest up to 80",
       TextWithSpaces(224, {60}),
       {{1, 59}, {61, 140}, {141, 220}}},
      {"no space at all", TextWithSpaces(224, {}), {{1, 48}, {50, 129}, {130, 209}}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected;
    std::vector<VerseLineSpan> expected_spans;
    for (auto [first, last] : c.lines) {
      // A pair such as {81, 80} stands for an empty line.
      expected.push_back(first > last ? "" : Positions(c.text, first, last));
      // Spans count from 0 and hold a length: {61, 80} becomes {60, 20}, and the empty {81, 80}
      // becomes {80, 0}.
      expected_spans.push_back(
          {static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)});
    }
    EXPECT_EQ(BreakVerseLines(c.text), expected) << c.name;
    EXPECT_EQ(BreakVerseSpans(c.text), expected_spans) << c.name;
  }

  // A short verse padded to 224 (as read from a record) takes three lines, the last blank.
  const std::vector<std::string> lines = BreakVerseLines(padded);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "The LORD is my shepherd; I shall not want. He maketh me to lie down in green");
  // The first break is the space at 77. The second is sought in 78 to 157 and falls on the last
  // padding space there, 157, so this line keeps 78 to 156: 48 characters of verse and 31 spaces.
  // That leaves 158 to 224, 67 spaces, for the third.
  EXPECT_EQ(lines[1], "pastures: he leadeth me beside the still waters." + std::string(31, ' '));
  EXPECT_EQ(lines[2], std::string(67, ' '));
}

TEST(BreakVerseLines, EmptyTextIsOneEmptyLine) {
  EXPECT_EQ(BreakVerseLines(""), std::vector<std::string>{""});
}

TEST(VerseRecordForm, RoundTripPadsAndCuts) {
  const VerseRecord full{"ABCDEFGHIJKLMNOP", "Phil 4:13 KJV   ", "I can do all things"};
  const std::string bytes = ToRecordBytes(full);
  ASSERT_EQ(bytes.size(), 256u);
  EXPECT_EQ(bytes.substr(0, 16), "ABCDEFGHIJKLMNOP");  // 16 characters: no padding
  EXPECT_EQ(bytes.substr(16, 16), "Phil 4:13 KJV   ");
  EXPECT_EQ(bytes.substr(32), "I can do all things" + std::string(224 - 19, ' '));

  // Reading does not trim: the padding added by ToRecordBytes comes back as part of the text.
  const VerseRecord back = FromRecordBytes(bytes);
  EXPECT_EQ(back.topic, "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(back.reference, "Phil 4:13 KJV   ");
  EXPECT_EQ(back.text.size(), 224u);
  EXPECT_EQ(back.text.substr(0, 19), "I can do all things");

  // Longer fields are cut; bytes of code page 437 above 127 pass unchanged.
  const VerseRecord wide{std::string(20, 'T'), "Caf\x82 1:1" + std::string(12, 'R'),
                         std::string(230, '\x81')};
  const VerseRecord cut = FromRecordBytes(ToRecordBytes(wide));
  EXPECT_EQ(cut.topic, std::string(16, 'T'));
  // The first part is 8 bytes, so 8 of the 12 R's fit in the 16-byte field.
  EXPECT_EQ(cut.reference, "Caf\x82 1:1" + std::string(8, 'R'));
  EXPECT_EQ(cut.text, std::string(224, '\x81'));
}

TEST(VerseRecordForm, ShortOrMissingBytesAreZeroBytes) {
  // Bytes absent on reading become zeros, whereas short fields are padded with spaces on writing.
  // That difference is what tells a blank record from a written one.
  const VerseRecord blank = FromRecordBytes("");
  EXPECT_EQ(blank.topic, std::string(16, '\0'));
  EXPECT_EQ(blank.reference, std::string(16, '\0'));
  EXPECT_EQ(blank.text, std::string(224, '\0'));
  EXPECT_TRUE(IsBlankRecord(blank));
  EXPECT_TRUE(IsEmptySlot(blank));
  EXPECT_FALSE(IsBlankRecord(FromRecordBytes(ToRecordBytes({"T", "R", "X"}))));
}

TEST(VerseRecordForm, EmptySlots) {
  // Built by count because a plain "\0" literal would convert to an empty string.
  const std::string nul(1, '\0');
  EXPECT_TRUE(IsEmptySlot({"", "John 3:16", "x"}));
  EXPECT_TRUE(IsEmptySlot({"Love", "", "x"}));
  // A leading zero byte is enough, whatever follows it. Either topic or reference can make the
  // slot empty; the text does not count.
  EXPECT_TRUE(IsEmptySlot({nul + "x", "John 3:16", "x"}));
  EXPECT_TRUE(IsEmptySlot({"Love", nul, "x"}));
  EXPECT_FALSE(IsEmptySlot({"Love", "John 3:16", ""}));
  EXPECT_FALSE(IsBlankRecord({"Love", "", ""}));  // blank means a reference starting with 0
}

TEST(VerseTable, SlotsOutsideZeroToFortyOneAreSubscriptsOutOfRange) {
  VerseTable table;
  table[0].topic = "first";
  table[kSpareSlot].topic = "spare";
  EXPECT_EQ(table[kSpareSlot].topic, "spare");
  table.Clear();
  EXPECT_EQ(table[0], VerseRecord{});
  std::vector<console::Failure> failures;
  // The handler returns, so the assignments below still run and need somewhere harmless to land.
  console::OnError([&](const console::Failure& failure) { failures.push_back(failure); });
  table[kSpareSlot + 1].topic = "lost";
  table[-1].topic = "lost";
  // The handler refers to the local `failures`, so it is removed before an ASSERT can leave the
  // test.
  console::OnError(nullptr);
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].error, console::kSubscriptOutOfRange);
  EXPECT_EQ(failures[0].detail, "verse table slot 42 does not exist");
  EXPECT_EQ(failures[1].detail, "verse table slot -1 does not exist");
  // The two lost writes must not have reached a real slot, the spare one included.
  for (int slot = 0; slot <= kSpareSlot; ++slot) EXPECT_EQ(table[slot], VerseRecord{});
}

}  // namespace
}  // namespace common
