#include "datatools/backups.h"

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "common/settings.h"
#include "common/verse_files.h"
#include "console/dos/files.h"
#include "console/env/env.h"
#include "console/pc/cp437.h"
#include "datatools/tool_support.h"

namespace datatools {

std::string BackReviewFile() {
  console::FailureLog quiet;
  common::SettingsItems items;
  if (!common::ReadSettingsItems(items) || !quiet.failures().empty()) return "";
  return items.back_review_file;
}

namespace {

constexpr std::string_view kHalfMadePrefix = ".kolvandra-backup-";

std::string BackupsPath() {
  return console::dos::DataDirectory() + "/" + std::string(kBackupFolder);
}

// YYYYMMDD-HHMMSS, with -N after it for a second backup in the same second.
bool IsBackupName(std::string_view name) {
  auto digits = [&](std::size_t from, std::size_t count) {
    if (name.size() < from + count) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(from),
                       name.begin() + static_cast<std::ptrdiff_t>(from + count),
                       [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(0, 8) || name.size() < 15 || name[8] != '-' || !digits(9, 6)) return false;
  if (name.size() == 15) return true;
  return name[15] == '-' && name.size() > 16 && digits(16, name.size() - 16);
}

// The process in a half-made backup's name (".kolvandra-backup-PID").
std::string_view ProcessOfHalfMade(std::string_view name) {
  return name.substr(kHalfMadePrefix.size());
}

struct DataFile {
  std::string name;   // as the program names it
  bool record_file;   // 256-byte records, any length of which is data
  bool named;         // the back review file PREVDATA names, wherever it is
  std::string saved;  // where it goes in the backup: the name, or the drive's folder and name
  console::env::FileInfo info;  // the data file as it is now
};

// A text data file far larger than the program ever writes one (CURFILE.DTA holds ten verses,
// a history file a score a line) is damaged, not data: it is left out of the backup, which
// would otherwise copy it at every start.
constexpr std::int64_t kLargestTextFile = 1 << 20;
// A data file is copied this many records at a time, never held whole.
constexpr std::int64_t kCopyRecords = 256;

// Whether a data file is there, and its length, through the file layer without changing it.
DataFileRead MeasureDataFile(std::string_view name, console::Failure* failure, std::int64_t& length,
                             console::env::FileInfo& info) {
  console::FailureLog log;
  length = 0;
  auto failed = [&] {
    if (log.failures().empty()) return false;
    *failure = log.failures().front();
    return true;
  };
  const bool exists = console::dos::FileExists(name, &info);
  if (failed()) return DataFileRead::kFailed;
  if (!exists) return DataFileRead::kMissing;
  console::dos::RecordFile file(name);
  length = file.IsOpen() ? file.Length() : 0;
  file.Close();
  return failed() ? DataFileRead::kFailed : DataFileRead::kRead;
}

// Copies the data file `name` through the file layer to `path` (a new file), a block at a time,
// flushed, with the time of the data file's last change (by which the next backup knows it
// unchanged). 0, an errno of the copy, or EIO when the data file could not be read.
int CopyDataFile(console::env::Env& env, const std::string& name, const std::string& path,
                 std::int64_t modified) {
  console::env::Env::Handle handle;
  if (const int error = env.Open(path, console::env::Env::OpenMode::kCreateNew, handle))
    return error;
  console::FailureLog log;
  console::dos::RecordFile file(name);
  const std::int64_t length = file.IsOpen() ? file.Length() : 0;
  int error = 0;
  std::string block;
  for (std::int64_t offset = 0; offset < length && !error && log.failures().empty();) {
    block.clear();
    for (std::int64_t n = 0; n < kCopyRecords && offset + n * console::dos::kRecordSize < length;
         ++n)
      block += file.Get(offset / console::dos::kRecordSize + n + 1);
    block.resize(static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(block.size()), length - offset)));
    error = env.WriteAt(handle, offset, block);
    offset += static_cast<std::int64_t>(block.size());
  }
  file.Close();
  if (!error && !log.failures().empty()) error = EIO;
  if (!error) error = env.SetModified(handle, modified);
  if (!error) error = env.Sync(handle);
  env.Close(handle);
  return error;
}

// The data files: the program's own names, then the back review file PREVDATA names (an
// unreadable PREVDATA names none: the program will say what is wrong with it).
std::vector<DataFile> Candidates() {
  std::vector<DataFile> candidates;
  auto add = [&](std::string_view name, bool record_file, bool named) {
    std::string saved = console::AsciiUpper(name);
    if (saved.size() > 2 && saved[1] == ':') saved = saved.substr(0, 1) + "/" + saved.substr(2);
    candidates.push_back({std::string(name), record_file, named, std::move(saved), {}});
  };
  for (std::string_view own : common::kOwnFiles) add(own, common::IsRecordFile(own), false);
  add(common::kInstalledBackReviewFile, true, false);
  if (const std::string named = BackReviewFile(); !named.empty()) add(named, true, true);
  return candidates;
}

// The data files as they are now; false with `problem` when one of them cannot be read. Files
// left out are said in `notes`.
bool ReadDataFiles(std::vector<DataFile>& files, std::string* problem,
                   std::vector<std::string>* notes) {
  std::int64_t file_length = 0;
  std::vector<DataFile> candidates = Candidates();
  std::vector<std::string> seen;
  for (DataFile& file : candidates) {
    if (std::find(seen.begin(), seen.end(), file.saved) != seen.end()) continue;
    seen.push_back(file.saved);
    console::Failure failure;
    switch (MeasureDataFile(file.name, &failure, file_length, file.info)) {
      case DataFileRead::kRead:
        if (file_length > kLargestTextFile && !file.record_file) {
          notes->push_back(file.name + " is " + std::to_string(file_length) +
                           " bytes, far more than the program writes: left out of the backup");
          break;
        }
        files.push_back(std::move(file));
        break;
      case DataFileRead::kMissing:
        break;
      case DataFileRead::kFailed:
        // A back review name that is no file name, or names a drive that is not there, has
        // nothing to copy; any other failure is a backup that cannot be made.
        if (file.named &&
            (failure.error == console::kBadFileName || failure.error == console::kDiskNotReady))
          break;
        *problem = FailureWords(failure);
        return false;
    }
  }
  return true;
}

// A file whose data changed this long after its copy was made may show the same time of its
// last change (a file system keeps it in coarse steps): only a file older than its copy by more
// is taken for unchanged.
constexpr std::int64_t kTimeStep = 2'000'000'000;  // nanoseconds

// Whether the data file is unchanged since `copy` (its file in the newest backup, which was
// made at `made`): the same length and time of the last change, well before the copy.
bool Unchanged(const DataFile& file, const console::env::FileInfo& copy, std::int64_t made) {
  return copy.kind == console::env::FileKind::kRegular && copy.size == file.info.size &&
         copy.modified == file.info.modified && file.info.modified + kTimeStep < made;
}

// The newest backup, to link unchanged files to: its folder and the time it was made.
struct NewestBackup {
  std::string path;  // "" for none
  std::int64_t made = 0;
};

// Puts a data file into the backup being made at `path`: a second name of its copy in the
// newest backup when it is unchanged since, so that a large file costs nothing at each start;
// else, or where the file system makes no such link, a copy. 0 or an errno.
int SaveFile(console::env::Env& env, const DataFile& file, const std::string& path,
             const NewestBackup& newest) {
  const std::string to = path + "/" + file.saved;
  if (!newest.path.empty()) {
    const std::string from = newest.path + "/" + file.saved;
    console::env::FileInfo copy;
    if (env.LinkStat(from, copy) == 0 && Unchanged(file, copy, newest.made)) {
      const int error = env.Link(from, to);
      if (error == 0 || error == ENOSPC || error == EDQUOT || error == EROFS) return error;
    }
  }
  return CopyDataFile(env, file.name, to, file.info.modified);
}

// Writes the files into the folder `path` (made here), each flushed; those unchanged since the
// backup `newest_path` ("" for none) are linked to it. 0 or an errno.
int WriteFiles(console::env::Env& env, const std::string& path, const std::vector<DataFile>& files,
               const std::string& newest_path) {
  if (const int error = env.MakeDirectory(path)) return error;
  NewestBackup newest;
  console::env::FileInfo newest_info;
  if (!newest_path.empty() && env.Stat(newest_path, newest_info) == 0)
    newest = {newest_path, newest_info.modified};
  std::vector<std::string> folders = {path};
  for (const DataFile& file : files) {
    const std::size_t slash = file.saved.find('/');
    if (slash != std::string::npos) {
      const std::string folder = path + "/" + file.saved.substr(0, slash);
      if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
        if (const int error = env.MakeDirectory(folder)) return error;
        folders.push_back(folder);
      }
    }
    if (const int error = SaveFile(env, file, path, newest)) return error;
  }
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
    if (const int error = env.SyncDirectory(*folder)) return error;
  }
  return 0;
}

