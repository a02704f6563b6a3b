// What the data tools share: their messages, their failure handling, and reading and writing
// files, the program's own through the DOS file layer and the host's through the Env, a block at
// a time, so that no tool holds a whole file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/settings.h"
#include "console/dos/record_file.h"
#include "console/env/atomic_file.h"
#include "console/env/env.h"
#include "console/pc/errors.h"

namespace datatools {

// A failure of the file layer in words, without the program's step: "PREVDATA: file not
// found", "B:BACKREVW.DTA: disk not ready; no directory /d/B".
std::string FailureWords(const console::Failure& failure);

// An item of a file as a message shows it: its first 80 characters, then "..." when it goes on
// (or `cut`: it went on beyond what was held of it).
inline constexpr std::size_t kShownCharacters = 80;
std::string Excerpt(std::string_view item, bool cut = false);

// Installs the handler of a tool that stops at its first failure, once, as the tool begins: it
// ends the tool through EndProgram (status 1) with the failure in words. A step that says its
// failures its own way collects them meanwhile in a console::FailureLog; the handler stays.
void EndOnFailure();

// The items of PREVDATA; a PREVDATA that holds none ends the tool through EndProgram (status 1)
// with "PREVDATA: holds no settings".
common::SettingsItems SettingsOrEnd();

enum class DataFileRead { kRead, kMissing, kFailed };

// A data file named as the program names it (8.3, a drive, any case, through links), read a
// record at a time through the file layer, changing nothing: a missing file is not made.
class DataFileReader {
 public:
  explicit DataFileReader(std::string_view name);
  ~DataFileReader();
  DataFileReader(const DataFileReader&) = delete;
  DataFileReader& operator=(const DataFileReader&) = delete;

  // kRead while the file reads; kMissing; kFailed, with the first failure in failure(), when it
  // could not be opened or read.
  DataFileRead state() const { return state_; }
  const console::Failure& failure() const { return log_.failures().front(); }
  // The next 256 bytes of the file into `block` (fewer at its end); false at the end, or when
  // the reading failed.
  bool Next(std::string& block);

 private:
  bool Failed();

  console::FailureLog log_;
  std::unique_ptr<console::dos::RecordFile> file_;
  std::int64_t length_ = 0;
  std::int64_t record_ = 0;
  DataFileRead state_ = DataFileRead::kRead;
};

// A host file (not a DOS name) through `env`, a block at a time: `block` gets each in turn. 0 or
// an errno.
int ReadHostFile(console::env::Env& env, const std::string& path,
                 const std::function<void(std::string_view)>& block);

// A host file written through `env` whole or not at all, a block at a time: a new or regular file
// is written beside it and renamed over it by Commit (where its symbolic links lead: a link stays a
// link) (until then, and when Commit is never reached, the file stays as it was); a device or FIFO
// is written to as it is. Every call gives 0 or an errno; after an error nothing more is written.
class HostFileOutput {
 public:
  HostFileOutput(console::env::Env& env, std::string path);
  ~HostFileOutput();  // without a Commit, removes what it wrote beside the file
  HostFileOutput(const HostFileOutput&) = delete;
  HostFileOutput& operator=(const HostFileOutput&) = delete;

  int Open();
  int Write(std::string_view bytes);
  int Commit();
  // Whether Open found a stream (a device, a FIFO, a pipe), which is written as it is.
  bool Streams() const { return streams_; }

 private:
  int Flush();

  console::env::Env& env_;
  std::string path_;
  std::unique_ptr<console::env::AtomicFile> file_;  // a regular file, written whole or not at all
  unsigned temporaries_ = 0;
  bool streams_ = false;
  console::env::Env::Handle handle_ = -1;  // a stream's
  std::string pending_;
  int error_ = 0;
};

// A file of the tool's own in the data directory, written and then read back (what an import
// has checked, before any of it is appended), removed when the object goes. A run that ends
// without its removal leaves it as a leftover temporary file, which the next start clears.
class ScratchFile {
 public:
  explicit ScratchFile(console::env::Env& env) : env_(env) {}
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Makes the file, named after `name`. 0 or an errno, as for each call below.
  int Open(std::string_view name);
  // Appends the bytes (gathered into larger writes).
  int Append(std::string_view bytes);
  // Up to `size` bytes at `offset` of what was appended; fewer at its end.
  int ReadAt(std::int64_t offset, std::size_t size, std::string& out);

 private:
  int Flush();

  console::env::Env& env_;
  std::string path_;
  console::env::Env::Handle handle_ = -1;
  bool open_ = false;
  std::int64_t written_ = 0;
  std::string pending_;
};

}  // namespace datatools
