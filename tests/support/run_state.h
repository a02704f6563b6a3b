// The program-wide state of a run just started, for tests that call a routine directly: the
// settings of a typical PREVDATA, the 80-column layout, and empty tables, lists and scores.
#pragma once

#include <string_view>

namespace test_support {

// Settings: the given year and last run date, start 1, "BACKREVW.DTA", count 5, colours 14, 11,
// 15 on 1. Program values: 80 columns, margin 20, everything else zero or empty.
void ResetRunState(std::string_view working_year, std::string_view last_month,
                   std::string_view last_day);

}  // namespace test_support
