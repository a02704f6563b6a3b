#include "shell/date_dialog.h"

#include <string>

#include "console/console.h"
#include "records/menu_functions.h"
#include "shell/locations.h"
#include "shell/program.h"
#include "shell/screen_routines.h"

namespace shell {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int TwoDigits(std::string_view text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

int DaysInMonth(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool IsYes(const console::Key& key) { return key == "Y" || key == "y"; }

// The day-of-month numbers are compared as whole numbers (the leading digits; none gives 0).
double DayNumber(std::string_view text) { return console::RoundHalfAway(console::Val(text)); }

enum class Typed { kDate, kNoClockYear };

// Steps 5 to 8: asks for the month and day until a line forms a date, and sets the date.
Typed TypeDate() {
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
    // A typed date is checked before the clock is set: a line that forms no date is asked
    // for again like one of the wrong length, and a year the clock cannot hold sends the
    // user back to the question about the system date.
    if (!IsClockYear(settings.working_year)) {
      console::Beep();
      return Typed::kNoClockYear;
    }
    if (!FormsDate(line, settings.working_year)) {
      console::Beep();
      continue;
    }
    program.today_month = line.substr(0, 2);
    program.today_day = line.substr(3, 2);
    console::SetLocation(kLocSetDate);
    console::SetDate(program.today_month + "-" + program.today_day + "-" + settings.working_year);
    console::SetLocation(kLocDateDialog);
    return Typed::kDate;
  }
}

}  // namespace

bool IsClockYear(std::string_view year) {
  if (year.size() != 4) return false;
  for (char c : year)
    if (!IsDigit(c)) return false;
  const int value = TwoDigits(year.substr(0, 2)) * 100 + TwoDigits(year.substr(2, 2));
  return value >= 1980 && value <= 2099;
}

bool FormsDate(std::string_view line, std::string_view year) {
  if (line.size() != 5 || !IsClockYear(year)) return false;
  if (!IsDigit(line[0]) || !IsDigit(line[1]) || !IsDigit(line[3]) || !IsDigit(line[4]))
    return false;
  const int month = TwoDigits(line.substr(0, 2));
  const int day = TwoDigits(line.substr(3, 2));
  const int year_value = TwoDigits(year.substr(0, 2)) * 100 + TwoDigits(year.substr(2, 2));
  return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(month, year_value);
}

void DateDialog() {
  console::SetLocation(kLocDateDialog);
  console::TextMode(false);
  console::Color(14, 0, 0);
  console::Cls();
  console::Width(program.column_count);

  for (;;) {
    console::Locate(12, 4, console::Cursor::kShow);
    const std::string date = console::Date();
    console::Print(console::Tab{console::CursorColumn() - 2 + program.left_margin}, "IS ", date,
                   " TODAY'S DATE? (Y/N) ", console::kStay);
    if (IsYes(WaitForKey())) {
      program.today_month = date.substr(0, 2);
      program.today_day = date.substr(3, 2);
      settings.working_year = date.substr(6, 4);
      break;
    }
    console::Print();
    console::Print(console::Tab{1 + program.left_margin + 11}, "THE YEAR IS ",
                   settings.working_year, ".");
    if (TypeDate() == Typed::kNoClockYear) continue;
    console::Locate(19, 1);
    console::Print(std::string(program.column_count, ' '));
    break;
  }

  if (DayNumber(program.today_day) - DayNumber(settings.last_day) > 1) records::MissedDayZeros();

  console::Locate(17, 1, console::Cursor::kHide);
  console::Print(console::Tab{1 + program.left_margin + 3}, "PLEASE INDICATE IF THIS IS THE");
  console::Print(console::Tab{1 + program.left_margin + 6}, "(L)AST DAY OF THE MONTH.");
  const console::Key key = WaitForKey();
  if (key != "L" && key != "l") return;

  program.month_ends_today = true;
  console::Locate(20, 1, console::Cursor::kHide);
  console::Print(std::string(80, ' '));
  console::Locate(20, 1, console::Cursor::kShow);
  console::Print(
      "Please indicate if this is the last day of the year by entering 'Y'; else enter any "
      "other letter. ",
      console::kStay);
  if (IsYes(WaitForKey())) program.year_ends_today = true;
}

}  // namespace shell
