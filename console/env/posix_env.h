// The host's file system as the operating system gives it.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "console/env/env.h"

namespace console::env {

class PosixEnv : public Env {
 public:
  PosixEnv() = default;
  ~PosixEnv() override;

  int Open(const std::string& path, OpenMode mode, Handle& handle,
           FileInfo* info = nullptr) override;
  int OpenNoFollow(const std::string& path, OpenMode mode, Handle& handle,
                   FileInfo* info = nullptr) override;
  void Close(Handle handle) override;
  int ReadAt(Handle handle, std::int64_t offset, std::size_t size, std::string& out) override;
  int WriteAt(Handle handle, std::int64_t offset, std::string_view data) override;
  int Append(Handle handle, std::string_view data) override;
  int Size(Handle handle, std::int64_t& size) override;
  int Truncate(Handle handle, std::int64_t size) override;
  int Sync(Handle handle) override;
  int SetMode(Handle handle, std::uint32_t mode) override;
  int SetModified(Handle handle, std::int64_t modified) override;
  int SyncDirectory(const std::string& directory) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int Stat(const std::string& path, FileInfo& info) override;
  int LinkStat(const std::string& path, FileInfo& info) override;
  int Link(const std::string& from, const std::string& to) override;
  int ReadLink(const std::string& path, std::string& target) override;
  int List(const std::string& directory, std::vector<std::string>& names) override;
  int MakeDirectory(const std::string& path) override;
  int RemoveDirectory(const std::string& path) override;
  int ListInside(const std::string& root, const std::string& relative,
                 std::vector<Entry>& entries) override;
  int RemoveInside(const std::string& root, const std::string& relative) override;
  int OpenInside(const std::string& root, const std::string& relative, OpenMode mode,
                 Handle& handle, FileInfo* info = nullptr) override;
  int Lock(const std::string& path, LockMode mode, Handle& handle, std::string& holder,
           FileInfo* info = nullptr) override;
  void Unlock(Handle handle) override;
  int ProcessId() override;
  bool ProcessAlive(int pid) override;
  std::uint32_t UserId() override;
  std::string ErrorText(int error) override;

  // How long Append waits for a device or FIFO that takes no byte before it gives ETIMEDOUT.
  std::chrono::milliseconds device_timeout{10000};

  // Called with the name of every system call that changes or flushes the disk ("write",
  // "fsync", "rename", "fsync-dir", ...) and the path it concerns, as it is made: tests check
  // the order of the calls behind an atomic replace.
  std::function<void(std::string_view call, const std::string& path)> trace;

 private:
  int Traced(std::string_view call, const std::string& path, int result);
  // The path `handle` was opened on ("" for one that is not open: never a new entry).
  const std::string& PathOf(Handle handle) const;
  // Open and OpenNoFollow: `more_flags` added to the mode's.
  int OpenPath(const std::string& path, OpenMode mode, int more_flags, Handle& handle,
               FileInfo* info);
  // A descriptor just opened on `path` (or -1 with errno set) made a handle.
  int Opened(int fd, const std::string& path, OpenMode mode, Handle& handle, FileInfo* info);
  std::map<Handle, std::string> paths_;  // the path each handle was opened on
};

}  // namespace console::env
