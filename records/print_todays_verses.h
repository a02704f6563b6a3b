// F8: today's verses on the printer.
#pragma once

#include "common/program.h"
#include "common/verse_table.h"

namespace records {

// The printout menu with its own function keys: the current review, today's back review slice,
// or both, until F10. Run with the function keys off; on return F1, F2, F3 and F10 are off and
// bound again as they were.
void PrintTodaysVerses(common::Settings& settings, const common::ProgramValues& program,
                       common::VerseTable& verse_table);

}  // namespace records
