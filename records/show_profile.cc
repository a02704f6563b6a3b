// F4: the six scores of the run as a bar graph (40-column layout) or a table (80-column layout).
#include "records/show_profile.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "common/locations.h"
#include "common/program.h"
#include "console/pc/console.h"
#include "records/history_files.h"
#include "records/score_records.h"

namespace records {
namespace {

constexpr int kAxisLeft = 40, kAxisTop = 28, kAxisBottom = 170, kAxisRight = 300;
constexpr int kCurrentColour = 1, kBackColour = 3;
constexpr int kTableRoom = 20;  // the table's values stand 20 columns apart, the last at 61

// `room`: the columns on row 23 from the percentage's column up to the next one's.
struct Bar {
  float ScoreSummary::*value;
  int x_from, x_to, colour, column, room;
};

// Back review on the left of each pair; year, month and day from left to right.
constexpr Bar kBars[6] = {
    {&ScoreSummary::year_back, 50, 76, kBackColour, 7, 4},
    {&ScoreSummary::year_current, 77, 103, kCurrentColour, 11, 7},
    {&ScoreSummary::month_back, 137, 164, kBackColour, 18, 4},
    {&ScoreSummary::month_current, 165, 191, kCurrentColour, 22, 7},
    {&ScoreSummary::day_back, 225, 252, kBackColour, 29, 4},
    {&ScoreSummary::day_current, 253, 279, kCurrentColour, 33, 8},
};

// The percentages are printed in this order (day, month, year; current before back); each
// stands under its own bar.
constexpr int kPrintOrder[6] = {5, 4, 3, 2, 1, 0};

// 100 x a score, multiplied in single precision as the scores are held: 100 x .285 gives 28.5,
// as the score reads, where double precision gives 28.4999996 and would round the half down.
// Far beyond any score the product is taken in double precision, so that it stays finite.
double Percentage(float value) {
  if (std::fabs(value) < 1e30f) return 100.0f * value;
  return 100.0 * static_cast<double>(value);
}

void PrintAt(int row, int column, std::string_view text) {
  console::Locate(row, column);
  console::Print(text, console::kStay);
}

void ShowGraph(const ScoreSummary& summary) {
  console::GraphicsMode();
  console::GraphicsColor(1);

  console::Line(kAxisLeft, kAxisTop, kAxisLeft, kAxisBottom, 1);
  console::Line(kAxisLeft, kAxisBottom, kAxisRight, kAxisBottom, 1);

  PrintAt(4, 2, "100%");
  PrintAt(13, 2, " 50%");
  PrintAt(22, 2, "  0%");
  PrintAt(1, 14, "PERFORMANCE PROFILE");
  PrintAt(25, 1, " PrtSc-print graph     SPACE BAR-exit");

  for (int index : kPrintOrder) {
    const Bar& bar = kBars[index];
    PrintAt(23, bar.column, ProfileField("###", ProfilePercentage(summary.*bar.value), bar.room));
  }

  console::Box(295, 108, 313, 124, kBackColour);
  console::Box(295, 43, 313, 59, kCurrentColour);
  PrintAt(17, 37, "BACK");
  PrintAt(9, 37, "CURR");

  for (const Bar& bar : kBars) {
    console::Box(bar.x_from, kAxisBottom, bar.x_to,
                 ProfileBarTop(ProfilePercentage(summary.*bar.value)), bar.colour);
  }

  PrintAt(3, 9, "YEAR");
  PrintAt(3, 19, "MONTH");
  PrintAt(3, 31, "DAY");
}

void ShowTable(const ScoreSummary& summary) {
  console::Locate(4, 30, console::Cursor::kHide);
  console::Print("PERFORMANCE PROFILE");
  console::Locate(8, 20);
  console::Print("YEAR", std::string(16, ' '), "MONTH", std::string(16, ' '), "DAY");

  struct Row {
    int row;
    const char* label;
    float ScoreSummary::*year;
    float ScoreSummary::*month;
    float ScoreSummary::*day;
  };
  const Row rows[2] = {
      {12, "CURRENT", &ScoreSummary::year_current, &ScoreSummary::month_current,
       &ScoreSummary::day_current},
      {16, "BACK", &ScoreSummary::year_back, &ScoreSummary::month_back, &ScoreSummary::day_back},
  };
  for (const Row& row : rows) {
    console::Locate(row.row, 10);
    console::Print(row.label);
    const float ScoreSummary::*values[3] = {row.year, row.month, row.day};
    const int columns[3] = {21, 41, 61};
    for (int i = 0; i < 3; ++i) {
      console::Locate(row.row, columns[i]);
      console::Print(ProfileField("###.#", Percentage(summary.*values[i]), kTableRoom));
    }
  }
  console::Locate(23, 17);
  console::Print("To return to the main menu, hit the SPACE BAR.");
}

// Polls until the space bar; an extended key counts by its second character, and any other key
// beeps. The main menu runs it with the function keys off, so they arrive here as keys and
// cannot start a menu function.
void WaitForSpaceBar() {
  for (;;) {
    console::Key key = console::Inkey();
    if (key.empty()) continue;
    if (key.size() == 2) key = key.substr(1);
    if (key == " ") return;
    console::Beep();
  }
}

}  // namespace

double ProfilePercentage(float value) {
  const double percentage = console::RoundHalfUp(Percentage(value));
  return std::isnan(percentage) ? 0 : percentage;
}

std::string ProfileField(std::string_view mask, double value, int room) {
  std::string text = console::UsingForm(mask, value);
  if (static_cast<int>(text.size()) > room) text = "%" + std::string(room - 1, '*');
  return text;
}

int ProfileBarTop(double percentage) {
  const double top = std::floor((120.0 - percentage) * 199.0 / 140.0);
  // Only rows -1 to 200 can matter: the box clips whatever lies beyond the screen.
  if (std::isnan(top)) return kAxisBottom;
  return static_cast<int>(std::clamp(top, -1.0, 200.0));
}

void ShowProfile(const common::ProgramValues& program, const ScoreSummary& score_summary) {
  console::SetLocation(common::kLocShowProfile);
  console::Cls();
  if (program.column_count == 80) {
    ShowTable(score_summary);
    WaitForSpaceBar();
    return;
  }
  ShowGraph(score_summary);
  WaitForSpaceBar();
  console::TextMode(false);
}

}  // namespace records
