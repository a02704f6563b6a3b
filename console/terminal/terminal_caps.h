// The terminal's description (terminfo) as the renderer and the back-end use it.
#pragma once

#include <string>

#include "console/terminal/key_decoder.h"
#include "console/terminal/renderer.h"

namespace console::terminal {

struct TerminalDescription {
  TermCaps caps;
  int colours = 0;        // 0 (none), 8 or 16
  std::string take_over;  // alternate screen, plain attributes
  std::string restore;    // the bytes that end what a full-screen program turns on
  std::string bell_bytes;
  int default_lines = 24,
      default_columns = 80;  // the description's own size, where the system tells none
};

// Reads the description of the terminal on `fd` (the TERM variable names it) and adds the keys'
// sequences it names to `decoder`. False, and `problem` says why for the standard-error line,
// when there is none or the terminal cannot place the cursor (no cup, or a hardcopy or generic
// type): the program would draw blind. Leaves no description loaded and writes nothing to the
// terminal.
bool ReadTerminalDescription(int fd, bool utf8, TerminalDescription& description,
                             KeyDecoder& decoder, std::string& problem);

}  // namespace console::terminal
