/*
 * An Env kept wholly in memory, as a tree of nodes hung from root_, in which a test can make a
 * chosen call fail or crash. A node holds two states, what the program sees and what has reached
 * the disk: operations change the first, and Sync and SyncDirectory copy it into the second.
 * Operations that return an errno open a CallScope, which numbers the call, asks FaultAt for a due
 * fault and takes the snapshot of a due crash; they then resolve the path and work on the node
 * found. The snapshot waits in crash_ while the program runs on, until Restart puts it in place of
 * the tree.
 */
#include "console/env/memory_env.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace console::env {

// One file, directory or link, without its name: names are keys in a directory's entries, and two
// entries that point to one Node are hard links of one file. Open handles share ownership too, so
// a removed file can still be read and written through them.
struct MemoryEnv::Node {
  FileKind kind = FileKind::kRegular;
  std::uint32_t mode = 0644;
  std::uint64_t inode = 0;
  std::uint32_t owner = 0;
  std::int64_t modified = 0;
  std::string data;     // a file's bytes as the program sees them; a link's target
  std::string durable;  // its bytes on the disk
  std::map<std::string, std::shared_ptr<Node>> entries;          // a directory's names
  std::map<std::string, std::shared_ptr<Node>> durable_entries;  // and those on the disk
};

namespace {

using Node = MemoryEnv::Node;

// New files get the usual mode under a umask of 022.
constexpr std::uint32_t kNewFileMode = 0644;
constexpr std::uint32_t kPrivateFileMode = 0600;
constexpr std::uint32_t kNewDirectoryMode = 0755;

// The components of a path; "." dropped, ".." taking back the one before.
std::vector<std::string> Components(const std::string& path) {
  // Works on the text alone and looks at no links, unlike WalkPath: "/a//b/../c/" gives a, c. A
  // ".." with nothing before it is dropped.
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(start, slash - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    start = slash + 1;
  }
  return parts;
}

// Every node is a file of its own, with an inode number no other has had.
std::uint64_t last_inode = 1;

// The components of a link's target as written: ".." kept, to climb from the link's folder.
std::vector<std::string> Pieces(const std::string& path) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string piece = path.substr(start, slash - start);
    if (!piece.empty() && piece != ".") pieces.push_back(std::move(piece));
    start = slash + 1;
  }
  return pieces;
}

// Owner and time stay 0 here; NewFile and CloneDurable fill them in. The inode counter is shared
// by all MemoryEnvs of the process, so their nodes differ from each other as well.
std::shared_ptr<Node> NewNode(FileKind kind, std::uint32_t mode) {
  auto node = std::make_shared<Node>();
  node->kind = kind;
  node->mode = mode;
  node->inode = ++last_inode;
  return node;
}

// WalkPath follows 40 links and gives ELOOP at the 41st, which is also what ends a circle of
// links.
constexpr int kMaxLinks = 40;

// The durable view of a tree: what a power loss leaves. With `all_names` every name as the
// program sees it survives, with the data of its file as synced.
std::shared_ptr<Node> CloneDurable(const std::shared_ptr<Node>& node,
                                   std::map<const Node*, std::shared_ptr<Node>>& seen,
                                   bool all_names) {
  // A node met under a second name gives the copy made for the first, so hard links are still one
  // file after the crash.
  if (auto it = seen.find(node.get()); it != seen.end()) return it->second;
  auto copy = NewNode(node->kind, node->mode);
  // The copy stands for the same file and takes its inode in place of the fresh one. Mode, owner
  // and time are copied as they are now: only bytes and names have a separate durable state.
  copy->inode = node->inode;
  copy->owner = node->owner;
  copy->modified = node->modified;
  seen[node.get()] = copy;
  // After a power loss the program sees just what the disk has, so both states start equal. A file
  // whose name survived but whose bytes were never synced comes back empty.
  copy->data = copy->durable = node->durable;
  for (const auto& [name, child] : all_names ? node->entries : node->durable_entries) {
    copy->entries[name] = copy->durable_entries[name] = CloneDurable(child, seen, all_names);
  }
  return copy;
}

// Overwrites in place and grows the string as needed, a gap filled with zeros: "xy" at offset 4 of
// "ab" gives six bytes, "ab", two zeros, "xy". The offset must not be negative, as the cast would
// make it huge.
void WriteInto(std::string& bytes, std::int64_t offset, std::string_view data) {
  const auto at = static_cast<std::size_t>(offset);
  if (bytes.size() < at + data.size()) bytes.resize(at + data.size(), '\0');
  bytes.replace(at, data.size(), data);
}

// The operations that carry bytes: their length is recorded with the call, and a crash can tear
// them.
bool IsWrite(std::string_view op) { return op == "write" || op == "append"; }

// The size is that of the bytes the program sees, synced or not; for a link it is the length of
// its target, for a directory 0. All nodes are on device 1, so the inode alone tells two files
// apart.
FileInfo InfoOf(const Node& node) {
  FileInfo info;
  info.kind = node.kind;
  info.mode = node.mode;
  info.size = static_cast<std::int64_t>(node.data.size());
  info.device = 1;
  info.inode = node.inode;
  info.owner = node.owner;
  info.modified = node.modified;
  return info;
}

