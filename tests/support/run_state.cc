#include "tests/support/run_state.h"

#include <string>

#include "records/history_files.h"
#include "shell/program.h"
#include "verses/verse_record.h"

namespace testing_support {

void ResetRunState(std::string_view working_year, std::string_view last_month,
                   std::string_view last_day) {
  shell::settings = shell::Settings{};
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
  shell::program = shell::ProgramValues{};
  shell::program.column_count = 80;
  shell::program.left_margin = 20;

  verses::verse_table.Clear();
  verses::current_misses.clear();
  verses::back_misses.clear();
  records::current_result = {};
  records::back_result = {};
  records::score_summary = {};
}

}  // namespace testing_support
