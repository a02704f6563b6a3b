// The program's own files: its data files and the lock files of the directories it locked. No
// printer, export or screen image may write into one of them as if it were its own.
#pragma once

#include <string>

namespace console::env {
struct FileInfo;
}  // namespace console::env

namespace console {

// Notes `name` in the host directory `directory` as one of the program's data files (the file
// layer notes every data file a run looks at, whatever its case on the disk).
void NoteOwnFile(const std::string& directory, const std::string& name);

// Notes the lock file at `path` that this run holds.
void NoteLockFile(const std::string& path);

// The program's own file that `info` is (the same device and inode as a data file or a lock file
// noted): its path, or "" when it is none of them. A file that cannot be looked at counts as
// none.
std::string OwnFileOf(const env::FileInfo& info);

// The program's own file that the host path `path` is, followed through its links (OwnFileOf),
// or, where nothing is there yet, the place one of them would be made (the same directory, the
// name in any case); "" when it is none of them. `error`, when given, gets the errno of a look
// that failed (then the answer is not known), else 0.
std::string OwnFileAt(const std::string& path, int* error = nullptr);

}  // namespace console
