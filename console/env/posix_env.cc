/*
 * Carries out file, directory, lock and process operations with direct POSIX system calls, handing
 * failures back as errno values. A handle is the file descriptor itself. Opened and Lock enter
 * each descriptor they hand out in paths_ with its path, Close takes it out again, and the
 * destructor closes what is left. Calls that change something report through Traced, those on a
 * handle taking the path from paths_. The calls ending in Inside first walk down from a root
 * directory by descriptor, so that no link below the root can lead them elsewhere.
 */
#include "console/env/posix_env.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <utility>

#include "console/env/end_signal.h"

namespace console::env {
namespace {

// Takes st_mode whole, type bits included; FIFOs, sockets and devices all come out as kOther.
FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kDirectory;
  if (S_ISLNK(mode)) return FileKind::kLink;
  return FileKind::kOther;
}

FileInfo InfoOf(const struct stat& st) {
  FileInfo info;
  info.kind = KindOf(st.st_mode);
  // Keeps the permission, set-id and sticky bits and drops the file type, which `kind` already
  // holds.
  info.mode = st.st_mode & 07777u;
  info.size = st.st_size;
  info.device = st.st_dev;
  info.inode = st.st_ino;
  info.owner = st.st_uid;
  // One count of nanoseconds since the epoch: 2 s and 5 ns become 2000000005. SetModified splits
  // it the same way.
  info.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return info;
}

// The directory `relative` inside `root`, each of its components opened without following a
// link: a descriptor, or -1 with errno set.
int OpenDirectoryInside(const std::string& root, std::string_view relative) {
  // The root itself may be reached through a link; only the components below it may not be one. An
  // empty `relative` gives the root's own descriptor.
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (fd >= 0 && !relative.empty()) {
    const std::size_t slash = relative.find('/');
    const std::string part(relative.substr(0, slash));
    // Without a slash `part` was the whole rest, and the empty view ends the loop. "a/b" gives
    // "a", then "b".
    relative = slash == std::string_view::npos ? "" : relative.substr(slash + 1);
    // Skipped components keep the current descriptor, so "a//b" and "a/./b" lead where "a/b" does,
    // and a leading slash still starts at the root.
    if (part.empty() || part == ".") continue;
    // ".." would climb out of the root without any link, so it is refused with EINVAL before the
    // system sees it.
    const int next =
        part == ".." ? (errno = EINVAL, -1)
                     : ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Closing the parent may overwrite errno, which the caller reads when the result is -1.
    const int error = errno;
    ::close(fd);
    errno = error;
    fd = next;
  }
  return fd;
}

// `relative` split into the directory it is in and its last component.
std::pair<std::string, std::string> SplitLast(const std::string& relative) {
  // "a/b/c" gives "a/b" and "c"; a bare "c" gives an empty directory, meaning the root. "a/" gives
  // an empty name, which the callers refuse.
  const std::size_t slash = relative.rfind('/');
  if (slash == std::string::npos) return {"", relative};
  return {relative.substr(0, slash), relative.substr(slash + 1)};
}

}  // namespace

// Closing a descriptor also drops the record locks on its file, so locks still held end here too.
PosixEnv::~PosixEnv() {
  for (const auto& [fd, path] : paths_) ::close(fd);
}

const std::string& PosixEnv::PathOf(Handle handle) const {
  // Static, because a reference is returned: an unknown handle needs an empty string that outlives
  // the call.
  static const std::string kNone;
  const auto it = paths_.find(handle);
  return it == paths_.end() ? kNone : it->second;
}

// Passes `result` through untouched, so a call can be wrapped in its own return statement. The
// argument is worked out first, so there the trace comes after the system call, whether that
// succeeded or not.
int PosixEnv::Traced(std::string_view call, const std::string& path, int result) {
  if (trace) trace(call, path);
  return result;
}

namespace {

// The flags and the permission bits of a new file for `mode`. Opened without waiting, so that a
// FIFO or a device nobody serves never holds the program up; the file is then used as usual.
int OpenFlags(Env::OpenMode mode, mode_t& permissions) {
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  // The process's umask still takes bits away from this.
  permissions = 0666;
  switch (mode) {
    case Env::OpenMode::kRead:
      flags |= O_RDONLY;
      break;
    case Env::OpenMode::kReadWrite:
      // Creates a missing file, where kUpdate below fails with ENOENT.
      flags |= O_RDWR | O_CREAT;
      break;
    case Env::OpenMode::kUpdate:
      flags |= O_RDWR;
      break;
    case Env::OpenMode::kCreateNew:
      // O_EXCL makes an existing name fail with EEXIST, a link included, so the file is certain to
      // be new.
      flags |= O_WRONLY | O_CREAT | O_EXCL;
      break;
    case Env::OpenMode::kCreatePrivate:
      flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
      // Nobody but the owner gets access, from the moment the file exists.
      permissions = 0600;
      break;
    case Env::OpenMode::kAppend:
      flags |= O_WRONLY | O_APPEND | O_CREAT;
      break;
  }
  return flags;
}

}  // namespace

