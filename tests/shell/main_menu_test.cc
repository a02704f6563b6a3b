// The whole program from the title screen to the main menu, its function keys and F10.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program.h"
#include "console/pc/machine.h"
#include "tests/support/headless.h"
#include "tests/support/program_fixture.h"

namespace {

using test_support::Bg;
using test_support::CharAt;
using test_support::Fg;
using test_support::kKeysToMenu;
using test_support::TextFileBytes;

// The line for function key n is at index n - 1.
const std::vector<std::string> kMenuLines = {
    "F1) ADD A NEW VERSE",
    "F2) CURRENT REVIEW",
    "F3) BACK REVIEW",
    "F4) PERCENTAGE PROFILE",
    "F5) REVIEW OF CURRENT MISSES",
    "F6) REVIEW OF BACK MISSES",
    "F7) CHANGE PROGRAM PARAMETERS",
    "F8) PRINT TODAY'S VERSES",
    "F9) WORD SEARCH",
    "F10) QUIT",
};

class MainMenuTest : public test_support::ProgramTest {
 protected:
  // The whole menu screen as it must stand with the text columns of the layout.
  static std::vector<std::string> ExpectedMenu(int title_column, int heading_column,
                                               int line_column) {
    // Indexes count from 0 and screen rows from 1, so menu line n at rows[2 * n + 3] stands on
    // screen row 2n + 4: F1 on row 6, F10 on row 24. Columns count from 1, hence one blank fewer
    // than the column.
    std::vector<std::string> rows(25);
    rows[0] = std::string(title_column - 1, ' ') + "K O L V A N D R A";
    rows[2] = std::string(heading_column - 1, ' ') + "* * * MAIN MENU * * *";
    rows[3] = std::string(40, '\xCD');
    for (int n = 1; n <= 10; ++n)
      rows[2 * n + 3] = std::string(line_column - 1, ' ') + kMenuLines[n - 1];
    return rows;
  }

  // Foreground of each menu line with the default colours (current 14, back 11, other 15).
  static int LineColour(int n) {
    // F2 and F5 deal with the current verses, F3 and F6 with the back review; the other lines
    // share one colour.
    if (n == 2 || n == 5) return 14;
    if (n == 3 || n == 6) return 11;
    return 15;
  }

