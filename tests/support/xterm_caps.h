// What the renderer is told of an xterm (TERM=xterm-256color), for the tests and benchmarks that
// render frames without a terminal.
#pragma once

#include "console/terminal/renderer.h"

namespace test_support {

// ECMA-48 forms, erases in the current background, ECH and REP.
inline console::terminal::TermCaps Xterm() {
  console::terminal::TermCaps caps;
  caps.back_colour_erase = true;
  caps.erase_characters = true;
  caps.repeat = true;
  caps.clear = "\x1b[H\x1b[2J";
  caps.civis = "\x1b[?25l";
  caps.cnorm = "\x1b[?12l\x1b[?25h";
  return caps;
}

}  // namespace test_support
