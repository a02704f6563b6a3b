// Start-up: the run's records and the steps before the main menu.
#pragma once

#include "common/program.h"
#include "common/verse_table.h"
#include "records/score_records.h"

namespace shell {

// Everything a run keeps: the settings and the values of the run, the verse table and the miss
// lists, and the scores. Start-up makes it anew and hands each function the parts it uses.
struct RunState {
  common::Settings settings;
  common::ProgramValues program;
  common::VerseTable verse_table;
  common::MissLists miss_lists;
  records::ScoreSummary score_summary;
  // The main menu was drawn: the run started soundly, and may remove the oldest backups.
  bool menu_reached = false;
};

// What the command line chose for the run beside the PC's own settings.
struct StartOptions {
  bool compare = false;  // the drill's grading screen marks the typing against the verse
};

// Runs the start-up steps and then the main menu; ends only through EndProgram. The run's
// records live in `run`, set as at power-on first, so that nothing a run set can leak into the
// next.
void StartUp(RunState& run, const StartOptions& options = {});
// The same with records of its own.
void StartUp();

}  // namespace shell
