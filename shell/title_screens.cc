/*
 * Draws the two opening screens, each held until PressAnyKey returns. The first is a title box
 * built row by row, every row starting through one helper so that its pieces line up in both
 * layouts; it then runs the second, which shows a heading read from a file above fixed lines. Both
 * work from the caller's program values, so column_count and left_margin must be set beforehand.
 */
#include "shell/title_screens.h"

#include <string>

#include "common/locations.h"
#include "common/program.h"
#include "common/screen_routines.h"
#include "console/dos/files.h"
#include "console/pc/console.h"

namespace shell {

namespace {

// The version as the title box shows it, centred in its 20 columns: "    Version 2.00    ".
std::string VersionLine() {
  // A one-digit minor is padded, so 2 and 5 give "2.05". The line fills the 20 columns only when
  // the version has four characters (4 + 8 + 4 + 4).
  const std::string minor = std::to_string(KOLVANDRA_VERSION_MINOR);
  const std::string version =
      std::to_string(KOLVANDRA_VERSION_MAJOR) + "." + (minor.size() < 2 ? "0" : "") + minor;
  return "    Version " + version + "    ";
}

// One row of the title box: cursor at column 8, then a tab by the margin.
void BoxRowStart(const common::ProgramValues& program, int row) {
  // The left side lands on column 9 with margin 1 and on column 28 with margin 20.
  console::Locate(row, 8);
  console::Print(console::Tab{console::CursorColumn() + program.left_margin}, console::kStay);
}

void BoxEdge(const common::ProgramValues& program, int row, char left, char right) {
  BoxRowStart(program, row);
  console::Print(std::string(1, left) + std::string(20, '\xCD') + std::string(1, right));
}

void BoxSide(const common::ProgramValues& program, int row) {
  BoxRowStart(program, row);
  console::Print("\xB3" + std::string(20, ' ') + "\xB3");
}

// The text must be exactly 20 characters, since the right side is printed straight after it.
// Colour 10 is set again before that side, so the rows below keep it too.
void BoxText(const common::ProgramValues& program, int row, std::string_view text) {
  BoxRowStart(program, row);
  console::Print("\xB3", console::kStay);
  console::Color(12);
  console::Print(text, console::kStay);
  console::Color(10);
  console::Print("\xB3");
}

}  // namespace

void TitleScreen(common::ProgramValues& program) {
  console::SetLocation(common::kLocTitleScreen);
  console::TextMode(true);
  console::Color(15, 0, 0);
  console::Width(program.column_count);
  console::Cls();

  console::Locate(1, 16, console::Cursor::kHide);
  // Column 15 with margin 1, column 34 with margin 20.
  console::Print(console::Tab{console::CursorColumn() - 2 + program.left_margin}, "WELCOME TO");

  console::Color(10);
  BoxEdge(program, 5, '\xD5', '\xB8');
  BoxSide(program, 6);
  BoxText(program, 7, "     KOLVANDRA      ");
  BoxSide(program, 8);
  BoxText(program, 9, VersionLine());
  BoxSide(program, 10);
  BoxEdge(program, 11, '\xD4', '\xBE');

  console::Color(15);
  console::Locate(13, 1);
  console::Print(console::Tab{1 + program.left_margin}, kCreditYearsAndMaker);
  console::Print();
  console::Print(console::Tab{1 + program.left_margin + 8}, kCreditAuthor);

  console::Locate(22, 1);
  console::Color(14);
  PressAnyKey(program);

  // The acknowledgement screen sets the width to 80; the program's width comes back after it.
  const int kept_column_count = program.column_count;
  AcknowledgementScreen(program);
  program.column_count = kept_column_count;
}

// Leaves column_count at 80, so a caller that needs the earlier value must save it first.
void AcknowledgementScreen(common::ProgramValues& program) {
  console::TextMode(false);
  program.column_count = 80;
  console::Width(80);
  console::Color(15);

  console::SetLocation(common::kLocAcknowledgement);
  console::dos::TextFile file(kAcknowledgementFile, console::dos::TextFile::Mode::kInput);
  const std::string heading = file.ReadText();
  const int length = static_cast<int>(heading.size());
  // A 21-character heading gives 29.5, so column 30. From 80 characters on the formula would give
  // 0 or less, which is no column.
  const int column =
      length > 78 ? 1 : static_cast<int>(console::RoundHalfAway((80 - length) / 2.0));
  console::Locate(10, column);
  console::Print(heading);
  file.Close();

  console::Locate(18, 12, console::Cursor::kHide);
  console::Color(11, 0);
  // The first line starts where Locate put the cursor; each later one begins a new row and needs
  // the tab.
  console::Print(kVerseSetRights[0]);
  for (std::size_t i = 1; i < kVerseSetRights.size(); ++i)
    console::Print(console::Tab{12}, kVerseSetRights[i]);

  console::Color(14);
  PressAnyKey(program);
}

}  // namespace shell
