// F2: the daily drill of the current review.
#pragma once

#include "records/score_records.h"

namespace verses {

// Drills the verses of CURFILE.DTA, oldest (slot 10) first, and records the score.
void CurrentReview(VerseTable& verse_table, MissLists& miss_lists,
                   records::ScoreSummary& score_summary);

}  // namespace verses
