// F3: the daily drill of today's slice of the back review file.
#pragma once

#include "records/score_records.h"
#include "shell/common/program.h"

namespace verses {

// Drills back_review_count records from back_review_start (one more for a blank record in the
// slice) and records the score; a file too short for the slice gets a notice instead.
void BackReview(const shell::Settings& settings, const shell::ProgramValues& program,
                VerseTable& verse_table, MissLists& miss_lists,
                records::ScoreSummary& score_summary);

}  // namespace verses
