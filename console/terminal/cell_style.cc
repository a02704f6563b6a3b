/*
 * Turns a PC cell's colour numbers into terminal attributes, with bold or reverse video standing
 * in where the terminal has too few colours.
 */
#include "console/terminal/cell_style.h"

namespace console::terminal {

int AnsiOfPcColour(int pc_colour) {
  // Bits 0 and 2 trade places while bit 3 is kept: 9 gives kAnsi[1] + 8 = 12.
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[pc_colour & 7] + (pc_colour & 8);
}

CellStyle StyleOfCell(int foreground, int background, ColourDepth depth) {
  CellStyle style;
  style.blink = foreground >= 16;
  const int fg = foreground & 15, bg = background & 15;
  switch (depth) {
    case ColourDepth::kMono:
      style.bold = (fg & 8) != 0;
      style.reverse = bg == 7;
      break;
    case ColourDepth::kEight:
      style.fg = AnsiOfPcColour(fg & 7);
      style.bg = AnsiOfPcColour(bg & 7);
      style.bold = (fg & 8) != 0;
      break;
    case ColourDepth::kSixteen:
      style.fg = AnsiOfPcColour(fg);
      style.bg = AnsiOfPcColour(bg);
      break;
  }
  return style;
}

}  // namespace console::terminal
