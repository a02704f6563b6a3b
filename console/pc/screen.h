// The text screen's low-level moves, shared by printing, line input and the graphics screen.
// Console code only; the rest of the program uses console.h.
//
// Every public screen operation opens a ScreenOp: when the outermost one closes, the screen's
// version grows once if a cell or the cursor changed, and the back-end hears of it.
#pragma once

#include <cstdint>

#include "console/pc/machine.h"

namespace console {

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

// Forgets what the screen code knows about the cells (after ResetMachine).
void ResetScreenState();
// Drops the printer's unfinished line (after ResetMachine).
void ResetPrinterLine();

}  // namespace console
