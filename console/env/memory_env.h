// The host's file system in memory, for tests: every call can be made to fail, and the file
// system can "crash" as a power loss would, forgetting what was not flushed to the disk.
//
// The disk is modelled as the system keeps it: a file's bytes reach the disk when the file is
// synced, a new, renamed or removed name when its directory is synced. A crash keeps exactly that
// and may tear a write in flight, of which only the first bytes reached the disk.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/env/env.h"

namespace console::env {

class MemoryEnv : public Env {
 public:
  MemoryEnv();
  ~MemoryEnv() override;

  // --- Env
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
  int ProcessId() override { return process_id_; }
  bool ProcessAlive(int pid) override;
  std::uint32_t UserId() override { return user_id_; }
  std::string ErrorText(int error) override;

  // --- The files as they are before a run: written straight to the disk, directories made.
  void Put(const std::string& path, std::string_view bytes, std::uint32_t mode = 0644);
  void MakeDirectories(const std::string& path);
  // A symbolic link at `path` to `target` (as written: relative to the link's folder or
  // absolute), made straight on the disk.
  void PutLink(const std::string& path, const std::string& target);
  // The owner of what `path` names (a link itself, not what it leads to).
  void SetOwner(const std::string& path, std::uint32_t owner);
  // The user running the program (0, root, unless set); new files are its.
  void SetUserId(std::uint32_t user) { user_id_ = user; }
  // Whether two paths (followed through links) are one file.
  bool SameFile(const std::string& a, const std::string& b) const;
  // Removes a file or an empty directory at once (nothing when it is missing).
  void Delete(const std::string& path);
  // The bytes of a file as the program sees them now, or nothing when there is no such file.
  std::optional<std::string> Get(const std::string& path) const;
  bool Exists(const std::string& path) const;
  // The names in a directory, sorted (empty when it is missing).
  std::vector<std::string> Names(const std::string& directory) const;

  // --- Processes: this one, and others that are running or hold locks.
  void SetProcessId(int pid) { process_id_ = pid; }
  void SetProcessAlive(int pid, bool alive);
  // Another process holds the lock on `path` (until it is released with pid 0).
  void HoldLock(const std::string& path, int pid, LockMode mode = LockMode::kExclusive);

  // --- Calls: every operation but Close, Unlock and the process questions is one call,
  // counted from 1 since the last ResetCalls.
  struct Call {
    std::string op;    // "open", "read", "write", "append", "size", "truncate", "sync", "mode",
                       // "modified", "syncdir", "rename", "remove", "stat", "lstat", "link",
                       // "readlink", "list", "mkdir", "rmdir", "lock"
    std::string path;  // the path named or the path of the file the handle is open on
    std::size_t bytes = 0;  // "write" and "append": how many bytes the call writes
  };
  void ResetCalls();
  std::uint64_t CallCount() const { return calls_.size(); }
  const std::vector<Call>& Calls() const { return calls_; }

  // --- Faults. Call n fails with `error` (an errno), once or from then on.
  void FailCall(std::uint64_t n, int error, bool onwards = false);
  // The next `count` calls of operation `op` ("" for any) fail with `error`.
  void FailNext(std::string_view op, int error, int count = 1);
  // The nth call of operation `op` from now (counted from 1) fails with `error`, once or from
  // then on.
  void FailNthOf(std::string_view op, std::uint64_t n, int error, bool onwards = false);
  void ClearFaults();
  // Call n, a write, writes its first `bytes` bytes and then fails with ENOSPC, as on a disk
  // that fills up during it; with `onwards` every call after it fails with ENOSPC too.
  void ShortWriteAt(std::uint64_t n, std::size_t bytes, bool onwards = false);
  // Runs `action` as call n begins (before its fault or its work), once; one action at a time.
  // A test notes a signal there, say, as if it had arrived in the middle of a write.
  void AtCall(std::uint64_t n, std::function<void()> action);

