// The graphics screen's pixels: used by the console when it prints in graphics mode.
#pragma once

#include <cstdint>
#include <string>

namespace console {

// Draws the 8 x 8 glyph of a CP437 byte into the framebuffer at text row, column (1-25, 1-40),
// in colour 0-3 over the background colour 0.
void DrawGlyph(int row, int column, std::uint8_t byte, int colour);
// Clears the framebuffer to colour 0.
void ClearPixels();
// Scrolls the pixel rows of text rows 1 to 24 up by one text row.
void ScrollPixels();
// The 8 x 8 font: eight rows of a glyph, bit 7 the leftmost pixel.
const std::uint8_t* Glyph8x8(std::uint8_t byte);
// Writes the framebuffer as an indexed PNG at `path` (an absolute path). False on failure.
bool SavePng(const std::string& path);

}  // namespace console
