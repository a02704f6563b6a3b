// F8: today's verses on the printer.
#pragma once

namespace records {

// The printout menu with its own function keys: the current review, today's back review slice,
// or both, until F10.
void PrintTodaysVerses();

}  // namespace records
