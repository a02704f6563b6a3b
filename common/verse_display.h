// Laying a verse out on the screen and on the printer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/program.h"
#include "common/verse_table.h"

namespace common {

// Where a line of a verse stands in its text: `count` bytes from byte `first` (from 0).
struct VerseLineSpan {
  std::size_t first = 0, count = 0;
  bool operator==(const VerseLineSpan&) const = default;
};
// The one to three lines in which a verse text is shown and printed, as places in the text and
// as the texts themselves.
std::vector<VerseLineSpan> BreakVerseSpans(std::string_view text);
std::vector<std::string> BreakVerseLines(std::string_view text);

// ShowVerse's block: the topic row, an empty row, then the lines of the text from column 1, line k
// (from 0) kVerseTextRow + k rows below the topic row.
inline constexpr int kVerseTextRow = 2;
// Shows a slot of the verse table from the cursor on an 80-column screen.
void ShowVerse(const VerseTable& verse_table, int slot);
// Prints a slot of the verse table, with the printing notice on the screen.
void PrintVerse(const common::Settings& settings, const VerseTable& verse_table, int slot);

}  // namespace common
