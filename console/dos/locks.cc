#include "console/dos/locks.h"

#include <algorithm>
#include <cerrno>

#include "console/dos/disk.h"
#include "console/dos/dos_names.h"
#include "console/env/env.h"
#include "console/pc/machine.h"
#include "console/pc/own_files.h"

namespace console::dos {

namespace {

std::string LockFileOf(const std::string& directory) {
  return directory + "/" + std::string(kLockFileName);
}

}  // namespace

bool HoldsLock(const std::string& directory) {
  const std::string path = LockFileOf(directory);
  const std::vector<dos::Disk::HeldLock>& locks = disk().locks;
  if (std::any_of(locks.begin(), locks.end(),
                  [&](const dos::Disk::HeldLock& held) { return held.directory == directory; }))
    return true;
  // Opening the same lock file again would lose the lock: a record lock goes with the first
  // close of any handle on its file.
  env::FileInfo info;
  if (machine().env().LinkStat(path, info) != 0) return false;
  return std::any_of(locks.begin(), locks.end(), [&](const dos::Disk::HeldLock& held) {
    return held.device == info.device && held.inode == info.inode;
  });
}

std::string LockDirectory(const std::string& directory, const std::string& what) {
  Machine& m = machine();
  env::Env& env = m.env();
  const std::string path = LockFileOf(directory);
  if (disk().locking == dos::Disk::Locking::kNone || HoldsLock(directory)) return "";
  const bool shared = disk().locking == dos::Disk::Locking::kShared;
  env::Env::Handle handle = -1;
  std::string holder;
  env::FileInfo info;
  int error = env.Lock(path, shared ? env::Env::LockMode::kShared : env::Env::LockMode::kExclusive,
                       handle, holder, &info);
  // On a read-only file system an existing lock file still keeps a writer elsewhere off.
  if (error == EROFS) error = env.Lock(path, env::Env::LockMode::kShared, handle, holder, &info);
  if (error == 0) {
    disk().locks.push_back({directory, info.device, info.inode, handle});
    NoteLockFile(path);
    return "";
  }
  if (error == EAGAIN) {
    return what + " is in use by " +
           (holder.empty() ? std::string("another copy of the program") : holder);
  }
  // No lock file for a shared lock, no directory, or a read-only one without a lock file.
  if (error == ENOENT) return "";
  env::FileInfo seen;
  std::string words = env.ErrorText(error);
  if (error == ELOOP || (env.LinkStat(path, seen) == 0 && seen.kind == env::FileKind::kLink))
    words = "is a symbolic link";
  else if (error == EINVAL)
    words = "is not a regular file";
  return "cannot lock " + what + ": " + path + ": " + words;
}

std::string LockDriveOf(std::string_view name) {
  if (name.size() < 2 || name[1] != ':') return "";
  const char drive = DriveLetter(name[0]);
  if (drive == 0) return "";
  const std::string directory = DriveDirectory(drive);
  if (!IsDirectory(directory)) return "";
  return LockDirectory(directory, DriveDirectoryWords(drive));
}

}  // namespace console::dos
