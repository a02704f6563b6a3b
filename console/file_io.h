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
  kRead,       // an existing file, read only
  kReadWrite,  // read and write, created empty when missing
  kCreateNew,  // a new file for writing; fails when the name exists
};

int Open(const std::string& path, OpenMode mode, int& fd);
void Close(int fd);
// The whole file from its start.
int ReadAll(int fd, std::string& out);
// Up to `size` bytes at `offset`; fewer at the end of the file.
int ReadAt(int fd, std::int64_t offset, std::size_t size, std::string& out);
int WriteAt(int fd, std::int64_t offset, std::string_view data);
int Size(int fd, std::int64_t& size);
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
// The names in a directory (empty when it cannot be read).
std::vector<std::string> List(const std::string& directory);
int ProcessId();
// The system's words for an errno.
std::string ErrorText(int error);

}  // namespace console::file_io
