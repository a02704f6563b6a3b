#include "shell/quit.h"

#include "common/locations.h"
#include "console/pc/console.h"

namespace shell {

void Quit() {
  console::SetLocation(common::kLocQuit);
  console::Color(7, 0);
  console::TextMode(false);
  console::Width(80);
  console::Cls();
  // A printer command judged as its pipe closes fails here, at Quit, on this screen.
  console::ClosePrinter();
  console::EndProgram(0);
}

}  // namespace shell