  static void ExpectMenuColours(int line_column) {
    // The title starts three columns left of the menu lines and the heading two right of them in
    // both layouts, 5, 10 and 8 or 24, 29 and 27, so the one column is enough to find all three.
    EXPECT_EQ(Fg(1, line_column - 3), 11);
    EXPECT_EQ(Bg(1, line_column - 3), 1);
    EXPECT_EQ(Fg(3, line_column + 2), 14);
    EXPECT_EQ(Fg(4, 1), 14);
    for (int n = 1; n <= 10; ++n) {
      SCOPED_TRACE("menu line " + std::to_string(n));
      EXPECT_EQ(Fg(2 * n + 4, line_column), LineColour(n));
      EXPECT_EQ(Bg(2 * n + 4, line_column), 1);
    }
  }
};

// The menu as each display adapter shows it: the colour one on 40 columns, the monochrome one
// shifted on 80.
struct Layout {
  const char* name;
  bool mono;
  int width, title_column, heading_column, line_column;
};

class MenuLayoutTest : public MainMenuTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(MenuLayoutTest, TheAdapterShowsTheMenuInItsColumns) {
  const Layout& layout = GetParam();
  if (layout.mono) UseMono();
  keys().Type(kKeysToMenu).Then([&] {
    EXPECT_EQ(console::machine().screen().text.width, layout.width);
    EXPECT_EQ(console::Rows(),
              ExpectedMenu(layout.title_column, layout.heading_column, layout.line_column));
    ExpectMenuColours(layout.line_column);
    EXPECT_EQ(CharAt(4, 40), '\xCD');  // the rule is 40 columns wide on either
    if (layout.width > 40) {
      EXPECT_EQ(CharAt(4, 41), ' ');
    }
    EXPECT_FALSE(console::machine().screen().text.cursor_visible);
  });
  EXPECT_EQ(RunProgram().status, console::kScriptEnded);
}

INSTANTIATE_TEST_SUITE_P(Adapters, MenuLayoutTest,
                         ::testing::Values(Layout{"Colour", false, 40, 5, 10, 8},
                                           Layout{"Monochrome", true, 80, 24, 29, 27}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainMenuTest, MenuLinesTakeTheColoursOfTheSettings) {
  data().Write("PREVDATA",
               TextFileBytes({"\"2026\",\"01\",\"01\",1,\"BACKREVW.DTA\",5,2.5,4.5,6,4.5"}));
  keys().Type(kKeysToMenu).Then([&] {
    // Halves are rounded up for the screen: current 2.5 becomes 3, back 4.5 becomes 5 and the
    // background 4.5 becomes 5. Rounding to the even number would give 2 and 4.
    const int expected[] = {6, 3, 5, 6, 3, 5, 6, 6, 6, 6};
    for (int n = 1; n <= 10; ++n) {
      EXPECT_EQ(Fg(2 * n + 4, 8), expected[n - 1]) << "line " << n;
      EXPECT_EQ(Bg(2 * n + 4, 8), 5) << "line " << n;
    }
    EXPECT_EQ(Bg(1, 1), 5);
  });
  RunProgram();
}

TEST_F(MainMenuTest, OtherKeysAtTheMenuChangeNothing) {
  // Filled by the first callback and compared in the second, after the stray keys; both run inside
  // RunProgram, so it must outlive the script.
  std::vector<std::string> menu;
  keys()
      .Type(kKeysToMenu)
      .Then([&] { menu = console::Rows(); })
      .Type("a7\r ")
      .Press(console::Extended(console::kScanUp))
      .Press(console::Extended(console::kScanLeft))
      .Then([&] {
        EXPECT_EQ(console::Rows(), menu);
        EXPECT_EQ(keys().beeps, 0);
      });
  EXPECT_EQ(RunProgram().status, console::kScriptEnded);
}

TEST_F(MainMenuTest, MenuIsRedrawnInTheCurrentColoursAfterAFunctionReturns) {
  keys()
      .Type(kKeysToMenu)
      .Then([&] {
        settings.background_colour = 3;
        settings.other_colour = 2;
      })
      .Press(console::FKey(4))  // the performance profile, left with the space bar
      .Type(" ")
      .Then([&] {
        EXPECT_EQ(console::machine().screen().text.width, 40);
        EXPECT_EQ(console::Rows(), ExpectedMenu(5, 10, 8));
        EXPECT_EQ(Bg(1, 1), 3);
        EXPECT_EQ(Fg(6, 8), 2);
        EXPECT_EQ(Bg(24, 8), 3);
      })
      .Press(console::FKey(10));
  EXPECT_EQ(RunProgram().status, 0);
}

// The menu runs each function with the ten keys off: at its first key wait only the keys it binds
// itself (F8's four) are on.
TEST_F(MainMenuTest, EveryFunctionWaitsForItsFirstKeyWithTheFunctionKeysOff) {
  data().Write("CURFILE.DTA", test_support::CurrentFileBytes({test_support::Verse(1)}));  // F2
  for (int n = 1; n <= 9; ++n) {
    SCOPED_TRACE("F" + std::to_string(n));
    NewRun().Type(kKeysToMenu).Press(console::FKey(n)).Then([n] {
      for (int key = 1; key <= 10; ++key) {
        const bool own = n == 8 && (key <= 3 || key == 10);
        EXPECT_EQ(console::machine().keyboard().bindings[key].enabled, own) << "F" << key;
      }
    });
    EXPECT_EQ(RunProgram().status, console::kScriptEnded);
  }
}

TEST_F(MainMenuTest, FunctionKeysInAFunctionAreKeysThere) {
  std::vector<std::string> menu;
  keys()
      .Type(kKeysToMenu)
      .Then([&] { menu = console::Rows(); })
      .Press(console::FKey(4))   // the profile: every key but the space bar beeps
      .Press(console::FKey(10))  // a key here, not Quit
      .Press(console::FKey(2))
      .Type(" ")
      .Then([&] {
        EXPECT_EQ(keys().beeps, 2);
        EXPECT_EQ(console::Rows(), menu);
      })
      .Press(console::FKey(10));
  EXPECT_EQ(RunProgram().status, 0);
}

TEST_F(MainMenuTest, F10LeavesAnEmptyGreyOnBlackEightyColumnScreen) {
  keys().Type(kKeysToMenu).Press(console::FKey(10));
  console::ProgramEnd end = RunProgram();
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.message, "");
  const console::TextScreen& text = console::machine().screen().text;
  EXPECT_EQ(text.width, 80);
  EXPECT_EQ(text.fg, 7);
  EXPECT_EQ(text.bg, 0);
  EXPECT_FALSE(text.colour_signal);
  for (const std::string& row : console::Rows()) EXPECT_EQ(row, "");
  EXPECT_EQ(Bg(12, 40), 0);
  for (int n = 1; n <= 10; ++n) EXPECT_FALSE(console::machine().keyboard().bindings[n].enabled);
}

// PREVDATA as a start rewrites it: today as the last run, the start of the next back review, and
// every other item in the form it was read in.
struct Rewrite {
  const char* name;
  std::string before;  // PREVDATA's line
  std::string date;
  int back_records;  // in BACKREVW.DTA (0: the installed file)
  int runs;
  std::string after;
};

class PrevdataRewriteTest : public MainMenuTest, public ::testing::WithParamInterface<Rewrite> {};

TEST_P(PrevdataRewriteTest, EachStartWritesTodayAndTheNextStart) {
  const Rewrite& c = GetParam();
  data().Write("PREVDATA", TextFileBytes({c.before}));
  SetDate(c.date);
  if (c.back_records > 0) data().Write("BACKREVW.DTA", std::string(c.back_records * 256, ' '));
  for (int run = 0; run < c.runs; ++run) {
    keys().Type(kKeysToMenu).Press(console::FKey(10));
    RunProgram();
  }
  EXPECT_EQ(data().Read("PREVDATA"), TextFileBytes({c.after}));
}

INSTANTIATE_TEST_SUITE_P(
    Starts, PrevdataRewriteTest,
    ::testing::Values(
        Rewrite{"TodayAndTheNextStart", std::string(test_support::kDefaultPrevdataLine),
                std::string(test_support::kDefaultDate), 0, 1,
                "\"2026\",\"01\",\"02\",6,\"BACKREVW.DTA\",5,14,11,15,1"},
        // 100 records: the start 1 stays and 21 is written for the next run.
        Rewrite{"EveryItemKeepsItsForm", "\"1987\",\"05\",\"08\",1,\"BACKREVW.DTA\",20,14,11,15,1",
                "05-09-1987", 100, 1, "\"1987\",\"05\",\"09\",21,\"BACKREVW.DTA\",20,14,11,15,1"},
        Rewrite{"ColoursWithFractionsUnchanged",
                "\"2026\",\"01\",\"01\",3,\"BACKREVW.DTA\",5,2.5,.25,6,4.5",
                std::string(test_support::kDefaultDate), 0, 1,
                "\"2026\",\"01\",\"02\",6,\"BACKREVW.DTA\",5,2.5,.25,6,4.5"},
        Rewrite{"TwoRunsAdvanceTheStartTwice",
                "\"2026\",\"01\",\"01\",1,\"BACKREVW.DTA\",20,14,11,15,1",
                std::string(test_support::kDefaultDate), 100, 2,
                "\"2026\",\"01\",\"02\",41,\"BACKREVW.DTA\",20,14,11,15,1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
