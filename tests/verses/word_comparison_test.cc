// What was typed against the verse, word by word: the words marked on each side and the count.
#include "verses/word_comparison.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using verses::CompareWords;
using verses::WordSpan;
using namespace std::string_literals;

// A line under `text` with "^" under the bytes of the spans, trailing blanks removed.
std::string MarksUnder(std::string_view text, const std::vector<WordSpan>& spans) {
  // One blank per byte of the text, so an offset in the marks is the same offset in the text.
  // Nothing checks the index below, so the spans have to lie within the text they are drawn under.
  std::string marks(text.size(), ' ');
  for (const WordSpan& span : spans) {
    for (std::size_t at = span.begin; at < span.end; ++at) marks[at] = '^';
  }
  // With no span the search returns npos, and npos + 1 wraps to 0, which gives an empty string; ""
  // in a case therefore means that nothing is marked. For "Amen." with its one word marked, the
  // last mark is at 4 and five characters stay.
  return marks.substr(0, marks.find_last_not_of(' ') + 1);
}

TEST(WordComparison, MarksAndCounts) {
  struct Case {
    const char* name;
    // Each marks string lines up with the text before it, from its first byte, and must not end in
    // blanks, because MarksUnder cuts them off.
    std::string verse, verse_marks;
    std::string typed, typed_marks;
    std::string summary;
  };
  const std::string kRom = "For all have sinned, and come short of the glory of God;";
  // Literals are split after a hex escape where the next letter could be read as a further hex
  // digit. The s suffix keeps what follows the \0, which a plain literal would lose on becoming a
  // string.
  const std::vector<Case> cases = {
      {"typed perfectly", kRom, "", kRom, "", "12 of 12 words"},
      {"case, punctuation and spacing ignored", kRom, "",
       "for   ALL have sinned and come\tshort of the glory of god.", "", "12 of 12 words"},
      {"nothing typed: every word missed", kRom,
       "^^^ ^^^ ^^^^ ^^^^^^^ ^^^ ^^^^ ^^^^^ ^^ ^^^ ^^^^^ ^^ ^^^^", "", "", "0 of 12 words"},
      {"one word left out marks no other", kRom,
       "        ^^^^",  //
       "For all sinned, and come short of the glory of God;", "", "11 of 12 words"},
      {"a word wrong: marked on both sides", kRom,
       "             ^^^^^^^",  //
       "For all have sined, and come short of the glory of God;", "             ^^^^^^",
       "11 of 12 words"},
      {"a word added", kRom, "", "For all men have sinned, and come short of the glory of God;",
       "        ^^^", "12 of 12 words"},
      {"words swapped: the earlier typed word kept", "Jesus wept.", "^^^^^", "wept Jesus",
       "     ^^^^^", "1 of 2 words"},
      {"a repeated word matches its first place", "Holy, holy, holy, is the LORD",
       "      ^^^^^ ^^^^^", "holy is the lord", "", "4 of 6 words"},
      {"punctuation alone is no word; an apostrophe is ignored", "the LORD's name -- for ever", "",
       "the lords name for ever", "", "5 of 5 words"},
      {"control glyphs ignored, blank glyphs part words",
       "love\x01 one\xff"
       "another\0end"s,
       "", "love one another end", "", "4 of 4 words"},
      {"a run of control glyphs alone is no word", "grace \x02\x03 peace", "", "grace peace", "",
       "2 of 2 words"},
      {"accented capitals are the same letters",
       "caf\x82 \x9a"
       "ber",
       "",
       "CAF\x90 \x81"
       "BER",
       "", "2 of 2 words"},
      {"digits count as letters do", "Psalm 23", "      ^^", "psalm 32", "      ^^",
       "1 of 2 words"},
      {"a verse of no words", "", "", "hello", "^^^^^", "0 of 0 words"},
      {"one word", "Amen.", "^^^^^", "", "", "0 of 1 word"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The typed text goes first; swapping the arguments would swap the missed and the extra words.
    const verses::WordComparison result = CompareWords(c.typed, c.verse);
    EXPECT_EQ(MarksUnder(c.verse, result.missed), c.verse_marks);
    EXPECT_EQ(MarksUnder(c.typed, result.extra), c.typed_marks);
    EXPECT_EQ(verses::ComparisonSummary(result), c.summary);
  }
}

// The count is the length of a longest common subsequence: each verse word is either typed or
// marked, and each typed word either counted or marked.
TEST(WordComparison, EveryWordIsCountedOrMarked) {
  const std::string verse =
      "And we know that all things work together for good to them that love God, to them who "
      "are the called according to his purpose.";
  const std::string typed =
      "and we know that all things work for the good to them that love god to them that are "
      "called according to purpose his";
  const verses::WordComparison result = CompareWords(typed, verse);
  EXPECT_EQ(result.verse_words, 25);
  // This is the number of verse words matched, not of words typed: 24 were typed, and "the",
  // "that" and one of the swapped "purpose his" find no partner in order.
  EXPECT_EQ(result.typed_words, 21);
  // One span for each missed word, 25 - 21 = 4: "together", "who", "the" and one of "his purpose".
  EXPECT_EQ(result.verse_words - result.typed_words, static_cast<int>(result.missed.size()));
  EXPECT_EQ(24 - result.typed_words, static_cast<int>(result.extra.size()));  // 24 typed words
  EXPECT_EQ(verses::ComparisonSummary(result), "21 of 25 words");
}

}  // namespace
