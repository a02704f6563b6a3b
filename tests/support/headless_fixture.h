// A test fixture on the headless console, and readers of the screen's cells.
//
//   class MyTest : public test_support::HeadlessTest {};
//   TEST_F(MyTest, Something) {
//     keys().Type("abc").Press("\r");          // the key script (console::Headless)
//     RunToEnd([] { MyScreen(); });           // runs until the program or the script ends
//     EXPECT_EQ(console::RowText(3), "...");
//     EXPECT_EQ(Fg(3, 1), 14);
//   }
//
// keys() is the Headless the machine uses now, so a test may call console::UseHeadless()
// again for a fresh machine. SetUp removes any installed error handler, resets the location to 0
// and makes a fresh Headless the machine's back-end and printer (console::UseHeadless). The data
// directory is left as it is: set it yourself (console::SetDataDirectory) when files are
// involved.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/pc/machine.h"
#include "tests/support/headless.h"

namespace test_support {

// The cell at row, column (1-based) of the text screen (the text grid in graphics mode).
const console::Cell& CellAt(int row, int column);
char CharAt(int row, int column);  // the CP437 byte
int Fg(int row, int column);
int Bg(int row, int column);

// Runs `body` and returns the ProgramEnd it ended with; a body that returns gives a ProgramEnd
// with status -1 and message "returned".
console::ProgramEnd RunToEnd(const std::function<void()>& body);

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // The machine's current Headless (also after a test's own call of UseHeadless).
  console::Headless& keys();
  console::Headless* headless_ = nullptr;  // the one SetUp made
};

}  // namespace test_support
