// What the data tools share: their messages, their failure handling, and reading and writing
// files, the program's own through the DOS file layer and the host's through the Env.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/pc/errors.h"
#include "shell/common/settings.h"

namespace datatools {

// A failure of the file layer in words, without the program's step: "PREVDATA: file not
// found", "B:BACKREVW.DTA: disk not ready; no directory /d/B".
std::string FailureWords(const console::Failure& failure);

// Installs the handler of a tool that stops at its first failure: it ends the tool through
// EndProgram (status 1) with the failure in words.
void EndOnFailure();

// The items of PREVDATA; a PREVDATA that holds none ends the tool through EndProgram (status 1)
// with "PREVDATA: holds no settings".
shell::SettingsItems SettingsOrEnd();

// Collects every failure reported while it lives (the file layer then goes on with the next
// step) and puts the handler before it back at the end.
class FailureLog {
 public:
  FailureLog();
  ~FailureLog();
  FailureLog(const FailureLog&) = delete;
  FailureLog& operator=(const FailureLog&) = delete;

  const std::vector<console::Failure>& failures() const { return failures_; }

 private:
  console::ErrorHandler before_;
  std::vector<console::Failure> failures_;
};

enum class DataFileRead { kRead, kMissing, kFailed };

// The bytes of a data file named as the program names it (8.3, a drive, any case, through
// links), through the file layer, changing nothing: a missing file is not made. kFailed, with
// the first failure in `failure` (when given), when the file could not be read whole.
DataFileRead ReadDataFile(std::string_view name, std::string& bytes, console::Failure* failure);

// The text of a text data file as its readers see it: the bytes before its first 0x1A, and
// whether it has that end mark at all.
struct TextData {
  std::string text;
  bool end_mark = false;
};
TextData TextOf(std::string_view bytes);

// The lines of a text, ended by CR LF, LF or CR as the file layer's readers take them; a last
// line without an end counts, an empty text has none.
std::vector<std::string> LinesOf(std::string_view text);

// A host file (not a DOS name) through the current machine's Env: 0 or an errno.
int ReadHostFile(const std::string& path, std::string& bytes);
// Writes a host file whole or not at all: a new or regular file is written beside it and renamed
// over it (where its symbolic links lead: a link stays a link); a device or FIFO is written to as
// it is. 0 or an errno.
int WriteHostFile(const std::string& path, std::string_view bytes);

// The error of the Env in the system's words.
std::string SystemWords(int error);

}  // namespace datatools
