// The performance profile: the graph's pixels and texts, the table, and the wait for the space
// bar.
#include "records/show_profile.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/program.h"
#include "console/pc/console.h"
#include "console/pc/graphics.h"
#include "console/pc/machine.h"
#include "records/history_files.h"
#include "records/score_records.h"
#include "tests/support/drill_fixture.h"
#include "tests/support/headless.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/screen_text.h"

namespace records {
namespace {

using console::machine;

int Pixel(int x, int y) { return machine().screen().graphics.at(x, y); }

// Every pixel of the box from (x1, y1) to (x2, y2) has `colour`.
void ExpectBox(int x1, int y1, int x2, int y2, int colour) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      ASSERT_EQ(Pixel(x, y), colour) << "at (" << x << ", " << y << ")";
}

using test_support::At;

// The cell's 8 x 8 pixels are the font's glyph of its character in colour 3.
void ExpectGlyph(int row, int column) {
  const std::uint8_t* glyph = console::Glyph8x8(machine().screen().text.at(row, column).ch);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(Pixel((column - 1) * 8 + x, (row - 1) * 8 + y), (glyph[y] >> (7 - x)) & 1 ? 3 : 0)
          << "row " << row << " column " << column;
}

class ProfileTest : public test_support::DrillFixture {
 protected:
  void UseGraph() {
    program.column_count = 40;
    program.left_margin = 1;
    console::Width(40);
  }
  void AllScores(float value) { score_summary = {value, value, value, value, value, value}; }
  // Shows the profile, runs `check` while it waits, then leaves with the space bar.
  void ShowAndCheck(const std::function<void()>& check) {
    keys().Then(check).Press(" ");
    EXPECT_EQ(test_support::RunToEnd([&] { ShowProfile(program, score_summary); }).status, -1);
  }
};

// x from and x to of the six bars, back review first in each pair: year, month, day.
struct BarSpan {
  int from, to;
};
constexpr BarSpan kBackBars[3] = {{50, 76}, {137, 164}, {225, 252}};
constexpr BarSpan kCurrentBars[3] = {{77, 103}, {165, 191}, {253, 279}};

TEST(ProfileScale, BarTopAndRoundedPercentage) {
  struct Case {
    double percentage;
    int top;
  };
  const Case tops[] = {{100, 28},  {50, 99}, {0, 170},  {67, 75},   {13, 152},
                       {-20, 199}, {120, 0}, {121, -1}, {1e12, -1}, {-1e12, 200}};
  for (const Case& c : tops) EXPECT_EQ(ProfileBarTop(c.percentage), c.top) << c.percentage;

  EXPECT_EQ(ProfilePercentage(0), 0);
  EXPECT_EQ(ProfilePercentage(1), 100);
  EXPECT_EQ(ProfilePercentage(2.0f / 3), 67);
  EXPECT_EQ(ProfilePercentage(.125f), 13);  // halves upwards
  EXPECT_EQ(ProfilePercentage(.285f), 29);  // 28.5 as the score is held, not 28.4999996
  EXPECT_EQ(ProfilePercentage(-.125f), -12);
  EXPECT_EQ(ProfilePercentage(NAN), 0);
}

TEST_F(ProfileTest, GraphTextsAndLegend) {
  UseGraph();
  ShowAndCheck([&] {
    EXPECT_TRUE(machine().screen().graphics_mode);
    EXPECT_EQ(machine().screen().graphics.background, 1);
    std::vector<std::string> rows(25, "");
    rows[0] = At(14, "PERFORMANCE PROFILE");
    rows[2] = At(9, "YEAR") + At(7, "MONTH") + At(8, "DAY");
    rows[3] = At(2, "100%");
    rows[8] = At(37, "CURR");
    rows[12] = At(2, " 50%");
    rows[16] = At(37, "BACK");
    rows[21] = At(2, "  0%");
    rows[22] =
        At(7, "  0") + At(2, "  0") + At(5, "  0") + At(2, "  0") + At(5, "  0") + At(2, "  0");
    rows[24] = " PrtSc-print graph     SPACE BAR-exit";
    EXPECT_EQ(console::Rows(), rows);
    // Printed text is drawn into the framebuffer too.
    for (int column : {2, 3, 4, 5}) ExpectGlyph(4, column);
    for (int column = 14; column <= 32; ++column) ExpectGlyph(1, column);
    for (int column = 1; column <= 37; ++column) ExpectGlyph(25, column);

    ExpectBox(295, 108, 313, 124, 3);
    ExpectBox(295, 43, 313, 59, 1);
    EXPECT_EQ(Pixel(294, 108), 0);
    EXPECT_EQ(Pixel(314, 43), 0);
    EXPECT_EQ(Pixel(295, 107), 0);
    EXPECT_EQ(Pixel(313, 60), 0);
  });
  // Back in text mode for the main menu, which sets its own width.
  EXPECT_FALSE(machine().screen().graphics_mode);
}

TEST_F(ProfileTest, GraphBarsForZeroTwoThirdsAndOne) {
  UseGraph();
  struct Case {
    float value;
    const char* percentage;
    int top;
  };
  const Case cases[] = {{0, "  0", 170}, {2.0f / 3, " 67", 75}, {1, "100", 28}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percentage);
    AllScores(c.value);
    ShowAndCheck([&c] {
      for (int column : {7, 11, 18, 22, 29, 33})
        EXPECT_EQ(console::RowText(23).substr(column - 1, 3), c.percentage) << column;
      for (int i = 0; i < 3; ++i) {
        ExpectBox(kBackBars[i].from, c.top, kBackBars[i].to, 170, 3);
        ExpectBox(kCurrentBars[i].from, c.top, kCurrentBars[i].to, 170, 1);
        // Nothing above the bar's top, nothing beside the pair, nothing below the axis.
        for (int x = kBackBars[i].from; x <= kCurrentBars[i].to; ++x) {
          ASSERT_EQ(Pixel(x, c.top - 1), 0) << x;
          ASSERT_EQ(Pixel(x, 171), 0) << x;
        }
        EXPECT_EQ(Pixel(kBackBars[i].from - 1, 170), 1);  // the axis between the pairs
        EXPECT_EQ(Pixel(kBackBars[i].from - 1, 169), 0);
        EXPECT_EQ(Pixel(kCurrentBars[i].to + 1, 169), 0);
      }
      // The axes: from (40, 28) down to (40, 170) and on to (300, 170).
      ExpectBox(40, 28, 40, 170, 1);
      ExpectBox(40, 170, 49, 170, 1);
      ExpectBox(280, 170, 300, 170, 1);
      EXPECT_EQ(Pixel(40, 27), 0);
      EXPECT_EQ(Pixel(301, 170), 0);
      EXPECT_EQ(Pixel(39, 100), 0);
    });
  }
}

