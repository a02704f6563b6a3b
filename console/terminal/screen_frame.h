// What the terminal shows of the machine: the PC screen as terminal cells, a pure function of
// the machine's screens, the terminal's size and what it can show.
#pragma once

#include "console/pc/machine.h"
#include "console/terminal/cell_style.h"
#include "console/terminal/renderer.h"

namespace console::terminal {

// How the terminal shows the PC's screens.
struct ScreenLook {
  bool utf8 = true;  // CP437 glyphs in Unicode; otherwise their ASCII stand-ins
  int colours = 16;  // 0 (none), 8 or 16
};

// The smallest terminal that shows the whole PC screen.
inline constexpr int kLeastLines = kRows, kLeastColumns = kMaxColumns;

// The frame of a terminal of `lines` x `columns` showing `m`: the 25 x 80 PC screen centred (the
// 40-column screen in the middle of it), the border colour around it, the graphics screen in
// half blocks; in a smaller terminal, the request to enlarge it. In mono (the equipment byte's
// monochrome display, or a terminal without colours) no colour is sent.
TermFrame ComposeFrame(const Machine& m, int lines, int columns, const ScreenLook& look);

}  // namespace console::terminal
