#include "records/missed_day_zeros.h"

#include <optional>
#include <string>

#include "common/locations.h"
#include "common/program.h"
#include "common/screen_routines.h"
#include "console/dos/files.h"
#include "console/pc/console.h"
#include "records/history_files.h"
#include "records/score_records.h"

namespace records {

namespace {

// The count is held as a PC whole number: a larger one is asked for again.
constexpr double kMaxZeros = 32767;

void AppendZeros(std::string_view name, int count) {
  console::dos::TextFile file(name, console::dos::TextFile::Mode::kAppend);
  for (int i = 0; i < count; ++i) file.Write(0);
  file.Close();
}

// The day of the month as a whole number: its leading digits, none giving 0. (A last day read
// from PREVDATA may be any number; the bound keeps the conversion in range.)
long long DayNumber(std::string_view text) {
  const double day = console::RoundHalfAway(console::Val(text));
  return static_cast<long long>(day < -1e9 ? -1e9 : day > 1e9 ? 1e9 : day);
}

}  // namespace

std::optional<int> MissedDayZeros(const common::Settings& settings,
                                  const common::ProgramValues& program,
                                  ScoreSummary& score_summary) {
  console::SetLocation(common::kLocMissedDayZeros);
  console::Width(80);
  console::Locate(12, 1, console::Cursor::kHide);
  console::Print("    Do you choose to have a ZERO figured in on any of the days you missed?");
  console::Print(console::Tab{31}, "(Y)es   or    (N)o");

  for (;;) {
    const console::Key key = common::WaitForKey();
    if (key == "Y" || key == "y") break;
    if (key == "N" || key == "n") {
      console::Width(program.column_count);
      return std::nullopt;
    }
    console::Beep();
  }

  const long long missed = DayNumber(program.today_day) - DayNumber(settings.last_day) - 1;
  double count = 0;
  for (;;) {
    console::Print(console::Tab{9}, "For how many of the", missed,
                   "day(s) you missed do you want a ZERO?", console::kStay);
    count = console::RoundHalfUp(console::Val(console::InputText(" ", false)));
    if (count <= kMaxZeros) break;
    console::Beep();
  }
  const int zeros = count > 0 ? static_cast<int>(count) : 0;

  score_summary.day_current = 0;
  score_summary.day_back = 0;

  console::Width(program.column_count);
  console::Cls();
  return zeros;
}

void AppendMissedDayZeros(int count) {
  console::SetLocation(common::kLocZerosMonthCur);
  AppendZeros(kMonthCurrent, count);
  console::SetLocation(common::kLocZerosMonthBak);
  AppendZeros(kMonthBack, count);
}

}  // namespace records
