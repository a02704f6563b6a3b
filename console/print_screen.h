// The print-screen key (F12), handled by the console itself and never seen by the program.
#pragma once

namespace console {

// A text screen goes to the printer as 25 lines; the graphics screen is saved as SCREENnn.PNG
// (the next free number) in the data directory and its name is printed as one line.
void PrintScreen();

}  // namespace console
