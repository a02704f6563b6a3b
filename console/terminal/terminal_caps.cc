/*
 * Turns the terminfo entry into plain strings and flags that outlive it. setupterm loads a current
 * terminal global to the library, and Str and Flag query that global, so they work only between
 * the load and del_curterm, which both exits reach. Everything kept is copied with its padding
 * removed. Some abilities are found by probing: a capability is filled in with sample numbers and
 * the bytes are compared with the standard sequence.
 */
#include "console/terminal/terminal_caps.h"

#include <curses.h>
#include <term.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/terminal/terminal_restore.h"

namespace console::terminal {
namespace {

// A string capability without its padding; "" when the terminal has none.
std::string Str(const char* name) {
  const char* value = tigetstr(name);
  // tigetstr gives null for a capability the terminal lacks and (char*)-1 for a name that is no
  // string capability; neither may be read as text.
  if (value == nullptr || reinterpret_cast<std::intptr_t>(value) == -1) return {};
  return WithoutPadding(value);
}

bool Flag(const char* name) { return tigetflag(name) > 0; }

// The capability `capability` with the parameters filled in; "" when it is missing.
std::string With(const std::string& capability, int p1, int p2 = 0) {
  if (capability.empty()) return {};
  // tiparm's result sits in a buffer the library reuses, so it is copied before the next call.
  const char* value = tiparm(capability.c_str(), p1, p2);
  return value == nullptr ? std::string() : WithoutPadding(value);
}

std::string Csi(std::string_view tail) { return "\x1b[" + std::string(tail); }

// The terminal's descriptions of the keys, on top of the sequences the decoder knows.
void AddKeys(KeyDecoder& decoder) {
  struct Cap {
    const char* name;
    Key key;
  };
  // clang-format off
  const Cap caps[] = {
      {"kf1", FKey(1)},          {"kf2", FKey(2)},         {"kf3", FKey(3)},
      {"kf4", FKey(4)},          {"kf5", FKey(5)},         {"kf6", FKey(6)},
      {"kf7", FKey(7)},          {"kf8", FKey(8)},         {"kf9", FKey(9)},
      {"kf10", FKey(10)},        {"kf11", FKey(11)},       {"kf12", FKey(12)},
      {"khome", Extended(kScanHome)}, {"kend", Extended(kScanEnd)},
      {"kpp", Extended(kScanPgUp)},   {"knp", Extended(kScanPgDn)},
      {"kich1", Extended(kScanIns)},  {"kdch1", Extended(kScanDel)},
      {"kcuu1", Extended(kScanUp)},   {"kcud1", Extended(kScanDown)},
      {"kcub1", Extended(kScanLeft)}, {"kcuf1", Extended(kScanRight)},
      {"kcbt", Extended(15)},
  };
  // clang-format on
  for (const Cap& cap : caps) {
    // A key the description lacks is skipped, so the decoder is never given an empty sequence.
    const std::string value = Str(cap.name);
    if (!value.empty()) decoder.AddSequence(value, cap.key);
  }
}

}  // namespace

bool ReadTerminalDescription(int fd, bool utf8, TerminalDescription& d, KeyDecoder& decoder,
                             std::string& problem) {
  int status = 0;
  // With a status pointer setupterm returns its failure; with a null one it would print a message
  // and exit.
  const bool found = setupterm(nullptr, fd, &status) == OK;
  if (!found || Str("cup").empty() || Flag("hc") || Flag("gn")) {
    // setupterm itself refuses a hardcopy type, with status 1: found, but not usable.
    const bool blind = found || status == 1;
    if (cur_term != nullptr) del_curterm(cur_term);
    const char* term = std::getenv("TERM");
    problem = std::string("cannot use the terminal type '") + (term ? term : "") + "'";
    if (blind) problem += ": it cannot place the cursor";
    return false;
  }
  TermCaps& caps = d.caps;
  caps.utf8 = utf8;
  const int colours = tigetnum("colors");
  // tigetnum is negative when the number is missing, which gives 0; 256 colours give 16, and 4
  // give 0.
  d.colours = colours >= 16 ? 16 : colours >= 8 ? 8 : 0;
  if (tigetnum("lines") > 0) d.default_lines = tigetnum("lines");
  if (tigetnum("cols") > 0) d.default_columns = tigetnum("cols");

  const std::string cup = Str("cup");
  // The lambda holds its own copy of cup, since it can be called after this function has returned.
  // Row and column count from 0: (4, 9) gives "5;10H" on an ECMA-48 terminal.
  caps.cup = [cup](int row, int column) { return With(cup, row, column); };
  caps.clear = Str("clear");
  caps.civis = Str("civis");
  caps.cnorm = Str("cnorm");
  caps.sgr0 = Str("sgr0");
  caps.set_bold = Str("bold");
  caps.set_blink = Str("blink");
  caps.set_reverse = Str("rev");
  caps.bold = !caps.set_bold.empty();
  caps.blink = !caps.set_blink.empty();
  caps.reverse = !caps.set_reverse.empty();
  const std::string setaf = Str("setaf"), setab = Str("setab");
  for (int n = 0; n < d.colours; ++n) {
    caps.setaf[n] = With(setaf, n);
    caps.setab[n] = With(setab, n);
  }
  caps.back_colour_erase = Flag("bce");
  caps.move_in_attributes = Flag("msgr");
  // Automatic margins without the delayed wrap: a character in the last column moves the cursor on
  // at once, which in the bottom row scrolls the screen.
  caps.glitch_at_last_cell = Flag("am") && !Flag("xenl");

  // The ECMA-48 forms, where the description says the terminal takes them.
  bool ecma48 = With(cup, 4, 9) == Csi("5;10H") && With(Str("cuf"), 3) == Csi("3C") &&
                With(Str("cub"), 3) == Csi("3D") && With(Str("cuu"), 3) == Csi("3A") &&
                With(Str("cud"), 3) == Csi("3B") && Str("el") == Csi("K") &&
                Str("ed") == Csi("J") && Str("cr") == "\r" && !caps.sgr0.empty();
  // An attribute the terminal lacks does not count against it; one it has must use the standard
  // form.
  if (caps.bold) ecma48 = ecma48 && caps.set_bold == Csi("1m");
  if (caps.blink) ecma48 = ecma48 && caps.set_blink == Csi("5m");
  if (caps.reverse) ecma48 = ecma48 && caps.set_reverse == Csi("7m");
  for (int n = 0; n < d.colours; ++n) {
    // Colours 0-7 use 30-37 and 40-47, the bright ones 90-97 and 100-107: n = 9 gives 91 and 101.
    const int fg = n < 8 ? 30 + n : 82 + n, bg = n < 8 ? 40 + n : 92 + n;
    ecma48 = ecma48 && caps.setaf[n] == Csi(std::to_string(fg) + "m") &&
             caps.setab[n] == Csi(std::to_string(bg) + "m");
  }
  caps.ecma48 = ecma48;
  caps.erase_characters = With(Str("ech"), 3) == Csi("3X");
  // The character is sent once and then repeated, so five of 'x' are "x" and a repeat count of 4.
  caps.repeat = With(Str("rep"), 'x', 5) == "x" + Csi("4b");

  d.take_over = Str("smcup") + caps.sgr0;
  // Plain attributes and colours, the cursor shown, the keypad's normal mode, the normal screen.
  d.restore = caps.sgr0 + Str("op") + caps.cnorm + Str("rmkx") + Str("rmcup");
  d.bell_bytes = Str("bel");
  if (d.bell_bytes.empty()) d.bell_bytes = "\a";
  AddKeys(decoder);
  // Last, because every query above needs the description loaded.
  del_curterm(cur_term);
  return true;
}

}  // namespace console::terminal
