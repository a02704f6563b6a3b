// The command line, the data directory, the back-end, signals and the exit status.
#pragma once

#include <iosfwd>
#include <string>

#include "console/launcher/data_directory.h"

namespace console {

// A data tool of the second form of the command line (--export FILE, --import FILE, --check).
// It runs on the current machine, without a back-end, with the data directory settled and
// locked; it reads `in` (--import -), writes its output on `out` and its messages on `err` (every
// byte from a file as visible text), and returns the exit status. A failure it does not handle
// ends it as the program ends, through EndProgram.
using ToolFunction = int (*)(const std::string& file, std::istream& in, std::ostream& out,
                             std::ostream& err);

// What the program's main hands the launcher besides the program: the data tools and the
// backup made at each start. Every one of them is required.
struct DataTools {
  ToolFunction export_verses = nullptr;
  ToolFunction import_verses = nullptr;
  ToolFunction check = nullptr;
  BackupFunction backup = nullptr;
  // Removes the backups beyond the newest seven: run once the program or --import has started
  // soundly (StartedSoundly), never by a run that failed or was refused.
  void (*prune_backups)() = nullptr;
  BackReviewFunction back_review_file = nullptr;
};

// Runs `program` (which normally never returns but ends through EndProgram) on the terminal
// back-end, or one of `tools` without it, as the command line and environment say, and returns
// the exit status.
int RunProgram(int argc, char** argv, void (*program)(), const DataTools& tools);

}  // namespace console
