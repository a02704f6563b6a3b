// Showing again, and printing, the verses missed in this run.
#pragma once

#include "records/score_records.h"
#include "shell/common/program.h"

namespace verses {

// F5 and F6 share this: every miss of the chosen list, oldest first, one screen each.
void ReviewMisses(records::ReviewKind miss_kind);
// Prints a slot of the verse table, after the heading of the missed-verse listing when that has
// not been printed yet in this run.
void PrintMissedVerse(int slot);

void ReviewCurrentMisses();  // F5
void ReviewBackMisses();     // F6

}  // namespace verses
