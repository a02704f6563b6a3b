/*
 * Polls for keys, switches the function-key bindings and turns settings into console colours.
 * PressAnyKey ends in WaitForKey, and MenuItemColour passes the float settings through Rounded
 * before the console gets them. No state is kept here: settings and program values come in as
 * arguments.
 */
#include "common/screen_routines.h"

#include <climits>
#include <cmath>

#include "common/program.h"
#include "console/pc/console.h"

namespace common {

console::Key WaitForKey() {
  console::Key key;
  do {
    key = console::Inkey();
  } while (key.empty());
  return key;
}

void PressAnyKey(const ProgramValues& program) {
  console::Print();
  // Half of the 26-character prompt is 13: 40 columns give tab 7, 80 give 27.
  console::Print(console::Tab{program.column_count / 2 - 13}, "Press any key to continue ",
                 console::kStay);
  WaitForKey();
}

void FunctionKeysOff() {
  for (int n = 1; n <= 10; ++n) console::KeyOff(n);
}

void FunctionKeysOn() {
  for (int n = 1; n <= 10; ++n) console::KeyOn(n);
}

void MenuItemColour(const Settings& settings, int n) {
  const int background = Rounded(settings.background_colour);
  switch (n) {
    case 2:
    case 5:
      console::Color(Rounded(settings.current_colour), background);
      break;
    case 3:
    case 6:
      console::Color(Rounded(settings.back_colour), background);
      break;
    case 1:
    case 4:
    case 7:
    case 8:
    case 9:
    case 10:
      console::Color(settings.other_colour, background);
      break;
    default:
      break;
  }
}

int Rounded(float colour) {
  // Held within the range of int so that no setting converts out of range (and never
  // console::kKeep); the colour operation refuses anything outside its own range.
  const double rounded = console::RoundHalfAway(colour);
  // NaN must go first: it compares false with both bounds and would reach the cast, which is
  // undefined for it.
  if (std::isnan(rounded)) return 0;
  if (rounded > INT_MAX) return INT_MAX;
  if (rounded < -INT_MAX) return -INT_MAX;
  return static_cast<int>(rounded);
}

}  // namespace common
