#include "console/terminal/graphics_cells.h"

#include <gtest/gtest.h>

namespace console::terminal {
namespace {

void Set(Framebuffer& f, int x, int y, int colour) {
  f.pixels[y * kPixelWidth + x] = static_cast<std::uint8_t>(colour);
}

TEST(GraphicsCells, HalfCellsKeepThinLinesAndTakeTheCommonestColour) {
  Framebuffer f;
  TextScreen grid;
  grid.width = 40;
  Set(f, 5, 9, 2);  // one pixel: cell row 1, column 1, upper half (pixel rows 8-11)
  for (int x = 8; x < 12; ++x) Set(f, x, 4, 1);  // one-pixel line in the lower half of cell 2
  for (int x = 12; x < 16; ++x) {                // cell 3, upper half: 3 of colour 1, 5 of 2
    Set(f, x, 0, 2);
    Set(f, x, 1, x < 15 ? 1 : 2);
  }
  Set(f, 319, 199, 3);  // the last pixel
  GraphicsCells cells = GraphicsCellsOf(f, grid);
  EXPECT_EQ(cells[1][1], (GraphicsCell{2, 0}));
  EXPECT_EQ(cells[0][2], (GraphicsCell{0, 1}));
  EXPECT_EQ(cells[0][3], (GraphicsCell{2, 0}));
  EXPECT_EQ(cells[24][79], (GraphicsCell{0, 3}));
  EXPECT_EQ(cells[0][0], (GraphicsCell{0, 0}));
}

TEST(GraphicsCells, PrintedRunsStandSideBySideFromColumnTwoCMinusOne) {
  Framebuffer f;
  TextScreen grid;
  grid.width = 40;
  auto print = [&](int row, int column, std::string_view text, std::uint32_t run) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      Cell& cell = grid.cells[row - 1][column - 1 + i];
      cell.ch = static_cast<std::uint8_t>(text[i]);
      cell.run = run;
    }
  };
  print(3, 5, "AB", 7);
  print(3, 7, "C", 8);   // a run of its own right after the first
  print(3, 20, "Z", 0);  // not printed in graphics mode: the pixels show
  // Glyph pixels under the text do not show through beside it.
  for (int x = 32; x < 56; ++x) Set(f, x, 17, 3);
  Set(f, 152, 17, 1);
  GraphicsCells cells = GraphicsCellsOf(f, grid);
  const GraphicsCell blank{3, 0, true, ' '};
  EXPECT_EQ(cells[2][7], (GraphicsCell{}));
  EXPECT_EQ(cells[2][8], (GraphicsCell{3, 0, true, 'A'}));
  EXPECT_EQ(cells[2][9], (GraphicsCell{3, 0, true, 'B'}));
  EXPECT_EQ(cells[2][10], blank);
  EXPECT_EQ(cells[2][11], blank);
  EXPECT_EQ(cells[2][12], (GraphicsCell{3, 0, true, 'C'}));
  EXPECT_EQ(cells[2][13], blank);
  EXPECT_EQ(cells[2][14], (GraphicsCell{}));
  EXPECT_EQ(cells[2][38], (GraphicsCell{1, 0}));
}

TEST(GraphicsCells, Colours) {
  Framebuffer f;
  f.background = 1;
  f.palette = 1;
  EXPECT_EQ(PcColourOf(f, 0), 1);
  EXPECT_EQ(PcColourOf(f, 1), 11);
  EXPECT_EQ(PcColourOf(f, 2), 13);
  EXPECT_EQ(PcColourOf(f, 3), 15);
  f.palette = 0;
  f.background = 0;
  EXPECT_EQ(PcColourOf(f, 0), 0);
  EXPECT_EQ(PcColourOf(f, 1), 10);
  EXPECT_EQ(PcColourOf(f, 3), 14);
}

}  // namespace
}  // namespace console::terminal
