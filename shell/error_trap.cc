#include "shell/error_trap.h"

#include <string>

#include "common/screen_routines.h"
#include "console/pc/console.h"

namespace shell {

namespace {

// A message on a cleared 80-column screen in grey, and the end of the program. Standard error
// repeats the message and names the failure behind it.
[[noreturn]] void AbortWith(const char* message, const console::Failure& failure) {
  console::Width(80);
  console::Color(7);
  console::Cls();
  console::Print(message);
  common::FunctionKeysOff();
  console::EndProgram(1, std::string(message) + "  " + console::FailureLine(failure));
}

}  // namespace

void ErrorTrap(const console::Failure& failure) {
  switch (failure.error) {
    case console::kFileNotFound:
      AbortWith(kOverlayMissing, failure);
    case console::kWriteProtected:
      AbortWith(kDiskWriteProtected, failure);
    case console::kDeviceTimeout:
      return;
    case console::kDiskFull:
      AbortWith(kDiskFull, failure);
    default:
      break;
  }
  common::FunctionKeysOff();
  // Text mode first: the graphics screen takes no text colour. The screen is cleared only
  // where the mode or the width changes, so the numbers stand where the failed screen left
  // the cursor.
  console::TextMode(false);
  console::Width(80);
  console::Color(7);
  console::Print(failure.location, console::kZone, failure.error);
  console::EndProgram(1, console::FailureLine(failure));
}

}  // namespace shell