// The errno of a walk (a MemoryEnv::Walk) that failed or found nothing at its end, else 0.
template <typename Walk>
int WalkError(const Walk& walk) {
  if (walk.error) return walk.error;
  return walk.node ? 0 : ENOENT;
}

// Whether `inner` is `directory` or lies below it.
bool Holds(const Node& directory, const Node& inner) {
  // Nodes are compared by address, not by name. The search goes down through real directories
  // only, and it ends because no directory can come to lie below itself: Rename refuses that, and
  // Link refuses directories.
  if (&directory == &inner) return true;
  for (const auto& [name, child] : directory.entries) {
    if (child->kind == FileKind::kDirectory && Holds(*child, inner)) return true;
  }
  return false;
}

// Whether the last component of a path inside a root is one that names no entry of its own:
// nothing (a final slash), "." or "..".
bool NamesNoEntry(std::string_view relative) {
  // Without a slash rfind gives npos, and npos + 1 is 0, so the whole string is the last
  // component. "a/b" gives "b" and false; "a/", "a/.." and "" give true.
  const std::string_view last = relative.substr(relative.rfind('/') + 1);
  return last.empty() || last == "." || last == "..";
}

}  // namespace

// One call: counted, failed when a fault is due, and the moment of a crash when one is due.
class MemoryEnv::CallScope {
 public:
  // The object has to live until the operation has done its work, because its destructor may take
  // the crash's snapshot. The caller must look at `error` before it changes anything.
  CallScope(MemoryEnv& env, std::string_view op, std::string path,
            const std::shared_ptr<Node>& node = nullptr, std::int64_t offset = 0,
            std::string_view data = {})
      : env_(env) {
    env.calls_.push_back({std::string(op), std::move(path), IsWrite(op) ? data.size() : 0});
    // Taken before the action runs: calls the action makes are recorded after this one and get
    // higher numbers, while faults and crash for this call still go by n.
    const std::uint64_t n = env.calls_.size();
    if (env.action_ && env.action_call_ == n) {
      // Moved out and cleared before it runs, so that it fires once and may arm another action
      // itself.
      const std::function<void()> action = std::move(env.action_);
      env.action_ = nullptr;
      action();
    }
    error = env.FaultAt(n, op, partial);
    // The first snapshot stands: later calls leave crash_ alone until CrashAt or Restart clears
    // it.
    if (env.crash_call_ != n || env.crash_) return;
    if (error == 0 && IsWrite(op) && node) {
      // The first bytes of the write reached the disk before the power went.
      std::string before = node->durable;
      // With "AAAA" on the disk, a write of "BBBB" at 0 and torn_bytes_ 2, the snapshot holds
      // "BBAA". With torn_bytes_ 0 nothing of the write arrives.
      WriteInto(node->durable, offset, data.substr(0, std::min(env.torn_bytes_, data.size())));
      env.crash_ = env.Snapshot();
      // The running program goes on as if nothing had happened, so its disk state must not keep
      // the torn bytes.
      node->durable = std::move(before);
    } else {
      // Any other call, and a write that fails, counts as finished when the power goes: the
      // snapshot waits for the destructor, after the operation has made its changes. A crash at a
      // Sync thus finds the bytes synced.
      snapshot_at_end_ = true;
    }
  }
  ~CallScope() {
    if (snapshot_at_end_) env_.crash_ = env_.Snapshot();
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

  int error = 0;
  std::size_t partial = 0;  // a failing write: the bytes it writes first

 private:
  MemoryEnv& env_;
  bool snapshot_at_end_ = false;
};

MemoryEnv::MemoryEnv() : root_(NewNode(FileKind::kDirectory, kNewDirectoryMode)) {}
MemoryEnv::~MemoryEnv() = default;

// Returns the errno of the first due fault in the order they were armed, or 0. A fault is one of
// three kinds: with `call` set it goes by the call's number, with `nth` by the count of matching
// operations, and otherwise it hits the next `count` matching ones. An empty op matches every
// operation.
int MemoryEnv::FaultAt(std::uint64_t n, std::string_view op, std::size_t& partial) {
  partial = 0;
  // All counters move before a fault is chosen, since the loop below returns at the first due one
  // and the faults after it would miss this call.
  for (Fault& fault : faults_) {
    if (fault.call == 0 && fault.nth != 0 && (fault.op.empty() || fault.op == op)) ++fault.seen;
  }
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    Fault& fault = *it;
    const bool of_op = fault.op.empty() || fault.op == op;
    bool due;
    if (fault.call != 0) {
      due = fault.onwards ? n >= fault.call : n == fault.call;
    } else if (fault.nth != 0) {
      due = of_op && (fault.onwards ? fault.seen >= fault.nth : fault.seen == fault.nth);
    } else {
      due = of_op;
    }
    if (!due) continue;
    // Copied out because the fault may be erased before the return.
    const int error = fault.error;
    // Only the call that the fault names writes its first bytes. With ShortWriteAt(5, 3, true)
    // call 5 writes 3 bytes and fails, and call 6 fails with nothing written.
    if (fault.call == n) partial = fault.partial;
    // A fault for the next 2 calls goes from 2 to 1 and stays, then to 0 and is erased. Faults by
    // call number are never spent, so after ResetCalls they are due again at the same number
    // unless ClearFaults drops them.
    const bool spent = fault.call == 0 && (fault.nth != 0 ? !fault.onwards : --fault.count <= 0);
    if (spent) faults_.erase(it);
    return error;
  }
  return 0;
}

