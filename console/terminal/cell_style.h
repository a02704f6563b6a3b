// How a PC cell's colours show in a terminal: a pure function of the PC colours and what the
// terminal can show.
#pragma once

namespace console::terminal {

// The colours a terminal can show.
enum class ColourDepth {
  kMono,     // none: only bold, blink and reverse video
  kEight,    // the eight ANSI colours; bright foregrounds are bold
  kSixteen,  // the sixteen ANSI colours
};

// A terminal cell's attributes.
struct CellStyle {
  int fg = -1;  // ANSI colour 0-15; -1: the terminal's own (mono)
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const CellStyle&) const = default;
};

// The PC's colour order (black, blue, green, cyan, red, magenta, brown, grey, then the bright
// forms) in ANSI numbers, where blue and red, cyan and brown trade places.
int AnsiOfPcColour(int pc_colour);

// A text cell of foreground 0-31 (16-31 blink) on background 0-15. In mono no colour is sent:
// foregrounds 8-15 are bold, 16-31 blink, a background of 7 is reverse video.
CellStyle StyleOfCell(int foreground, int background, ColourDepth depth);

}  // namespace console::terminal
