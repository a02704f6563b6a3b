// The backups made at each start: the data files copied into backups/YYYYMMDD-HHMMSS/ inside the
// data directory, the last seven kept.
//
// A backup holds PREVDATA, CURFILE.DTA, BACKREVW.DTA, HVR.DTA, BV.DTA and the four history
// files as they were, and the back review file PREVDATA names; one on a drive A: to D: is kept in
// the backup's folder of that letter (B/BACKREVW.DTA), as the drive's folder in the data
// directory would hold it. Restoring one is copying its files back while the program is not
// running.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/env/env.h"

namespace datatools {

inline constexpr std::string_view kBackupFolder = "backups";
inline constexpr int kBackupsKept = 7;

// Copies the data files of the data directory (and drive) through `env` into
// backups/`name`/ (`name` with -2, -3 ... after it when a backup of that name exists). The
// backup is made in a hidden folder beside the others, every file flushed to the disk, and then
// renamed into place, so that a backup is whole or absent: the name it was given. A directory
// holding none of the data files gets no backup (""). A file unchanged since the newest backup (the
// same length and time of its last change) is a second name of the file there, a hard link, so a
// large back review costs nothing at each start; any other is copied a block at a time, never held
// whole (as is one where the file system makes no link). A text data file far larger than the
// program writes one (1 MB) is damaged and left out, which `problem` then says. Nothing, with
// `problem` saying why, when the backup could not be made (nothing of it is left then); a `backups`
// that is not a folder of the data directory (a symbolic link) gets none.
std::optional<std::string> MakeBackup(console::env::Env& env, const std::string& name,
                                      std::string* problem);

// Removes the backups beyond the newest seven, `made` (the one this run made, as MakeBackup named
// it; "" for none) staying whatever its name (even when the clock went back). Only a run that
// started soundly calls it, so that failed starts never push good backups out. It follows no
// symbolic link: only real folders of the backups folder, named as the program names its backups,
// are removed, and a link inside one goes, never what it leads to.
void PruneBackups(console::env::Env& env, const std::string& made);

// The back review file PREVDATA names, "" when none is read; reports no failure.
std::string BackReviewFile();

// The names of the data files: PREVDATA, CURFILE.DTA, BACKREVW.DTA, HVR.DTA, BV.DTA, the four
// history files, and the back review file PREVDATA names.
std::vector<std::string> DataFileNames();

// The names of the backups in the data directory's backups folder, oldest first.
std::vector<std::string> Backups(console::env::Env& env);

// The half-made backups in the backups folder: the hidden folders of starts that ended before
// their backup was complete (the next backup removes them).
std::vector<std::string> LeftoverBackups(console::env::Env& env);

}  // namespace datatools
