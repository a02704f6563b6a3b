// The graphics screen as the terminal shows it: 80 x 25 cells of 4 x 8 pixels, each an upper
// and a lower half block, with the printed texts standing over them.
#pragma once

#include <array>
#include <cstdint>

#include "console/pc/machine.h"

namespace console::terminal {

struct GraphicsCell {
  // Graphics colours 0-3 of the two halves; for a text cell, the character's colour (upper)
  // on the background (lower).
  std::uint8_t upper = 0, lower = 0;
  bool text = false;
  std::uint8_t ch = ' ';  // the CP437 byte of a text cell
  bool operator==(const GraphicsCell&) const = default;
};

inline constexpr int kGraphicsCellRows = 25, kGraphicsCellColumns = 80;
using GraphicsCells = std::array<std::array<GraphicsCell, kGraphicsCellColumns>, kGraphicsCellRows>;

// A half cell of 4 x 4 pixels takes its most frequent non-background colour, so one-pixel lines
// stay visible. Each run of characters printed at grid row r, column c stands side by side from
// terminal column 2c - 1; the rest of the pixel area of its cells shows the background.
GraphicsCells GraphicsCellsOf(const Framebuffer& pixels, const TextScreen& grid);

// The PC colour (0-15) that graphics colour 0-3 shows: the background, or the palette's colour
// (palette 1: cyan, magenta, white; palette 0: green, red, brown).
int PcColourOf(const Framebuffer& pixels, int colour);

}  // namespace console::terminal
