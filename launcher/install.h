// The data files installed with the program, and the first run's data directory made from them.
#pragma once

#include <string>

#include "console/env/env.h"

namespace launcher {

// Where the data files installed with the program are: <exe dir>/../share/kolvandra, then the
// configured share directory, then <exe dir>/data (the build tree); the first of them that holds
// PREVDATA, or "" when none does. `executable` is the program's own path.
std::string InstalledDataDirectory(console::env::Env& env, const std::string& executable,
                                   const std::string& configured);

// Whether `directory` is one a first run makes: it does not exist, or it is an empty directory
// (a lock file left by an earlier run on it aside).
bool IsNewDataDirectory(console::env::Env& env, const std::string& directory);

// Makes the data directory `named` (where it leads, when it is a symbolic link) on the first run,
// from the installed files in `source`: filled in a hidden sibling directory that is renamed into
// place (over an empty directory), so an interrupted first run leaves nothing half-made (and the
// leftovers of one are cleared here). Its PREVDATA carries the given date as the last run, so the
// first start offers no zero scores for missed days. False, with `problem` saying why, when it
// cannot be made; another first run that made it meanwhile is not a problem.
bool InstallDataDirectory(console::env::Env& env, const std::string& named,
                          const std::string& source, int year, int month, int day,
                          std::string* problem);

}  // namespace launcher
