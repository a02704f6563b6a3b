/*
 * Takes a run from nothing held to a data directory it may use. OpenDataDirectory locks first and
 * asks `ready` next, and a run that only reads stops there. A writing run goes on through journal
 * recovery, the backup and the clearing of leftovers. Each refusal is reported on `err` and
 * returned as an exit status, while an empty result lets the caller continue.
 */
#include "console/launcher/data_directory.h"

#include <cerrno>
#include <cstdio>

#include "console/dos/files.h"
#include "console/dos/journal.h"
#include "console/pc/cp437.h"
#include "console/pc/errors.h"
#include "console/pc/machine.h"

namespace console::launcher {

// tm_year counts from 1900 and tm_mon from 0, so 124, 2, 5 at 09:07:02 gives "20240305-090702".
// Zero padding makes the names sort by time.
std::string BackupName(const std::tm& time) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d%02d%02d-%02d%02d%02d", time.tm_year + 1900,
                time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
  return name;
}

std::optional<int> OpenDataDirectory(env::Env& env, bool writes, BackupFunction backup,
                                     OwnFilesFunction own_files, const std::string& backup_name,
                                     std::ostream& err, std::optional<std::string>* made,
                                     ReadyFunction ready) {
  Machine& m = machine();
  m.locking = writes ? Machine::Locking::kExclusive : Machine::Locking::kShared;
  std::string refused =
      dos::LockDirectory(m.data_directory, "the data directory " + m.data_directory);
  const std::vector<std::string> own_names = own_files ? own_files() : std::vector<std::string>{};
  for (const std::string& name : own_names) {
    // The first refusal is kept, and no further drive is locked after it.
    if (refused.empty()) refused = dos::LockDriveOf(name);
  }
  std::string not_ready;
  if (refused.empty() && ready && !ready(&not_ready)) refused = not_ready;
  if (!refused.empty()) {
    ReportLine(err, refused);
    return 1;
  }
  if (!writes) return std::nullopt;
  if (const dos::Recovery recovery = dos::RecoverJournal(own_names); !recovery.line.empty()) {
    ReportLine(err, recovery.line);
    if (recovery.refused) return 1;
  }
  std::string problem;
  const std::optional<std::string> backup_made = backup(env, backup_name, &problem);
  // Tests for a value, not for text: an empty name still counts as success.
  if (!backup_made) {
    ReportLine(err, "no backup made: " + problem);
  } else if (!problem.empty()) {
    ReportLine(err, "backup: " + problem);  // made, but without what is said
  }
  if (made) *made = backup_made;
  try {
    dos::ClearLeftoverTemporaries();
  } catch (const ProgramEnd& end) {
    ReportLine(err, end.message);
    return end.status;
  }
  return std::nullopt;
}

}  // namespace console::launcher
