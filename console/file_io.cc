/*
 * Wraps the POSIX file calls and hands errno back as a result, so callers need not read it
 * themselves. Open, the reads and writes, Truncate, Sync, Rename and Unlink first consult one
 * shared queue of injected faults and return a match without touching the system; the rest go
 * straight to it. Reads and writes take explicit offsets, so none depends on a descriptor position
 * left by an earlier call. A descriptor from Open belongs to the caller until Close.
 */
#include "console/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <utility>

#include "console/file_faults.h"

namespace console {
namespace {

struct Fault {
  FileOp op;
  int errno_value;
  int count;
};
// Searched from the front, so faults that match the same operation take effect in the order they
// were injected.
std::deque<Fault> faults;

// The errno of an injected fault for this kind of operation, or 0.
int Injected(FileOp op) {
  for (auto it = faults.begin(); it != faults.end(); ++it) {
    // The reads ask for kAny, which only a fault queued as kAny matches; a kWrite fault stays
    // queued until a write asks.
    if (it->op != op && it->op != FileOp::kAny) continue;
    int value = it->errno_value;
    // A count of 2 drops to 1 and stays for the next match, then reaches 0 and leaves the queue.
    if (--it->count <= 0) faults.erase(it);
    return value;
  }
  return 0;
}

}  // namespace

void InjectFileFault(FileOp op, int errno_value, int count) {
  if (count <= 0) {
    faults.clear();
    return;
  }
  faults.push_back({op, errno_value, count});
}

void ClearFileFaults() { faults.clear(); }

namespace file_io {

int Open(const std::string& path, OpenMode mode, int& fd) {
  // Close ignores -1, so the caller may pass fd to it even when the open failed.
  fd = -1;
  if (int e = Injected(FileOp::kOpen)) return e;
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::kRead:
      flags |= O_RDONLY;
      break;
    case OpenMode::kReadWriteExisting:
      flags |= O_RDWR;
      break;
    case OpenMode::kReadWrite:
      flags |= O_RDWR | O_CREAT;
      break;
    case OpenMode::kCreateNew:
      // O_EXCL refuses an existing name with EEXIST, even when that name is a dangling symbolic
      // link.
      flags |= O_WRONLY | O_CREAT | O_EXCL;
      break;
  }
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  // A directory opens for reading on Unix, but every read of it then fails (EISDIR).
  return fd < 0 ? errno : 0;
}

void Close(int fd) {
  if (fd >= 0) ::close(fd);
}

int ReadAll(int fd, std::string& out) {
  out.clear();
  if (int e = Injected(FileOp::kAny)) return e;
  char buffer[65536];
  for (std::int64_t offset = 0;;) {
    ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    out.append(buffer, static_cast<std::size_t>(n));
    offset += n;
  }
}

int ReadAt(int fd, std::int64_t offset, std::size_t size, std::string& out) {
  // pread fills the string in place, so it gets its full size first; after an error it keeps that
  // size, with zeros where nothing was read.
  out.assign(size, '\0');
  if (int e = Injected(FileOp::kAny)) return e;
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(fd, out.data() + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  out.resize(done);
  return 0;
}

int WriteAt(int fd, std::int64_t offset, std::string_view data) {
  if (int e = Injected(FileOp::kWrite)) return e;
  std::size_t done = 0;
  // A short write continues where it stopped: with 100 of 128 bytes taken, the next call writes 28
  // at offset + 100.
  while (done < data.size()) {
    ssize_t n =
        ::pwrite(fd, data.data() + done, data.size() - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Without this, a write that makes no progress would loop forever.
    if (n == 0) return ENOSPC;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int Size(int fd, std::int64_t& size) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return errno;
  size = st.st_size;
  return 0;
}

int SetMode(int fd, unsigned mode) {
  return ::fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0 ? 0 : errno;
}

int Truncate(int fd, std::int64_t size) {
  if (int e = Injected(FileOp::kWrite)) return e;
  return ::ftruncate(fd, size) == 0 ? 0 : errno;
}

int Sync(int fd) {
  if (int e = Injected(FileOp::kWrite)) return e;
  return ::fsync(fd) == 0 ? 0 : errno;
}

int SyncDirectory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // errno is saved before close, which may overwrite it.
  int result = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  // Some file systems cannot flush a directory; the rename is then as safe as they make it.
  if (result == EINVAL || result == ENOTSUP) result = 0;
  return result;
}

int Rename(const std::string& from, const std::string& to) {
  if (int e = Injected(FileOp::kRename)) return e;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int Unlink(const std::string& path) {
  if (int e = Injected(FileOp::kDelete)) return e;
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

void RemoveQuietly(const std::string& path) { ::unlink(path.c_str()); }

int ProcessId() { return static_cast<int>(::getpid()); }

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int Exists(const std::string& path, bool& exists) {
  struct stat st;
  // stat follows links, so a dangling link counts as missing.
  exists = ::stat(path.c_str(), &st) == 0;
  if (exists || errno == ENOENT || errno == ENOTDIR) return 0;
  return errno;
}

int Stat(const std::string& path, FileInfo& info) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno;
  info.kind = S_ISREG(st.st_mode)   ? Kind::kFile
              : S_ISDIR(st.st_mode) ? Kind::kDirectory
              : S_ISLNK(st.st_mode) ? Kind::kLink
                                    : Kind::kOther;
  info.mode = st.st_mode & 07777;
  return 0;
}

int ResolveLink(const std::string& path, std::string& resolved) {
  constexpr int kMaxLinks = 40;  // the system's own limit (MAXSYMLINKS)
  resolved = path;
  for (int links = 0;; ++links) {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink(resolved.c_str(), buffer, sizeof buffer);
    if (n < 0) return errno == EINVAL || errno == ENOENT ? 0 : errno;  // not a link, or missing
    // links counts those already followed: forty are allowed, and one more ends in ELOOP.
    if (links == kMaxLinks) return ELOOP;
    if (n == 0) return ENOENT;
    // readlink cuts a long target without saying so, so a full buffer may hold only part of it.
    if (static_cast<std::size_t>(n) == sizeof buffer) return ENAMETOOLONG;
    std::string target(buffer, static_cast<std::size_t>(n));
    // A link /d/a to b gives /d/b. With no slash in the path, rfind returns npos, npos + 1 wraps
    // to 0 and nothing is put in front.
    if (target[0] != '/') target = resolved.substr(0, resolved.rfind('/') + 1) + target;
    resolved = std::move(target);
  }
}

std::vector<std::string> List(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(directory.c_str());
  if (!dir) return names;
  while (struct dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return names;
}

std::string ErrorText(int error) { return std::strerror(error); }

}  // namespace file_io
}  // namespace console
