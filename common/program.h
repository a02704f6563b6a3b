// The shell's records of a run: the settings of PREVDATA and the values fixed at start-up. The
// run's state (shell/start_up.h) holds them, and each function gets them as arguments, const
// where it only reads them. Each record keeps the name it has everywhere in the program.
#pragma once

#include <cstdint>
#include <string>

namespace common {

// The ten fields of PREVDATA, in file order.
struct Settings {
  std::string working_year;  // four characters, e.g. "1987"
  std::string last_month;    // "05"
  std::string last_day;      // "09"
  std::int64_t back_review_start = 0;
  std::string back_review_file;  // "BACKREVW.DTA" or "B:BACKREVW.DTA" ...
  int back_review_count = 0;     // F7 takes 1 to 40
  float current_colour = 0;
  float back_colour = 0;
  int other_colour = 0;
  float background_colour = 0;
};

// Values that live for the whole run.
struct ProgramValues {
  int column_count = 0;               // 40 or 80
  int left_margin = 0;                // 1 or 20
  std::int64_t back_review_last = 0;  // records in the back review file, minus one
  std::int64_t back_review_next_start = 0;
  std::string today_month;  // "MM"
  std::string today_day;    // "DD"
  bool month_ends_today = false;
  bool year_ends_today = false;
  // The drill's grading screen marks the typing against the verse (off: every screen as ever).
  bool compare = false;
};

}  // namespace common
