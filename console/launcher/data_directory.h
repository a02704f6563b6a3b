// The data directory as a run opens it: one program at a time, a backup first, then the
// leftovers of an earlier run cleared.
//
// One program at a time:
// Two copies on the same directory would each rewrite CURFILE.DTA and PREVDATA from their own
// memory, and the later one would silently undo the other's work. So every run, the program and
// the data tools alike, takes an exclusive lock on a hidden lock file in the data directory, and
// holds it until the process ends; the system releases it however the process ends, so a crash
// never leaves the directory locked. The drive directories of the back review (A: to D:) are
// covered by the lock of the data directory that names them.
#pragma once

#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "console/env/env.h"

namespace console {

// The lock file: never one of the program's data files, and left alone by every tool.
inline constexpr std::string_view kLockFileName = ".kolvandra.lock";

// Takes the lock on `directory` for the rest of the process (`handle` is kept open; the lock
// file must be opened by nothing else in this process, since a record lock goes with the first
// close of any handle on its file). Returns "" when the run may go on: locked, or a directory in
// which this process can make no file at all (a missing or read-only directory: nothing the run
// does there can undo another's work, and the program's own messages then say what is wrong).
// Otherwise the line for standard error: another process holds it (which one, where the system
// says), or the lock failed.
std::string LockDataDirectory(Env& env, const std::string& directory, Env::Handle& handle);

// Copies the data files of the current machine's data directory into backups/`name`/ there and
// keeps the last seven backups; false, with `problem` saying why, when it could not (`problem`
// may also say what a backup made was made without).
using BackupFunction = bool (*)(const std::string& name, std::string* problem);

// The name of the backup of a start at `time`: YYYYMMDD-HHMMSS.
std::string BackupName(const std::tm& time);

// Opens the current machine's data directory for a run: takes the lock, and for a run that
// writes (`writes`) undoes an operation a crash cut short (console/dos/journal.h; status 1 when
// it cannot), makes the backup (a failure is said on `err` and the run goes on) and clears the
// leftover temporary files, in that order, before anything is written. `lock` holds
// the lock for the rest of the process. The exit status when the run must end (the directory is
// in use), else nothing.
std::optional<int> OpenDataDirectory(bool writes, BackupFunction backup,
                                     const std::string& backup_name, Env::Handle& lock,
                                     std::ostream& err);

}  // namespace console
