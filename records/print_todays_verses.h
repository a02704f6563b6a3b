// F8: today's verses on the printer.
#pragma once

#include "shell/common/program.h"
#include "verses/common/verse_table.h"

namespace records {

// The printout menu with its own function keys: the current review, today's back review slice,
// or both, until F10.
void PrintTodaysVerses(shell::Settings& settings, const shell::ProgramValues& program,
                       verses::VerseTable& verse_table);

}  // namespace records
