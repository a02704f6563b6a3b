// The small screen routines every function shares.
#include "common/screen_routines.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "common/program.h"
#include "console/pc/console.h"
#include "console/pc/machine.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/run_records.h"

namespace common {
namespace {

using test_support::Bg;
using test_support::Fg;

class ScreenRoutinesTest : public test_support::HeadlessTest, protected test_support::RunRecords {};

// Both keys are queued before the first call, so this also shows that a call takes one key and
// leaves the next waiting. A function key arrives as two characters, NUL and a scan code, 68 for
// F10. The 25 empty rows show that nothing is echoed.
TEST_F(ScreenRoutinesTest, WaitForKeyReturnsOneKeyAsThePollGivesIt) {
  keys().Press(console::FKey(10)).Type("a");
  EXPECT_EQ(WaitForKey(), std::string({'\0', 68}));
  EXPECT_EQ(WaitForKey(), "a");
  EXPECT_EQ(console::Rows(), std::vector<std::string>(25));
}

TEST_F(ScreenRoutinesTest, PressAnyKeyPutsThePromptOnTheRowBelowCentredOnColumnCount) {
  struct Case {
    int width, column_count, start_column, row;
  };
  // Width 80 with column_count 40 shows the prompt at column 7 of an 80-column screen.
  const Case cases[] = {{40, 40, 1, 5}, {80, 80, 1, 5}, {80, 80, 30, 24}, {80, 40, 12, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.column_count) + " at " + std::to_string(c.row));
    console::UseHeadless().Type("x");
    console::Width(c.width);
    program.column_count = c.column_count;
    console::Locate(c.row, c.start_column);
    PressAnyKey(program);
    const int row = c.row == 24 ? 24 : c.row + 1;  // a new line from row 24 scrolls
    // The prompt is 25 characters long. A column_count of 80 gives 80 / 2 - 13 = 27, so the text
    // covers columns 27 to 51 and the cursor is expected at 53; a column_count of 40 starts it at
    // 7, whatever the screen width.
    const int column = c.column_count / 2 - 13;
    EXPECT_EQ(console::RowText(row), std::string(column - 1, ' ') + "Press any key to continue");
    EXPECT_EQ(console::CursorColumn(), column + 26);
  }
}

TEST_F(ScreenRoutinesTest, FunctionKeysOffAndOnLeaveTheBindingsInPlace) {
  int fired = 0;
  for (int n = 1; n <= 10; ++n) console::KeyBind(n, [&] { ++fired; });
  FunctionKeysOn();
  for (int n = 1; n <= 10; ++n) EXPECT_TRUE(console::machine().keyboard().bindings[n].enabled);
  FunctionKeysOff();
  for (int n = 1; n <= 10; ++n) {
    EXPECT_FALSE(console::machine().keyboard().bindings[n].enabled);
    EXPECT_TRUE(console::machine().keyboard().bindings[n].function);
  }
  // With the keys off, F3 must come back as an ordinary key and leave its handler alone.
  keys().Press(console::FKey(3));
  EXPECT_EQ(WaitForKey(), console::FKey(3));
  EXPECT_EQ(fired, 0);
}

TEST_F(ScreenRoutinesTest, MenuItemColourByLine) {
  settings.current_colour = 13.5f;  // 14
  settings.back_colour = 2.4f;      // 2
  settings.other_colour = 15;
  settings.background_colour = 4.5f;  // 5
  const int expected[] = {15, 14, 2, 15, 14, 2, 15, 15, 15, 15};
  for (int n = 1; n <= 10; ++n) {
    console::Color(1, 0);
    MenuItemColour(settings, n);
    // kStay keeps the cursor on row 1, so the x for line n lands in column n, where Fg and Bg look
    // for it.
    console::Print("x", console::kStay);
    EXPECT_EQ(Fg(1, n), expected[n - 1]) << n;
    EXPECT_EQ(Bg(1, n), 5) << n;
  }
  // A line outside 1 to 10 must leave the colour set just before, 1 on 0, in force.
  for (int n : {0, 11, -1}) {
    console::Color(1, 0);
    MenuItemColour(settings, n);
    console::Print("y", console::kStay);
    EXPECT_EQ(console::machine().screen().text.fg, 1) << n;
    EXPECT_EQ(console::machine().screen().text.bg, 0) << n;
  }
}

TEST(RoundedTest, HalfAwayFromZeroAndWithinRange) {
  EXPECT_EQ(Rounded(4.5f), 5);
  EXPECT_EQ(Rounded(4.49f), 4);
  EXPECT_EQ(Rounded(-2.5f), -3);
  EXPECT_EQ(Rounded(0.0f), 0);
  // Converting a float beyond the int range is undefined in C++, so the result has to be held at
  // the limits.
  EXPECT_EQ(Rounded(1e30f), INT_MAX);
  EXPECT_EQ(Rounded(-1e30f), -INT_MAX);  // never console::kKeep
}

}  // namespace
}  // namespace common