// Builds a separate tree and leaves the running one untouched; `seen` lasts for this one copy, so
// hard links are matched across all its directories.
std::shared_ptr<Node> MemoryEnv::Snapshot() const {
  std::map<const Node*, std::shared_ptr<Node>> seen;
  return CloneDurable(root_, seen, crash_names_ == NamesKept::kAll);
}

// Resolves a path component by component, with relative paths counted from the root. With /a/l a
// link to "/b/c", "/a/l/../x" goes to a, then b and c in place of l, back to b, and ends at /b/x,
// not /a/x. On success a missing last component gives a null node with parent and name set, so the
// caller can make it there; a missing one before it is ENOENT.
MemoryEnv::Walk MemoryEnv::WalkPath(const std::string& path, bool follow_last) const {
  Walk walk;
  // A stack, so that ".." returns to where the walk came from. The root stays at the bottom, and
  // ".." there changes nothing.
  std::vector<std::shared_ptr<Node>> directories = {root_};  // the ones walked into
  // What is left, last first. ".." is taken where the walk has got to, after the links before it,
  // as the system takes it.
  std::vector<std::string> left = Pieces(path);
  std::reverse(left.begin(), left.end());
  // A path that ends in "/" or "/." names a directory: its last link is followed.
  const bool directory_only = !left.empty() && (path.ends_with('/') || path.ends_with("/."));
  follow_last = follow_last || directory_only;
  int links = 0;
  while (!left.empty()) {
    const std::string part = std::move(left.back());
    left.pop_back();
    // Components are pushed below without a look at their kind, so this check is what refuses a
    // file in mid-path, as in "/file/x" or "/file/..".
    if (directories.back()->kind != FileKind::kDirectory) {
      walk.error = ENOTDIR;
      return walk;
    }
    if (part == "..") {
      if (directories.size() > 1) directories.pop_back();
      continue;
    }
    const std::shared_ptr<Node> directory = directories.back();
    auto it = directory->entries.find(part);
    const bool last = left.empty();
    std::shared_ptr<Node> node = it == directory->entries.end() ? nullptr : it->second;
    if (node && node->kind == FileKind::kLink && (!last || follow_last)) {
      // Counted over the whole path and not per component, so links that lead to links add up.
      if (++links > kMaxLinks) {
        walk.error = ELOOP;
        return walk;
      }
      // The target's components come next; an absolute one starts again at the root.
      if (node->data.starts_with('/')) directories.resize(1);
      // Put on in reverse because the next component is taken from the back: target "x/y" with "z"
      // still to come makes z, y, x, and x is next. The target's last component becomes the path's
      // last one when nothing else was left, and is then followed by the same rule.
      const std::vector<std::string> target = Pieces(node->data);
      left.insert(left.end(), target.rbegin(), target.rend());
      continue;
    }
    if (last) {
      // Only a node that exists is refused here; a missing one is passed on, as in "/new/" for
      // MakeDirectory.
      if (directory_only && node && node->kind != FileKind::kDirectory) {
        walk.error = ENOTDIR;
        return walk;
      }
      walk.parent = directory;
      walk.name = part;
      walk.node = node;
      return walk;
    }
    if (!node) {
      walk.error = ENOENT;
      return walk;
    }
    directories.push_back(node);
  }
  // Parent stays null and name empty here, which callers use to recognise a directory that they
  // can't remove or rename by this path. When the node is null without an error, the parent is
  // always set.
  walk.node = directories.back();  // the root, or a path that ended in ".."
  return walk;
}

// Null both when nothing is there and when the walk fails, so the reason is lost; operations that
// must return an errno use WalkPath.
std::shared_ptr<Node> MemoryEnv::Find(const std::string& path, bool follow_last) const {
  Walk walk = WalkPath(path, follow_last);
  return walk.error ? nullptr : walk.node;
}

// A link as the last component is not followed unless the path ends in a slash. The root and a
// path that ends in ".." have no parent and give null.
std::shared_ptr<Node> MemoryEnv::Parent(const std::string& path, std::string& name) const {
  Walk walk = WalkPath(path, /*follow_last=*/false);
  name = walk.name;
  if (walk.error || !walk.parent || walk.parent->kind != FileKind::kDirectory) return nullptr;
  return walk.parent;
}

// For "a/b/c" gives the directory a/b as `parent` and "c" as `name`, whether or not c exists;
// looking it up, and refusing a link there, is left to the caller. For an empty `relative` the
// name stays empty and `parent` is the root directory itself.
int MemoryEnv::Inside(const std::string& root, const std::string& relative,
                      std::shared_ptr<Node>& parent, std::string& name) const {
  name.clear();
  const Walk walk = WalkPath(root, true);
  if (const int error = WalkError(walk)) return error;
  parent = walk.node;
  std::vector<std::string> parts = Pieces(relative);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Refused outright, as it could climb out of `root`.
    if (parts[i] == "..") return EINVAL;
    if (parent->kind != FileKind::kDirectory) return ENOTDIR;  // a link included
    if (i + 1 == parts.size()) {
      name = parts[i];
      return 0;
    }
    auto it = parent->entries.find(parts[i]);
    if (it == parent->entries.end()) return ENOENT;
    parent = it->second;
  }
  // Reached only when `relative` has no components, so this checks `root` itself.
  return parent->kind == FileKind::kDirectory ? 0 : ENOTDIR;
}