  // --- Crashes. At call n the state a power loss would leave is taken: every write that was
  // not synced forgotten, and, when call n is a write, its first `torn_bytes` bytes on the disk
  // and the rest lost. The run goes on unaware; Restart then starts from that state.
  //
  // Which names survive: those of synced directories (kSynced, the strict model), or every name
  // as the program saw it (kAll: as on a file system that wrote its directories out meanwhile,
  // while file data still reaches the disk only when synced).
  enum class NamesKept { kSynced, kAll };
  void CrashAt(std::uint64_t n, std::size_t torn_bytes = 0, NamesKept names = NamesKept::kSynced);
  bool Crashed() const { return crash_ != nullptr; }
  // Every handle closed and every lock released, as after the end of the process; the state
  // is the crash's when one happened, else the current one.
  void Restart();
  // The state a power loss would leave now (a crash without a torn write).
  void PowerLoss();

  struct Node;

 private:
  struct OpenFile {
    std::shared_ptr<Node> node;
    std::string path;
    OpenMode mode;
    bool lock = false;
  };

  class CallScope;
  // The errno of a fault due at call n of operation `op`, or 0; `partial` gets how many bytes
  // of a write get written before it fails.
  int FaultAt(std::uint64_t n, std::string_view op, std::size_t& partial);
  // Where a path leads: links before its last component followed, and the last one too when
  // `follow_last`. `node` is null when the last component is missing (then `parent` is the
  // directory it would be made in), `error` the errno of a walk that failed before it.
  struct Walk {
    std::shared_ptr<Node> parent;
    std::string name;
    std::shared_ptr<Node> node;
    int error = 0;
  };
  Walk WalkPath(const std::string& path, bool follow_last) const;
  std::shared_ptr<Node> Find(const std::string& path, bool follow_last = true) const;
  // The directory a path's last component is in, and that component (not followed); null when
  // the directory is missing.
  std::shared_ptr<Node> Parent(const std::string& path, std::string& name) const;
  // The node of the last component of `relative` inside `root`, no link below `root` followed;
  // the errno of a walk that meets one.
  int Inside(const std::string& root, const std::string& relative, std::shared_ptr<Node>& parent,
             std::string& name) const;
  std::shared_ptr<Node> NewFile(FileKind kind, std::uint32_t mode) const;
  // Open and OpenNoFollow.
  int OpenPath(const std::string& path, OpenMode mode, bool follow_last, Handle& handle,
               FileInfo* info);
  // Open's work once the entry is found: `node` is null when `name` is missing in `parent`.
  int OpenNode(const std::shared_ptr<Node>& parent, const std::string& name,
               std::shared_ptr<Node> node, const std::string& path, OpenMode mode, Handle& handle,
               FileInfo* info);
  // A change: its time is a second after the one before.
  void Touch(Node& node);
  OpenFile* Opened(Handle handle);
  std::shared_ptr<Node> Snapshot() const;

  std::shared_ptr<Node> root_;
  std::shared_ptr<Node> crash_;
  std::map<Handle, OpenFile> open_;
  Handle next_handle_ = 3;
  std::vector<Call> calls_;
  struct Fault {
    std::uint64_t call;  // 0: by operation
    std::string op;
    int error;
    bool onwards;
    int count;                // by operation: the next `count` calls
    std::uint64_t nth = 0;    // by operation: its nth call (0: the next ones)
    std::uint64_t seen = 0;   // the calls of the operation counted so far
    std::size_t partial = 0;  // by call: the bytes a write at that very call writes first
  };
  std::vector<Fault> faults_;
  std::uint64_t crash_call_ = 0;
  std::size_t torn_bytes_ = 0;
  NamesKept crash_names_ = NamesKept::kSynced;
  std::uint64_t action_call_ = 0;
  std::function<void()> action_;
  int process_id_ = 4242;
  std::uint32_t user_id_ = 0;
  std::int64_t clock_ = 1000000000;  // the time of the last change, a tick a change
  std::set<int> alive_;
  // Path: the processes holding a lock on it, and whether theirs is shared.
  std::map<std::string, std::map<int, bool>> locks_;
};

}  // namespace console::env
