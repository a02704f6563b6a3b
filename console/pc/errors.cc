// Failures: the one installed handler, the program step in progress, and ending the program.
#include "console/pc/errors.h"

#include <utility>

#include "console/env/end_signal.h"
#include "console/pc/machine.h"

namespace console {
namespace {

// The PC's messages, in lower case.
struct ErrorName {
  int error;
  const char* words;
};

// ErrorWords searches this list from the top and takes the first match, so the order of the
// entries carries no meaning while each number appears once.
constexpr ErrorName kErrorNames[] = {
    {1, "next without for"},
    {2, "syntax error"},
    {3, "return without gosub"},
    {4, "out of data"},
    {kIllegalFunctionCall, "illegal function call"},
    {6, "overflow"},
    {7, "out of memory"},
    {kSubscriptOutOfRange, "subscript out of range"},
    {11, "division by zero"},
    {13, "type mismatch"},
    {14, "out of string space"},
    {15, "string too long"},
    {kDeviceTimeout, "device timeout"},
    {kDeviceFault, "device fault"},
    {kOutOfPaper, "out of paper"},
    {50, "field overflow"},
    {51, "internal error"},
    {kBadFileNumber, "bad file number"},
    {kFileNotFound, "file not found"},
    {54, "bad file mode"},
    {55, "file already open"},
    {kDeviceIoError, "device i/o error"},
    {58, "file already exists"},
    {kDiskFull, "disk full"},
    {kInputPastEnd, "input past end of file"},
    {kBadRecordNumber, "bad record number"},
    {kBadFileName, "bad file name"},
    {67, "too many files"},
    {kDeviceUnavailable, "device unavailable"},
    {69, "communication buffer overflow"},
    {kWriteProtected, "disk write protected"},
    {kDiskNotReady, "disk not ready"},
    {kDiskMediaError, "disk media error"},
    {74, "rename across disks"},
    {75, "path/file access error"},
    {76, "path not found"},
};

}  // namespace

// With no file, error 5, the detail "key 11 is not 1 to 10" and location 40, this gives "illegal
// function call; key 11 is not 1 to 10 (error 5 at location 40)".
std::string FailureLine(const Failure& failure) {
  std::string message;
  if (!failure.file.empty()) message += failure.file + ": ";
  message += ErrorWords(failure.error);
  if (!failure.detail.empty()) message += "; " + failure.detail;
  message += " (error " + std::to_string(failure.error) + " at location " +
             std::to_string(failure.location) + ")";
  return message;
}

void OnError(ErrorHandler handler) {
  Machine& m = machine();
  m.failures().handler = std::move(handler);
  // Counts up even when the same handler is installed again; the first one gets 1, which leaves 0
  // free to mean that no handler is running.
  ++m.failures().handler_number;
}

void SetLocation(int location) { machine().failures().location = location; }
int Location() { return machine().failures().location; }

// Logs form a stack through outer_: each remembers the one before it and the destructor puts that
// one back, so they must end in the reverse order of their making.
FailureLog::FailureLog() : machine_(machine()), outer_(machine_.failures().log) {
  machine_.failures().log = this;
}

FailureLog::~FailureLog() { machine_.failures().log = outer_; }

void Fail(int error, std::string_view file, std::string detail) {
  Machine& m = machine();
  Failure failure{error, m.failures().location, std::string(file), std::move(detail)};
  // Tested before the handler, so a log collects even with no handler installed or while one is
  // running.
  if (m.failures().log) {
    m.failures().log->failures_.push_back(std::move(failure));
    return;
  }
  // A failure inside the handler cannot be handled by it again: that way lies a loop. One that
  // the handler installed to see its own steps' failures is called.
  if (!m.failures().handler || m.failures().running_handler == m.failures().handler_number)
    EndProgram(1, FailureLine(failure));
  // Marks the handler as running until this scope ends, also when it throws ProgramEnd. If handler
  // 1 installs handler 2 and then fails a step, 1 differs from 2, so handler 2 is called;
  // afterwards running_handler goes back to 1. A failure inside handler 2 itself ends the program.
  struct Running {
    explicit Running(Machine& m) : m_(m), was_(m.failures().running_handler) {
      m.failures().running_handler = m.failures().handler_number;
    }
    ~Running() { m_.failures().running_handler = was_; }
    Machine& m_;
    std::uint64_t was_;
  } running(m);
  // Call a copy: the handler may install another one while it runs.
  ErrorHandler handler = m.failures().handler;
  handler(failure);
}

void EndProgram(int status, std::string message) { throw ProgramEnd{status, std::move(message)}; }

// SIGINT is signal 2, so its status is 130.
void EndForSignal() { EndProgram(128 + env::EndSignal()); }

void EndIfAsked() {
  if (env::EndSignal() != 0) EndForSignal();
}

std::string ErrorWords(int error) {
  for (const ErrorName& name : kErrorNames) {
    if (name.error == error) return name.words;
  }
  return "unprintable error";
}

}  // namespace console
