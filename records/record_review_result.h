// Recording the score of a finished drill, and the month and year folds.
#pragma once

#include "common/program.h"
#include "records/score_records.h"

namespace records {

// Records the finished drill `result` hands over: its score goes to the month file of its kind,
// the summary is refreshed, and on a month's or year's last day the folds follow.
void RecordReviewResult(const ReviewResult& result, const common::ProgramValues& program,
                        ScoreSummary& score_summary);

}  // namespace records
