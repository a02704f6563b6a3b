// The host system under the PC: its file system, behind one interface with a POSIX and an
// in-memory implementation, so that every file the program touches can be tested, failed and
// crashed without a disk.
//
// Every operation returns 0 or the errno of its failure (ENOENT, ENOSPC, EROFS, EIO ...); the
// DOS file layer turns them into the PC's error numbers. Paths are the host's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace console::env {

enum class FileKind {
  kMissing,
  kRegular,
  kDirectory,
  kOther,  // a FIFO, a device, a socket: nothing a data file may be
  kLink,   // a symbolic link (only LinkStat and ListInside see one)
};

struct FileInfo {
  FileKind kind = FileKind::kMissing;
  std::uint32_t mode = 0;  // the permission bits (07777)
  std::int64_t size = 0;
  // Which file it is: two names of one file have the same device and inode.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint32_t owner = 0;    // the user it belongs to
  std::int64_t modified = 0;  // the last change of its data, in nanoseconds since 1970
};

// Whether two infos are of one file.
inline bool SameFile(const FileInfo& a, const FileInfo& b) {
  return a.kind != FileKind::kMissing && a.device == b.device && a.inode == b.inode;
}

class Env {
 public:
  using Handle = int;

  enum class OpenMode {
    kRead,           // an existing file, read only
    kReadWrite,      // read and write; created empty when missing
    kUpdate,         // an existing file, read and write
    kCreateNew,      // a new file for writing; EEXIST when the name exists
    kCreatePrivate,  // a new file to read and write, its owner's alone (0600), never made
                     // through a link; EEXIST when the name exists
    kAppend,         // writing at the end, created when missing; a device or FIFO that nobody reads
                     // is not waited for (the printer's file)
  };

  virtual ~Env() = default;

  // Opens the path; `info`, when given, gets what was opened (kind, permission bits, size).
  virtual int Open(const std::string& path, OpenMode mode, Handle& handle,
                   FileInfo* info = nullptr) = 0;
  // The same, but a symbolic link as the path's last component is not followed: ELOOP (EEXIST
  // for the modes that make a new file).
  virtual int OpenNoFollow(const std::string& path, OpenMode mode, Handle& handle,
                           FileInfo* info = nullptr) = 0;
  virtual void Close(Handle handle) = 0;
  // Up to `size` bytes at `offset`; fewer at the end of the file.
  virtual int ReadAt(Handle handle, std::int64_t offset, std::size_t size, std::string& out) = 0;
  virtual int WriteAt(Handle handle, std::int64_t offset, std::string_view data) = 0;
  // All of `data` at the end of a file opened with kAppend. A device that takes nothing is
  // waited for a while at most (ETIMEDOUT), and an end signal cuts the wait short (EINTR).
  virtual int Append(Handle handle, std::string_view data) = 0;
  virtual int Size(Handle handle, std::int64_t& size) = 0;
  virtual int Truncate(Handle handle, std::int64_t size) = 0;
  // Flushes the file's data to the disk.
  virtual int Sync(Handle handle) = 0;
  // Sets the permission bits of an open file.
  virtual int SetMode(Handle handle, std::uint32_t mode) = 0;
  // Sets the time of the last change of an open file's data (FileInfo::modified).
  virtual int SetModified(Handle handle, std::int64_t modified) = 0;

  // Flushes a directory, so that a rename, a new name or a removal in it survives a power loss.
  virtual int SyncDirectory(const std::string& directory) = 0;
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Remove(const std::string& path) = 0;
  // What the path names, following symbolic links; a missing path is ENOENT.
  virtual int Stat(const std::string& path, FileInfo& info) = 0;
  // The same, but a symbolic link at the end of the path is itself looked at (kLink).
  virtual int LinkStat(const std::string& path, FileInfo& info) = 0;
  // A second name `to` for the file `from` (a hard link); EEXIST when `to` exists, EXDEV, EPERM
  // or ENOTSUP where the file system makes none.
  virtual int Link(const std::string& from, const std::string& to) = 0;
  // The target of a symbolic link as it is written; EINVAL when the path is not a link.
  virtual int ReadLink(const std::string& path, std::string& target) = 0;
  // The names in a directory, "." and ".." left out.
  virtual int List(const std::string& directory, std::vector<std::string>& names) = 0;
  // A new directory; EEXIST when the name exists.
  virtual int MakeDirectory(const std::string& path) = 0;
  // Removes an empty directory.
  virtual int RemoveDirectory(const std::string& path) = 0;

