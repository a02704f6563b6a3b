/*
 * Puts the fixture's own run back to its starting values, which tests then reach through the
 * references in RunRecords.
 */
#include "tests/support/run_records.h"

#include <string>

namespace test_support {

void RunRecords::ResetRunState(std::string_view working_year, std::string_view last_month,
                               std::string_view last_day) {
  // Must come first, as it would wipe the values set below; the references stay valid because the
  // object is assigned in place.
  run = shell::RunState{};
  settings.working_year = std::string(working_year);
  settings.last_month = std::string(last_month);
  settings.last_day = std::string(last_day);
  settings.back_review_start = 1;
  settings.back_review_file = "BACKREVW.DTA";
  settings.back_review_count = 5;
  settings.current_colour = 14;
  settings.back_colour = 11;
  settings.other_colour = 15;
  settings.background_colour = 1;
  program.column_count = 80;
  program.left_margin = 20;
}

}  // namespace test_support
