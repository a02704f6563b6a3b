// The print-screen key (F12), handled by the console itself and never seen by the program.
#pragma once

namespace console {

// A text screen goes to the printer as 25 lines; the graphics screen is saved as SCREENnn.PNG
// (the lowest free number from 01 to 99) in the data directory and its name is printed as one
// line. When the image cannot be saved, all 99 names being taken included, the key only beeps.
void PrintScreen();

}  // namespace console
