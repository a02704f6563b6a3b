// The colour screen of F7: the four screen colours shown, asked for, checked and saved.
#include "params/colour_dialog.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "common/locations.h"
#include "common/program.h"
#include "common/screen_routines.h"
#include "common/settings.h"
#include "console/pc/console.h"

namespace params {
namespace {

constexpr int kFirstRow = 16, kLastRow = 24;

void DrawColourScreen(const common::Settings& settings) {
  console::Cls();
  console::Locate(1, 1, console::Cursor::kHide);
  console::Print("The following are the current color values for the program:");
  console::Locate(3, 4);
  console::Print("CURRENT", console::kStay);
  console::Locate(3, 15);
  console::Print("BACK", console::kStay);
  console::Locate(3, 29);
  console::Print("OTHER", console::kStay);
  console::Locate(3, 39);
  console::Print("BACKGROUND");
  console::Locate(4, 5);
  console::Print(settings.current_colour, console::kZone, settings.back_colour, console::kZone,
                 settings.other_colour, console::kZone, settings.background_colour);
  console::Locate(7, 1);
  console::Print("Colors available are as follows:");
  console::Locate(10, 1);
  console::Print("BLACK-0  BLUE-1  GREEN-2  CYAN-3  RED-4  BROWN-6  WHITE-7  GRAY-8");
  console::Locate(11, 1);
  console::Print("L BLUE-9  L GREEN-10  L CYAN-11  L RED-12  MAGENTA-13  YELLOW-14  B WHITE-15");
  console::Locate(13, 1);
  console::Print("Only color values 1 to 7 are valid for background colors.");
}

void Blank(int row, int width) {
  console::Locate(row, 1, console::Cursor::kHide);
  console::Print(std::string(width, ' '), console::kStay);
}

// The number the answer spells (none gives 0).
double AskValue(int row, std::string_view prompt) {
  console::Locate(row, 1, console::Cursor::kShow);
  return console::Val(console::InputText(prompt, true));
}

// A colour answer as the settings hold it, in single precision, so that it is checked as it
// will be applied (0.49999999 is held as .5, which rounds to 1). Values far beyond any colour
// are held at a bound that is refused all the same.
float Stored(double value) { return static_cast<float>(std::clamp(value, -1e6, 1e6)); }

float AskBackground() {
  for (;;) {
    const float value = Stored(AskValue(kFirstRow, "ENTER COLOR # FOR BACKGROUND"));
    if (value >= 1 && value <= 7) return value;
    Blank(kFirstRow, 40);
    console::Beep();
  }
}

// A foreground must be a colour of the palette and must not be the background. Deliberately
// compared as applied, rounded, not as stored: 3.4 on a background of 3 would differ as stored
// yet draw invisible text on every screen of its review.
bool UsableForeground(double value, float background) {
  const double rounded = console::RoundHalfAway(value);
  return rounded >= 0 && rounded <= 15 && rounded != common::Rounded(background);
}

float AskForeground(int row, std::string_view prompt, float background) {
  for (;;) {
    const float value = Stored(AskValue(row, prompt));
    if (UsableForeground(value, background)) return value;
    console::Beep();
    Blank(row, 40);
  }
}

int AskOther(float background) {
  for (;;) {
    const double value = console::RoundHalfAway(AskValue(19, "ENTER COLOR # FOR OTHER"));
    if (UsableForeground(value, background)) return static_cast<int>(value);
    Blank(19, 40);
    console::Beep();
  }
}

// True for Y, false for N; any other key blanks the question, beeps and asks again.
bool AnswerConfirmation() {
  for (;;) {
    console::Locate(22, 1, console::Cursor::kShow);
    console::Print("Are these the colors you wish? (Y/N) ", console::kStay);
    const console::Key key = common::WaitForKey();
    console::Print(key);
    if (key == "Y" || key == "y") return true;
    if (key == "N" || key == "n") return false;
    Blank(22, 60);
    console::Beep();
  }
}

}  // namespace

void ColourDialog(common::Settings& settings, const common::ProgramValues& program) {
  console::SetLocation(common::kLocColourDialog);
  DrawColourScreen(settings);
  for (;;) {
    settings.background_colour = AskBackground();
    settings.current_colour =
        AskForeground(17, "ENTER COLOR # FOR CURRENT", settings.background_colour);
    settings.back_colour = AskForeground(18, "ENTER COLOR # FOR BACK", settings.background_colour);
    settings.other_colour = AskOther(settings.background_colour);
    if (AnswerConfirmation()) break;
    // Blanked without a line end, so that row 24 does not scroll the screen.
    for (int row = kFirstRow; row <= kLastRow; ++row) Blank(row, 79);
  }
  console::SetLocation(common::kLocSaveColours);
  common::WriteSettings(settings, program);
}

}  // namespace params