// The suffix of a backup's name: 0 for none, N for -N.
int SuffixOf(std::string_view name) {
  if (name.size() <= 16) return 0;
  int n = 0;
  std::from_chars(name.data() + 16, name.data() + name.size(), n);
  return n;
}

// The name of the new backup beside `backups`: `name`, or `name`-N after every backup of that
// second (the backups of one second sort in the order they were made).
std::string FreeName(const std::string& name, const std::vector<std::string>& backups) {
  int last = -1;
  for (const std::string& backup : backups) {
    if (backup.compare(0, 15, name) == 0) last = std::max(last, std::max(SuffixOf(backup), 1));
  }
  return last < 0 ? name : name + "-" + std::to_string(last + 1);
}

// Whether the backups folder is a folder of the data directory: a symbolic link there would take
// backups, and their removal, to another place.
int RealBackupsFolder(console::env::Env& env) {
  console::env::FileInfo info;
  if (const int error = env.LinkStat(BackupsPath(), info)) return error;
  return info.kind == console::env::FileKind::kDirectory ? 0 : ENOTDIR;
}

// The names in the backups folder that are real folders, in no order (none when there is no
// folder, or it is no real folder).
std::vector<std::string> BackupsFolder(console::env::Env& env) {
  std::vector<std::string> names;
  std::vector<console::env::Env::Entry> entries;
  env.ListInside(console::dos::DataDirectory(), std::string(kBackupFolder), entries);
  for (const console::env::Env::Entry& entry : entries) {
    if (entry.kind == console::env::FileKind::kDirectory) names.push_back(entry.name);
  }
  return names;
}