TEST_F(ProfileTest, EachPercentageStandsUnderItsOwnBar) {
  UseGraph();
  score_summary.day_current = .125f;
  score_summary.day_back = .5f;
  score_summary.month_current = .25f;
  score_summary.month_back = .75f;
  score_summary.year_current = .9f;
  score_summary.year_back = .1f;
  ShowAndCheck([&] {
    EXPECT_EQ(console::RowText(23), At(7, " 10") + At(2, " 90") + At(5, " 75") + At(2, " 25") +
                                        At(5, " 50") + At(2, " 13"));
    EXPECT_EQ(Pixel(60, ProfileBarTop(10)), 3);
    EXPECT_EQ(Pixel(60, ProfileBarTop(10) - 1), 0);
    EXPECT_EQ(Pixel(90, ProfileBarTop(90)), 1);
    EXPECT_EQ(Pixel(90, ProfileBarTop(90) - 1), 0);
    EXPECT_EQ(Pixel(260, ProfileBarTop(13)), 1);
    EXPECT_EQ(Pixel(260, ProfileBarTop(13) - 1), 0);
  });
}

TEST_F(ProfileTest, GraphOfValuesOutsideZeroToOneIsClippedAndKeepsToItsFields) {
  UseGraph();
  score_summary.day_current = 12;      // 1200: "%1200" has room before the edge
  score_summary.day_back = 12;         // too wide for the four columns before 33
  score_summary.month_current = -5;    // a bar below the axis, clipped at the bottom
  score_summary.month_back = FLT_MAX;  // far beyond anything printable
  score_summary.year_current = 9.99f;  // 999 still fits the mask
  score_summary.year_back = -.5f;      // -50
  ShowAndCheck([&] {
    EXPECT_EQ(console::RowText(23), At(7, "-50") + At(2, "999") + At(5, "%***") + At(1, "%-500") +
                                        At(3, "%***") + At(1, "%1200"));
    EXPECT_EQ(console::RowText(24), "");
    // Bars up to the top row and down to the bottom one, drawn over the title and the
    // percentages printed before them; the group labels printed after them cut into them.
    ExpectBox(264, 0, 279, 170, 1);
    ExpectBox(225, 0, 239, 170, 3);
    ExpectBox(137, 0, 143, 170, 3);
    ExpectBox(165, 170, 191, 199, 1);
    ExpectGlyph(3, 31);
    ExpectGlyph(3, 19);
  });
}

