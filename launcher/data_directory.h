// The data directory as a run opens it: one program at a time (console/dos/locks.h); for a run
// that writes, an operation a crash cut short undone, a backup, and the leftovers of an earlier
// run cleared.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "console/env/env.h"
#include "console/env/host.h"  // std::tm

namespace launcher {

// The name of the backup of a start at `time`: YYYYMMDD-HHMMSS.
std::string BackupName(const std::tm& time);

// Locks the current machine's data directory and the drive directory of its back review file,
// exclusively for a run that writes (`writes`), else shared, for the rest of the process: "" when
// the run may go on, else the reason it may not.
std::string LockDataDirectory(bool writes);

// For a run that writes, once the directory is locked and before anything is written: undoes an
// operation a crash cut short, on the program's own files alone (console/dos/journal.h; a note
// found is said on `err`), makes the backup `backup_name` (a failure is said on `err` and the run
// goes on) and clears the leftover temporary files, in that order. The backup made, when one
// was, goes to `made`. The exit status when the run must end there (the journal is refused or
// cannot be undone), else nothing.
std::optional<int> PrepareToWrite(console::env::Env& env, const std::string& backup_name,
                                  std::ostream& err, std::optional<std::string>* made = nullptr);

}  // namespace launcher
