// F9: a key word looked for in the back review file.
#pragma once

#include <string>

#include "common/program.h"
#include "common/verse_table.h"

namespace params {

// Letters a to z become A to Z, in place; every other byte (digits, punctuation, blanks, codes
// of 123 and above, NUL) stays as it is.
void FoldToCapitals(std::string& text);

// Asks for the key word and the field, and shows (and prints) every matching record.
void WordSearch(const common::Settings& settings, const common::ProgramValues& program,
                common::VerseTable& verse_table);

}  // namespace params
