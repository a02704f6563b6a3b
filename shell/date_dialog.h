// Today's date at start-up: the system date confirmed or a month and day typed, missed days,
// and whether today closes the month and the year.
#pragma once

#include <string_view>

namespace shell {

// Settles today_month, today_day (and working_year when the system date is accepted), runs
// the missed-days offer when days were skipped, and sets month_ends_today / year_ends_today.
void DateDialog();

// Whether a typed line "MMxDD" forms a date in `year` (a clock year): digits in characters 1-2
// and 4-5, a month from 01 to 12 and a day that exists in that month. Character 3 is not looked
// at.
bool FormsDate(std::string_view line, std::string_view year);

}  // namespace shell
