#include "shell/quit.h"

#include "console/pc/console.h"
#include "shell/common/locations.h"
#include "shell/common/screen_routines.h"

namespace shell {

void Quit() {
  console::SetLocation(kLocQuit);
  console::Color(7, 0);
  console::TextMode(false);
  console::Width(80);
  FunctionKeysOff();
  console::Cls();
  // A printer command judged as its pipe closes fails here, at Quit, on this screen.
  console::ClosePrinter();
  console::EndProgram(0);
}

}  // namespace shell
