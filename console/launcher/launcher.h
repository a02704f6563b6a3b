// The command line, the data directory, the back-end, signals and the exit status.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "console/launcher/data_directory.h"

namespace console::launcher {

// A data tool of the second form of the command line (--export FILE, --import FILE, --check).
// It runs on the current machine, without a back-end, with the data directory settled and
// locked; it reaches the host's files through `env` (the machine's own), reads `in` (--import -),
// writes its output on `out` and its messages on `err` (every byte from a file as visible text),
// and returns the exit status. A failure it does not handle ends it as the program ends, through
// EndProgram.
using ToolFunction = int (*)(env::Env& env, const std::string& file, std::istream& in,
                             std::ostream& out, std::ostream& err);

// Opens the data directory for a tool that writes, once it knows it will (settled, locked and
// backed up as for --import): the exit status when the tool must end there, else nothing.
using OpenDirectory = std::function<std::optional<int>()>;

// A tool of the Bibles (--bibles, --lookup REFERENCE, --add REFERENCE [--topic TOPIC]), run as a
// ToolFunction is. Only --add opens the data directory, through `open`, once its verse is found,
// so that a refusal leaves every file as it was.
using BibleToolFunction = int (*)(const std::string& reference, const std::string& topic,
                                  const OpenDirectory& open, std::ostream& out, std::ostream& err);

// What the program's main hands the launcher besides the program: the data tools and the
// backup made at each start. Every one of them is required.
struct DataTools {
  ToolFunction export_verses = nullptr;
  ToolFunction import_verses = nullptr;
  ToolFunction check = nullptr;
  BackupFunction backup = nullptr;
  BibleToolFunction bibles = nullptr;
  BibleToolFunction lookup = nullptr;
  BibleToolFunction add = nullptr;
  // Given --bible NAME or KOLVANDRA_BIBLE ("": the default Bible) before any tool runs, for
  // every look-up of the run (--import's too).
  void (*choose_bible)(const std::string& name) = nullptr;
  // Removes the backups beyond the newest seven, `made` (the one this start made, "" for none)
  // staying: run once the program or --import has started soundly (StartedSoundly), never by a
  // run that failed or was refused.
  void (*prune_backups)(env::Env& env, const std::string& made) = nullptr;
  OwnFilesFunction own_files = nullptr;
};

// Runs `program` (which normally never returns but ends through EndProgram) on the terminal
// back-end, or one of `tools` without it, as the command line and environment say, and returns
// the exit status.
int RunProgram(int argc, char** argv, void (*program)(), const DataTools& tools);

}  // namespace console::launcher
