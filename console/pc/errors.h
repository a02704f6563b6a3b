// Failures of the PC: error numbers, the one installed handler, and ending the program.
//
// Every console operation that fails reports the PC's error number to the installed handler
// (`OnError`). The handler either lets the program go on with the step after the failed
// operation, or ends the program with `EndProgram`, which unwinds to the launcher as a
// `ProgramEnd`.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace console {

class Machine;

inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kSubscriptOutOfRange = 9;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kDeviceFault = 25;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kBadFileNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadRecordNumber = 63;
inline constexpr int kBadFileName = 64;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kWriteProtected = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;

// One failure as the handler sees it.
struct Failure {
  int error = 0;       // the PC's error number
  int location = 0;    // the program step that failed (see SetLocation)
  std::string file;    // the file or device name involved, when there is one
  std::string detail;  // what the number alone does not say ("" if nothing), e.g. the value
                       // refused or the system's own words
};

// Sees a failure; when it returns rather than ending the program, the program goes on with the
// step after the failed operation, whose output is lost.
using ErrorHandler = std::function<void(const Failure&)>;

// Installs the program-wide handler (replacing any earlier one).
void OnError(ErrorHandler handler);

// The step of the program about to run; a failure reports it as its location.
void SetLocation(int location);
int Location();

// Reports a failure to the installed handler; returns when the handler returns. Without a handler,
// or when a failure happens while the handler itself runs, the program ends at once (status 1,
// the numbers as the message). Console operations call this; program code normally does not,
// except to refuse a value read from a file (error 5 with the item in `detail`).
void Fail(int error, std::string_view file = {}, std::string detail = {});

// Collects the failures reported while it lives, in place of the handler, which stays installed
// and is not called: each failed operation goes on with the step after it and the caller reads
// what failed afterwards. For work beside the program (a data tool) that says failures its own
// way. While several live, the newest collects.
class FailureLog {
 public:
  FailureLog();
  ~FailureLog();
  FailureLog(const FailureLog&) = delete;
  FailureLog& operator=(const FailureLog&) = delete;

  const std::vector<Failure>& failures() const { return failures_; }

 private:
  friend void Fail(int error, std::string_view file, std::string detail);

  Machine& machine_;  // the current machine as it was made
  FailureLog* outer_;
  std::vector<Failure> failures_;
};

// Thrown by EndProgram; caught only by the launcher (and by tests).
struct ProgramEnd {
  int status = 0;
  std::string message;  // the one line repeated on standard error; empty for a normal end
};

// Ends the program: every open file is closed by unwinding; the screen stays as it is.
[[noreturn]] void EndProgram(int status, std::string message = {});
// Ends the program for the end signal noted (SIGINT, SIGTERM, SIGHUP): status 128 + its number.
[[noreturn]] void EndForSignal();
// Ends the program now if an end signal was noted: for long work that waits for no key.
void EndIfAsked();

// The one line that names a failure, for standard error when the program ends on it:
// "FILE: words; detail (error N at location L)", with the file and the detail only when known.
std::string FailureLine(const Failure& failure);

// The error in words, lower case ("input past end of file"), for the standard-error line.
std::string ErrorWords(int error);

}  // namespace console