TEST_F(ProfileTest, TableShowsOneDecimal) {
  score_summary.year_current = 2.0f / 3;
  score_summary.month_current = .125f;
  score_summary.day_current = 1;
  score_summary.year_back = 0;
  score_summary.month_back = 12;  // too wide for the mask: the PC's "%" form
  score_summary.day_back = .005f;
  console::Color(15, 1);
  ShowAndCheck([&] {
    std::vector<std::string> rows(25, "");
    rows[3] = At(30, "PERFORMANCE PROFILE");
    rows[7] = At(20, "YEAR") + std::string(16, ' ') + "MONTH" + std::string(16, ' ') + "DAY";
    rows[11] = At(10, "CURRENT") + At(5, " 66.7") + At(16, " 12.5") + At(16, "100.0");
    rows[15] = At(10, "BACK") + At(8, "  0.0") + At(16, "%1200.0") + At(14, "  0.5");
    rows[22] = At(17, "To return to the main menu, hit the SPACE BAR.");
    EXPECT_EQ(console::Rows(), rows);
    EXPECT_FALSE(machine().screen().text.cursor_visible);
    EXPECT_FALSE(machine().screen().graphics_mode);
    // Drawn in the colours in effect when the profile was called.
    EXPECT_EQ(test_support::Fg(12, 21), 15);
    EXPECT_EQ(test_support::Bg(1, 1), 1);
  });
  EXPECT_EQ(console::Columns(), 80);
}

TEST_F(ProfileTest, TableRoundsAMonthAverageOnceToOneDecimal) {
  // The average .1904762 is 19.04762 percent: 19.0, where rounding to two decimals first would
  // give 19.05 and then 19.1.
  for (const char* name : {"YEARCUR", "YEARBAK", "MONTHBAK"}) WriteHistory(name, {});
  WriteHistory("MONTHCUR", {"1", ".3333333", "0", "0", "0", "0", "0"});
  LoadScoreSummary(score_summary);
  ShowAndCheck([&] {
    EXPECT_EQ(console::RowText(12),
              At(10, "CURRENT") + At(5, "  0.0") + At(16, " 19.0") + At(16, "  0.0"));
  });
}

TEST_F(ProfileTest, TableValueTooWideEvenForTheRoomStaysInItsField) {
  score_summary.day_current = FLT_MAX;
  ShowAndCheck([&] {
    EXPECT_EQ(console::RowText(12), At(10, "CURRENT") + At(5, "  0.0") + At(16, "  0.0") +
                                        At(16, "%" + std::string(19, '*')));
    EXPECT_EQ(console::RowText(13), "");
  });
}

TEST_F(ProfileTest, OnlyTheSpaceBarLeaves) {
  for (int columns : {40, 80}) {
    SCOPED_TRACE(columns);
    program.column_count = columns;
    console::Width(columns);
    keys().beeps = 0;
    keys()
        .Type("x\r")
        .Press(console::FKey(4))
        .Press(console::FKey(10))
        .Press(console::Extended(console::kScanUp))
        .Then([&] { EXPECT_EQ(machine().screen().graphics_mode, program.column_count == 40); })
        .Press(" ");
    EXPECT_EQ(test_support::RunToEnd([&] { ShowProfile(program, score_summary); }).status, -1);
    EXPECT_EQ(keys().beeps, 5);
  }
}

TEST_F(ProfileTest, AnExtendedKeyEndingInABlankLeavesToo) {
  UseGraph();
  keys().Press(console::Extended(' '));
  EXPECT_EQ(test_support::RunToEnd([&] { ShowProfile(program, score_summary); }).status, -1);
  EXPECT_EQ(keys().beeps, 0);
  EXPECT_FALSE(machine().screen().graphics_mode);
}

}  // namespace
}  // namespace records
