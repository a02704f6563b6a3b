// The graphics screen: SCREEN 1, 320 x 200 points in four colours, text in 40 columns by 25
// rows, and the PNG image of the screen.
#pragma once

#include <cstdint>
#include <string>

#include "console/pc/screen.h"

namespace console {

void GraphicsMode();                                      // clears the screen
void GraphicsColor(int background, int palette = kKeep);  // COLOR in graphics mode
// LINE (x1,y1)-(x2,y2),colour and LINE ...,colour,BF (a filled box). Colour 0-3. Points
// outside the screen are clipped.
void Line(int x1, int y1, int x2, int y2, int colour);
void Box(int x1, int y1, int x2, int y2, int colour);

// ---------------------------------------------------------------------------------------------
// For the console's own code.

// Draws the 8 x 8 glyph of a CP437 byte into the framebuffer at text row, column (1-25, 1-40),
// in colour 0-3 over the background colour 0.
void DrawGlyph(int row, int column, std::uint8_t byte, int colour);
// Clears the framebuffer to colour 0.
void ClearPixels();
// Scrolls the pixel rows of text rows 1 to 24 up by one text row.
void ScrollPixels();
// The 8 x 8 font: eight rows of a glyph, bit 7 the leftmost pixel.
const std::uint8_t* Glyph8x8(std::uint8_t byte);
// The framebuffer as the bytes of an indexed PNG image, or "" when it cannot be encoded.
std::string PngImage();

}  // namespace console
