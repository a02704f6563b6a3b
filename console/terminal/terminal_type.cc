#include "console/terminal/terminal_type.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "console/terminal/terminal_restore.h"

namespace console {
namespace {

bool HasString(const char* capability) {
  const char* value = tigetstr(capability);
  return value != nullptr && reinterpret_cast<std::intptr_t>(value) != -1;
}

// Plain attributes and colours, the cursor shown, the keypad's normal mode, the normal screen.
std::string RestoreSequences() {
  std::string bytes;
  for (const char* capability : {"sgr0", "op", "cnorm", "rmkx", "rmcup"}) {
    if (HasString(capability)) bytes += WithoutPadding(tigetstr(capability));
  }
  return bytes;
}

}  // namespace

TerminalType ReadTerminalType() {
  TerminalType type;
  int status = 0;
  bool found = setupterm(nullptr, STDOUT_FILENO, &status) == OK;
  type.usable = found && HasString("cup") && tigetflag("hc") <= 0 && tigetflag("gn") <= 0;
  if (type.usable) type.restore = RestoreSequences();
  // setupterm itself refuses a hardcopy type, with status 1: found, but not usable.
  const bool blind = !type.usable && (found || status == 1);
  if (cur_term != nullptr) del_curterm(cur_term);

  if (!type.usable) {
    const char* term = std::getenv("TERM");
    type.problem = std::string("cannot use the terminal type '") + (term ? term : "") + "'";
    if (blind) type.problem += ": it cannot place the cursor";
  }
  return type;
}

}  // namespace console
