// F2: the daily drill of the current review.
#pragma once

#include "records/score_records.h"
#include "shell/common/program.h"

namespace verses {

// Drills the verses of CURFILE.DTA, oldest (slot 10) first, and records the score.
void CurrentReview(const shell::Settings& settings, const shell::ProgramValues& program,
                   VerseTable& verse_table, MissLists& miss_lists,
                   records::ScoreSummary& score_summary);

}  // namespace verses