// The node hangs nowhere yet: the caller enters it in a directory. Its time is the clock's present
// one; only Touch moves the clock on.
std::shared_ptr<Node> MemoryEnv::NewFile(FileKind kind, std::uint32_t mode) const {
  std::shared_ptr<Node> node = NewNode(kind, mode);
  node->owner = user_id_;
  node->modified = clock_;
  return node;
}

// The clock goes on by one second, in nanoseconds, at each change, so a later change gets a later
// time without any waiting in a test.
void MemoryEnv::Touch(Node& node) { node.modified = clock_ += 1000000000; }

// Null for a handle that is not open. Callers still record the call, with an empty path, before
// they return EBADF.
MemoryEnv::OpenFile* MemoryEnv::Opened(Handle handle) {
  auto it = open_.find(handle);
  return it == open_.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------------------------
// Files

namespace {

// The modes that act like O_EXCL: an existing name, even a dangling link, is EEXIST.
bool CreatesNew(Env::OpenMode mode) {
  return mode == Env::OpenMode::kCreateNew || mode == Env::OpenMode::kCreatePrivate;
}

}  // namespace

int MemoryEnv::Open(const std::string& path, OpenMode mode, Handle& handle, FileInfo* info) {
  return OpenPath(path, mode, /*follow_last=*/true, handle, info);
}

int MemoryEnv::OpenNoFollow(const std::string& path, OpenMode mode, Handle& handle,
                            FileInfo* info) {
  return OpenPath(path, mode, /*follow_last=*/false, handle, info);
}

int MemoryEnv::OpenPath(const std::string& path, OpenMode mode, bool follow_last, Handle& handle,
                        FileInfo* info) {
  handle = -1;
  CallScope call(*this, "open", path);
  if (call.error) return call.error;
  // A name with a final slash is a directory's: no open that may make a file takes one.
  const bool makes = mode != OpenMode::kRead && mode != OpenMode::kUpdate;
  if (makes && path.ends_with('/')) {
    // Walked without its slashes only to let an error on the way come first; otherwise the answer
    // is EISDIR, even when the name is missing. For "/" the cut leaves an empty path, which is the
    // root.
    const Walk walk = WalkPath(path.substr(0, path.find_last_not_of('/') + 1), false);
    return walk.error ? walk.error : EISDIR;
  }
  // A new file is never made through a link (O_EXCL); any other open follows one unless told
  // not to, and a dangling link's target is made.
  const Walk walk = WalkPath(path, follow_last && !CreatesNew(mode));
  if (walk.error) return walk.error;
  if (!walk.parent && !walk.node) return ENOENT;
  if (!follow_last && walk.node && walk.node->kind == FileKind::kLink)
    return CreatesNew(mode) ? EEXIST : ELOOP;
  return OpenNode(walk.parent, walk.name, walk.node, path, mode, handle, info);
}

int MemoryEnv::OpenInside(const std::string& root, const std::string& relative, OpenMode mode,
                          Handle& handle, FileInfo* info) {
  handle = -1;
  const std::string path = root + "/" + relative;
  CallScope call(*this, "open", path);
  if (call.error) return call.error;
  // Inside drops a final slash or ".", so "a/" would otherwise be opened as "a".
  if (NamesNoEntry(relative)) return EINVAL;
  std::shared_ptr<Node> parent;
  std::string name;
  if (const int error = Inside(root, relative, parent, name)) return error;
  auto it = parent->entries.find(name);
  std::shared_ptr<Node> node = it == parent->entries.end() ? nullptr : it->second;
  if (node && node->kind == FileKind::kLink) return CreatesNew(mode) ? EEXIST : ELOOP;
  return OpenNode(parent, name, node, path, mode, handle, info);
}

// The common end of OpenPath and OpenInside, which have dealt with links by now. A directory may
// be opened for reading, for instance to get its info, but ReadAt on it gives EISDIR. Permission
// bits are stored and reported, not checked.
int MemoryEnv::OpenNode(const std::shared_ptr<Node>& parent, const std::string& name,
                        std::shared_ptr<Node> node, const std::string& path, OpenMode mode,
                        Handle& handle, FileInfo* info) {
  if (node && CreatesNew(mode)) return EEXIST;
  if (node && node->kind == FileKind::kDirectory && mode != OpenMode::kRead) return EISDIR;
  if (!node) {
    if (mode == OpenMode::kRead || mode == OpenMode::kUpdate) return ENOENT;
    node = NewFile(FileKind::kRegular,
                   mode == OpenMode::kCreatePrivate ? kPrivateFileMode : kNewFileMode);
    // Only the name the program sees: until SyncDirectory on the parent, a crash that keeps synced
    // names alone loses the file, even if its bytes were synced.
    parent->entries[name] = node;
    Touch(*parent);
  }
  // Handles count up and are not used again, so an old one can't reach a file opened later.
  handle = next_handle_++;
  open_[handle] = OpenFile{node, path, mode};
  if (info != nullptr) *info = InfoOf(*node);
  return 0;
}

// Drops the handle only. A lock has to go through Unlock, which also clears its entry in locks_.
void MemoryEnv::Close(Handle handle) { open_.erase(handle); }

int MemoryEnv::ReadAt(Handle handle, std::int64_t offset, std::size_t size, std::string& out) {
  out.clear();
  OpenFile* file = Opened(handle);
  CallScope call(*this, "read", file ? file->path : "");
  if (call.error) return call.error;
  // A file opened for writing only cannot be read, as on the system (O_WRONLY).
  const bool write_only =
      file && (file->mode == OpenMode::kCreateNew || file->mode == OpenMode::kAppend);
  if (offset < 0) return EINVAL;
  if (!file || write_only) return EBADF;
  const Node& node = *file->node;
  if (node.kind == FileKind::kDirectory) return EISDIR;
  if (node.kind == FileKind::kOther) return EIO;
  const auto at = static_cast<std::size_t>(offset);
  // The test is needed because substr throws when it starts beyond the end. With 10 bytes, 5 asked
  // for at offset 8 give 2, and at offset 10 none, still with 0 returned.
  if (at < node.data.size()) out = node.data.substr(at, size);
  return 0;
}

int MemoryEnv::WriteAt(Handle handle, std::int64_t offset, std::string_view data) {
  OpenFile* file = Opened(handle);
  CallScope call(*this, "write", file ? file->path : "", file ? file->node : nullptr, offset, data);
  if (call.error) {
    // A short write: the first bytes are in the file although the call fails, so a caller that
    // tries again must not count on the old contents. They are not on the disk until a Sync.
    if (call.partial > 0 && file && file->mode != OpenMode::kRead && offset >= 0)
      WriteInto(file->node->data, offset, data.substr(0, std::min(call.partial, data.size())));
    return call.error;
  }
  if (offset < 0) return EINVAL;
  if (!file || file->mode == OpenMode::kRead) return EBADF;
  if (data.empty()) return 0;  // the file does not grow
  WriteInto(file->node->data, offset, data);
  Touch(*file->node);
  return 0;
}

int MemoryEnv::Append(Handle handle, std::string_view data) {
  OpenFile* file = Opened(handle);
  // Where the bytes will go, needed only for a torn write. With 10 bytes synced and 15 in the file
  // they land at 15 on the disk, and the 5 never synced show as zeros.
  const std::int64_t end = file ? static_cast<std::int64_t>(file->node->data.size()) : 0;
  CallScope call(*this, "append", file ? file->path : "", file ? file->node : nullptr, end, data);
  if (call.error) {
    if (call.partial > 0 && file && file->mode != OpenMode::kRead)
      file->node->data.append(data.substr(0, std::min(call.partial, data.size())));
    return call.error;
  }
  if (!file || file->mode == OpenMode::kRead) return EBADF;
  file->node->data.append(data);
  Touch(*file->node);
  return 0;
}

int MemoryEnv::Size(Handle handle, std::int64_t& size) {
  size = 0;
  OpenFile* file = Opened(handle);
  CallScope call(*this, "size", file ? file->path : "");
  if (call.error) return call.error;
  if (!file) return EBADF;
  size = static_cast<std::int64_t>(file->node->data.size());
  return 0;
}

int MemoryEnv::Truncate(Handle handle, std::int64_t size) {
  OpenFile* file = Opened(handle);
  CallScope call(*this, "truncate", file ? file->path : "");
  if (call.error) return call.error;
  if (!file) return EBADF;
  if (file->mode == OpenMode::kRead || size < 0) return EINVAL;  // as ftruncate says both
  // Cuts the file or fills it up with zeros. The disk keeps the old length until Sync.
  file->node->data.resize(static_cast<std::size_t>(size), '\0');
  Touch(*file->node);
  return 0;
}

int MemoryEnv::Sync(Handle handle) {
  OpenFile* file = Opened(handle);
  CallScope call(*this, "sync", file ? file->path : "");
  if (call.error) return call.error;
  if (!file) return EBADF;
  // Bytes only: the file's name has a durable state of its own, in its directory, and needs
  // SyncDirectory.
  file->node->durable = file->node->data;
  return 0;
}

int MemoryEnv::SetMode(Handle handle, std::uint32_t mode) {
  OpenFile* file = Opened(handle);
  CallScope call(*this, "mode", file ? file->path : "");
  if (call.error) return call.error;
  if (!file) return EBADF;
  file->node->mode = mode & 07777;
  return 0;
}

int MemoryEnv::SetModified(Handle handle, std::int64_t modified) {
  OpenFile* file = Opened(handle);
  CallScope call(*this, "modified", file ? file->path : "");
  if (call.error) return call.error;
  if (!file) return EBADF;
  // Leaves clock_ as it is, so the next Touch of the file sets a time counted from the clock and
  // not from this one.
  file->node->modified = modified;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Names

int MemoryEnv::SyncDirectory(const std::string& directory) {
  CallScope call(*this, "syncdir", directory);
  if (call.error) return call.error;
  const Walk walk = WalkPath(directory, true);
  if (const int error = WalkError(walk)) return error;
  if (walk.node->kind != FileKind::kDirectory) return ENOTDIR;
  // New names, removals and renames in this one directory reach the disk together. After a rename
  // from /a to /b both need it: with only /b synced a crash leaves both names, with only /a synced
  // it leaves neither.
  walk.node->durable_entries = walk.node->entries;
  return 0;
}

int MemoryEnv::Rename(const std::string& from, const std::string& to) {
  CallScope call(*this, "rename", from);
  if (call.error) return call.error;
  const Walk source = WalkPath(from, false);
  if (const int error = WalkError(source)) return error;
  const Walk target = WalkPath(to, false);
  if (target.error) return target.error;
  if (!source.parent || !target.parent) return EBUSY;  // the root
  // The walk holds a pointer of its own, so the node lives on when its old entry is erased below.
  const std::shared_ptr<Node>& node = source.node;
  // Two names of one file (or one name twice): nothing to do.
  if (target.node == node) return 0;
  // Moving a directory into itself or below would cut it off from the root and close a circle.
  if (node->kind == FileKind::kDirectory && Holds(*node, *target.parent)) return EINVAL;
  if (target.node) {
    if (target.node->kind == FileKind::kDirectory) {
      if (node->kind != FileKind::kDirectory) return EISDIR;
      if (!target.node->entries.empty()) return ENOTEMPTY;
    } else if (node->kind == FileKind::kDirectory) {
      return ENOTDIR;
    }
  }
  source.parent->entries.erase(source.name);
  // Replaces whatever had the name in one step, so the program never sees the name missing. A file
  // replaced this way lives on for handles open on it.
  target.parent->entries[target.name] = node;
  Touch(*source.parent);
  Touch(*target.parent);
  return 0;
}

int MemoryEnv::Remove(const std::string& path) {
  CallScope call(*this, "remove", path);
  if (call.error) return call.error;
  const Walk walk = WalkPath(path, false);
  if (const int error = WalkError(walk)) return error;
  // Past this line the node is no directory and so has a parent: a walk without one ends at a
  // directory.
  if (walk.node->kind == FileKind::kDirectory) return EISDIR;
  walk.parent->entries.erase(walk.name);
  Touch(*walk.parent);
  return 0;
}

int MemoryEnv::Stat(const std::string& path, FileInfo& info) {
  info = {};
  CallScope call(*this, "stat", path);
  if (call.error) return call.error;
  const Walk walk = WalkPath(path, true);
  if (const int error = WalkError(walk)) return error;
  info = InfoOf(*walk.node);
  return 0;
}

int MemoryEnv::LinkStat(const std::string& path, FileInfo& info) {
  info = {};
  CallScope call(*this, "lstat", path);
  if (call.error) return call.error;
  const Walk walk = WalkPath(path, false);
  if (const int error = WalkError(walk)) return error;
  info = InfoOf(*walk.node);
  return 0;
}

int MemoryEnv::Link(const std::string& from, const std::string& to) {
  CallScope call(*this, "link", to);
  if (call.error) return call.error;
  const Walk source = WalkPath(from, false);
  if (const int error = WalkError(source)) return error;
  const Walk target = WalkPath(to, false);
  if (target.error) return target.error;
  if (target.node) return EEXIST;
  // Besides being what the system says, this keeps the tree free of circles, in which Holds could
  // run for ever.
  if (source.node->kind == FileKind::kDirectory) return EPERM;
  // Both names now share one node, and so its bytes, synced or not, its mode and its time.
  target.parent->entries[target.name] = source.node;
  Touch(*target.parent);
  return 0;
}

int MemoryEnv::ReadLink(const std::string& path, std::string& target) {
  target.clear();
  CallScope call(*this, "readlink", path);
  if (call.error) return call.error;
  const Walk walk = WalkPath(path, false);
  if (const int error = WalkError(walk)) return error;
  if (walk.node->kind != FileKind::kLink) return EINVAL;
  target = walk.node->data;
  return 0;
}

int MemoryEnv::List(const std::string& directory, std::vector<std::string>& names) {
  names.clear();
  CallScope call(*this, "list", directory);
  if (call.error) return call.error;
  const Walk walk = WalkPath(directory, true);
  if (const int error = WalkError(walk)) return error;
  if (walk.node->kind != FileKind::kDirectory) return ENOTDIR;
  // The entries are a map, so names come out sorted, whatever order they were made in.
  for (const auto& entry : walk.node->entries) names.push_back(entry.first);
  return 0;
}

int MemoryEnv::MakeDirectory(const std::string& path) {
  CallScope call(*this, "mkdir", path);
  if (call.error) return call.error;
  const Walk walk = WalkPath(path, false);
  if (walk.error) return walk.error;
  if (walk.node) return EEXIST;
  walk.parent->entries[walk.name] = NewFile(FileKind::kDirectory, kNewDirectoryMode);
  Touch(*walk.parent);
  return 0;
}

int MemoryEnv::RemoveDirectory(const std::string& path) {
  CallScope call(*this, "rmdir", path);
  if (call.error) return call.error;
  const Walk walk = WalkPath(path, false);
  if (const int error = WalkError(walk)) return error;
  if (!walk.parent) return EBUSY;  // the root
  if (walk.node->kind != FileKind::kDirectory) return ENOTDIR;
  if (!walk.node->entries.empty()) return ENOTEMPTY;
  walk.parent->entries.erase(walk.name);
  Touch(*walk.parent);
  return 0;
}

int MemoryEnv::ListInside(const std::string& root, const std::string& relative,
                          std::vector<Entry>& entries) {
  entries.clear();
  CallScope call(*this, "list", root + "/" + relative);
  if (call.error) return call.error;
  std::shared_ptr<Node> parent;
  std::string name;
  if (const int error = Inside(root, relative, parent, name)) return error;
  // An empty name means `relative` named the root directory itself.
  std::shared_ptr<Node> node = name.empty() ? parent : nullptr;
  if (!node) {
    auto it = parent->entries.find(name);
    if (it == parent->entries.end()) return ENOENT;
    node = it->second;
  }
  if (node->kind != FileKind::kDirectory) return ENOTDIR;  // a link included
  for (const auto& [entry, child] : node->entries) entries.push_back({entry, child->kind});
  return 0;
}

int MemoryEnv::RemoveInside(const std::string& root, const std::string& relative) {
  // Recorded under the same operation name as Remove, so a fault armed for "remove" can hit
  // either. ListInside and OpenInside share "list" and "open" in the same way.
  CallScope call(*this, "remove", root + "/" + relative);
  if (call.error) return call.error;
  if (NamesNoEntry(relative)) return EINVAL;
  std::shared_ptr<Node> parent;
  std::string name;
  if (const int error = Inside(root, relative, parent, name)) return error;
  auto it = parent->entries.find(name);
  if (it == parent->entries.end()) return ENOENT;
  // One call removes files, links and empty directories alike, where Remove and RemoveDirectory
  // each refuse the other's kind.
  if (it->second->kind == FileKind::kDirectory && !it->second->entries.empty()) return ENOTEMPTY;
  parent->entries.erase(it);
  Touch(*parent);
  return 0;
}

int MemoryEnv::Lock(const std::string& path, LockMode mode, Handle& handle, std::string& holder,
                    FileInfo* info) {
  handle = -1;
  holder.clear();
  const bool shared = mode == LockMode::kShared;
  {
    CallScope call(*this, "lock", path);
    if (call.error) return call.error;
    // Only shared with shared goes together; an exclusive lock on either side excludes the other.
    // This process's own entry is passed over, as a lock only shuts out other processes.
    for (const auto& [pid, theirs_shared] : locks_[path]) {
      if (pid != process_id_ && !(shared && theirs_shared)) {
        holder = "process " + std::to_string(pid);
        return EAGAIN;
      }
    }
  }
  const Walk walk = WalkPath(path, false);
  if (walk.error) return walk.error;
  if (!walk.parent) return ENOENT;
  std::shared_ptr<Node> node = walk.node;
  if (node && node->kind == FileKind::kLink) return ELOOP;
  // An exclusive lock opens its file for writing, which a directory refuses, as on the system.
  if (node && node->kind == FileKind::kDirectory && !shared) return EISDIR;
  if (node && node->kind != FileKind::kRegular) return EINVAL;
  if (!node) {
    if (shared) return ENOENT;
    node = walk.parent->entries[walk.name] = NewFile(FileKind::kRegular, kNewFileMode);
  }
  // One entry for each process and path: locking again replaces the kind held. Locks go by the
  // path as written, so Unlock must find the same string, which the handle keeps.
  locks_[path][process_id_] = shared;
  handle = next_handle_++;
  open_[handle] = OpenFile{node, path, OpenMode::kReadWrite, true};
  if (info != nullptr) *info = InfoOf(*node);
  return 0;
}

void MemoryEnv::Unlock(Handle handle) {
  OpenFile* file = Opened(handle);
  // The lock flag keeps an ordinary handle on the same path from giving up the lock. An unknown
  // handle does nothing.
  if (file && file->lock) locks_[file->path].erase(process_id_);
  open_.erase(handle);
}

bool MemoryEnv::ProcessAlive(int pid) { return pid == process_id_ || alive_.count(pid) != 0; }

std::string MemoryEnv::ErrorText(int error) { return std::strerror(error); }

// ---------------------------------------------------------------------------------------------
// For tests

void MemoryEnv::MakeDirectories(const std::string& path) {
  // Sets the tree up as if it had long been there: each name goes into both states, so it survives
  // a crash, and no call is counted. A directory that the program made but never synced becomes
  // durable as well.
  std::shared_ptr<Node> node = root_;
  for (const std::string& part : Components(path)) {
    std::shared_ptr<Node>& child = node->entries[part];
    if (!child) child = NewFile(FileKind::kDirectory, kNewDirectoryMode);
    node->durable_entries[part] = child;
    node = child;
  }
}

void MemoryEnv::Put(const std::string& path, std::string_view bytes, std::uint32_t mode) {
  std::vector<std::string> parts = Components(path);
  if (parts.empty()) return;
  const std::string name = parts.back();
  parts.pop_back();
  std::string directory;
  for (const std::string& part : parts) directory += "/" + part;
  MakeDirectories(directory);
  std::string ignored;
  std::shared_ptr<Node> parent = Parent(path, ignored);
  // A new node even when the name exists: the file gets another inode, and handles open on the old
  // one keep the old bytes.
  auto node = NewFile(FileKind::kRegular, mode);
  node->data = node->durable = std::string(bytes);
  Touch(*node);
  parent->entries[name] = parent->durable_entries[name] = node;
}

void MemoryEnv::Delete(const std::string& path) {
  std::string name;
  std::shared_ptr<Node> parent = Parent(path, name);
  if (!parent) return;
  // Taken from both states, so the name does not come back after a crash. A directory goes with
  // all it holds, since nothing asks whether it is empty.
  parent->entries.erase(name);
  parent->durable_entries.erase(name);
}

std::optional<std::string> MemoryEnv::Get(const std::string& path) const {
  std::shared_ptr<Node> node = Find(path);
  if (!node || node->kind == FileKind::kDirectory) return std::nullopt;
  // The bytes as the program sees them; to check what reached the disk, call PowerLoss first.
  return node->data;
}

bool MemoryEnv::Exists(const std::string& path) const { return Find(path) != nullptr; }

std::vector<std::string> MemoryEnv::Names(const std::string& directory) const {
  std::vector<std::string> names;
  std::shared_ptr<Node> node = Find(directory);
  if (!node || node->kind != FileKind::kDirectory) return names;
  for (const auto& entry : node->entries) names.push_back(entry.first);
  return names;
}

void MemoryEnv::SetProcessAlive(int pid, bool alive) {
  if (alive) {
    alive_.insert(pid);
  } else {
    alive_.erase(pid);
  }
}

void MemoryEnv::HoldLock(const std::string& path, int pid, LockMode mode) {
  // Process 0 stands for no one and clears every holder of the path, this process included.
  if (pid == 0) {
    locks_.erase(path);
  } else {
    locks_[path][pid] = mode == LockMode::kShared;
  }
}

void MemoryEnv::PutLink(const std::string& path, const std::string& target) {
  Put(path, target, 0777);  // a link's bits are all set; the file it leads to decides
  // Put has stored the target as the file's bytes in both states, which is where WalkPath and
  // ReadLink look for it, so only the kind is left to change.
  Find(path, false)->kind = FileKind::kLink;
}

void MemoryEnv::SetOwner(const std::string& path, std::uint32_t owner) {
  if (std::shared_ptr<Node> node = Find(path, false)) node->owner = owner;
}

bool MemoryEnv::SameFile(const std::string& a, const std::string& b) const {
  std::shared_ptr<Node> first = Find(a);
  // Two missing paths are both null and would compare equal, hence the test of the first.
  return first && first == Find(b);
}

// The next call is number 1 again. Faults, an action or a crash already armed keep their numbers
// and now go by the new count.
void MemoryEnv::ResetCalls() { calls_.clear(); }

void MemoryEnv::FailCall(std::uint64_t n, int error, bool onwards) {
  faults_.push_back({n, "", error, onwards, 0});
}

void MemoryEnv::FailNext(std::string_view op, int error, int count) {
  faults_.push_back({0, std::string(op), error, false, count});
}

void MemoryEnv::FailNthOf(std::string_view op, std::uint64_t n, int error, bool onwards) {
  // Here n counts matching calls from the moment of arming, not all calls. It starts at 1: with 0
  // the fault would be taken for the FailNext kind and hit the next match.
  faults_.push_back({0, std::string(op), error, onwards, 0, n, 0});
}

void MemoryEnv::ShortWriteAt(std::uint64_t n, std::size_t bytes, bool onwards) {
  faults_.push_back({n, "", ENOSPC, onwards, 0, 0, 0, bytes});
}

void MemoryEnv::ClearFaults() { faults_.clear(); }

void MemoryEnv::AtCall(std::uint64_t n, std::function<void()> action) {
  action_call_ = n;
  action_ = std::move(action);
}

void MemoryEnv::CrashAt(std::uint64_t n, std::size_t torn_bytes, NamesKept names) {
  // Drops a snapshot not yet used, which would otherwise keep the new crash from being taken.
  crash_ = nullptr;
  crash_call_ = n;
  torn_bytes_ = torn_bytes;
  crash_names_ = names;
}

void MemoryEnv::Restart() {
  // Without a snapshot the tree stays as it is: the process ended but the power did not, so
  // unsynced bytes and names are still there.
  if (crash_) root_ = std::move(crash_);
  crash_ = nullptr;
  // Calls count from 1, so 0 matches none and no crash is armed.
  crash_call_ = 0;
  crash_names_ = NamesKept::kSynced;
  open_.clear();
  // The system frees a dead process's locks; those set with HoldLock for other processes stay.
  // Armed faults, recorded calls and the clock also carry over.
  for (auto& [path, holders] : locks_) holders.erase(process_id_);
}

void MemoryEnv::PowerLoss() {
  crash_names_ = NamesKept::kSynced;
  // Taken now, between two calls, in place of any snapshot still waiting; only synced bytes under
  // synced names are left.
  crash_ = Snapshot();
  Restart();
}

}  // namespace console::env
