// F1: adding a verse to the current review, typed or taken from the seed set.
#pragma once

#include "shell/common/program.h"
#include "verses/common/verse_table.h"

namespace verses {

// Verse after verse until "#" is typed as the topic: each accepted verse becomes line 1 of
// CURFILE.DTA, the verse pushed out of line 10 goes to the end of the back review file.
void AddVerse(const shell::Settings& settings, shell::ProgramValues& program,
              VerseTable& verse_table);

}  // namespace verses
