// Where the file layer finds a DOS name on disk: the drive's directory, and the entry of it that
// the name means. On the PC a name has no case, so the entry may be spelled in other cases of its
// letters. Only the file layer includes this header.
#pragma once

#include <string>
#include <string_view>

#include "console/file_io.h"

namespace console {

struct DiskPath {
  std::string directory;
  std::string base;  // the name without its drive, as the program wrote it
  std::string path;  // the entry in `directory` that the name means (see FindOtherSpelling)
};

// The directory of drive A to D: $KOLVANDRA_DRIVE_x, else the folder of that letter in the data
// directory.
std::string DriveDirectory(char drive);

// Checks the name and finds its directory, with `where.path` at the name as written. A bad name is
// error 64, a drive whose directory is missing 71; false when the handler gave up.
bool ResolveName(std::string_view name, DiskPath& where);

// Looks for the name in another case once its exact spelling was found missing (it lists the
// directory): points `where.path` at the entry that differs from it only in the case of ASCII
// letters, the first in byte order when there are several, and says whether there is one. The
// exact spelling stays when the directory holds it after all (a dangling link) or holds no other
// spelling; a new file then takes the name as written.
bool FindOtherSpelling(DiskPath& where);

// Points `where.path` at the entry the name means: its exact spelling when that exists (one
// system call), else another spelling of it, else the name as written.
void FindEntry(DiskPath& where);

// Opens the file the name means: the exact spelling first, another spelling only when that is
// missing. A mode that creates makes a missing file as written, after both were looked for.
// Returns 0 or the errno of the last open tried.
int OpenAnyCase(DiskPath& where, file_io::OpenMode mode, int& fd);

// The directory part of a path, as the system reads it.
std::string DirectoryOf(const std::string& path);

}  // namespace console
