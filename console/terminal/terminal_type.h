// The terminal named by TERM as its terminfo description tells it, read before curses takes the
// terminal over.
#pragma once

#include <string>

namespace console {

struct TerminalType {
  bool usable = false;
  std::string problem;  // why it cannot be used, for the standard-error line
  std::string restore;  // the bytes that end what a full-screen program turns on
};

// Reads the description of the terminal on standard output. A terminal that cannot place the
// cursor (no cup, or a hardcopy or generic type) is refused like an unknown one: the program would
// draw blind. Leaves no description loaded and writes nothing to the terminal.
TerminalType ReadTerminalType();

}  // namespace console
