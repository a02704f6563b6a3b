// PRINT and LPRINT by the PC's rules, and the text screen operations under them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/pc/console.h"
#include "console/pc/machine.h"
#include "tests/support/headless_fixture.h"

namespace {

using console::CursorColumn;
using console::CursorRow;
using console::kStay;
using console::kZone;
using console::Locate;
using console::Print;
using console::RowText;
using console::Tab;
using test_support::CharAt;

class PrintTest : public test_support::HeadlessTest {};

// One layout to print on an empty screen. An empty string at the end of rows checks that nothing
// spilled onto the row below.
struct Case {
  const char* name;
  int width;
  std::function<void()> print;
  std::vector<std::string> rows;  // rows 1, 2, ... as they must read
  int row, column;                // the cursor afterwards
};

TEST_F(PrintTest, LayoutRules) {
  const std::string forty(40, 'x');
  // An item moves to a new line as a whole when it does not fit: 30 and 11 characters exceed 40
  // columns, 30 and 10 fill them. Zones start in columns 1, 15 and 29, so after 14 letters the
  // cursor is already on 15 and goes on to 29. After 30 letters the next zone would start at 43,
  // beyond column 40, so a new line begins.
  const Case cases[] = {
      {"items side by side", 80, [] { Print("ab", "cd"); }, {"abcd", ""}, 2, 1},
      {"numbers carry their blanks",
       80,
       [] { Print("n", 5, -5, 2.5f, "|"); },
       {"n 5 -5  2.5 |"},
       2,
       1},
      {"a fraction has no zero before the point",
       80,
       [] { Print(2.0f / 3.0f); },
       {" .6666667"},
       2,
       1},
      {"an item that does not fit starts a new line",
       40,
       [] { Print(std::string(30, 'a'), std::string(11, 'b')); },
       {std::string(30, 'a'), std::string(11, 'b')},
       3,
       1},
      {"an item that just fits stays",
       40,
       [] { Print(std::string(30, 'a'), std::string(10, 'b')); },
       {std::string(30, 'a') + std::string(10, 'b'), ""},
       2,
       1},
      {"in column 1 a long item wraps",
       40,
       [] { Print(std::string(45, 'c')); },
       {std::string(40, 'c'), "ccccc", ""},
       3,
       1},
      {"exactly the last column, then the line end, moves down one row",
       40,
       [forty] {
         // The text fills column 40 without moving down yet; the line end then does so once.
         // Moving twice would leave a blank row before "next".
         Print(forty);
         Print("next");
       },
       {forty, "next", ""},
       3,
       1},
      {"a tab left of the cursor starts a new line",
       80,
       [] { Print("abcdef", Tab(3), "x"); },
       {"abcdef", "  x"},
       3,
       1},
      {"a tab right of the cursor pads", 80, [] { Print("ab", Tab(6), "x"); }, {"ab   x"}, 2, 1},
      {"a tab to the cursor's column adds nothing",
       80,
       [] { Print("ab", Tab(3), "x"); },
       {"abx"},
       2,
       1},
      {"zones of 14 columns",
       80,
       [] { Print("a", kZone, "b", kZone, "c"); },
       {"a             b             c"},
       2,
       1},
      {"a zone from a zone start moves to the next one",
       80,
       [] { Print(std::string(14, 'a'), kZone, "b"); },
       {std::string(14, 'a') + std::string(14, ' ') + "b"},
       2,
       1},
      {"no zone left starts a new line",
       40,
       [] { Print(std::string(30, 'a'), kZone, "b"); },
       {std::string(30, 'a'), "b"},
       3,
       1},
      {"a trailing zone keeps the line", 80, [] { Print("a", kZone); }, {"a"}, 1, 15},
      {"a trailing stay keeps the line", 80, [] { Print("a", kStay); }, {"a"}, 1, 2},
      {"print alone ends a line",
       80,
       [] {
         Print();
         Print("x");
       },
       {"", "x"},
       3,
       1},
      {"using masks",
       80,
       [] {
         // Mask results carry no extra blanks, unlike plain numbers: "  2.3" and "  7" stand side
         // by side.
         Print(console::Using{"###.#", 2.25}, console::Using{"###", 7});
       },
       {"  2.3  7"},
       2,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives the case an empty screen and the cursor at the top, so the expected rows count from 1.
    // The width is set after it, for the new screen.
    console::UseHeadless();
    console::Width(c.width);
    c.print();
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
      EXPECT_EQ(RowText(static_cast<int>(r) + 1), c.rows[r]) << "row " << r + 1;
    }
    EXPECT_EQ(CursorRow(), c.row);
    EXPECT_EQ(CursorColumn(), c.column);
  }
}

TEST_F(PrintTest, ControlBytes) {
  console::Width(80);
  // The literal is split because b is a hex digit: "\x07b" would be read as the single byte 7B.
  // The splits before "a" and "after" below have the same reason.
  Print(
      "a\x07"
      "b");
  EXPECT_EQ(RowText(1), "ab");
  EXPECT_EQ(keys().beeps, 1);

  // Tab bytes go to stops eight columns apart, here 9 and 17, not to the 14-column zones.
  Print("a\tb\tc");
  EXPECT_EQ(RowText(2), "a       b       c");

  // CR and LF each end the line on their own, so three words take three rows.
  Print("one\rtwo\nthree");
  EXPECT_EQ(RowText(3), "one");
  EXPECT_EQ(RowText(4), "two");
  EXPECT_EQ(RowText(5), "three");

  Print("abc\x1d\x1dX\x1cY");  // 29 left twice, X over b, 28 skips c
  EXPECT_EQ(RowText(6), "aXcY");

  Print(
      "\x1d\x1d"
      "a");  // 29 stops at column 1
  EXPECT_EQ(RowText(7), "a");

  Print("\x1b\x01\x7f\x0b");  // other control bytes are glyphs
  EXPECT_EQ(RowText(8), "\x1b\x01\x7f\x0b");

  Print(
      "before\x0c"
      "after");  // 12 clears the screen
  EXPECT_EQ(RowText(1), "after");
  EXPECT_EQ(RowText(8), "");
  EXPECT_EQ(CursorRow(), 2);
}

// After 38 letters the cursor is in column 39, and the next stop would be 41. The row ends at 40,
// so "b" goes to the next one.
TEST_F(PrintTest, TabByteAtTheEndOfTheLineWraps) {
  console::Width(40);
  Print(std::string(38, 'a') + "\tb");
  EXPECT_EQ(RowText(1), std::string(38, 'a'));
  EXPECT_EQ(RowText(2), "b");
}

TEST_F(PrintTest, ScrollFromRow24And25) {
  console::Width(80);
  for (int r = 1; r <= 24; ++r) {
    Locate(r, 1);
    // Without kStay the line end on row 24 would scroll the screen while it is still being filled.
    Print("row " + std::to_string(r), kStay);
  }
  Locate(25, 1);
  Print("bottom", kStay);
  Locate(24, 1);
  // Each of rows 1 to 24 moves up by one, so "row 24!" ends on row 23 and row 24 is blank. Row 25
  // lies outside the scrolled area and keeps "bottom".
  Print("row 24", "!");  // the line end scrolls rows 1 to 24
  EXPECT_EQ(RowText(1), "row 2");
  EXPECT_EQ(RowText(23), "row 24!");
  EXPECT_EQ(RowText(24), "");
  EXPECT_EQ(RowText(25), "bottom");
  EXPECT_EQ(CursorRow(), 24);

  Locate(25, 1);
  // X overwrites just the first letter, and the line end scrolls rows 1 to 24 once more: "row 24!"
  // goes from row 23 to 22, and the blank row 24 to 23.
  Print("X");  // row 25 never scrolls; printing there continues on row 24
  EXPECT_EQ(RowText(25), "Xottom");
  EXPECT_EQ(RowText(23), "");
  EXPECT_EQ(RowText(22), "row 24!");
  EXPECT_EQ(CursorRow(), 24);
  EXPECT_EQ(CursorColumn(), 1);
}

// The line end on row 24 scrolls in a blank row, which takes the current background over its full
// width, up to column 80.
TEST_F(PrintTest, ScrolledRowTakesTheBackground) {
  console::Color(7, 1);
  Locate(24, 1);
  Print("x");
  EXPECT_EQ(test_support::Bg(24, 1), 1);
  EXPECT_EQ(test_support::Bg(24, 80), 1);
}

TEST_F(PrintTest, ColoursOfWrittenCells) {
  console::Color(14, 1);
  Print("ab", kStay);
  // kKeep changes the foreground and leaves the background at 1, so "c" differs from "ab" in one
  // colour.
  console::Color(15, console::kKeep);
  Print("c");
  EXPECT_EQ(test_support::Fg(1, 1), 14);
  EXPECT_EQ(test_support::Bg(1, 1), 1);
  EXPECT_EQ(test_support::Fg(1, 3), 15);
  EXPECT_EQ(test_support::Bg(1, 3), 1);
  EXPECT_EQ(test_support::Bg(1, 4), 0);  // untouched by printing
}

}  // namespace

