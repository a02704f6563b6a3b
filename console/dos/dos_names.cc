// The DOS names' place on the host's file system.
#include "console/dos/dos_names.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "console/dos/disk.h"
#include "console/dos/file_calls.h"
#include "console/dos/locks.h"
#include "console/pc/cp437.h"
#include "console/pc/errors.h"
#include "console/pc/machine.h"
#include "console/pc/own_files.h"

namespace console::dos {
namespace {

// Bounds the walk in ForeignLink, so that links leading round in a circle end it.
constexpr int kMaxLinks = 40;

}  // namespace

char DriveLetter(char letter) {
  if (letter >= 'a' && letter <= 'd') letter = static_cast<char>(letter - 'a' + 'A');
  return letter >= 'A' && letter <= 'D' ? letter : 0;
}

// On success `base` is a view into the caller's characters and lives only as long as they do. On
// failure it is left untouched, though `drive` may already be set.
bool ParseDosName(std::string_view name, char& drive, std::string_view& base) {
  drive = 0;
  if (name.size() >= 2 && name[1] == ':') {
    drive = DriveLetter(name[0]);
    if (!drive) return false;
    name.remove_prefix(2);
  }
  for (char c : name) {
    // Plain char may be signed: without the cast a byte above 127 could be negative and be refused
    // as a control byte.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127 || c == ' ' || c == '/' || c == '\\' || c == ':' || c == '"')
      return false;
  }
  // Without a point, find gives npos and the stem is the whole name. "B:PREV.DTA" gives drive B,
  // stem PREV and extension DTA. "A.B.C" leaves the extension "B.C", which passes the length test
  // at 3 characters and is caught by the search for a second point.
  std::size_t point = name.find('.');
  std::string_view stem = name.substr(0, point);
  if (stem.empty() || stem.size() > 8) return false;
  if (point != std::string_view::npos) {
    std::string_view extension = name.substr(point + 1);
    if (extension.empty() || extension.size() > 3 || extension.find('.') != extension.npos) {
      return false;
    }
  }
  base = name;
  return true;
}

bool SameDosName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

bool IsDirectory(const std::string& path) {
  env::FileInfo info;
  return TheEnv().Stat(path, info) == 0 && info.kind == env::FileKind::kDirectory;
}

std::string DriveDirectory(char drive) {
  const Machine& m = machine();
  // The letter must be 'A' to 'D' already, giving index 0 to 3; the 0 that DriveLetter returns for
  // no drive would index outside the array.
  const std::string& directory = disk().drive_directories[static_cast<std::size_t>(drive - 'A')];
  if (!directory.empty()) return directory;
  return m.data_directory() + "/" + drive;
}

std::string DriveDirectoryWords(char drive) {
  return "the directory of drive " + std::string(1, drive) + ": " + DriveDirectory(drive);
}

bool ResolveName(std::string_view name, DiskPath& where, bool links_at_open) {
  char drive;
  std::string_view base;
  if (!ParseDosName(name, drive, base)) {
    Fail(kBadFileName, name);
    return false;
  }
  where.directory = drive ? DriveDirectory(drive) : machine().data_directory();
  if (drive) {
    if (!IsDirectory(where.directory)) {
      Fail(kDiskNotReady, name, "no directory " + where.directory);
      return false;
    }
    // The lock comes after the directory check, so a missing drive is reported as not ready and no
    // lock is tried on it.
    const std::string refused = LockDirectory(where.directory, DriveDirectoryWords(drive));
    if (!refused.empty()) {
      Fail(kDeviceUnavailable, name, refused);
      return false;
    }
  }
  where.base = std::string(base);
  where.path = where.directory + "/" + where.base;
  // A look that fails here fails again as the name is used, and is reported then.
  std::string foreign;
  // This looks at the exact spelling alone; FindOtherSpelling makes the same check on an entry it
  // finds in another case.
  if (!links_at_open && ForeignLink(TheEnv(), where.path, foreign) == 0 && !foreign.empty()) {
    Fail(kBadFileName, name, foreign);
    return false;
  }
  NoteOwnFile(where.directory, where.base);
  return true;
}

int FindOtherSpelling(DiskPath& where, bool& found) {
  found = false;
  where.path = where.directory + "/" + where.base;
  std::vector<std::string> entries;
  if (const int error = TheEnv().List(where.directory, entries)) return error;
  std::string other;
  for (std::string& entry : entries) {
    // The exact spelling wins even after another candidate was seen: `found` is still false and
    // the path still as written.
    if (entry == where.base) return 0;
    // Keeping the smallest makes the choice independent of the listing's order: of "curfile.dta"
    // and "Curfile.dta" the second is taken, as 'C' (67) sorts before 'c' (99).
    if (SameDosName(entry, where.base) && (other.empty() || entry < other))
      other = std::move(entry);
  }
  if (other.empty()) return 0;
  where.path = where.directory + "/" + other;
  found = true;
  std::string foreign;
  const int error = ForeignLink(TheEnv(), where.path, foreign);
  // The reason in `foreign` is dropped here, so a caller gets the error number without the words
  // and `where.foreign` stays as it was.
  return error == 0 && !foreign.empty() ? kForeignLinkError : 0;
}

int FindEntry(DiskPath& where, EntryStat* seen) {
  EntryStat exact;
  EntryStat& stat = seen ? *seen : exact;
  where.path = where.directory + "/" + where.base;
  stat.error = TheEnv().Stat(where.path, stat.info);
  // Another error than ENOENT means something may be there, so the exact spelling is kept and the
  // error is left in `seen`. The directory is listed only for a missing name.
  if (stat.error != ENOENT) return 0;
  bool found;
  if (const int error = FindOtherSpelling(where, found)) return error;
  if (found && seen) seen->error = TheEnv().Stat(where.path, seen->info);
  return 0;
}

int ForeignLink(env::Env& env, const std::string& path, std::string& foreign) {
  foreign.clear();
  const std::uint32_t user = env.UserId();
  std::string at = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    env::FileInfo info;
    int error = env.LinkStat(at, info);
    if (error == ENOENT || error == ENOTDIR) return 0;  // nothing there (yet): nothing to follow
    if (error) return error;
    // The walk ends at the first entry that is no link. A plain file under the name itself passes
    // whoever owns it; the owner counts for a file reached through a link.
    if (info.kind != env::FileKind::kLink) {
      // The file the links lead to.
      if (at == path || info.owner == user) return 0;
      foreign = path + " leads to " + at + " of user " + std::to_string(info.owner);
      return 0;
    }
    if (info.owner != user) {
      foreign = at + " is a symbolic link of user " + std::to_string(info.owner);
      return 0;
    }
    std::string target;
    if ((error = env.ReadLink(at, target))) return error;
    // A relative target starts from the directory of the link that holds it: "/d/X.DTA" leading to
    // "sub/Y" goes on at "/d/sub/Y".
    at = target.starts_with('/') ? target : env::DirectoryOf(at) + "/" + target;
  }
  return 0;  // a loop: opening it fails as the system says
}

}  // namespace console::dos
