// F3: the daily drill of today's slice of the back review file.
#pragma once

#include "common/program.h"
#include "common/verse_table.h"
#include "records/score_records.h"

namespace verses {

// Drills back_review_count records from back_review_start (one more for a blank record in the
// slice) and records the score; a file too short for the slice gets a notice instead.
void BackReview(const common::Settings& settings, const common::ProgramValues& program,
                common::VerseTable& verse_table, common::MissLists& miss_lists,
                records::ScoreSummary& score_summary);

}  // namespace verses
