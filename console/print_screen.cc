// The print-screen key: the text screen to the printer, the graphics screen to a PNG file.
#include "console/print_screen.h"

namespace console {

void PrintScreen() {}

}  // namespace console
