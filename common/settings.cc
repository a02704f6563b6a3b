#include "common/settings.h"

#include <algorithm>
#include <cstdio>

#include "common/locations.h"
#include "common/program.h"
#include "console/dos/files.h"
#include "console/pc/console.h"
#include "console/pc/cp437.h"

namespace common {

namespace {

// Whole-number items (the start, the count, the other colour) are held within the whole numbers
// a single-precision value holds exactly: no value read converts out of range, and the rotation's
// sums cannot overflow. A value beyond fails where it is used, as the bound does.
constexpr double kMaxWhole = 16777216;

std::int64_t Whole(double value) {
  return static_cast<std::int64_t>(
      std::clamp(console::RoundHalfAway(value), -kMaxWhole, kMaxWhole));
}

}  // namespace

bool ReadSettingsItems(SettingsItems& items) {
  console::dos::TextFile file(kSettingsFile, console::dos::TextFile::Mode::kInput);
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
  // A back review file under the name of one of the program's own files would be overwritten
  // with verse records at the next push of a verse. Every other value is taken as it is: what
  // cannot be used fails where it is used.
  if (!NamesOwnFile(items.back_review_file)) return;
  const int caller = console::Location();
  console::SetLocation(kLocCheckSettings);
  console::Fail(
      console::kBadFileName, kSettingsFile,
      "the back review file \"" + items.back_review_file + "\" is one of the program's own files");
  console::SetLocation(caller);
}

bool NamesOwnFile(std::string_view name) {
  const std::string upper = console::AsciiUpper(name);
  for (std::string_view own : kOwnFiles) {
    if (upper == own) return true;
  }
  return false;
}

void StoreSettingsItems(const SettingsItems& items, Settings& settings, std::string& month,
                        std::string& day, std::int64_t& start) {
  settings.working_year = items.working_year;
  month = items.month;
  day = items.day;
  start = Whole(items.start);
  settings.back_review_file = items.back_review_file;
  settings.back_review_count = static_cast<int>(Whole(items.back_review_count));
  settings.current_colour = static_cast<float>(items.current_colour);
  settings.back_colour = static_cast<float>(items.back_colour);
  settings.other_colour = static_cast<int>(Whole(items.other_colour));
  settings.background_colour = static_cast<float>(items.background_colour);
}

void ReadSettings(Settings& settings) {
  SettingsItems items;
  if (!ReadSettingsItems(items)) return;
  CheckSettingsItems(items);
  StoreSettingsItems(items, settings, settings.last_month, settings.last_day,
                     settings.back_review_start);
}

void WriteSettings(const Settings& settings, const ProgramValues& program) {
  console::dos::TextFile file(kSettingsFile, console::dos::TextFile::Mode::kOutput);
  file.Write(settings.working_year, program.today_month, program.today_day,
             static_cast<long long>(program.back_review_next_start), settings.back_review_file,
             settings.back_review_count, settings.current_colour, settings.back_colour,
             settings.other_colour, settings.background_colour);
  file.Close();
}

void RotateBackReview(Settings& settings, ProgramValues& program) {
  // A start below 1 (a PREVDATA edited by hand, or moved back by a count below 1) names no
  // record: it starts again at the first, as a start past the end does, where the back review
  // and the printout would stop on it at every run, and no screen can change it.
  if (settings.back_review_start < 1 ||
      program.back_review_last - settings.back_review_start <= settings.back_review_count - 3)
    settings.back_review_start = 1;
  program.back_review_next_start = settings.back_review_start + settings.back_review_count;
}

std::string WithLastRunDate(std::string_view prevdata, int year, int month, int day) {
  // Skip three items: each a quoted text or the bytes up to the next comma.
  std::size_t pos = 0;
  for (int item = 0; item < 3; ++item) {
    if (pos < prevdata.size() && prevdata[pos] == '"') {
      std::size_t close = prevdata.find('"', pos + 1);
      if (close == std::string_view::npos) return std::string(prevdata);
      pos = close + 1;
    } else {
      pos = prevdata.find_first_of(",\r\n", pos);
      if (pos == std::string_view::npos) return std::string(prevdata);
    }
    if (item < 2) {
      if (pos >= prevdata.size() || prevdata[pos] != ',') return std::string(prevdata);
      ++pos;
    }
  }
  char head[32];
  std::snprintf(head, sizeof head, "\"%04d\",\"%02d\",\"%02d\"", year, month, day);
  return head + std::string(prevdata.substr(pos));
}

}  // namespace common