int PosixEnv::Open(const std::string& path, OpenMode mode, Handle& handle, FileInfo* info) {
  return OpenPath(path, mode, 0, handle, info);
}

int PosixEnv::OpenNoFollow(const std::string& path, OpenMode mode, Handle& handle, FileInfo* info) {
  return OpenPath(path, mode, O_NOFOLLOW, handle, info);
}

int PosixEnv::OpenPath(const std::string& path, OpenMode mode, int more_flags, Handle& handle,
                       FileInfo* info) {
  // Stays -1 on every failure, which Close ignores.
  handle = -1;
  mode_t permissions;
  const int flags = OpenFlags(mode, permissions) | more_flags;
  int fd;
  do {
    fd = ::open(path.c_str(), flags, permissions);
  } while (fd < 0 && errno == EINTR);
  return Opened(fd, path, mode, handle, info);
}

int PosixEnv::OpenInside(const std::string& root, const std::string& relative, OpenMode mode,
                         Handle& handle, FileInfo* info) {
  handle = -1;
  const auto [directory, name] = SplitLast(relative);
  // The last component must be a real name: these would stand for a directory, and ".." for one
  // possibly outside the root.
  if (name.empty() || name == "." || name == "..") return EINVAL;
  const int at = OpenDirectoryInside(root, directory);
  if (at < 0) return errno;
  mode_t permissions;
  const int flags = OpenFlags(mode, permissions) | O_NOFOLLOW;
  int fd;
  do {
    fd = ::openat(at, name.c_str(), flags, permissions);
  } while (fd < 0 && errno == EINTR);
  // Opened reads errno when `fd` is negative, so the value from openat must survive the close.
  const int error = errno;
  ::close(at);
  errno = error;
  return Opened(fd, root + "/" + relative, mode, handle, info);
}

// Shared end of the opens: takes over `fd`, closing it if it cannot be examined. It must be called
// with errno still as the open left it.
int PosixEnv::Opened(int fd, const std::string& path, OpenMode mode, Handle& handle,
                     FileInfo* info) {
  if (fd < 0) return errno;
  struct stat st;
  // Asks the descriptor and not the path, so the answer is about the very file opened, even if the
  // name has since changed hands.
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  if (info != nullptr) *info = InfoOf(st);
  // Waiting or not makes no difference to a regular file. Anything else is used as usual, but a
  // file to append to stays non-blocking, so that a device or FIFO that takes nothing is waited
  // for within the device timeout only.
  if (!S_ISREG(st.st_mode) && mode != OpenMode::kAppend)
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Opens for reading change nothing and go untraced.
  if (mode != OpenMode::kRead) Traced("open", path, 0);
  handle = fd;
  paths_[fd] = path;
  return 0;
}

void PosixEnv::Close(Handle handle) {
  if (handle < 0) return;
  // Forgotten as well as closed: the system reuses descriptor numbers, and a stale entry would
  // make the destructor close a number no longer held here.
  paths_.erase(handle);
  ::close(handle);
}

