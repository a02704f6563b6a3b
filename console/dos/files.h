// The PC's disk files, in the data directory (the current directory of the current drive).
//
// Names are 8.3 DOS names with an optional drive A: to D:; anything else is error 64 before any
// file-system call. As on the PC a name has no case: it means the file spelled exactly so, else
// one spelled so in other ASCII letter cases; a new file is made as written. A file that is a
// symbolic link is read, written and deleted where its links lead, and the link stays; a data file
// that is not a regular file (a FIFO, a device, a directory) is refused, never waited on. Every
// failure is reported through Fail() with the PC's error number; when the handler lets the program
// go on, the operation returns an empty result (and a file that could not be opened stays closed).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/dos/record_file.h"
#include "console/dos/text_file.h"
#include "console/env/env.h"  // kTemporaryPrefix, which begins the temporary files

namespace console::dos {

// The host path of the data directory, where the names without a drive are.
const std::string& DataDirectory();
// The host path of a new temporary file of the run's own in the data directory, named after
// `name`. One the run does not remove is a leftover, which the next start clears.
std::string NewTemporaryPath(std::string_view name);

// KILL: deletes a file; a missing file is error 53.
void Kill(std::string_view name);
// Whether the file exists (a bad name is error 64); `info`, when given, gets what it is (through
// its links).
bool FileExists(std::string_view name, env::FileInfo* info = nullptr);
// Whether drive A to D (either case) is ready: its directory exists. Reports no failure; any
// other letter is not a drive and gives false.
bool DriveReady(char drive);

// A temporary file that a run ended by a crash or a power loss left behind: where it is, and how
// the user knows it (its name, after its drive's letter and colon when it is on a drive).
struct LeftoverTemporary {
  std::string path;
  std::string shown;
};
// The leftover temporary files in the data directory and the drive directories (each directory
// once: a drive may be the data directory or share another's): those whose process is gone, in
// the order of their names within each directory.
std::vector<LeftoverTemporary> LeftoverTemporaries();
// Removes the leftover temporary files, in the directories this run has locked (all of them for
// a machine that takes no locks). Call it once at start, after the data directory is settled and
// locked and before any file is opened.
void ClearLeftoverTemporaries();

}  // namespace console::dos
