// The text screen's modes, colours, cursor and clearing; LPRINT; failures of bad arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/pc/console.h"
#include "console/pc/machine.h"
#include "console/pc/printer.h"
#include "tests/support/headless_fixture.h"

namespace {

using console::kKeep;
using console::machine;
using console::Print;
using console::RowText;

// Drives the text screen and the printer through the public console calls, then checks the outcome
// in the state behind machine(), through helpers such as RowText and CursorRow, or in the printer
// lines that the fixture collects. Failures reach a test by three routes: a handler set with
// OnError, a FailureLog in scope, or, with neither, the end of the program, which RunToEnd turns
// into a value. The handler or log therefore has to be in place before the call that is meant to
// fail. Many checks compare the screen's version counter before and after a call, since it stands
// still when nothing visible changed.
class ScreenTest : public test_support::HeadlessTest {};

TEST_F(ScreenTest, OutOfRangeArgumentsAreError5AndChangeNothing) {
  std::vector<int> errors;
  console::OnError([&](const console::Failure& f) { errors.push_back(f.error); });
  // Distinct colours and an off-home cursor come first, so that a refused call which still stored
  // or reset something would show in the checks below.
  console::Color(3, 2, 1);
  console::Locate(5, 6);
  console::Color(32);
  // kKeep leaves the foreground out, so only the background, 8 against a limit of 7, can be what
  // fails.
  console::Color(kKeep, 8);
  console::Color(kKeep, kKeep, 16);
  console::Color(-2);
  console::Locate(26, 1);
  console::Locate(1, 81);
  console::Locate(0);
  console::Width(60);
  EXPECT_EQ(errors, std::vector<int>(8, console::kIllegalFunctionCall));
  // Emptied so that the last check counts only the failures of the second half.
  errors.clear();
  EXPECT_EQ(machine().screen().text.fg, 3);
  EXPECT_EQ(machine().screen().text.bg, 2);
  EXPECT_EQ(machine().screen().text.border, 1);
  EXPECT_EQ(console::CursorRow(), 5);
  EXPECT_EQ(console::CursorColumn(), 6);
  EXPECT_EQ(console::Columns(), 80);

  console::Color(31, 7, 15);  // the upper limits are allowed
  console::Locate(25, 80);
  console::Width(40);
  // The column limit follows the current width: 41 was fine on 80 columns and fails on 40.
  console::Locate(1, 41);
  EXPECT_EQ(errors, std::vector<int>{console::kIllegalFunctionCall});
}

TEST_F(ScreenTest, WithoutHandlerAFailureEndsTheProgram) {
  console::SetLocation(1234);
  const console::ProgramEnd end = test_support::RunToEnd([] { console::Locate(30); });
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message, "illegal function call; row 30 is not 1 to 25 (error 5 at location 1234)");
}

// A failure raised while the handler runs does not call it again, so calls stays 1, and the
// message reports the inner failure (width 33), not the foreground 40 that started it.
TEST_F(ScreenTest, FailureInsideTheHandlerEndsTheProgram) {
  int calls = 0;
  console::OnError([&](const console::Failure& f) {
    ++calls;
    EXPECT_EQ(f.detail, "foreground 40 is not 0 to 31");
    console::Width(33);  // fails again while the handler runs
  });
  console::SetLocation(77);
  const console::ProgramEnd end = test_support::RunToEnd([] { console::Color(40); });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message,
            "illegal function call; width 33 is not 40 or 80 (error 5 at location 77)");
  // The handler is usable again afterwards.
  console::OnError([&](const console::Failure&) { ++calls; });
  console::Width(33);
  EXPECT_EQ(calls, 2);
}

