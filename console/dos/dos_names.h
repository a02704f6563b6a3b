// Where the DOS file layer finds a DOS name on the host's file system: the drive's directory,
// and the entry of it that the name means. On the PC a name has no case, so the entry may be
// spelled in other cases of its letters. Only the file layer includes this header.
#pragma once

#include <string>
#include <string_view>

#include "console/env/env.h"

namespace console::dos {

struct DiskPath {
  std::string directory;
  std::string base;     // the name without its drive, as the program wrote it
  std::string path;     // the entry in `directory` that the name means (see FindOtherSpelling)
  std::string foreign;  // why the entry may not be followed, when it is another user's link
};

// The drive a letter names: A to D for a to d in either case, else 0.
char DriveLetter(char letter);

// Whether `name` is a DOS name: an optional drive A: to D: (either case, given in `drive`, else
// 0), then 1-8 characters and an optional "." with 1-3 more, which `base` gets. No directory
// separators, blanks, control bytes or second colon: a name can never leave its directory. No
// double quote either, as on the PC: a name kept in a text file is written in quotes, and one
// inside would end it there.
bool ParseDosName(std::string_view name, char& drive, std::string_view& base);

// The PC's file names have no case: "backrevw.dta" is BACKREVW.DTA. Only the ASCII letters fold;
// every other byte compares as it is.
bool SameDosName(std::string_view a, std::string_view b);

// Whether the path is a directory (following links); a path that cannot be looked at is not.
bool IsDirectory(const std::string& path);

// The directory of drive A to D: the machine's drive directory, else the folder of that letter
// in the data directory.
std::string DriveDirectory(char drive);

// The directory of a drive in a message: "the directory of drive B: /d/B".
std::string DriveDirectoryWords(char drive);

// Checks the name and finds its directory, with `where.path` at the name as written. A bad name is
// error 64, a drive whose directory is missing 71, a drive directory another run holds (it is
// locked before its first use, see locks.h) 68, a data file that is another user's link
// (ForeignLink) 64; false after such a failure. A caller that opens the file through
// OpenAnyCase, which looks at a link as it opens it, has the link left to it (`links_at_open`):
// a regular file then costs no look of its own.
bool ResolveName(std::string_view name, DiskPath& where, bool links_at_open = false);

// Looks for the name in another case once its exact spelling was found missing (it lists the
// directory): points `where.path` at the entry that differs from it only in the case of ASCII
// letters, the first in byte order when there are several, and says whether there is one. The
// exact spelling stays when the directory holds it after all (a dangling link) or holds no other
// spelling; a new file then takes the name as written. 0 or the errno of the listing.
int FindOtherSpelling(DiskPath& where, bool& found);

// What was seen of an entry: 0 and what it is, or the errno of looking at it (ENOENT: missing).
struct EntryStat {
  int error = ENOENT;
  env::FileInfo info;
};

// Points `where.path` at the entry the name means: its exact spelling when that exists (one
// call), else another spelling of it, else the name as written. Given `seen`, it tells what is
// there (a failure to look at the exact spelling, other than ENOENT, is told, not returned). 0 or
// the errno of listing the directory.
int FindEntry(DiskPath& where, EntryStat* seen = nullptr);

// Where the entry `path` is a symbolic link: `foreign` stays "" when the link, every link after it
// and the file they lead to belong to the user running the program (or `path` is no link), else
// it says what does not ("/d/CURFILE.DTA is a symbolic link of user 12345"). 0 or the errno of a
// look that failed. A data file is followed through a link only when it is the user's own all
// the way: run by root in a directory another user can write, the program must not rewrite, read
// out or append to a system file a link there names.
int ForeignLink(env::Env& env, const std::string& path, std::string& foreign);
// The errno the file layer's calls give for a data file's link that ForeignLink refuses; it is
// reported as a bad file name (64).
inline constexpr int kForeignLinkError = 0x10000;

}  // namespace console::dos
