// Zero scores for the days missed since the last run, offered by the date dialog.
#pragma once

#include "common/program.h"
#include "records/score_records.h"

namespace records {

// Asks whether to count zeros for missed days and how many, and appends them to both month
// files.
void MissedDayZeros(const common::Settings& settings, const common::ProgramValues& program,
                    ScoreSummary& score_summary);

}  // namespace records
