// Zero scores for the days missed since the last run, offered by the date dialog.
#pragma once

#include <optional>

#include "common/program.h"
#include "records/score_records.h"

namespace records {

// Asks whether to count zeros for missed days and how many: the count to append, or nothing
// when the user declines. A count clears both day scores.
std::optional<int> MissedDayZeros(const common::Settings& settings,
                                  const common::ProgramValues& program,
                                  ScoreSummary& score_summary);

// Appends `count` zeros to both month files (made when missing, also for no zeros). Start-up
// does it with PREVDATA's rewrite, in one operation: a crash between them would offer the same
// days again.
void AppendMissedDayZeros(int count);

}  // namespace records