// Reads until `size` bytes are in or the file ends. Reaching the end is no error: 10 bytes asked
// for at offset 95 of a 100-byte file give 5 bytes and 0.
int PosixEnv::ReadAt(Handle handle, std::int64_t offset, std::size_t size, std::string& out) {
  out.assign(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n =
        ::pread(handle, out.data() + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      // Bytes read before the failure are dropped, so an error never comes with partial data.
      out.clear();
      return errno;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  out.resize(done);
  return 0;
}

// Goes on after a short write until all of `data` is out. After an error the first `done` bytes
// may already be in the file.
int PosixEnv::WriteAt(Handle handle, std::int64_t offset, std::string_view data) {
  // Traced before the first byte is written, once per call however many writes it takes.
  Traced("write", PathOf(handle), 0);
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n =
        ::pwrite(handle, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // No progress and no errno: going round again could loop for ever, so it counts as a full
    // disk.
    if (n == 0) return ENOSPC;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int PosixEnv::Append(Handle handle, std::string_view data) {
  using Clock = std::chrono::steady_clock;
  Traced("write", PathOf(handle), 0);
  std::size_t done = 0;
  // A steady clock, so setting the system time neither shortens nor stretches the wait.
  Clock::time_point deadline = Clock::now() + device_timeout;
  while (done < data.size()) {
    const ssize_t n = ::write(handle, data.data() + done, data.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      // The timeout limits the time without progress, not the whole append: a slow device that
      // keeps taking bytes may run far longer.
      deadline = Clock::now() + device_timeout;
      continue;
    }
    if (n == 0) return ENOSPC;
    if (errno != EINTR && errno != EAGAIN) return errno;
    // A device that takes nothing is waited for in slices, each ending at an end signal.
    if (EndSignal() != 0) return EINTR;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return ETIMEDOUT;
    // At most 100 ms a slice: with 250 ms left the waits are 100, 100 and 50. The poll's result is
    // not needed, as the next write shows whether the device is ready.
    pollfd fd{handle, POLLOUT, 0};
    ::poll(&fd, 1, static_cast<int>(std::min<long long>(left, 100)));
  }
  return 0;
}

int PosixEnv::Size(Handle handle, std::int64_t& size) {
  struct stat st;
  size = 0;
  if (::fstat(handle, &st) != 0) return errno;
  size = st.st_size;
  return 0;
}

int PosixEnv::Truncate(Handle handle, std::int64_t size) {
  return Traced("ftruncate", PathOf(handle), ::ftruncate(handle, size) == 0 ? 0 : errno);
}

int PosixEnv::Sync(Handle handle) {
  return Traced("fsync", PathOf(handle), ::fsync(handle) == 0 ? 0 : errno);
}

int PosixEnv::SetMode(Handle handle, std::uint32_t mode) {
  return Traced("fchmod", PathOf(handle), ::fchmod(handle, mode & 07777) == 0 ? 0 : errno);
}

int PosixEnv::SetModified(Handle handle, std::int64_t modified) {
  // UTIME_OMIT leaves the access time as it is.
  const timespec times[2] = {{0, UTIME_OMIT},
                             {static_cast<time_t>(modified / 1000000000), modified % 1000000000}};
  return Traced("futimens", PathOf(handle), ::futimens(handle, times) == 0 ? 0 : errno);
}

int PosixEnv::SyncDirectory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // The errno is taken into `result` before the close can change it.
  int result = Traced("fsync-dir", directory, ::fsync(fd) == 0 ? 0 : errno);
  ::close(fd);
  // Some file systems cannot flush a directory; a rename is then as safe as they make it.
  if (result == EINVAL || result == ENOTSUP) result = 0;
  return result;
}

// Replaces an existing `to` in one step. The trace names the new path, not the old one.
int PosixEnv::Rename(const std::string& from, const std::string& to) {
  return Traced("rename", to, ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno);
}

// Removes a link itself, not what it leads to.
int PosixEnv::Remove(const std::string& path) {
  return Traced("unlink", path, ::unlink(path.c_str()) == 0 ? 0 : errno);
}

int PosixEnv::Stat(const std::string& path, FileInfo& info) {
  info = {};
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return errno;
  info = InfoOf(st);
  return 0;
}

int PosixEnv::LinkStat(const std::string& path, FileInfo& info) {
  info = {};
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno;
  info = InfoOf(st);
  return 0;
}

// Fails with EEXIST when `to` exists, where Rename would replace it.
int PosixEnv::Link(const std::string& from, const std::string& to) {
  return Traced("link", to, ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno);
}

int PosixEnv::ReadLink(const std::string& path, std::string& target) {
  target.clear();
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return errno;
    // readlink cuts a long target silently, so only a result shorter than the buffer is known to
    // be whole. A target of exactly 256 bytes fills the first buffer and is read again with 512.
    if (static_cast<std::size_t>(n) < buffer.size()) {
      target.assign(buffer, 0, static_cast<std::size_t>(n));
      return 0;
    }
    if (buffer.size() >= 65536) return ENAMETOOLONG;
    buffer.resize(buffer.size() * 2);
  }
}

int PosixEnv::List(const std::string& directory, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return errno;
  // readdir returns null both at the end and on failure and sets errno only on failure, so it has
  // to start from 0. The names come in the system's order, unsorted.
  errno = 0;
  while (const struct dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  const int error = errno;
  ::closedir(dir);
  return error;
}

int PosixEnv::MakeDirectory(const std::string& path) {
  return Traced("mkdir", path, ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno);
}

int PosixEnv::RemoveDirectory(const std::string& path) {
  return Traced("rmdir", path, ::rmdir(path.c_str()) == 0 ? 0 : errno);
}

int PosixEnv::ListInside(const std::string& root, const std::string& relative,
                         std::vector<Entry>& entries) {
  entries.clear();
  const int fd = OpenDirectoryInside(root, relative);
  if (fd < 0) return errno;
  // From here `dir` owns `fd`: closedir closes it, and only a failed fdopendir leaves that to this
  // code. Until then `fd` still serves fstatat below.
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  errno = 0;
  while (const struct dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    const bool seen = ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    // An entry removed since readdir named it is still listed, as kMissing.
    entries.push_back({name, seen ? KindOf(st.st_mode) : FileKind::kMissing});
    // A failed fstatat must not pass for a readdir failure when the loop ends.
    errno = 0;
  }
  const int error = errno;
  ::closedir(dir);
  return error;
}

int PosixEnv::RemoveInside(const std::string& root, const std::string& relative) {
  const auto [directory, name] = SplitLast(relative);
  if (name.empty() || name == "." || name == "..") return EINVAL;
  const int fd = OpenDirectoryInside(root, directory);
  if (fd < 0) return errno;
  struct stat st;
  int result = ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  // unlinkat needs to be told when it removes a directory, which must be empty. A link to a
  // directory is not followed, so it counts as a plain entry and goes alone.
  const bool directory_entry = result == 0 && S_ISDIR(st.st_mode);
  if (result == 0)
    result = ::unlinkat(fd, name.c_str(), directory_entry ? AT_REMOVEDIR : 0) == 0 ? 0 : errno;
  ::close(fd);
  return Traced(directory_entry ? "rmdir" : "unlink", root + "/" + relative, result);
}

int PosixEnv::Lock(const std::string& path, LockMode mode, Handle& handle, std::string& holder,
                   FileInfo* info) {
  handle = -1;
  holder.clear();
  const bool shared = mode == LockMode::kShared;
  // Never through a link, and never waiting on a FIFO put in its place.
  const int flags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
  // A shared lock needs only a readable file and never creates one, so a missing file gives
  // ENOENT. An exclusive lock needs a writable descriptor and makes the file.
  const int fd = ::open(path.c_str(), shared ? flags | O_RDONLY : flags | O_RDWR | O_CREAT, 0666);
  if (fd < 0) return errno;
  struct stat st;
  const int looked = ::fstat(fd, &st) == 0 ? 0 : errno;
  if (looked != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return looked != 0 ? looked : EINVAL;
  }
  if (info != nullptr) *info = InfoOf(st);
  // Zeroed start and length mean the whole file, however much it grows.
  struct flock lock {};
  lock.l_type = shared ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  // A record lock goes with the process: however it ends, the system releases it.
  if (::fcntl(fd, F_SETLK, &lock) != 0) {
    // Systems may report a held lock as either EACCES or EAGAIN; callers see only EAGAIN.
    const int error = errno == EACCES ? EAGAIN : errno;
    struct flock other {};
    other.l_type = lock.l_type;
    other.l_whence = SEEK_SET;
    // Asks who stands in the way. The holder may have let go since, and then `holder` stays empty
    // although the lock failed.
    if (::fcntl(fd, F_GETLK, &other) == 0 && other.l_type != F_UNLCK && other.l_pid > 0)
      holder = "process " + std::to_string(other.l_pid);
    ::close(fd);
    return error;
  }
  handle = fd;
  paths_[fd] = path;
  return 0;
}

// The close is what releases the lock. The system drops a process's record locks on a file when
// any of its descriptors for that file is closed, so a locked file must not be opened and closed
// separately meanwhile.
void PosixEnv::Unlock(Handle handle) { Close(handle); }

int PosixEnv::ProcessId() { return static_cast<int>(::getpid()); }

std::uint32_t PosixEnv::UserId() { return ::geteuid(); }

bool PosixEnv::ProcessAlive(int pid) {
  // To kill, 0 and negative numbers mean process groups, not one process.
  if (pid <= 0) return false;
  // Signal 0 delivers nothing and only checks. EPERM means the process exists but belongs to
  // another user.
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

std::string PosixEnv::ErrorText(int error) { return std::strerror(error); }

}  // namespace console::env
