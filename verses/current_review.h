// F2: the daily drill of the current review.
#pragma once

#include "common/program.h"
#include "common/verse_table.h"
#include "records/score_records.h"

namespace verses {

// Drills the verses of CURFILE.DTA, oldest (slot 10) first, and records the score.
void CurrentReview(const common::Settings& settings, const common::ProgramValues& program,
                   common::VerseTable& verse_table, common::MissLists& miss_lists,
                   records::ScoreSummary& score_summary);

}  // namespace verses
