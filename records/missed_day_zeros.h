// Zero scores for the days missed since the last run, offered by the date dialog.
#pragma once

#include "records/score_records.h"
#include "shell/common/program.h"

namespace records {

// Asks whether to count zeros for missed days and how many, and appends them to both month
// files.
void MissedDayZeros(const shell::Settings& settings, const shell::ProgramValues& program,
                    ScoreSummary& score_summary);

}  // namespace records
