// Every start of the program begins with the program's records as at power-on: nothing a run
// set carries into the next run in the same process.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/pc/keyboard.h"
#include "tests/support/headless.h"
#include "tests/support/program_fixture.h"

namespace {

class RunStateTest : public test_support::ProgramTest {};

// A verse missed in the current review and printed from F5, then F10.
void MissAndPrint(console::Headless& keys) {
  keys.Type(test_support::kKeysToMenu)
      .Press(console::FKey(2))
      .Press(console::FKey(10))
      .Type("I")
      .Press(console::FKey(5))
      .Type("P")
      .Press(console::FKey(10));
}

bool PrintedTheMissedHeading(const console::Headless& keys) {
  return std::any_of(
      keys.printer_lines.begin(), keys.printer_lines.end(), [](const std::string& line) {
        return line.find("THIS IS A LISTING OF THE VERSES MISSED ON") != std::string::npos;
      });
}

TEST_F(RunStateTest, TheMissedVerseHeadingIsPrintedOnceInEveryRun) {
  data().Write("CURFILE.DTA", test_support::CurrentFileBytes({{"T", "R 1:1", "The text."}}));
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    console::Headless& keys = NewRun();
    MissAndPrint(keys);
    EXPECT_EQ(RunProgram().status, 0);
    EXPECT_TRUE(PrintedTheMissedHeading(keys));
  }
}

}  // namespace
