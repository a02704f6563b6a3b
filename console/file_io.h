// The file layer's system calls, each returning 0 or the errno of its failure. Faults injected
// through console/file_faults.h are returned here as if the system had reported them. Only
// console code includes this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace console::file_io {

enum class OpenMode {
  kRead,               // an existing file, read only
  kReadWriteExisting,  // an existing file, read and write
  kReadWrite,          // read and write, created empty (0666 under the umask) when missing
  kCreateNew,          // a new file for writing (0666 under the umask); fails when the name exists
};

enum class Kind { kFile, kDirectory, kLink, kOther };
struct FileInfo {
  Kind kind = Kind::kOther;
  unsigned mode = 0;  // the permission bits, & 07777
};

int Open(const std::string& path, OpenMode mode, int& fd);
void Close(int fd);
// The whole file from its start.
int ReadAll(int fd, std::string& out);
// Up to `size` bytes at `offset`; fewer at the end of the file.
int ReadAt(int fd, std::int64_t offset, std::size_t size, std::string& out);
int WriteAt(int fd, std::int64_t offset, std::string_view data);
int Size(int fd, std::int64_t& size);
// Sets the permission bits of an open file.
int SetMode(int fd, unsigned mode);
int Truncate(int fd, std::int64_t size);
// Flushes the file's data to the disk.
int Sync(int fd);
// Flushes a directory, so that a rename or unlink in it survives a power loss.
int SyncDirectory(const std::string& directory);
int Rename(const std::string& from, const std::string& to);
int Unlink(const std::string& path);
// Removes a file of our own (a temporary file) without fault injection or report.
void RemoveQuietly(const std::string& path);
// Whether the path names an existing directory; an existing file of any kind.
bool IsDirectory(const std::string& path);
int Exists(const std::string& path, bool& exists);
// The entry itself: a link is not followed. ENOENT when there is none.
int Stat(const std::string& path, FileInfo& info);
// The path that `path` leads to through a chain of symbolic links (a relative link target counts
// from the link's own directory): `path` itself when it is not a link. What it leads to may be
// missing (a dangling link). ELOOP after 40 links, as the system's own lookup gives.
int ResolveLink(const std::string& path, std::string& resolved);
// The names in a directory (empty when it cannot be read).
std::vector<std::string> List(const std::string& directory);
int ProcessId();
// The system's words for an errno.
std::string ErrorText(int error);

}  // namespace console::file_io
