/*
 * Brings the program-wide records to their starting values: three modules reset their own state,
 * then the settings and the screen layout are written on top. The state is shared by the whole
 * process, so a test calls this before the routine it exercises.
 */
#include "tests/support/run_state.h"

#include <string>

#include "records/score_records.h"
#include "shell/common/program.h"
#include "verses/common/verse_table.h"

namespace test_support {

void ResetRunState(std::string_view working_year, std::string_view last_month,
                   std::string_view last_day) {
  // The resets run before the assignments so that the values below are the ones that stand.
  shell::ResetRun();
  verses::ResetVerseRecords();
  records::ResetScores();
  shell::settings.working_year = std::string(working_year);
  shell::settings.last_month = std::string(last_month);
  shell::settings.last_day = std::string(last_day);
  shell::settings.back_review_start = 1;
  shell::settings.back_review_file = "BACKREVW.DTA";
  shell::settings.back_review_count = 5;
  shell::settings.current_colour = 14;
  shell::settings.back_colour = 11;
  shell::settings.other_colour = 15;
  shell::settings.background_colour = 1;
  shell::program.column_count = 80;
  shell::program.left_margin = 20;
}

}  // namespace test_support
