// Showing again, and printing, the verses missed in this run.
#pragma once

#include "records/score_records.h"
#include "shell/common/program.h"
#include "verses/common/verse_table.h"

namespace verses {

// F5 and F6 share this: every miss of the chosen list, oldest first, one screen each.
void ReviewMisses(const shell::Settings& settings, const shell::ProgramValues& program,
                  VerseTable& verse_table, MissLists& miss_lists, records::ReviewKind miss_kind);
// Prints a slot of the verse table, after the heading of the missed-verse listing when that has
// not been printed yet in this run.
void PrintMissedVerse(const shell::Settings& settings, const shell::ProgramValues& program,
                      const VerseTable& verse_table, MissLists& miss_lists, int slot);

void ReviewCurrentMisses(const shell::Settings& settings, const shell::ProgramValues& program,
                         VerseTable& verse_table, MissLists& miss_lists);  // F5
void ReviewBackMisses(const shell::Settings& settings, const shell::ProgramValues& program,
                      VerseTable& verse_table, MissLists& miss_lists);  // F6

}  // namespace verses
