#include "shell/error_trap.h"

#include <optional>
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

// Every failure that is not repaired or skipped: a message, or the two numbers.
[[noreturn]] void EndOn(const console::Failure& failure) {
  switch (failure.error) {
    case console::kFileNotFound:
      AbortWith(kOverlayMissing, failure);
    case console::kWriteProtected:
      AbortWith(kDiskWriteProtected, failure);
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

// The history file start-up could not open is created empty (it then holds the end-of-file byte
// alone) and opened again. A failure of that repair ends the program with its own message.
console::Resume CreateHistoryFile(std::string_view history) {
  std::optional<console::Failure> failed;
  console::OnError([&failed](const console::Failure& failure) {
    if (!failed) failed = failure;
    return console::Resume::kNext;
  });
  {
    console::TextFile created(history, console::TextFile::Mode::kOutput);
    created.Close();
  }
  console::OnError(&ErrorTrap);
  if (failed) EndOn(*failed);
  return console::Resume::kRetry;
}

}  // namespace

console::Resume ErrorTrap(const console::Failure& failure) {
  const std::string_view history = HistoryFileAt(failure.location);
  if (failure.error == console::kFileNotFound && !history.empty())
    return CreateHistoryFile(history);
  if (failure.error == console::kDeviceTimeout) return console::Resume::kNext;
  EndOn(failure);
}

void Quit() {
  console::SetLocation(kLocQuit);
  console::Color(7, 0);
  console::TextMode(false);
  console::Width(80);
  FunctionKeysOff();
  console::Cls();
  // A printer command judged as its pipe closes fails here, at Quit, on this screen.
  console::ClosePrinter();
  console::EndProgram(0);
}

}  // namespace shell
