// F7: the working year, the drive of the back review file and the verses per back review, shown,
// changed and saved in PREVDATA; the way to the colour screen.
#include "params/change_parameters.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "common/locations.h"
#include "common/program.h"
#include "common/screen_routines.h"
#include "common/settings.h"
#include "console/dos/files.h"
#include "console/pc/console.h"
#include "params/colour_dialog.h"

namespace params {
namespace {

constexpr int kMaxCount = 40;

constexpr std::string_view kYearPrompt =
    "The new year will be ####? (Enter 4 digits, then RETURN)   ";
constexpr std::string_view kDrivePrompt =
    "On what drive is your BACKREVW.DTA found? (A,B,C,D or L) ";
constexpr std::string_view kCountPrompt =
    "How many verses do you want covered each time you review your BACK REVIEW?           "
    "(40 Max. Enter Number, then RETURN)   ";

// PREVDATA as start-up reads it, except that the date of the last run and the start record go
// into today's values, so that saving writes them back exactly as they were read.
void ReadParameters(common::Settings& settings, common::ProgramValues& program) {
  console::SetLocation(common::kLocReadParameters);
  common::SettingsItems items;
  if (!common::ReadSettingsItems(items)) return;
  common::CheckSettingsItems(items);
  common::StoreSettingsItems(items, settings, program.today_month, program.today_day,
                             program.back_review_next_start);
}

// The three values on row 7, under the headings.
void ShowValues(const common::Settings& settings) {
  console::Locate(7, 8);
  console::Print(settings.working_year, console::kStay);
  console::Locate(7, 28);
  console::Print(settings.back_review_file, console::kStay);
  console::Locate(7, 59);
  console::Print(settings.back_review_count);
}

void DrawCurrentValues(const common::Settings& settings) {
  console::Locate(1, 1);
  console::Print("The following are the current values of the program:");
  console::Locate(3, 29);
  console::Print("Drive for                 Number of");
  console::Locate(4, 5);
  console::Print("The Year            Back Review Verses;        Verses Covered in");
  console::Locate(5, 53);
  console::Print("in Back Review");
  ShowValues(settings);
  console::Locate(9, 1, console::Cursor::kShow);
  console::Print("DO YOU WISH TO CHANGE THESE PARAMETERS? (Y/N) ", console::kStay);
}

// True for Y, false for N; any other key blanks the question and beeps.
bool AnswerChange() {
  for (;;) {
    const console::Key key = common::WaitForKey();
    console::Print(key);
    if (key == "Y" || key == "y") return true;
    if (key == "N" || key == "n") return false;
    console::Locate(9, 1, console::Cursor::kHide);
    console::Print(std::string(50, ' '));
    console::Beep();
  }
}

// A refused answer is wiped, from the question's row to the row the input ended on, before the
// question is asked again: only what is typed is read, so no character of the old answer may
// stay on the screen beside the new one.
void WipeAnswer(int first_row) {
  const int end_row = console::CursorRow();
  for (int row = first_row; row < end_row; ++row) {
    console::Locate(row, 1);
    console::Print(std::string(80, ' '), console::kStay);
  }
}

void AskYear(common::Settings& settings) {
  for (;;) {
    console::Locate(10, 1, console::Cursor::kShow);
    const std::string answer = console::InputText(kYearPrompt, false);
    if (console::IsClockYear(answer)) {
      settings.working_year = answer;
      return;
    }
    WipeAnswer(10);
  }
}

// The back review file for a drive key, or "" when the key is not offered.
std::string BackReviewFileFor(const console::Key& key) {
  if (key.size() != 1) return {};
  switch (key[0]) {
    case 'A':
    case 'a':
      return "A:BACKREVW.DTA";
    case 'B':
    case 'b':
      return "B:BACKREVW.DTA";
    case 'C':
    case 'c':
      return "C:BACKREVW.DTA";
    case 'D':
    case 'd':
      return "D:BACKREVW.DTA";
    case 'L':
    case 'l':
      return "BACKREVW.DTA";
    default:
      return {};
  }
}

// A drive that is not ready is refused like a key that is not offered: saved, it would stop
// every later start before F7 could be reached to put it right.
void AskDrive(common::Settings& settings) {
  console::Locate(11, 1, console::Cursor::kShow);
  console::Print(kDrivePrompt, console::kStay);
  for (;;) {
    const console::Key key = common::WaitForKey();
    console::Print(key);
    const std::string file = BackReviewFileFor(key);
    const bool on_drive = file.size() > 1 && file[1] == ':';
    if (!file.empty() && (!on_drive || console::dos::DriveReady(file[0]))) {
      settings.back_review_file = file;
      return;
    }
    console::Beep();
  }
}

void AskCount(common::Settings& settings) {
  for (;;) {
    console::Locate(12, 1, console::Cursor::kShow);
    const double count = console::RoundHalfAway(console::InputNumber(kCountPrompt, false));
    if (count >= 1 && count <= kMaxCount) {
      settings.back_review_count = static_cast<int>(count);
      return;
    }
    WipeAnswer(12);
  }
}

void DrawSummary(const common::Settings& settings) {
  console::Cls();
  console::Locate(2, 1, console::Cursor::kHide);
  console::Print("The following are the NEW values of the program:");
  console::Locate(4, 29);
  console::Print("Drive for                 Number of");
  console::Locate(5, 5);
  console::Print("The Year            Back Review Verses        Verses Covered in");
  console::Locate(6, 53);
  console::Print("in Back Review");
  ShowValues(settings);
  console::Locate(10, 1);
  console::Print("Hit RETURN, and save these changes without changing colors.");
  console::Locate(12, 1);
  console::Print("Hit SPACE BAR and you may enter new values.");
  console::Locate(14, 1);
  console::Print("Hit `C' and you may proceed to change the colors before saving changes.");
}

enum class SummaryChoice { kSave, kAgain, kColours };

SummaryChoice AnswerSummary() {
  for (;;) {
    const console::Key key = common::WaitForKey();
    if (key == "\r") return SummaryChoice::kSave;
    if (key == " ") return SummaryChoice::kAgain;
    if (key == "C" || key == "c") return SummaryChoice::kColours;
    console::Beep();
  }
}

}  // namespace

void ChangeParameters(common::Settings& settings, common::ProgramValues& program) {
  for (;;) {
    console::SetLocation(common::kLocChangeParameters);
    console::Width(80);
    console::Color(settings.other_colour, common::Rounded(settings.background_colour));
    console::Cls();
    ReadParameters(settings, program);
    console::Locate(console::kKeep, console::kKeep, console::Cursor::kHide);
    DrawCurrentValues(settings);
    if (!AnswerChange()) return ColourDialog(settings, program);

    AskYear(settings);
    AskDrive(settings);
    AskCount(settings);
    DrawSummary(settings);
    switch (AnswerSummary()) {
      case SummaryChoice::kSave:
        console::SetLocation(common::kLocSaveParameters);
        common::WriteSettings(settings, program);
        return;
      case SummaryChoice::kColours:
        return ColourDialog(settings, program);
      case SummaryChoice::kAgain:
        break;
    }
  }
}

}  // namespace params
