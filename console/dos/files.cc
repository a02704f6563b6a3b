// The PC's disk files on the host's file system: deleting, looking for a file, the drives, and the
// leftovers of a crash.
//
// Every failure goes to the handler through Fail(), once, and the failed call is given up.
#include "console/dos/files.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "console/dos/disk.h"
#include "console/dos/dos_names.h"
#include "console/dos/file_calls.h"
#include "console/dos/journal.h"
#include "console/dos/locks.h"
#include "console/pc/machine.h"

namespace console::dos {
namespace {

// The process number in a temporary file's name (".kolvandra-tmp-NAME.PID.N"), or "".
std::string_view ProcessOfTemporary(std::string_view name) {
  const std::size_t last = name.rfind('.');
  if (last == std::string_view::npos || last == 0) return "";
  const std::size_t before = name.rfind('.', last - 1);
  if (before == std::string_view::npos) return "";
  return name.substr(before + 1, last - before - 1);
}

}  // namespace

const std::string& DataDirectory() { return machine().data_directory(); }

std::string NewTemporaryPath(std::string_view name) {
  Machine& m = machine();
  return TemporaryPath(m.env(), m.data_directory(), name, ++disk().temporary_counter);
}

std::vector<LeftoverTemporary> LeftoverTemporaries() {
  env::Env& env = TheEnv();
  struct Place {
    std::string directory;
    std::string shown;  // what a name there is shown after
  };
  std::vector<Place> places = {{machine().data_directory(), ""}};
  for (char drive = 'A'; drive <= 'D'; ++drive)
    places.push_back({DriveDirectory(drive), std::string(1, drive) + ":"});
  std::vector<LeftoverTemporary> leftovers;
  for (std::size_t p = 0; p < places.size(); ++p) {
    const Place& place = places[p];
    auto same = [&](const Place& other) { return other.directory == place.directory; };
    if (std::any_of(places.begin(), places.begin() + static_cast<std::ptrdiff_t>(p), same))
      continue;
    std::vector<std::string> names;
    if (env.List(place.directory, names) != 0) continue;
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      if (!name.starts_with(env::kTemporaryPrefix)) continue;
      // Another copy of the program may be writing it this moment.
      if (!MakerHasEnded(env, ProcessOfTemporary(name))) continue;
      leftovers.push_back({place.directory + "/" + name, place.shown + name});
    }
  }
  return leftovers;
}

void ClearLeftoverTemporaries() {
  for (const LeftoverTemporary& leftover : LeftoverTemporaries()) {
    // A drive directory this run has not locked may be another copy's to clear.
    if (disk().locking == dos::Disk::Locking::kNone || HoldsLock(env::DirectoryOf(leftover.path)))
      TheEnv().Remove(leftover.path);
  }
}

// A symbolic link stays and the file it leads to goes, so that the file made again in its place
// (a history file begun afresh) is made where the link leads. In an operation the file is noted
// first, so that it can be brought back.
void Kill(std::string_view name) {
  DiskPath where;
  if (!ResolveName(name, where)) return;
  env::Env& env = TheEnv();
  std::string target;
  const bool found = Attempt(name, true, [&] {
    if (const int error = FindEntry(where)) return error;
    return ResolveLink(env, where.path, target);
  });
  if (!found) return;
  if (InJournal()) {
    Undo undo{Undo::Kind::kRestore, std::string(name), 0, 0, {}};
    const bool read = Attempt(name, false, [&] { return ReadWholeFile(env, target, undo.bytes); });
    if (!read || !NoteChange(std::move(undo))) return;
  }
  const bool removed = Attempt(name, true, [&] {
    ++disk().write_generation;
    return env.Remove(target);
  });
  if (removed) FlushDirectoryOf(name, target);
}

bool FileExists(std::string_view name, env::FileInfo* info) {
  DiskPath where;
  if (!ResolveName(name, where)) return false;
  bool exists = false;
  Attempt(name, false, [&] {
    EntryStat seen;
    if (const int error = FindEntry(where, &seen)) return error;
    exists = seen.error == 0;
    if (info != nullptr) *info = seen.info;
    return seen.error == ENOENT || seen.error == ENOTDIR ? 0 : seen.error;
  });
  return exists;
}

bool DriveReady(char letter) {
  const char drive = DriveLetter(letter);
  return drive != 0 && IsDirectory(DriveDirectory(drive));
}

}  // namespace console::dos
