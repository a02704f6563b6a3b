// The main menu and its function keys.
#pragma once

#include "shell/start_up.h"

namespace shell {

// Binds F1 to F10 to the ten menu functions, each handed its parts of `run`, draws the main
// menu and waits for a function key; returns after the chosen function ran.
void MainMenu(RunState& run);

}  // namespace shell
