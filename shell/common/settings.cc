#include "shell/common/settings.h"

#include "console/dos/files.h"
#include "console/pc/console.h"
#include "console/pc/cp437.h"
#include "shell/common/locations.h"
#include "shell/common/program.h"

namespace shell {

namespace {

// The largest back review start taken from the file: the largest whole number a
// single-precision value holds exactly (16M records, far beyond any back review file).
constexpr double kMaxStart = 16777216;
// The day of the last run is compared as a whole number of the PC (16 bits, signed).
constexpr double kMinDay = -32768, kMaxDay = 32767;

// A value as the screen shows numbers, without the blanks around it (3.402823E+38, not 39
// digits).
std::string NumberText(double value) {
  std::string text = console::PrintForm(static_cast<float>(value));
  text.pop_back();
  if (text.front() == ' ') text.erase(0, 1);
  return text;
}

struct ItemChecks {
  bool start, count, current, back, other, background, day;
};

// Which items are usable; with `report`, each unusable one is refused through the handler.
ItemChecks Check(const SettingsItems& items, bool report) {
  // A refusal names the item and its value; returns whether the item is usable.
  auto usable = [report](bool ok, std::string_view item, const std::string& value,
                         std::string_view rule) {
    if (!ok && report)
      console::Fail(console::kIllegalFunctionCall, kSettingsFile,
                    std::string(item) + " " + value + " " + std::string(rule));
    return ok;
  };
  ItemChecks c{};
  const double day = console::RoundHalfAway(console::Val(items.day));
  c.day =
      usable(day >= kMinDay && day <= kMaxDay, "last day", "\"" + items.day + "\"", "is too large");
  c.start = usable(RoundsWithin(items.start, 1, kMaxStart), "back review start",
                   NumberText(items.start), items.start < 1 ? "is below 1" : "is too large");
  c.count = usable(RoundsWithin(items.back_review_count, 1, 40), "back review count",
                   NumberText(items.back_review_count), "is not from 1 to 40");
  c.current = usable(RoundsWithin(items.current_colour, 0, 31), "current review colour",
                     NumberText(items.current_colour), "is not from 0 to 31");
  c.back = usable(RoundsWithin(items.back_colour, 0, 31), "back review colour",
                  NumberText(items.back_colour), "is not from 0 to 31");
  // The other colour is also printed blinking, as itself plus 16: it must be one of the sixteen.
  c.other = usable(RoundsWithin(items.other_colour, 0, 15), "other colour",
                   NumberText(items.other_colour), "is not from 0 to 15");
  c.background = usable(RoundsWithin(items.background_colour, 0, 7), "background colour",
                        NumberText(items.background_colour), "is not from 0 to 7");
  return c;
}

}  // namespace

bool RoundsWithin(double value, double low, double high) {
  const double rounded = console::RoundHalfAway(value);
  return rounded >= low && rounded <= high;
}

bool ReadSettingsItems(SettingsItems& items) {
  console::TextFile file(kSettingsFile, console::TextFile::Mode::kInput);
  if (!file.IsOpen() || file.Eof()) {
    file.Close();
    return false;
  }
  items.working_year = file.ReadText();
  items.month = file.ReadText();
  items.day = file.ReadText();
  items.start = file.ReadNumber();
  items.back_review_file = file.ReadText();
  items.back_review_count = file.ReadNumber();
  items.current_colour = file.ReadNumber();
  items.back_colour = file.ReadNumber();
  items.other_colour = file.ReadNumber();
  items.background_colour = file.ReadNumber();
  file.Close();
  return true;
}

void CheckSettingsItems(const SettingsItems& items) {
  const int caller = console::Location();
  console::SetLocation(kLocCheckSettings);
  Check(items, /*report=*/true);
  // A back review file under the name of one of the program's own files would be overwritten
  // with verse records at the next push of a verse.
  if (NamesOwnFile(items.back_review_file)) {
    console::Fail(console::kBadFileName, kSettingsFile,
                  "the back review file \"" + items.back_review_file +
                      "\" is one of the program's own files");
  }
  console::SetLocation(caller);
}

bool NamesOwnFile(std::string_view name) {
  static constexpr std::string_view kOwnFiles[] = {"PREVDATA", "CURFILE.DTA", "HVR.DTA", "BV.DTA",
                                                   "MONTHCUR", "MONTHBAK",    "YEARCUR", "YEARBAK"};
  const std::string upper = console::AsciiUpper(name);
  for (std::string_view own : kOwnFiles) {
    if (upper == own) return true;
  }
  return false;
}

void StoreSettingsItems(const SettingsItems& items, std::string& month, std::string& day,
                        std::int64_t& start) {
  const ItemChecks ok = Check(items, /*report=*/false);
  settings.working_year = items.working_year;
  if (ok.day) day = items.day;
  month = items.month;
  if (ok.start) start = static_cast<std::int64_t>(console::RoundHalfAway(items.start));
  settings.back_review_file = items.back_review_file;
  if (ok.count)
    settings.back_review_count = static_cast<int>(console::RoundHalfAway(items.back_review_count));
  if (ok.current) settings.current_colour = static_cast<float>(items.current_colour);
  if (ok.back) settings.back_colour = static_cast<float>(items.back_colour);
  if (ok.other)
    settings.other_colour = static_cast<int>(console::RoundHalfAway(items.other_colour));
  if (ok.background) settings.background_colour = static_cast<float>(items.background_colour);
}

void ReadSettings() {
  SettingsItems items;
  if (!ReadSettingsItems(items)) return;
  CheckSettingsItems(items);
  StoreSettingsItems(items, settings.last_month, settings.last_day, settings.back_review_start);
}

void WriteSettings() {
  console::TextFile file(kSettingsFile, console::TextFile::Mode::kOutput);
  file.Write(settings.working_year, program.today_month, program.today_day,
             static_cast<long long>(program.back_review_next_start), settings.back_review_file,
             settings.back_review_count, settings.current_colour, settings.back_colour,
             settings.other_colour, settings.background_colour);
  file.Close();
}

void RotateBackReview() {
  if (program.back_review_last - settings.back_review_start <= settings.back_review_count - 3)
    settings.back_review_start = 1;
  program.back_review_next_start = settings.back_review_start + settings.back_review_count;
}

}  // namespace shell