// Logs nest by scope. The outer one gets the failures before and after the inner one's lifetime,
// width 33 and row 30, while foreground 40 goes to the inner one alone. The handler is called
// again only once both logs are gone.
TEST_F(ScreenTest, AFailureLogCollectsInPlaceOfTheHandlerWhichStays) {
  int calls = 0;
  console::OnError([&](const console::Failure&) { ++calls; });
  console::SetLocation(12);
  {
    console::FailureLog outer;
    console::Width(33);
    {
      console::FailureLog inner;  // the newest collects
      console::Color(40);
      ASSERT_EQ(inner.failures().size(), 1u);
      EXPECT_EQ(inner.failures()[0].detail, "foreground 40 is not 0 to 31");
      EXPECT_EQ(inner.failures()[0].location, 12);
    }
    console::Locate(30);
    ASSERT_EQ(outer.failures().size(), 2u);
    EXPECT_EQ(outer.failures()[0].detail, "width 33 is not 40 or 80");
    EXPECT_EQ(outer.failures()[1].detail, "row 30 is not 1 to 25");
  }
  EXPECT_EQ(calls, 0);
  console::Width(33);
  EXPECT_EQ(calls, 1);
  // Without a handler a failure ends the program, unless a log collects it.
  console::OnError(nullptr);
  console::FailureLog log;
  console::Width(33);
  EXPECT_EQ(log.failures().size(), 1u);
}

TEST_F(ScreenTest, WidthChangeClearsAndKeepsColours) {
  console::Color(14, 1);
  Print("hello");
  console::Width(80);  // the same width changes nothing
  EXPECT_EQ(RowText(1), "hello");
  console::Width(40);
  EXPECT_EQ(RowText(1), "");
  EXPECT_EQ(console::Columns(), 40);
  EXPECT_EQ(console::CursorRow(), 1);
  // The cleared cells take the background in force, 1, not black.
  EXPECT_EQ(test_support::Bg(1, 1), 1);
  EXPECT_EQ(machine().screen().text.fg, 14);
}

TEST_F(ScreenTest, TextModeClearsOnlyWhenTheSignalChanges) {
  Print("hello");
  console::TextMode(false);
  EXPECT_EQ(RowText(1), "hello");
  console::TextMode(true);
  EXPECT_EQ(RowText(1), "");
  EXPECT_TRUE(machine().screen().text.colour_signal);
}

TEST_F(ScreenTest, ClsFillsWithTheBackgroundAndHomesTheCursor) {
  Print("abc");
  console::Color(2, 4);
  console::Locate(10, 10, console::Cursor::kShow);
  console::Cls();
  EXPECT_EQ(RowText(1), "");
  for (int r : {1, 13, 25}) {
    EXPECT_EQ(test_support::Bg(r, 80), 4);
    EXPECT_EQ(test_support::Fg(r, 1), 2);
  }
  EXPECT_EQ(console::CursorRow(), 1);
  EXPECT_EQ(console::CursorColumn(), 1);
  EXPECT_TRUE(machine().screen().text.cursor_visible);
}

TEST_F(ScreenTest, VersionGrowsOnlyForRealChanges) {
  console::Cls();
  const auto v0 = machine().screen().text.version;
  console::Cls();  // already blank in these colours, cursor at home
  console::Color(7, 0);
  console::Locate(1, 1);
  EXPECT_EQ(machine().screen().text.version, v0);

  console::Locate(3, 5);
  Print("word", console::kStay);
  // The cursor now stands in column 9: it started in 5, and kStay keeps it behind the four
  // letters.
  const auto v1 = machine().screen().text.version;
  EXPECT_GT(v1, v0);
  // Back over the word and the same word again: no cell and no cursor position changes.
  Print("\x1d\x1d\x1d\x1dword", console::kStay);
  // The cursor went from 9 back to 5 and on to 9 again; passing positions do not count, only a
  // different end state does.
  EXPECT_EQ(machine().screen().text.version, v1);

  console::Cls();  // the word goes: a change
  EXPECT_GT(machine().screen().text.version, v1);
}

TEST_F(ScreenTest, ClsNoticesCellsChangedBehindItsBack) {
  console::Cls();
  // Indexes here start at 0, so this is row 5, column 5, which RowText(5) reads.
  machine().screen().text.cells[4][4].ch =
      'Z';  // as another part of the console would, with a version
  ++machine().screen().text.version;
  console::Cls();
  EXPECT_EQ(RowText(5), "");
}

