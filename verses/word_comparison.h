// What was typed against the verse, word by word: the help the drill gives for grading when the
// comparison is on. A pure routine of two texts of code page 437 bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace verses {

// A word where it stands in its text: bytes `begin` up to `end` (from 0), the punctuation that
// clings to it included.
struct WordSpan {
  std::size_t begin = 0, end = 0;
  bool operator==(const WordSpan&) const = default;
};

struct WordComparison {
  std::vector<WordSpan> missed;  // the verse's words the typing lacks or got wrong, in order
  std::vector<WordSpan> extra;   // the typed words that are not the verse's, in order
  int verse_words = 0;           // the words of the verse
  int typed_words = 0;           // of them, those the typing has, in their order
};

// Compares the words of `typed` with those of `verse`. Words are separated by blanks (space, NUL,
// 255 and the bytes 9 to 13); within a word only letters and digits count, case ignored, so a
// run of punctuation or of control glyphs alone is no word. The two lists of words are aligned
// by a longest common subsequence, so one word missed or added marks no other; of equal
// alignments the one matching the earliest words is taken.
WordComparison CompareWords(std::string_view typed, std::string_view verse);

// The summary of a comparison: "23 of 25 words" ("1 of 1 word").
std::string ComparisonSummary(const WordComparison& comparison);

}  // namespace verses
