/*
 * Reduces the framebuffer to half-block cells, then lays the printed runs over them, so that text
 * replaces the pixels beneath it. A run is a stretch of grid cells in one row sharing a nonzero
 * id.
 */
#include "console/terminal/graphics_cells.h"

#include <algorithm>

namespace console::terminal {
namespace {

std::uint8_t HalfColour(const Framebuffer& pixels, int x0, int y0) {
  int counts[4] = {};
  for (int y = y0; y < y0 + 4; ++y) {
    for (int x = x0; x < x0 + 4; ++x) ++counts[pixels.at(x, y) & 3];
  }
  int best = 0;
  for (int colour = 1; colour <= 3; ++colour) {
    // Colour 0 wins only when all 16 pixels are 0; on a tie the lower colour number stays.
    if (counts[colour] > 0 && (best == 0 || counts[colour] > counts[best])) best = colour;
  }
  return static_cast<std::uint8_t>(best);
}

}  // namespace

GraphicsCells GraphicsCellsOf(const Framebuffer& pixels, const TextScreen& grid) {
  GraphicsCells cells;
  for (int row = 0; row < kGraphicsCellRows; ++row) {
    for (int col = 0; col < kGraphicsCellColumns; ++col) {
      cells[row][col].upper = HalfColour(pixels, col * 4, row * 8);
      cells[row][col].lower = HalfColour(pixels, col * 4, row * 8 + 4);
    }
  }
  const int width = std::min(grid.width, kGraphicsCellColumns / 2);
  for (int r = 0; r < kGraphicsCellRows; ++r) {
    const auto& row = grid.cells[r];
    for (int c = 0; c < width;) {
      const std::uint32_t run = row[c].run;
      if (run == 0) {
        ++c;
        continue;
      }
      const int start = c;
      while (c < width && row[c].run == run) ++c;
      const int count = c - start;
      for (int k = 0; k < 2 * count; ++k) {
        GraphicsCell& cell = cells[r][2 * start + k];
        // A run of 3 starting at index 5 takes cells 10 to 15: its characters fill 10 to 12,
        // blanks 13 to 15.
        cell = GraphicsCell{3, 0, true, k < count ? row[start + k].ch : std::uint8_t{' '}};
      }
    }
  }
  return cells;
}

int PcColourOf(const Framebuffer& pixels, int colour) {
  if (colour == 0) return pixels.background & 15;
  return (pixels.palette == 0 ? 8 : 9) + 2 * colour;
}

}  // namespace console::terminal
