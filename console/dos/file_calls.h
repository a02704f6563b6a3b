// The file layer's calls to the host's file system: each failure reported to the handler with the
// PC's number, a name found in any case, and a data file checked to be a regular file. Only the
// file layer includes this header.
#pragma once

#include <string>
#include <string_view>

#include "console/dos/dos_names.h"
#include "console/env/env.h"

namespace console::dos {

// The host file system of the current machine.
env::Env& TheEnv();

// Reports a failed call on the file `name` with the PC's number. A system error that has no PC
// number of its own keeps the system's words in the detail.
void ReportFailure(int system_error, bool writing, std::string_view name);

// Runs `call` (0 or an errno) once and reports its failure; true when it succeeded.
template <class Call>
bool Attempt(std::string_view name, bool writing, Call&& call) {
  const int error = call();
  if (error == 0) return true;
  ReportFailure(error, writing, name);
  return false;
}

// A file just made, or a name just removed, is on the disk once its directory is flushed: until
// then a power loss may take the file (and what was written into it) or bring the name back.
void FlushDirectoryOf(std::string_view name, const std::string& path);

// Opens the entry the name means: its exact spelling first (one call: the common case), another
// spelling only when that is missing. A symbolic link is followed only when it and all it leads
// to are the user's own: kForeignLinkError, with `where.foreign` saying why, when it is not. 0 or
// an errno: ENOENT when there is none, with `where.path` at the name as written.
int OpenEntry(DiskPath& where, env::Env::OpenMode mode, env::Env::Handle& handle,
              env::FileInfo& info);

// A data file must be a regular file: a FIFO, a device or a directory under a data file's name
// is refused (device i/o error); it was opened without waiting and is closed again unread. True
// when the file opened (or the error of its opening) is refused.
bool Refused(std::string_view name, const std::string& path, int error, env::Env::Handle& handle,
             const env::FileInfo& info);

// Opens the file the name means (OpenEntry); a failure counts as writing unless `mode` is kRead.
// kReadWrite makes a missing file as written and flushes its directory. The file must be a
// regular file (Refused). Given `read_only`, a file that cannot be opened for writing is opened
// for reading and `*read_only` set; a missing file that cannot be made there stays a failure.
bool OpenAnyCase(std::string_view name, DiskPath& where, env::Env::OpenMode mode,
                 env::Env::Handle& handle, bool* read_only = nullptr);

}  // namespace console::dos
