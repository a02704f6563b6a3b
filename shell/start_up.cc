#include "shell/start_up.h"

#include <optional>
#include <string_view>

#include "common/locations.h"
#include "common/program.h"
#include "common/screen_routines.h"
#include "common/settings.h"
#include "common/verse_files.h"
#include "common/verse_record.h"
#include "common/verse_table.h"
#include "console/dos/files.h"
#include "console/dos/journal.h"
#include "console/pc/console.h"
#include "records/history_files.h"
#include "records/missed_day_zeros.h"
#include "records/score_records.h"
#include "shell/date_dialog.h"
#include "shell/error_trap.h"
#include "shell/main_menu.h"
#include "shell/title_screens.h"

namespace shell {

namespace {

// back_review_last from the length of the back review file; the file is created empty when it
// does not exist. Its name goes through the file layer, which refuses a name that is not a DOS
// name before touching the file system.
void MeasureBackReview(const common::Settings& settings, common::ProgramValues& program) {
  console::SetLocation(common::kLocMeasureBackReview);
  // No name at all (PREVDATA held no data, or an empty item) names no file of its own: the
  // failure names PREVDATA, which the name comes from.
  if (settings.back_review_file.empty()) {
    console::Fail(console::kBadFileName, common::kSettingsFile, "no back review file named");
    return;
  }
  console::dos::RecordFile file(settings.back_review_file);
  const double records = static_cast<double>(file.Length()) / console::dos::kRecordSize;
  program.back_review_last = static_cast<std::int64_t>(console::RoundHalfAway(records - 1));
  file.Close();
}

// The data files are looked at before any is used: one that is a symbolic link of another user,
// or leads to another user's file, is refused here (bad file name), before the program reads
// from it or rewrites it. The back review file is looked at when it is measured.
void CheckDataFiles() {
  for (std::string_view name : common::kOwnFiles) console::dos::FileExists(name);
}

}  // namespace

void StartUp() {
  RunState run;
  StartUp(run);
}

void StartUp(RunState& run, const StartOptions& options) {
  console::SetLocation(common::kLocStartUp);
  common::FunctionKeysOff();
  run = RunState{};
  common::Settings& settings = run.settings;
  common::ProgramValues& program = run.program;
  program.compare = options.compare;
  console::Cls();

  if ((console::EquipmentByte() & 0x30) == 0x30) {
    program.column_count = 80;
    program.left_margin = 20;
  } else {
    program.column_count = 40;
    program.left_margin = 1;
  }

  console::OnError(&ErrorTrap);
  CheckDataFiles();

  TitleScreen(program);

  console::SetLocation(common::kLocReadSettings);
  ReadSettings(settings);

  MeasureBackReview(settings, program);
  console::SetLocation(common::kLocStartUp);
  console::CheckPrinterFile();

  records::LoadScoreSummary(run.score_summary);

  RotateBackReview(settings, program);

  const std::optional<int> zeros = DateDialog(settings, program, run.score_summary);

  // The zeros for the days missed and today as the last run: one operation, so that a crash
  // between them can never offer, and count, the same days twice.
  std::optional<console::dos::Journal> operation;
  if (zeros) {
    operation.emplace();
    records::AppendMissedDayZeros(*zeros);
  }
  console::SetLocation(common::kLocWriteSettings);
  WriteSettings(settings, program);
  if (operation) operation->Commit();

  for (;;) MainMenu(run);
}

}  // namespace shell
