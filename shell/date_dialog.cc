#include "shell/date_dialog.h"

#include <string>

#include "common/locations.h"
#include "common/program.h"
#include "common/screen_routines.h"
#include "common/settings.h"
#include "console/pc/console.h"
#include "records/missed_day_zeros.h"

namespace shell {

namespace {

bool IsYes(const console::Key& key) { return key == "Y" || key == "y"; }

// The day-of-month numbers are compared as whole numbers (the leading digits; none gives 0).
double DayNumber(std::string_view text) { return console::RoundHalfAway(console::Val(text)); }

// Asks for the month and day until the line has five characters, and sets the date from it.
void TypeDate(const common::Settings& settings, common::ProgramValues& program) {
  for (;;) {
    console::Print(console::Tab{1 + program.left_margin},
                   "PLEASE ENTER THE MONTH AND DAY (MM-DD). ");
    console::Print();
    console::Print(console::Tab{20}, console::kStay);
    const std::string line = console::LineInput();
    if (line.size() != 5) {
      console::Beep();
      continue;
    }
    console::SetLocation(common::kLocSetDate);
    // The year comes from PREVDATA: one the clock cannot hold ends the program, since no line
    // typed here could mend it; the user's way out is to take the system date.
    if (!console::IsClockYear(settings.working_year)) {
      const std::string year = settings.working_year;
      console::Fail(console::kIllegalFunctionCall, common::kSettingsFile,
                    "the working year " + (year.empty() ? "\"\"" : year) + " is not from " +
                        std::to_string(console::kFirstClockYear) + " to " +
                        std::to_string(console::kLastClockYear) +
                        ": answer Y to take the year of the system date");
      continue;
    }
    program.today_month = line.substr(0, 2);
    program.today_day = line.substr(3, 2);
    // A month and day that form no date with the year: setting the clock fails (error 5,
    // naming the date) and the program ends.
    console::SetDate(program.today_month + "-" + program.today_day + "-" + settings.working_year);
    console::SetLocation(common::kLocDateDialog);
    return;
  }
}

}  // namespace

std::optional<int> DateDialog(common::Settings& settings, common::ProgramValues& program,
                              records::ScoreSummary& score_summary) {
  console::SetLocation(common::kLocDateDialog);
  console::TextMode(false);
  console::Color(14, 0, 0);
  console::Cls();
  console::Width(program.column_count);

  console::Locate(12, 4, console::Cursor::kShow);
  const std::string date = console::Date();
  console::Print(console::Tab{console::CursorColumn() - 2 + program.left_margin}, "IS ", date,
                 " TODAY'S DATE? (Y/N) ", console::kStay);
  if (IsYes(common::WaitForKey())) {
    program.today_month = date.substr(0, 2);
    program.today_day = date.substr(3, 2);
    settings.working_year = date.substr(6, 4);
  } else {
    console::Print();
    console::Print(console::Tab{1 + program.left_margin + 11}, "THE YEAR IS ",
                   settings.working_year, ".");
    TypeDate(settings, program);
    console::Locate(19, 1);
    console::Print(std::string(program.column_count, ' '));
  }

  std::optional<int> zeros;
  if (DayNumber(program.today_day) - DayNumber(settings.last_day) > 1)
    zeros = records::MissedDayZeros(settings, program, score_summary);

  console::Locate(17, 1, console::Cursor::kHide);
  console::Print(console::Tab{1 + program.left_margin + 3}, "PLEASE INDICATE IF THIS IS THE");
  console::Print(console::Tab{1 + program.left_margin + 6}, "(L)AST DAY OF THE MONTH.");
  const console::Key key = common::WaitForKey();
  if (key != "L" && key != "l") return zeros;

  program.month_ends_today = true;
  console::Locate(20, 1, console::Cursor::kHide);
  console::Print(std::string(80, ' '));
  console::Locate(20, 1, console::Cursor::kShow);
  console::Print(
      "Please indicate if this is the last day of the year by entering 'Y'; else enter any "
      "other letter. ",
      console::kStay);
  if (IsYes(common::WaitForKey())) program.year_ends_today = true;
  return zeros;
}

}  // namespace shell