// A cell read back as it shows, and painted in other colours without touching its character or
// the cursor.
TEST_F(ScreenTest, ScreenCellReadsAndPaintCellRecoloursOneCell) {
  console::Color(14, 1);
  console::Locate(3, 5);
  Print("Ab", console::kStay);
  const console::ShownCell a = console::ScreenCell(3, 5);
  EXPECT_EQ(a.ch, 'A');
  EXPECT_EQ(a.foreground, 14);
  EXPECT_EQ(a.background, 1);

  const auto before = machine().screen().text.version;
  console::PaintCell(3, 6, 16, 7);
  const console::ShownCell b = console::ScreenCell(3, 6);
  EXPECT_EQ(b.ch, 'b');
  EXPECT_EQ(b.foreground, 16);
  EXPECT_EQ(b.background, 7);
  EXPECT_EQ(console::ScreenCell(3, 5).foreground, 14);
  EXPECT_EQ(console::CursorRow(), 3);
  // Still just behind "Ab", 5 + 2, although the painted cell was in column 6.
  EXPECT_EQ(console::CursorColumn(), 7);
  EXPECT_EQ(machine().screen().text.fg, 14);  // the colours in force stay
  const auto painted = machine().screen().text.version;
  EXPECT_GT(painted, before);
  console::PaintCell(3, 6, 16, 7);  // the colours it has: no change
  EXPECT_EQ(machine().screen().text.version, painted);

  std::vector<int> errors;
  console::OnError([&](const console::Failure& f) { errors.push_back(f.error); });
  // A refused read still returns a cell, a blank one, once the handler has returned.
  EXPECT_EQ(console::ScreenCell(0, 1).ch, ' ');
  console::ScreenCell(kKeep, 1);
  console::PaintCell(1, 81, 7, 0);
  console::PaintCell(3, 5, 32, 0);
  console::PaintCell(3, 5, 7, 8);
  // kKeep is no colour for PaintCell, unlike for Color: both colours must be given.
  console::PaintCell(3, 5, kKeep, 0);
  console::Width(40);
  console::ScreenCell(1, 41);
  console::GraphicsMode();
  // Every argument is in range; the failure comes from graphics mode, and it is the eighth.
  console::PaintCell(1, 1, 3, 0);
  EXPECT_EQ(errors, std::vector<int>(8, console::kIllegalFunctionCall));
}

TEST_F(ScreenTest, LPrintUsesThePrintRulesOn80Columns) {
  // Print zones are 14 columns wide, so "b" lands in column 15 after 13 spaces.
  console::LPrint("a", console::kZone, "b");
  // 75 + 7 columns would pass 80, so the second item moves whole to a new line instead of being
  // split.
  console::LPrint(std::string(75, 'x'), "toolong");
  // Exactly 80 characters fill the line without leaving an empty one behind them.
  console::LPrint(std::string(80, 'y'));
  console::LPrint("part", console::kStay);
  // Continues the line held open by kStay: "part end" takes 8 columns, and Tab(12) adds three
  // spaces to put "t" in column 12.
  console::LPrint(" end", console::Tab(12), "t");
  console::LPrint("\f");
  // The tab character advances to the next multiple of 8, so "x" stands in column 9.
  console::LPrint("tab\tx");
  console::LPrint("page\f", "next");  // a form feed is a line of its own
  const std::vector<std::string> expected = {"a             b",
                                             std::string(75, 'x'),
                                             "toolong",
                                             std::string(80, 'y'),
                                             "part end   t",
                                             "\f",
                                             "tab     x",
                                             "page",
                                             "\f",
                                             "next"};
  EXPECT_EQ(keys().printer_lines, expected);
  EXPECT_EQ(RowText(1), "");  // nothing on the screen
}

TEST_F(ScreenTest, LPrintWithoutPrinterDropsTheLines) {
  machine().printer().sink.reset();
  console::LPrint("lost");
  EXPECT_TRUE(keys().printer_lines.empty());
  // The column goes back to 1 as after a printed line, so later output starts at the left edge
  // even though nothing was delivered.
  EXPECT_EQ(machine().printer().column, 1);
}

}  // namespace
