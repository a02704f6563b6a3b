#include "shell/error_trap.h"

#include <string>
#include <string_view>

#include "console/dos/files.h"
#include "console/pc/console.h"
#include "records/history_files.h"
#include "shell/common/locations.h"
#include "shell/common/screen_routines.h"

namespace shell {

namespace {

// The history file start-up opens at `location`, or "" at any other location.
std::string_view HistoryFileAt(int location) {
  switch (location) {
    case kLocLoadYearCur:
      return records::kYearCurrent;
    case kLocLoadYearBak:
      return records::kYearBack;
    case kLocLoadMonthCur:
      return records::kMonthCurrent;
    case kLocLoadMonthBak:
      return records::kMonthBack;
    default:
      return {};
  }
}

// A message on a cleared 80-column screen in grey, and the end of the program. Standard error
// repeats the message and names the failure behind it.
[[noreturn]] void AbortWith(const char* message, const console::Failure& failure) {
  console::Width(80);
  console::Color(7);
  console::Cls();
  console::Print(message);
  FunctionKeysOff();
  console::EndProgram(1, std::string(message) + "  " + console::FailureLine(failure));
}

}  // namespace

console::Resume ErrorTrap(const console::Failure& failure) {
  const std::string_view history = HistoryFileAt(failure.location);
  if (failure.error == console::kFileNotFound && !history.empty()) {
    // The file is created empty (it then holds the end-of-file byte alone) and opened again.
    console::TextFile created(history, console::TextFile::Mode::kOutput);
    created.Close();
    return console::Resume::kRetry;
  }
  switch (failure.error) {
    case console::kFileNotFound:
      AbortWith(kOverlayMissing, failure);
    case console::kWriteProtected:
      AbortWith(kDiskWriteProtected, failure);
    case console::kDeviceTimeout:
      return console::Resume::kNext;
    case console::kDiskFull:
      AbortWith(kDiskFull, failure);
    default:
      break;
  }
  FunctionKeysOff();
  // Text mode first: the graphics screen takes no text colour. The screen is cleared only
  // where the mode or the width changes, so the numbers stand where the failed screen left
  // the cursor.
  console::TextMode(false);
  console::Width(80);
  console::Color(7);
  console::Print(failure.location, console::kZone, failure.error);
  console::EndProgram(1, console::FailureLine(failure));
}

void Quit() {
  console::Color(7, 0);
  console::TextMode(false);
  console::Width(80);
  FunctionKeysOff();
  console::Cls();
  console::EndProgram(0);
}

}  // namespace shell
