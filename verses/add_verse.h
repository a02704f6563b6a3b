// F1: adding a verse to the current review, typed or taken from the seed set.
#pragma once

#include "common/program.h"
#include "common/verse_table.h"

namespace verses {

// Verse after verse until "#" is typed as the topic: each accepted verse becomes line 1 of
// CURFILE.DTA, the verse pushed out of line 10 goes to the end of the back review file.
void AddVerse(const common::Settings& settings, common::ProgramValues& program,
              common::VerseTable& verse_table);

}  // namespace verses
