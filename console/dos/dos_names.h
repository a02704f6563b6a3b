// Where the DOS file layer finds a DOS name on the host's file system: the drive's directory,
// and the entry of it that the name means. On the PC a name has no case, so the entry may be
// spelled in other cases of its letters. Only the file layer includes this header.
#pragma once

#include <string>
#include <string_view>

#include "console/env/env.h"

namespace console {

struct DiskPath {
  std::string directory;
  std::string base;  // the name without its drive, as the program wrote it
  std::string path;  // the entry in `directory` that the name means (see FindOtherSpelling)
};

// The drive a letter names: A to D for a to d in either case, else 0.
char DriveLetter(char letter);

// Whether the path is a directory (following links); a path that cannot be looked at is not.
bool IsDirectory(const std::string& path);

// The directory of drive A to D: the machine's drive directory, else the folder of that letter
// in the data directory.
std::string DriveDirectory(char drive);

// Checks the name and finds its directory, with `where.path` at the name as written. A bad name is
// error 64, a drive whose directory is missing 71; false when the handler gave up.
bool ResolveName(std::string_view name, DiskPath& where);

// Looks for the name in another case once its exact spelling was found missing (it lists the
// directory): points `where.path` at the entry that differs from it only in the case of ASCII
// letters, the first in byte order when there are several, and says whether there is one. The
// exact spelling stays when the directory holds it after all (a dangling link) or holds no other
// spelling; a new file then takes the name as written. 0 or the errno of the listing.
int FindOtherSpelling(DiskPath& where, bool& found);

// What was seen of an entry: 0 and what it is, or the errno of looking at it (ENOENT: missing).
struct EntryStat {
  int error = ENOENT;
  FileInfo info;
};

// Points `where.path` at the entry the name means: its exact spelling when that exists (one
// call), else another spelling of it, else the name as written. Given `seen`, it tells what is
// there (a failure to look at the exact spelling, other than ENOENT, is told, not returned). 0 or
// the errno of listing the directory.
int FindEntry(DiskPath& where, EntryStat* seen = nullptr);

// The path that `path` leads to through a chain of symbolic links (a relative link target counts
// from the link's own directory): `path` itself when it is not a link. What it leads to may be
// missing (a dangling link). ELOOP after 40 links, as the system's own lookup gives.
int ResolveLink(Env& env, const std::string& path, std::string& resolved);

}  // namespace console
