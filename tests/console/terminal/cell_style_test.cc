// The PC's colours as a terminal shows them, for every colour and every kind of terminal.
#include "console/terminal/cell_style.h"

#include <gtest/gtest.h>

namespace console::terminal {
namespace {

// The PC's sixteen colours and the ANSI colour of the same name.
struct Named {
  const char* name;
  int ansi;
};
// The index is the PC colour number, where bit 1 is blue and bit 4 is red; ANSI numbers swap those
// two bits. So blue, 1, becomes 4 and brown, 6, becomes 3, while the bright bit 8 stays: light
// blue, 9, becomes 12.
constexpr Named kColours[16] = {
    {"black", 0},     {"blue", 4},           {"green", 2},        {"cyan", 6},
    {"red", 1},       {"magenta", 5},        {"brown", 3},        {"grey", 7},
    {"dark grey", 8}, {"light blue", 12},    {"light green", 10}, {"light cyan", 14},
    {"light red", 9}, {"light magenta", 13}, {"yellow", 11},      {"bright white", 15},
};

TEST(CellStyle, EveryPcColourOnEveryBackgroundInSixteenColours) {
  // Foregrounds run to 31 because 16 is the blink bit on top of a colour: 20 is red, 4, blinking.
  for (int fg = 0; fg < 32; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      SCOPED_TRACE(std::string(kColours[fg & 15].name) + " on " + kColours[bg].name);
      const CellStyle style = StyleOfCell(fg, bg, ColourDepth::kSixteen);
      // The flags after the two colours are bold, blink and reverse. Bold stays false here, as
      // ANSI 8 to 15 already carry the brightness.
      EXPECT_EQ(style,
                (CellStyle{kColours[fg & 15].ansi, kColours[bg].ansi, false, fg >= 16, false}));
    }
  }
}

TEST(CellStyle, EightColoursShowBrightForegroundsInBold) {
  for (int fg = 0; fg < 32; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      SCOPED_TRACE(std::string(kColours[fg & 15].name) + " on " + kColours[bg].name);
      const CellStyle style = StyleOfCell(fg, bg, ColourDepth::kEight);
      // Light red, 12, becomes ANSI 1 with bold set.
      EXPECT_EQ(style, (CellStyle{kColours[fg & 7].ansi, kColours[bg].ansi, (fg & 8) != 0, fg >= 16,
                                  false}));
    }
  }
  // The graphics screen's bright backgrounds take their dark form.
  EXPECT_EQ(StyleOfCell(7, 11, ColourDepth::kEight).bg, 6);
}

TEST(CellStyle, MonoSendsNoColourOnlyBoldBlinkAndReverse) {
  for (int fg = 0; fg < 32; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      SCOPED_TRACE(std::string(kColours[fg & 15].name) + " on " + kColours[bg].name);
      const CellStyle style = StyleOfCell(fg, bg, ColourDepth::kMono);
      // -1 stands for no colour. Only background 7 reverses; 1 to 6 look the same as black.
      EXPECT_EQ(style, (CellStyle{-1, -1, (fg & 8) != 0, fg >= 16, bg == 7}));
    }
  }
}

TEST(CellStyle, GraphicsBackgroundsKeepTheirBrightFormInSixteenColours) {
  // Backgrounds above 7 lie outside the loops' range; light cyan, 11, must stay bright as 14, not
  // drop to 6.
  EXPECT_EQ(StyleOfCell(7, 11, ColourDepth::kSixteen), (CellStyle{7, 14, false, false, false}));
  EXPECT_EQ(StyleOfCell(13, 15, ColourDepth::kSixteen), (CellStyle{13, 15, false, false, false}));
}

}  // namespace
}  // namespace console::terminal
