// The records of a run, owned by a test that calls routines directly and hands them the parts
// they use: the settings, program values, verse table, miss lists and scores as fixture members
// of the names the program gives them.
//
//   class MyTest : public ::testing::Test, protected test_support::RunRecords {};
//   TEST_F(MyTest, Something) {
//     ResetRunState("2026", "01", "01");
//     common::ShowVerse(verse_table, 1);
//   }
#pragma once

#include <string_view>

#include "common/program.h"
#include "common/verse_table.h"
#include "records/score_records.h"
#include "shell/start_up.h"

namespace test_support {

class RunRecords {
 protected:
  RunRecords() = default;
  RunRecords(const RunRecords&) = delete;
  RunRecords& operator=(const RunRecords&) = delete;

  // The records of a run just started. Settings: the given year and last run date, start 1,
  // "BACKREVW.DTA", count 5, colours 14, 11, 15 on 1. Program values: 80 columns, margin 20,
  // everything else zero or empty; empty tables, lists and scores.
  void ResetRunState(std::string_view working_year, std::string_view last_month,
                     std::string_view last_day);

  shell::RunState run;
  common::Settings& settings = run.settings;
  common::ProgramValues& program = run.program;
  common::VerseTable& verse_table = run.verse_table;
  common::MissLists& miss_lists = run.miss_lists;
  records::ScoreSummary& score_summary = run.score_summary;
};

}  // namespace test_support
