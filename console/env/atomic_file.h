// A file written whole or not at all, the one way every part of the program replaces a file: the
// bytes go to a new temporary file beside it (TemporaryPath), which is flushed to the disk, then
// renamed over it, and the directory flushed. Until the rename the old file, if any, stays as it
// was; after a crash or a power loss the file is either old or new.
//
// The error policy is the same everywhere: each step returns 0 or the errno it failed with; a
// file not replaced leaves no temporary behind (the destructor removes it), and the old file
// stays.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/env/env.h"

namespace console::env {

class AtomicFile {
 public:
  // Replaces `path` (where it is to be: the caller follows its links first); `serial` is the
  // caller's counter of temporaries, moved on for each one made.
  AtomicFile(Env& env, std::string path, unsigned& serial);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Makes the temporary: new (never through a link, or over a leftover of an earlier process of
  // this number), with the permission bits `mode` when given (the old file's), else those of a
  // new file.
  int Open(std::optional<std::uint32_t> mode = std::nullopt);
  // Adds bytes at the end of the temporary.
  int Write(std::string_view bytes);
  // Flushes the temporary's bytes to the disk; Replace does it when it was not done.
  int Flush();
  // Puts the temporary in the file's place and flushes the directory. A failed directory flush
  // leaves the new file in place, not known to survive a power loss.
  int Replace();

  const std::string& path() const { return path_; }

 private:
  Env& env_;
  std::string path_;
  unsigned& serial_;
  std::string temporary_;
  Env::Handle handle_ = -1;
  std::int64_t size_ = 0;
  bool flushed_ = false;
};

}  // namespace console::env