// Removes a folder of the backups folder, following no link.
void RemoveBackup(console::env::Env& env, const std::string& name) {
  console::env::RemoveTree(env, console::dos::DataDirectory(),
                           std::string(kBackupFolder) + "/" + name);
}

// The backups among the names of the backups folder, oldest first.
std::vector<std::string> BackupsAmong(std::vector<std::string> names) {
  std::erase_if(names, [](const std::string& name) { return !IsBackupName(name); });
  // YYYYMMDD-HHMMSS sorts by time; a second one of the same second after the first.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string_view stamp_a = std::string_view(a).substr(0, 15);
    const std::string_view stamp_b = std::string_view(b).substr(0, 15);
    if (stamp_a != stamp_b) return stamp_a < stamp_b;
    return SuffixOf(a) < SuffixOf(b);
  });
  return names;
}

// The half-made backups among the names of the backups folder, sorted.
std::vector<std::string> LeftoversAmong(console::env::Env& env, std::vector<std::string> names) {
  std::erase_if(names, [&](const std::string& name) {
    if (!name.starts_with(kHalfMadePrefix)) return true;
    return !console::env::MakerHasEnded(env, ProcessOfHalfMade(name));
  });
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::vector<std::string> Backups(console::env::Env& env) {
  return BackupsAmong(BackupsFolder(env));
}

std::vector<std::string> LeftoverBackups(console::env::Env& env) {
  return LeftoversAmong(env, BackupsFolder(env));
}

std::optional<std::string> MakeBackup(console::env::Env& env, const std::string& name,
                                      std::string* problem) {
  std::vector<DataFile> files;
  std::vector<std::string> notes;
  if (!ReadDataFiles(files, problem, &notes)) return std::nullopt;
  for (const std::string& note : notes) *problem += (problem->empty() ? "" : "; ") + note;
  if (files.empty()) return "";

  const std::string backups = BackupsPath();
  int error = env.MakeDirectory(backups);
  if (error == EEXIST) error = RealBackupsFolder(env);
  if (error == ENOTDIR) {
    *problem = std::string(kBackupFolder) + " is not a folder of the data directory";
    return std::nullopt;
  }
  // The folder is listed once: this start alone writes to it (it holds the directory's lock).
  const std::vector<std::string> listed = BackupsFolder(env);
  const std::vector<std::string> older = BackupsAmong(listed);
  const std::string complete = FreeName(name, older);
  if (!error) {
    for (const std::string& leftover : LeftoversAmong(env, listed)) RemoveBackup(env, leftover);
    const std::string half_made =
        backups + "/" + std::string(kHalfMadePrefix) + std::to_string(env.ProcessId());
    error = WriteFiles(env, half_made, files, older.empty() ? "" : backups + "/" + older.back());
    if (!error) error = env.Rename(half_made, backups + "/" + complete);
    if (!error) {
      env.SyncDirectory(backups);
      return complete;
    }
    RemoveBackup(env, half_made.substr(backups.size() + 1));
  }
  *problem = std::string(kBackupFolder) + "/" + complete + ": " + env.ErrorText(error);
  return std::nullopt;
}

void PruneBackups(console::env::Env& env, const std::string& made) {
  if (RealBackupsFolder(env) != 0) return;
  std::vector<std::string> backups = Backups(env);
  std::erase(backups, made);
  if (backups.size() < static_cast<std::size_t>(kBackupsKept)) return;
  backups.resize(backups.size() - (kBackupsKept - (made.empty() ? 0 : 1)));
  for (const std::string& old : backups) RemoveBackup(env, old);
  env.SyncDirectory(BackupsPath());
}

std::vector<std::string> DataFileNames() {
  std::vector<std::string> names;
  for (const DataFile& file : Candidates()) names.push_back(file.name);
  return names;
}
}  // namespace datatools
