// The PC the program runs on: text screen, keyboard and function-key bindings, line input,
// printer, graphics, clock and equipment byte; the numbers as it prints and reads them; the
// failures it reports. Files are in console/dos/files.h.
//
// Every operation changes the current machine's model in memory; the back-end in use shows it
// and delivers the keys.
#pragma once

#include "console/pc/clock.h"
#include "console/pc/errors.h"
#include "console/pc/graphics.h"
#include "console/pc/keyboard.h"
#include "console/pc/line_input.h"
#include "console/pc/numbers.h"
#include "console/pc/print_item.h"
#include "console/pc/printer.h"
#include "console/pc/screen.h"
