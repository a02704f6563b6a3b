// The terminal's drawing: a pure function from the cells the terminal shows and the cells wanted
// to the bytes that bring it from one to the other.
//
// Only changed cells are sent; the cursor is moved the cheapest way the terminal allows; the
// attributes are kept from one frame to the next and changed with one combined sequence where
// the terminal takes ECMA-48 forms; blanks to the end of a row or of the screen are erased where
// that is shorter and the terminal erases in the current background.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "console/terminal/cell_style.h"

namespace console::terminal {

// A terminal cell: one character (a Unicode code point; below 128 on a terminal that is not
// UTF-8) in its attributes.
struct TermCell {
  char32_t ch = U' ';
  CellStyle style;
  bool operator==(const TermCell&) const = default;
};

// A cell the terminal is not known to show: never alike to any wanted cell.
inline constexpr char32_t kUnknownCell = 0xFFFFFFFF;

// Whether the two cells look the same on the screen: a blank that is not in reverse video shows
// only its background.
bool LookAlike(const TermCell& a, const TermCell& b);

// A whole terminal screen and its cursor (rows and columns from 0).
struct TermFrame {
  TermFrame() = default;
  TermFrame(int lines, int columns, TermCell fill = {});
  TermCell& at(int row, int column) { return cells[row * columns + column]; }
  const TermCell& at(int row, int column) const { return cells[row * columns + column]; }

  int lines = 0, columns = 0;
  std::vector<TermCell> cells;
  int cursor_row = 0, cursor_column = 0;
  bool cursor_visible = false;
};

// What the terminal can do, read from its description (terminfo).
struct TermCaps {
  bool utf8 = true;  // the characters are sent in UTF-8; otherwise each is one byte below 128
  // Cursor moves, erases and attributes take their ECMA-48 forms (CSI ... H, C, D, A, B, K, J, X,
  // b and one SGR of many parameters): the renderer makes them itself. Otherwise it moves the
  // cursor with `cup` only, sets attributes with the strings below, and erases only with `clear`.
  bool ecma48 = true;
  bool back_colour_erase = false;    // an erase fills with the current background (bce)
  bool erase_characters = false;     // ECMA-48 ECH (CSI n X)
  bool repeat = false;               // ECMA-48 REP (CSI n b) repeats the last plain character
  bool glitch_at_last_cell = false;  // writing the bottom-right cell scrolls (am without xenl)
  bool move_in_attributes = true;    // moving the cursor keeps the attributes safe (msgr)
  bool bold = true, blink = true, reverse = true;  // the attributes the terminal shows
  std::string clear;                               // clear the screen, cursor home; "" when none
  std::string civis, cnorm;                        // hide, show the cursor; "" when none
  // Used when not ecma48: the terminal's own strings.
  std::function<std::string(int row, int column)> cup;
  std::string sgr0, set_bold, set_blink, set_reverse;
  std::array<std::string, 16> setaf{}, setab{};
};

// What the renderer knows of the terminal between two frames.
struct TermState {
  TermFrame shown;  // what the terminal shows; a size of 0 x 0: nothing known (it is cleared)
  CellStyle style;  // the attributes in force
  bool style_known = false;
  int row = -1, column = -1;  // the cursor; -1: not known
  int cursor_visible = -1;    // -1: not known
};

// The bytes that bring the terminal from `state` to `wanted`, and `state` updated to match.
// Attributes the terminal does not show are left out; a frame of another size than the one
// shown clears the screen first.
std::string Render(TermState& state, const TermFrame& wanted, const TermCaps& caps);

// The bytes that leave the attributes plain (when the program ends or stops), and `state`
// updated.
std::string ResetAttributes(TermState& state, const TermCaps& caps);

// The bytes that move the cursor to `row`, `column`, and `state` updated.
std::string MoveCursor(TermState& state, int row, int column, const TermCaps& caps);

}  // namespace console::terminal
