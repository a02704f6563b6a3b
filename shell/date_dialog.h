// Today's date at start-up: the system date confirmed or a month and day typed, missed days,
// and whether today closes the month and the year.
#pragma once

#include <optional>

#include "common/program.h"
#include "records/score_records.h"

namespace shell {

// Settles today_month, today_day (and working_year when the system date is accepted), runs
// the missed-days offer when days were skipped, and sets month_ends_today / year_ends_today.
// The zeros for the missed days that the user chose, which the caller appends; nothing when
// none were offered or the user declined.
std::optional<int> DateDialog(common::Settings& settings, common::ProgramValues& program,
                              records::ScoreSummary& score_summary);

}  // namespace shell
