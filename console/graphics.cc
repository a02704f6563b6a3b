// The graphics screen: SCREEN 1's pixels, its colours, lines, boxes and the 8 x 8 font.
#include "console/graphics.h"

#include <cstdint>

#include "console/console.h"
#include "console/machine.h"

namespace console {

void GraphicsMode() { machine().graphics_mode = true; }
void GraphicsColor(int, int) {}
void Line(int, int, int, int, int) {}
void Box(int, int, int, int, int) {}
void DrawGlyph(int, int, std::uint8_t, int) {}
void ClearPixels() { machine().graphics.pixels.fill(0); }
void ScrollPixels() {}
const std::uint8_t* Glyph8x8(std::uint8_t) {
  static const std::uint8_t kBlank[8] = {};
  return kBlank;
}
bool SavePng(const std::string&) { return false; }

}  // namespace console
