#include "console/launcher/data_directory.h"

#include <cerrno>
#include <cstdio>

#include "console/dos/files.h"
#include "console/dos/journal.h"
#include "console/pc/cp437.h"
#include "console/pc/errors.h"
#include "console/pc/machine.h"

namespace console {

std::string LockDataDirectory(Env& env, const std::string& directory, Env::Handle& handle) {
  const std::string path = directory + "/" + std::string(kLockFileName);
  std::string holder;
  const int error = env.Lock(path, handle, holder);
  if (error == 0) return "";
  if (error == EAGAIN) {
    return "the data directory " + directory + " is in use by " +
           (holder.empty() ? std::string("another copy of the program") : holder);
  }
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case EROFS:
      return "";
    case EACCES:
    case EPERM: {
      // A lock file that exists but cannot be opened for writing may be another user's, whose
      // copy could be running: no directory to go on in unguarded. A directory in which no
      // file can be made is one this run cannot change either.
      FileInfo info;
      if (env.Stat(path, info) == ENOENT) return "";
      break;
    }
    default:
      break;
  }
  return "cannot lock the data directory " + directory + ": " + path + ": " + env.ErrorText(error);
}

std::string BackupName(const std::tm& time) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d%02d%02d-%02d%02d%02d", time.tm_year + 1900,
                time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
  return name;
}

std::optional<int> OpenDataDirectory(bool writes, BackupFunction backup,
                                     const std::string& backup_name, Env::Handle& lock,
                                     std::ostream& err) {
  Machine& m = machine();
  if (const std::string refused = LockDataDirectory(m.env, m.data_directory, lock);
      !refused.empty()) {
    ReportLine(err, refused);
    return 1;
  }
  if (!writes) return std::nullopt;
  if (const std::string undone = RecoverJournal(); !undone.empty()) {
    ReportLine(err, undone);
    return 1;
  }
  std::string problem;
  if (!backup(backup_name, &problem)) {
    ReportLine(err, "no backup made: " + problem);
  } else if (!problem.empty()) {
    ReportLine(err, "backup: " + problem);  // made, but without what is said
  }
  try {
    ClearLeftoverTemporaries();
  } catch (const ProgramEnd& end) {
    ReportLine(err, end.message);
    return end.status;
  }
  return std::nullopt;
}

}  // namespace console
