// The text screen: modes, width, colours, clearing, the cursor, and PRINT.
//
// Rows and columns count from 1. Texts are bytes of code page 437.
#pragma once

#include <climits>
#include <cstdint>
#include <initializer_list>

#include "console/pc/print_item.h"

namespace console {

inline constexpr int kRows = 25;
inline constexpr int kMaxColumns = 80;
// Leaves this value of a statement unchanged. No colour, row or column a program computes is
// this value, so -1 is refused as the PC refused it.
inline constexpr int kKeep = INT_MIN;

enum class Cursor { kKeep, kHide, kShow };

// SCREEN 0: text mode with the colour signal on or off. Changing the mode (from graphics, or the
// colour signal) clears the screen.
void TextMode(bool colour_signal);
// WIDTH: 40 or 80 columns (anything else is error 5). Changing the width clears the screen.
void Width(int columns);
int Columns();
// COLOR: foreground 0-31 (16-31 blink), background 0-7, border 0-15; kKeep leaves one as it is.
// A value out of range is error 5. In graphics mode use GraphicsColor.
void Color(int foreground, int background = kKeep, int border = kKeep);
// CLS: every cell blank in the current colours, cursor to row 1, column 1.
void Cls();
// LOCATE: place the cursor, show or hide it; each part optional. Out of range is error 5.
void Locate(int row = kKeep, int column = kKeep, Cursor cursor = Cursor::kKeep);
int CursorRow();     // CSRLIN
int CursorColumn();  // POS(0)

// What a cell of the text screen shows (the text grid in graphics mode): its character and its
// colours, as SCREEN(row, column) and the attribute byte of video memory tell them. A row or
// column out of range is error 5 (and gives a blank in the power-on colours).
struct ShownCell {
  std::uint8_t ch = ' ';
  int foreground = 7;  // 0-31; 16-31 blink
  int background = 0;  // 0-7
};
ShownCell ScreenCell(int row, int column);
// New colours for one cell of the text screen, its character and the cursor left as they are, as
// writing the attribute byte of video memory does. Values out of range, or graphics mode, are
// error 5 and change nothing.
void PaintCell(int row, int column, int foreground, int background);

// PRINT: the items by the PC's print rules (see print_formatter.h). Print() alone ends a line.
void PrintItems(std::initializer_list<PrintItem> items);
template <class... Items>
void Print(const Items&... items) {
  PrintItems({PrintItem(items)...});
}

// ---------------------------------------------------------------------------------------------
// The screen's low-level moves, shared by printing, line input and the graphics screen: for the
// console's own code.
//
// Every public screen operation opens a ScreenOp: when the outermost one closes, the screen's
// version grows once if a cell or the cursor changed, and the back-end hears of it.

class ScreenOp {
 public:
  ScreenOp();
  ~ScreenOp();
  ScreenOp(const ScreenOp&) = delete;
  ScreenOp& operator=(const ScreenOp&) = delete;

 private:
  int row_, column_;
  bool cursor_visible_;
};

// One byte by the character rules (7 beeps, 9 tabs, 10 and 13 end the line, 12 clears, 28 and
// 29 move the cursor, every other byte is drawn as its glyph and the cursor advances).
void PutByte(std::uint8_t byte);
// Draws the glyph of any byte at the cursor and advances, wrapping after the last column.
void PutGlyph(std::uint8_t byte);
// The end of a line: column 1 of the next row, scrolling from row 24 or 25; nothing when the
// last glyph just wrapped.
void LineEnd();
// Writes a cell in the current colours without moving the cursor.
void WriteCell(int row, int column, std::uint8_t byte);
// Places the cursor (row 1-25, column 1-width; the caller checks) and clears just_wrapped.
void MoveCursor(int row, int column);
// Scrolls rows 1 to 24 up one row; row 24 becomes blank in the current colours.
void ScrollUp();
// Every cell blank in the current colours (and the pixels in graphics mode), cursor to 1,1.
void ClearScreen();
// The characters written between BeginRun and EndRun share one run id in graphics mode.
void BeginRun();
void EndRun();

}  // namespace console
