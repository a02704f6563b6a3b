// Start-up, the main menu and its function keys.
#pragma once

namespace shell {

// Runs the start-up steps and then the main menu; ends only through EndProgram.
void StartUp();
// Draws the main menu and waits for a function key; returns after the chosen function ran.
void MainMenu();

}  // namespace shell
