/*
 * Carries out opens on the host and turns its errno values into the PC's error numbers.
 * OpenAnyCase makes its whole try inside one Attempt, where OpenEntry picks the spelling and
 * checks links, and Refused turns away what is not a regular file. A step that has already
 * reported its failure returns 0 so that Attempt does not report it again, and a negative handle
 * then tells that nothing was opened.
 */
#include "console/dos/file_calls.h"

#include <cerrno>
#include <utility>

#include "console/pc/errors.h"
#include "console/pc/machine.h"

namespace console::dos {
namespace {

// The same refusal reads differently by purpose: EACCES is write-protected when writing and a
// device error when reading.
int ErrorNumber(int system_error, bool writing) {
  switch (system_error) {
    case ENOENT:
      return kFileNotFound;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
      return writing ? kWriteProtected : kDeviceIoError;
    case ENOMEDIUM:
      return kDiskNotReady;
    default:
      return kDeviceIoError;
  }
}

}  // namespace

env::Env& TheEnv() { return machine().env(); }

void ReportFailure(int system_error, bool writing, std::string_view name) {
  // This value is no errno, so it must be caught before ErrorNumber, which would make it a device
  // error.
  if (system_error == kForeignLinkError) {
    Fail(kBadFileName, name, "a symbolic link of another user");
    return;
  }
  const int error = ErrorNumber(system_error, writing);
  std::string detail;
  if (error == kDeviceIoError && system_error != EIO) detail = TheEnv().ErrorText(system_error);
  Fail(error, name, std::move(detail));
}

void FlushDirectoryOf(std::string_view name, const std::string& path) {
  Attempt(name, true, [&] { return TheEnv().SyncDirectory(env::DirectoryOf(path)); });
}

int OpenEntry(DiskPath& where, env::Env::OpenMode mode, env::Env::Handle& handle,
              env::FileInfo& info) {
  env::Env& env = TheEnv();
  where.path = where.directory + "/" + where.base;
  // A regular file opens at once; a symbolic link is followed only when it and all it leads to
  // are the user's own (ForeignLink).
  int error = env.OpenNoFollow(where.path, mode, handle, &info);
  // ELOOP is how the no-follow open reports a link; the second open, which follows it, comes after
  // the owners were checked.
  if (error == ELOOP) {
    if ((error = ForeignLink(env, where.path, where.foreign))) return error;
    if (!where.foreign.empty()) return kForeignLinkError;
    error = env.Open(where.path, mode, handle, &info);
  }
  if (error != ENOENT) return error;
  bool found = false;
  if (const int listed = FindOtherSpelling(where, found)) return listed;
  // FindOtherSpelling has checked the links of the entry it found, so this open may follow them.
  return found ? env.Open(where.path, mode, handle, &info) : ENOENT;
}

bool Refused(std::string_view name, const std::string& path, int error, env::Env::Handle& handle,
             const env::FileInfo& info) {
  if (error == 0 && info.kind == env::FileKind::kRegular) return false;
  // Other errors are not refused here but left for the caller to report.
  if (error != 0 && error != EISDIR) return false;
  if (error == 0) TheEnv().Close(handle);
  handle = -1;
  Fail(kDeviceIoError, name, path + " is not a regular file");
  return true;
}

bool OpenAnyCase(std::string_view name, DiskPath& where, env::Env::OpenMode mode,
                 env::Env::Handle& handle, bool* read_only) {
  env::Env& env = TheEnv();
  const bool creates = mode == env::Env::OpenMode::kReadWrite;
  // Existing files are tried without creating first; otherwise a new "CURFILE.DTA" could be made
  // beside an existing "curfile.dta".
  const env::Env::OpenMode existing = creates ? env::Env::OpenMode::kUpdate : mode;
  bool made = false;
  const bool opened = Attempt(name, mode != env::Env::OpenMode::kRead, [&] {
    env::FileInfo info;
    int error = OpenEntry(where, existing, handle, info);
    if (error == kForeignLinkError && !where.foreign.empty()) {
      Fail(kBadFileName, name, where.foreign);  // naming the link and its owner
      return 0;                                 // and given up: no handle
    }
    if (error == ENOENT && creates) {
      error = env.Open(where.path, mode, handle, &info);
      made = error == 0;
    }
    if (read_only && (error == EROFS || error == EACCES || error == EPERM)) {
      // If this finds no file either, the first error stands: a file that could not be made is
      // reported as write-protected, not as missing.
      const int read_error = env.Open(where.path, env::Env::OpenMode::kRead, handle, &info);
      if (read_error == 0) {
        *read_only = true;
        error = 0;
      } else if (read_error != ENOENT) {
        error = read_error;
      }
    }
    return Refused(name, where.path, error, handle, info) ? 0 : error;
  });
  // The handle should come in negative, since giving up on a foreign link does not set it here.
  if (!opened || handle < 0) return false;
  if (made) FlushDirectoryOf(name, where.path);
  return true;
}

}  // namespace console::dos
