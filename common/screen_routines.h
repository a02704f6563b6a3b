// Small screen routines that every function shares.
#pragma once

#include "common/program.h"
#include "console/pc/console.h"

namespace common {

// Waits for one key and returns it (one byte, or NUL and the scan code). Nothing is echoed.
console::Key WaitForKey();
// Ends the line, shows "Press any key to continue " centred on column_count, waits for a key.
void PressAnyKey(const ProgramValues& program);
// Disable / enable the bindings of F1 to F10, in that order.
void FunctionKeysOff();
void FunctionKeysOn();
// The colours of main menu line n (1 to 10); other n change nothing.
void MenuItemColour(const Settings& settings, int n);

// A colour setting as it is applied: rounded half away from zero.
int Rounded(float colour);

}  // namespace common
