/*
 * Builds the terminal frame that shows the PC's screen, without sending anything. ComposeFrame
 * answers a terminal that is too small with a short message; otherwise it fills the frame with the
 * border colour and draws the PC screen centred over it. Graphics mode goes to ComposeGraphics;
 * text mode is copied cell by cell and is the one case that can show a cursor.
 */
#include "console/terminal/screen_frame.h"

#include <algorithm>
#include <string_view>

#include "console/pc/cp437.h"
#include "console/terminal/graphics_cells.h"

namespace console::terminal {
namespace {

constexpr char32_t kUpperHalf = U'\u2580', kLowerHalf = U'\u2584', kFullBlock = U'\u2588';

void ComposeTooSmall(TermFrame& frame) {
  constexpr std::string_view kLines[] = {"KOLVANDRA needs a terminal of at least 80 x 25.",
                                         "Please make this one larger."};
  // at() checks no bounds, so both loops stop at the frame's edge, and a very small terminal shows
  // the message cut off.
  for (int i = 0; i < 2 && i < frame.lines; ++i) {
    for (int c = 0; c < frame.columns && c < static_cast<int>(kLines[i].size()); ++c) {
      frame.at(i, c).ch = static_cast<unsigned char>(kLines[i][c]);
    }
  }
}

// The graphics screen in half blocks (the foreground the upper half, the background the lower),
// the printed texts over them.
void ComposeGraphics(const Machine& m, TermFrame& frame, int top, int left, bool mono,
                     const ScreenLook& look, ColourDepth depth) {
  const Framebuffer& pixels = m.screen().graphics;
  const GraphicsCells cells = GraphicsCellsOf(pixels, m.screen().text);
  const int pc[4] = {PcColourOf(pixels, 0), PcColourOf(pixels, 1), PcColourOf(pixels, 2),
                     PcColourOf(pixels, 3)};
  auto colour = [depth](int fg, int bg) { return StyleOfCell(fg, bg, depth); };
  for (int row = 0; row < kGraphicsCellRows; ++row) {
    for (int col = 0; col < kGraphicsCellColumns; ++col) {
      const GraphicsCell& cell = cells[row][col];
      TermCell& out = frame.at(top + row, left + col);
      if (cell.text) {
        out.ch =
            look.utf8 ? Cp437ToUnicode(cell.ch) : static_cast<unsigned char>(Cp437ToAscii(cell.ch));
        out.style = mono ? CellStyle{} : colour(pc[cell.upper], pc[cell.lower]);
      } else if (mono) {
        // Mono keeps only lit or unlit: colours 1 to 3 look the same, and upper 2 with lower 0
        // gives the upper half block.
        const char32_t glyph = cell.upper && cell.lower ? kFullBlock
                               : cell.upper             ? kUpperHalf
                               : cell.lower             ? kLowerHalf
                                                        : U' ';
        out.ch = !look.utf8 ? (cell.upper || cell.lower ? U'#' : U' ') : glyph;
        out.style = {};
      } else if (cell.upper == cell.lower || !look.utf8) {
        out.ch = U' ';
        // Without UTF-8 a cell shows one colour, the upper half's unless that is 0: halves 1 and 3
        // show 1, halves 0 and 2 show 2. The 7 is not seen, as the character is a blank.
        out.style = colour(7, pc[cell.upper ? cell.upper : cell.lower]);
      } else {
        out.ch = kUpperHalf;
        out.style = colour(pc[cell.upper], pc[cell.lower]);
      }
    }
  }
}

}  // namespace

TermFrame ComposeFrame(const Machine& m, int lines, int columns, const ScreenLook& look) {
  TermFrame frame(lines, columns);
  if (lines < kLeastLines || columns < kLeastColumns) {
    ComposeTooSmall(frame);
    return frame;
  }
  const TextScreen& text = m.screen().text;
  // Both bits set is the PC BIOS's mark for a monochrome display; it counts even when the terminal
  // has colours.
  const bool mono = (m.equipment_byte() & 0x30) == 0x30 || look.colours == 0;
  const ColourDepth depth = look.colours >= 16 ? ColourDepth::kSixteen : ColourDepth::kEight;
  // An odd spare row or column goes below or to the right: of 5 spare rows, 2 go above.
  const int top = (lines - kRows) / 2, left = (columns - kMaxColumns) / 2;
  const int width = m.screen().graphics_mode ? kMaxColumns : text.width;
  const int first = left + (kMaxColumns - width) / 2;  // the 40-column screen in the middle

  // The border colour fills the terminal around the PC screen.
  const TermCell border{U' ', mono ? CellStyle{} : StyleOfCell(7, text.border, depth)};
  // This must come before the drawing, which overwrites its part of the frame.
  std::fill(frame.cells.begin(), frame.cells.end(), border);

  if (m.screen().graphics_mode) {
    ComposeGraphics(m, frame, top, left, mono, look, depth);
    return frame;
  }
  const ColourDepth cell_depth = mono ? ColourDepth::kMono : depth;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < width; ++c) {
      const Cell& cell = text.cells[r][c];
      TermCell& out = frame.at(top + r, first + c);
      out.ch =
          look.utf8 ? Cp437ToUnicode(cell.ch) : static_cast<unsigned char>(Cp437ToAscii(cell.ch));
      out.style = StyleOfCell(cell.fg, cell.bg, cell_depth);
    }
  }
  // The PC counts rows and columns from 1, the frame from 0, so 1, 1 lands on top, first. A
  // position outside the screen hides the cursor.
  frame.cursor_visible = text.cursor_visible && text.row >= 1 && text.row <= kRows &&
                         text.column >= 1 && text.column <= width;
  if (frame.cursor_visible) {
    frame.cursor_row = top + text.row - 1;
    frame.cursor_column = first + text.column - 1;
  }
  return frame;
}

}  // namespace console::terminal
