// Showing again, and printing, the verses missed in this run.
#pragma once

#include "common/program.h"
#include "common/verse_table.h"
#include "records/score_records.h"

namespace verses {

// F5 and F6 share this: every miss of the chosen list, oldest first, one screen each.
void ReviewMisses(const common::Settings& settings, const common::ProgramValues& program,
                  common::VerseTable& verse_table, common::MissLists& miss_lists,
                  records::ReviewKind miss_kind);
// Prints a slot of the verse table, after the heading of the missed-verse listing when that has
// not been printed yet in this run.
void PrintMissedVerse(const common::Settings& settings, const common::ProgramValues& program,
                      const common::VerseTable& verse_table, common::MissLists& miss_lists,
                      int slot);

void ReviewCurrentMisses(const common::Settings& settings, const common::ProgramValues& program,
                         common::VerseTable& verse_table, common::MissLists& miss_lists);  // F5
void ReviewBackMisses(const common::Settings& settings, const common::ProgramValues& program,
                      common::VerseTable& verse_table, common::MissLists& miss_lists);  // F6

}  // namespace verses
