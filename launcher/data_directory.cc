/*
 * Readies the data directory for a run in two stages: the locks, then, for a run that writes,
 * recovery, backup and clearing. Refusals come back as values, a text from the locking and an exit
 * status from the preparation, so ending the run is left to the caller.
 */
#include "launcher/data_directory.h"

#include <cstdio>
#include <vector>

#include "console/dos/disk.h"
#include "console/dos/files.h"
#include "console/dos/journal.h"
#include "console/dos/locks.h"
#include "console/pc/cp437.h"
#include "console/pc/errors.h"
#include "console/pc/machine.h"
#include "datatools/backups.h"

namespace launcher {

std::string BackupName(const std::tm& time) {
  char name[32];
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 give 202401.
  std::snprintf(name, sizeof name, "%04d%02d%02d-%02d%02d%02d", time.tm_year + 1900,
                time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
  return name;
}

std::string LockDataDirectory(bool writes) {
  console::Machine& m = console::machine();
  // Neither lock call below takes the mode, so it is set in the shared disk state before both.
  console::dos::disk().locking =
      writes ? console::dos::Disk::Locking::kExclusive : console::dos::Disk::Locking::kShared;
  std::string refused =
      console::dos::LockDirectory(m.data_directory(), "the data directory " + m.data_directory());
  if (refused.empty()) refused = console::dos::LockDriveOf(datatools::BackReviewFile());
  return refused;
}

std::optional<int> PrepareToWrite(console::env::Env& env, const std::string& backup_name,
                                  std::ostream& err, std::optional<std::string>* made) {
  // The own files' names (PREVDATA read again) only where there is a journal to check.
  if (console::dos::JournalLeft()) {
    // Recovery comes before the backup, so that the backup copies the files as recovered. A line
    // without a refusal is only reported, and the run goes on.
    const console::dos::Recovery recovery =
        console::dos::RecoverJournal(datatools::DataFileNames());
    if (!recovery.line.empty()) {
      console::ReportLine(err, recovery.line);
      if (recovery.refused) return 1;
    }
  }
  std::string problem;
  const std::optional<std::string> backup_made = datatools::MakeBackup(env, backup_name, &problem);
  if (!backup_made) {
    console::ReportLine(err, "no backup made: " + problem);
  } else if (!problem.empty()) {
    console::ReportLine(err, "backup: " + problem);  // made, but without what is said
  }
  // Set before the clearing, so the caller learns of the backup even when the run ends below.
  if (made) *made = backup_made;
  try {
    console::dos::ClearLeftoverTemporaries();
  } catch (const console::ProgramEnd& end) {
    console::ReportLine(err, end.message);
    return end.status;
  }
  return std::nullopt;
}

}  // namespace launcher