namespace {

// Cells are 8 by 8 pixels and count from 1, pixels from 0: row 1, column 8 covers y 0 to 7 and x
// 56 to 63.
bool AnyPixelInCell(int row, int column) {
  for (int y = (row - 1) * 8; y < row * 8; ++y)
    for (int x = (column - 1) * 8; x < column * 8; ++x)
      if (console::machine().screen().graphics.at(x, y) != 0) return true;
  return false;
}

// In graphics mode the letters are kept twice, as cells and as pixels, and each printed item gives
// its cells a run number of its own. Scrolling and clearing must treat both copies alike.
TEST_F(PrintTest, GraphicsModePrintsIntoTheGridAndThePixelsInRuns) {
  console::GraphicsMode();
  Print("ab", "cd", console::Tab(8), "e");
  // A reference, still read after the switch back to text mode at the end, so the test relies on
  // the screen object staying in place.
  const auto& text = console::machine().screen().text;
  EXPECT_EQ(RowText(1), "abcd   e");
  const std::uint32_t first = text.at(1, 1).run;
  EXPECT_NE(first, 0u);
  EXPECT_EQ(text.at(1, 2).run, first);
  EXPECT_EQ(text.at(1, 3).run, first + 1);
  EXPECT_EQ(text.at(1, 4).run, first + 1);
  EXPECT_EQ(text.at(1, 5).run, 0u);  // padding belongs to no run
  // The number follows directly on that of "cd": the tab between them uses none up.
  EXPECT_EQ(text.at(1, 8).run, first + 2);
  EXPECT_TRUE(AnyPixelInCell(1, 1));
  EXPECT_TRUE(AnyPixelInCell(1, 8));

  Locate(24, 1);
  Print("low");  // the line end scrolls the pixels with the text
  EXPECT_EQ(RowText(23), "low");
  EXPECT_TRUE(AnyPixelInCell(23, 1));
  EXPECT_FALSE(AnyPixelInCell(24, 1));

  console::Cls();
  EXPECT_FALSE(AnyPixelInCell(23, 1));
  EXPECT_EQ(RowText(23), "");

  console::TextMode(false);  // back to text: 40 columns, cleared, the power-on colours
  EXPECT_FALSE(console::machine().screen().graphics_mode);
  EXPECT_EQ(console::Columns(), 40);
  Print("x");
  EXPECT_EQ(test_support::Fg(1, 1), 7);
  // Text mode writes cells without a run, so the 0 also shows that the earlier number did not stay
  // behind.
  EXPECT_EQ(text.at(1, 1).run, 0u);
}

}  // namespace