  // Inside the directory `root` (followed as usual), following no symbolic link: every
  // component of `relative` must be a real directory (a link there is ENOTDIR), and
  // the last one is never followed. No link met on the way can lead a listing or a removal out
  // of `root`, even when it is put there meanwhile.
  struct Entry {
    std::string name;
    FileKind kind;  // kLink for a symbolic link
  };
  // The entries of the directory `relative`, "." and ".." left out.
  virtual int ListInside(const std::string& root, const std::string& relative,
                         std::vector<Entry>& entries) = 0;
  // Removes `relative`: a file or a link (the link itself), or an empty directory.
  virtual int RemoveInside(const std::string& root, const std::string& relative) = 0;
  // Opens `relative` as Open does; a link as its last component is ELOOP, never followed.
  virtual int OpenInside(const std::string& root, const std::string& relative, OpenMode mode,
                         Handle& handle, FileInfo* info = nullptr) = 0;

  // A lock on a lock file, held until Unlock or the end of the process however it ends; `info`,
  // when given, gets which file it is. kExclusive makes the file when missing; kShared takes
  // an existing one only (ENOENT when there is none) and makes nothing. The lock file is never
  // followed through a symbolic link (ELOOP) and must be a regular file (EINVAL, or EISDIR for a
  // directory where an exclusive lock would make its file). EAGAIN when
  // another process holds a lock that excludes this one; `holder` then names that process
  // where the system says, else it stays empty.
  enum class LockMode { kExclusive, kShared };
  virtual int Lock(const std::string& path, LockMode mode, Handle& handle, std::string& holder,
                   FileInfo* info = nullptr) = 0;
  virtual void Unlock(Handle handle) = 0;

  // This process, and whether another one is still running.
  virtual int ProcessId() = 0;
  virtual bool ProcessAlive(int pid) = 0;
  // The user running it.
  virtual std::uint32_t UserId() = 0;

  // The system's words for an errno ("No space left on device").
  virtual std::string ErrorText(int error) = 0;
};

// Whether the process that left a file or folder named after it has ended, given the process
// number from the name: true unless another process of that number is running. This process
// counts as ended (a leftover with its number was left by an earlier one), and so do `digits`
// that are not a process number.
bool MakerHasEnded(Env& env, std::string_view digits);

// The directory part of a path, as the system reads it ("/a/b" gives "/a", "b" gives ".").
std::string DirectoryOf(const std::string& path);

// Every temporary file the program makes begins with this; its name ends in ".PID.N".
inline constexpr std::string_view kTemporaryPrefix = ".kolvandra-tmp-";
// The path of a temporary file in `directory` that is to take the place of `name` there:
// "DIRECTORY/.kolvandra-tmp-NAME.PID.N", with this process's id and N the caller's `serial`, a
// new one for each temporary.
std::string TemporaryPath(Env& env, const std::string& directory, std::string_view name,
                          unsigned serial);

// The directory `relative` inside `root` with its files and folders, following no symbolic link
// below `root` (see ListInside): a link is removed, never what it leads to. Errors are left to
// show as what remains.
void RemoveTree(Env& env, const std::string& root, const std::string& relative);

// The path that `path` leads to through a chain of symbolic links (a relative link target counts
// from the link's own directory): `path` itself when it is not a link. What it leads to may be
// missing (a dangling link). ELOOP after 40 links, as the system's own lookup gives.
int ResolveLink(Env& env, const std::string& path, std::string& resolved);

// The whole of a file, for the few small files read outside the DOS file layer (the installed
// files, a file to import). 0 or an errno.
int ReadWholeFile(Env& env, const std::string& path, std::string& bytes);

}  // namespace console::env
