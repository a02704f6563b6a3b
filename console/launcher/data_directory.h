// The data directory as a run opens it: one program at a time (console/dos/locks.h), a backup
// first, then the leftovers of an earlier run cleared.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/dos/locks.h"
#include "console/env/env.h"
#include "console/env/host.h"

namespace console::launcher {

// Copies the data files of the current machine's data directory through `env` (the machine's
// own) into backups/`name`/ there: the name of the backup made ("" when there was nothing to
// copy), or nothing, with `problem` saying why, when it could not (`problem` may also say what a
// backup made was made without).
using BackupFunction = std::optional<std::string> (*)(env::Env& env, const std::string& name,
                                                      std::string* problem);

// The name of the backup of a start at `time`: YYYYMMDD-HHMMSS.
std::string BackupName(const std::tm& time);

// Whether the run can go on where it runs (the program: on a terminal it can use); `problem`
// says why not.
using ReadyFunction = bool (*)(std::string* problem);

// The DOS names of the program's own files (the data files, and the back review file PREVDATA
// names, with its drive); it reports no failure.
using OwnFilesFunction = std::vector<std::string> (*)();

// Opens the current machine's data directory, over `env` (the machine's own), for a run: locks it
// and the drive directory of the back review file (one of `own_files`, when given), exclusively
// for a run that writes (`writes`), else shared; then asks `ready`, when given, whether the run
// can go on; and for a run that writes undoes an operation a crash cut short, on the own files
// alone (console/dos/journal.h; status 1 when it cannot or may not; a note found is said on
// `err`), makes the backup (a failure is said on `err` and the run goes on) and
// clears the leftover temporary files, in that order, before anything is written: a run refused
// makes no backup. The locks are held for the rest of the process; `made`, when given, takes what
// `backup` returned. The exit status when the run must end (a directory cannot be locked),
// else nothing.
std::optional<int> OpenDataDirectory(env::Env& env, bool writes, BackupFunction backup,
                                     OwnFilesFunction own_files, const std::string& backup_name,
                                     std::ostream& err, std::optional<std::string>* made = nullptr,
                                     ReadyFunction ready = nullptr);

}  // namespace console::launcher
