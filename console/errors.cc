// Failures: the one installed handler, the program step in progress, and ending the program.
#include "console/errors.h"

#include <utility>

namespace console {
namespace {

ErrorHandler handler;
int location = 0;
bool handler_running = false;

// The line a failure leaves when nothing handles it:
// "FILE: words; detail (error N at location L)", the file and the detail when known.
std::string Describe(const Failure& failure) {
  std::string message;
  if (!failure.file.empty()) message += failure.file + ": ";
  message += ErrorWords(failure.error);
  if (!failure.detail.empty()) message += "; " + failure.detail;
  message += " (error " + std::to_string(failure.error) + " at location " +
             std::to_string(failure.location) + ")";
  return message;
}

}  // namespace

void OnError(ErrorHandler new_handler) { handler = std::move(new_handler); }

void SetLocation(int new_location) { location = new_location; }
int Location() { return location; }

Resume Fail(int error, std::string_view file, std::string detail) {
  Failure failure{error, location, std::string(file), std::move(detail)};
  // A failure inside the handler cannot be handled by it again: that way lies a loop.
  if (!handler || handler_running) EndProgram(1, Describe(failure));
  struct Running {
    Running() { handler_running = true; }
    ~Running() { handler_running = false; }
  } running;
  // Call a copy: the handler may install another one while it runs.
  ErrorHandler current = handler;
  return current(failure);
}

void EndProgram(int status, std::string message) {
  throw ProgramEnd{status, std::move(message)};
}

std::string ErrorWords(int error) {
  switch (error) {
    case 1: return "next without for";
    case 2: return "syntax error";
    case 3: return "return without gosub";
    case 4: return "out of data";
    case kIllegalFunctionCall: return "illegal function call";
    case 6: return "overflow";
    case 7: return "out of memory";
    case 9: return "subscript out of range";
    case 11: return "division by zero";
    case 13: return "type mismatch";
    case 14: return "out of string space";
    case 15: return "string too long";
    case kDeviceTimeout: return "device timeout";
    case kDeviceFault: return "device fault";
    case kOutOfPaper: return "out of paper";
    case 50: return "field overflow";
    case 51: return "internal error";
    case kBadFileNumber: return "bad file number";
    case kFileNotFound: return "file not found";
    case 54: return "bad file mode";
    case 55: return "file already open";
    case kDeviceIoError: return "device i/o error";
    case 58: return "file already exists";
    case kDiskFull: return "disk full";
    case kInputPastEnd: return "input past end of file";
    case kBadRecordNumber: return "bad record number";
    case kBadFileName: return "bad file name";
    case 67: return "too many files";
    case kDeviceUnavailable: return "device unavailable";
    case 69: return "communication buffer overflow";
    case kWriteProtected: return "disk write protected";
    case kDiskNotReady: return "disk not ready";
    case kDiskMediaError: return "disk media error";
    case 74: return "rename across disks";
    case 75: return "path/file access error";
    case 76: return "path not found";
    default: return "unprintable error";
  }
}

}  // namespace console
