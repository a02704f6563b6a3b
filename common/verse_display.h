// Laying a verse out on the screen and on the printer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/program.h"
#include "common/verse_table.h"

namespace common {

// The one to three lines in which a verse text is shown and printed.
std::vector<std::string> BreakVerseLines(std::string_view text);
// Shows a slot of the verse table from the cursor on an 80-column screen.
void ShowVerse(const VerseTable& verse_table, int slot);
// Prints a slot of the verse table, with the printing notice on the screen.
void PrintVerse(const common::Settings& settings, const VerseTable& verse_table, int slot);

}  // namespace common
