// One program at a time in every directory a run writes in: the data directory and the drive
// directories A: to D:, each with a lock file of its own.
//
// Two copies on the same directory would each rewrite its files from their own memory, and the
// later one would silently undo the other's work; two data directories may share a drive
// directory. So a run locks each directory before it first writes there (a reading tool takes a
// shared lock), and holds the lock until the process ends; the system releases it however the
// process ends, so a crash never leaves a directory locked.
#pragma once

#include <string>
#include <string_view>

namespace console::dos {

// The lock file: never one of the program's data files, never followed through a link, and left
// alone by every tool.
inline constexpr std::string_view kLockFileName = ".kolvandra.lock";

// Locks `directory` for the rest of the run, exclusively or shared as disk().locking says,
// unless the run holds its lock already (the same lock file, however the directory is named).
// `what` names the directory in the reason ("the data directory /d"). "" when the run may go on:
// locked; or, for a shared lock, no lock file there (none is made); or a directory that does not
// exist (what the run then does there fails as the program says); or a read-only file system
// without a lock file (nothing there can be changed). Otherwise the reason it may not: another
// process holds it (naming the process where the system says), the lock file is a symbolic link
// or no regular file, or the lock cannot be taken for another reason (the system's words).
std::string LockDirectory(const std::string& directory, const std::string& what);

// Whether this run holds the lock of `directory` (however it is named).
bool HoldsLock(const std::string& directory);

// Locks the directory of the drive the DOS name `name` is on, as LockDirectory does; "" for a
// name without a drive, a bad name, or a drive whose directory is missing (the file layer
// reports those when the name is used).
std::string LockDriveOf(std::string_view name);

}  // namespace console::dos
