// The DOS names' place on disk.
#include "console/file_names.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "console/pc/errors.h"
#include "console/pc/machine.h"

namespace console {
namespace {

// An optional drive A: to D: (either case), then 1-8 characters and an optional "." with 1-3
// more. No directory separators, blanks, control bytes or second colon: a name can never leave
// its directory.
bool ParseName(std::string_view name, char& drive, std::string_view& base) {
  drive = 0;
  // c:scores.dat gives drive C and the base scores.dat; without a colon in second place drive
  // stays 0, which ResolveName takes as the data directory.
  if (name.size() >= 2 && name[1] == ':') {
    char letter = name[0];
    if (letter >= 'a' && letter <= 'd') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'D') return false;
    drive = letter;
    name.remove_prefix(2);
  }
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127 || c == ' ' || c == '/' || c == '\\' || c == ':') return false;
  }
  std::size_t point = name.find('.');
  std::string_view stem = name.substr(0, point);
  // An empty stem also refuses "." and ".." and every other name that begins with a point.
  if (stem.empty() || stem.size() > 8) return false;
  if (point != std::string_view::npos) {
    std::string_view extension = name.substr(point + 1);
    if (extension.empty() || extension.size() > 3 || extension.find('.') != extension.npos) {
      return false;
    }
  }
  // base is a view into the caller's text and is set only when the whole name passes.
  base = name;
  return true;
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The PC's file names have no case: "backrevw.dta" is BACKREVW.DTA. Only the ASCII letters fold;
// every other byte compares as it is.
bool SameDosName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

}  // namespace

// The letter is used as given, so callers pass it in upper case to match the variable and the
// folder; an empty variable counts as unset.
std::string DriveDirectory(char drive) {
  std::string variable = std::string("KOLVANDRA_DRIVE_") + drive;
  const char* value = std::getenv(variable.c_str());
  if (value && *value) return value;
  return machine().data_directory + "/" + drive;
}

bool ResolveName(std::string_view name, DiskPath& where) {
  char drive;
  std::string_view base;
  if (!ParseName(name, drive, base)) {
    Fail(kBadFileName, name);
    return false;
  }
  for (;;) {
    where.directory = drive ? DriveDirectory(drive) : machine().data_directory;
    // Only a named drive is checked here; a missing data directory shows up when a file in it is
    // opened. Each retry looks the drive up again.
    if (!drive || file_io::IsDirectory(where.directory)) break;
    std::string detail = "no directory " + where.directory;
    if (Fail(kDiskNotReady, name, detail) != Resume::kRetry) return false;
  }
  where.base = std::string(base);
  where.path = where.directory + "/" + where.base;
  return true;
}

bool FindOtherSpelling(DiskPath& where) {
  where.path = where.directory + "/" + where.base;
  std::string found;
  for (std::string& entry : file_io::List(where.directory)) {
    // An exact match ends the search at once, even if another spelling was already found, and
    // leaves the path as written.
    if (entry == where.base) return false;
    // The listing comes in no fixed order, so the smallest spelling is kept: for data.txt,
    // DATA.TXT wins over Data.txt.
    if (SameDosName(entry, where.base) && (found.empty() || entry < found)) {
      found = std::move(entry);
    }
  }
  if (found.empty()) return false;
  where.path = where.directory + "/" + found;
  return true;
}

void FindEntry(DiskPath& where) {
  where.path = where.directory + "/" + where.base;
  file_io::FileInfo info;
  // Stat does not follow links, so a dangling link keeps its exact spelling; errors other than
  // ENOENT leave the path as written too.
  if (file_io::Stat(where.path, info) == ENOENT) FindOtherSpelling(where);
}

int OpenAnyCase(DiskPath& where, file_io::OpenMode mode, int& fd) {
  const bool creates = mode == file_io::OpenMode::kReadWrite;
  // Creating is held back at first; otherwise asking for SCORES.DAT could make a second file
  // beside an existing scores.dat.
  const file_io::OpenMode existing = creates ? file_io::OpenMode::kReadWriteExisting : mode;
  where.path = where.directory + "/" + where.base;
  int error = file_io::Open(where.path, existing, fd);
  if (error == ENOENT && FindOtherSpelling(where)) error = file_io::Open(where.path, existing, fd);
  if (error == ENOENT && creates) error = file_io::Open(where.path, mode, fd);
  return error;
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  // b gives ".", /b gives "/" and a/b gives "a".
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace console
