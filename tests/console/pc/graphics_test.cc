// The graphics screen: exact pixels of lines and boxes, clipping, the font, the PNG image, and
// the print-screen key in both modes.
#include "console/pc/graphics.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "console/env/memory_env.h"
#include "console/pc/backend.h"
#include "console/pc/console.h"
#include "console/pc/machine.h"
#include "console/pc/print_screen.h"
#include "gtest/gtest.h"
#include "tests/support/headless.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/program_fixture.h"

namespace console {
namespace {

// Every test starts on a freshly entered graphics screen, with a data directory of its own and a
// handler that gathers error numbers instead of stopping the program. Tests draw through the
// console's calls, then compare the machine's framebuffer, the printed lines or the saved files
// with exact expected values.
class GraphicsTest : public test_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    machine().SetDataDirectory(data_.path());
    // The machine is shared by all tests, so the mode and width a previous one left are undone
    // first; GraphicsMode below then makes the full change from 80-column text.
    machine().screen().graphics_mode = false;
    machine().screen().text.width = 80;
    OnError([this](const Failure& failure) { failures_.push_back(failure.error); });
    GraphicsMode();
  }

  // A file of the data directory, "" when there is none.
  std::string Contents(const std::string& name) const {
    return data_.env().Get(data_.PathOf(name)).value_or("");
  }
  // The lines printed since the test began.
  std::vector<std::string>& printed() { return keys().printer_lines; }

  // The pixels of a rectangle as rows of colour digits.
  static std::vector<std::string> Region(int left, int top, int right, int bottom) {
    // Both corners are included: Region(0, 0, 12, 15) gives 16 strings of 13 digits.
    std::vector<std::string> rows;
    for (int y = top; y <= bottom; ++y) {
      std::string row;
      for (int x = left; x <= right; ++x)
        row += static_cast<char>('0' + machine().screen().graphics.at(x, y));
      rows.push_back(row);
    }
    return rows;
  }

  // Counts over the whole frame, so that a stray pixel outside a checked Region is noticed too.
  static int CountColour(int colour) {
    int count = 0;
    for (auto pixel : machine().screen().graphics.pixels) count += pixel == colour;
    return count;
  }

  test_support::DataDir data_;
  // Error numbers in the order they were raised; several tests require it to stay empty where a
  // problem must not become an error.
  std::vector<int> failures_;
};

TEST_F(GraphicsTest, GraphicsModeClearsPixelsAndTextIn40Columns) {
  // The frame and one cell are dirtied first, or a mode change that cleared nothing would pass.
  // cells counts from 0 and at() from 1, so cells[3][5] is the cell read back as at(4, 6).
  Box(0, 0, 319, 199, 2);
  machine().screen().text.cells[3][5].ch = 'Q';
  GraphicsMode();
  EXPECT_TRUE(machine().screen().graphics_mode);
  EXPECT_EQ(machine().screen().text.width, 40);
  EXPECT_EQ(machine().screen().text.row, 1);
  EXPECT_EQ(machine().screen().text.column, 1);
  EXPECT_EQ(machine().screen().text.at(4, 6).ch, ' ');
  EXPECT_EQ(CountColour(0), kPixelWidth * kPixelHeight);
}

TEST_F(GraphicsTest, LineSetsExactlyTheBresenhamPixels) {
  Line(1, 1, 8, 4, 1);    // shallow, left to right
  Line(8, 9, 6, 14, 2);   // steep, right to left and downwards
  Line(12, 2, 12, 2, 3);  // a single point
  EXPECT_EQ(Region(0, 0, 12, 15), (std::vector<std::string>{
                                      "0000000000000",
                                      "0110000000000",
                                      "0001100000003",
                                      "0000011000000",
                                      "0000000110000",
                                      "0000000000000",
                                      "0000000000000",
                                      "0000000000000",
                                      "0000000000000",
                                      "0000000020000",
                                      "0000000020000",
                                      "0000000200000",
                                      "0000000200000",
                                      "0000002000000",
                                      "0000002000000",
                                      "0000000000000",
                                  }));
  // A line has one pixel per step of its longer side, plus one: 7 + 1 for the shallow line, 5 + 1
  // for the steep one and 1 for the point. The total proves that nothing was set beyond the region
  // compared above.
  EXPECT_EQ(CountColour(1) + CountColour(2) + CountColour(3), 8 + 6 + 1);
}

TEST_F(GraphicsTest, LinesAreClippedToTheScreen) {
  // The ends are 3,000,000,000 apart, more than a 32-bit int can hold, and too far to walk pixel
  // by pixel in reasonable time.
  Line(-1000000000, 7, 2000000000, 7, 1);  // far outside at both ends: row 7 only
  EXPECT_EQ(CountColour(1), kPixelWidth);
  for (int x = 0; x < kPixelWidth; ++x) ASSERT_EQ(machine().screen().graphics.at(x, 7), 1) << x;
  // Of the 16 points from (-10, -10) to (5, 5), the six from (0, 0) on are visible.
  Line(-10, -10, 5, 5, 2);  // enters at the corner
  EXPECT_EQ(CountColour(2), 6);
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(machine().screen().graphics.at(i, i), 2);
  Line(400, 0, 500, 199, 3);                                  // wholly outside
  // The difference of the ends is 4,294,967,294, so the arithmetic needs more than 32 bits. On
  // this diagonal x equals y, which gives one pixel in each of the 200 rows; it covers all six
  // pixels of colour 2 and the one at (7, 7) of row 7, leaving 319 of colour 1.
  Line(-2147483647, -2147483647, 2147483647, 2147483647, 3);  // the widest line there is
  EXPECT_EQ(CountColour(3), 200);  // the diagonal, over the earlier pixels
  EXPECT_EQ(CountColour(2), 0);
  EXPECT_EQ(CountColour(1), kPixelWidth - 1);
}

TEST_F(GraphicsTest, BoxIsFilledWithCornersInAnyOrderAndClipped) {
  // The corners come in reverse order and both belong to the box: columns 2 to 5 and rows 1 to 3
  // are filled. Of the next box only the pixel (0, 0) is on the screen.
  Box(5, 3, 2, 1, 3);
  Box(-5, -5, 0, 0, 2);
  EXPECT_EQ(Region(0, 0, 6, 4), (std::vector<std::string>{
                                    "2000000",
                                    "0033330",
                                    "0033330",
                                    "0033330",
                                    "0000000",
                                }));
  // Clipping leaves columns 318 and 319 of rows 198 and 199, four pixels. Being clipped is no
  // error, as the empty failures_ confirms.
  Box(318, 1000, 5000, 198, 1);
  EXPECT_EQ(Region(317, 197, 319, 199), (std::vector<std::string>{"000", "011", "011"}));
  EXPECT_EQ(CountColour(1), 4);
  EXPECT_TRUE(failures_.empty());
}

TEST_F(GraphicsTest, OutOfRangeValuesAreIllegalFunctionCalls) {
  Line(0, 0, 10, 10, 4);
  Box(0, 0, 10, 10, -1);
  GraphicsColor(16);
  // The background 1 is legal here but the palette 2 is not. The call is refused as a whole, so
  // the background is still 0 below.
  GraphicsColor(1, 2);
  GraphicsColor(-2);
  EXPECT_EQ(failures_, (std::vector<int>{5, 5, 5, 5, 5}));
  EXPECT_EQ(CountColour(0), kPixelWidth * kPixelHeight);
  EXPECT_EQ(machine().screen().graphics.background, 0);
  EXPECT_EQ(machine().screen().graphics.palette, 1);
  GraphicsColor(1);
  EXPECT_EQ(machine().screen().graphics.background, 1);
  // kKeep leaves the background at 1 while the palette changes.
  GraphicsColor(kKeep, 0);
  EXPECT_EQ(machine().screen().graphics.background, 1);
  EXPECT_EQ(machine().screen().graphics.palette, 0);
}

TEST_F(GraphicsTest, FontHasADistinctGlyphForEveryPrintableByte) {
  auto glyph = [](int byte) {
    const std::uint8_t* rows = Glyph8x8(static_cast<std::uint8_t>(byte));
    // Built from a pair of pointers, the string holds all eight rows, zero bytes included; a C
    // string would end at the first blank row.
    return std::string(rows, rows + 8);
  };
  EXPECT_EQ(glyph(' '), std::string(8, '\0'));
  EXPECT_EQ(glyph(0), std::string(8, '\0'));
  std::vector<std::string> seen;
  for (int byte = 33; byte <= 126; ++byte) {
    std::string rows = glyph(byte);
    EXPECT_NE(rows, std::string(8, '\0')) << byte;
    // Comparing with all earlier glyphs checks each pair once and names the byte that repeats a
    // shape.
    for (const auto& other : seen) EXPECT_NE(rows, other) << "byte " << byte;
    seen.push_back(rows);
  }
  EXPECT_NE(glyph(1), std::string(8, '\0'));  // no glyph of its own: a box, still visible
}

TEST_F(GraphicsTest, DrawGlyphPaintsTheCellOverItsBackground) {
  // A filled frame shows that the glyph's blank pixels are painted as colour 0 and not left
  // transparent.
  Box(0, 0, 319, 199, 1);
  // Rows and columns count from 1 and a cell is 8 pixels square: row 2, column 3 starts at x = (3
  // - 1) * 8 = 16 and y = (2 - 1) * 8 = 8.
  DrawGlyph(2, 3, 'T', 3);
  // 'T': a bar across the top and a stem; every other pixel of the cell is colour 0.
  EXPECT_EQ(Region(16, 8, 23, 15), (std::vector<std::string>{
                                       "03333300",
                                       "00030000",
                                       "00030000",
                                       "00030000",
                                       "00030000",
                                       "00030000",
                                       "00030000",
                                       "00000000",
                                   }));
  // The pixels just left and right of the cell keep the old colour.
  EXPECT_EQ(machine().screen().graphics.at(15, 8), 1);
  EXPECT_EQ(machine().screen().graphics.at(24, 8), 1);
  DrawGlyph(25, 40, 'T', 2);  // the last cell
  // The last cell starts at (312, 192), and the bar of the T begins one pixel further right.
  EXPECT_EQ(machine().screen().graphics.at(313, 192), 2);
  DrawGlyph(26, 1, 'T', 2);  // outside the grid: nothing
  DrawGlyph(1, 41, 'T', 2);
  // One T has 5 pixels in its bar and 6 in its stem, so the two calls outside the grid added
  // nothing.
  EXPECT_EQ(CountColour(2), 11);
}

TEST_F(GraphicsTest, ScrollMovesTextRowsUpAndLeavesTheLastRowAlone) {
  // The bar of the T covers x = 1 in a cell's top line, so that one pixel tells where each glyph
  // has gone. Row 24 starts at y = 184 and moves up 8 to 176; row 25 starts at 192 and stays.
  DrawGlyph(2, 1, 'T', 1);
  DrawGlyph(24, 1, 'T', 2);
  DrawGlyph(25, 1, 'T', 3);
  ScrollPixels();
  EXPECT_EQ(machine().screen().graphics.at(1, 0), 1);  // row 2 is now row 1
  EXPECT_EQ(machine().screen().graphics.at(1, 8), 0);
  EXPECT_EQ(machine().screen().graphics.at(1, 176), 2);  // row 24 is now row 23
  EXPECT_EQ(machine().screen().graphics.at(1, 184), 0);  // row 24 is blank
  EXPECT_EQ(machine().screen().graphics.at(1, 192), 3);  // row 25 stays
}

// A back-end redraws the graphics screen only when the screen's version has grown: every change
// of the pixels, the background or the palette grows it.
TEST_F(GraphicsTest, EveryChangeOfThePixelsGrowsTheScreensVersion) {
  struct Case {
    const char* what;
    // A plain function pointer suffices because none of the lambdas below captures anything.
    void (*change)();
  };
  const Case cases[] = {
      {"a line", [] { Line(0, 0, 10, 10, 2); }},
      {"a box", [] { Box(200, 150, 220, 170, 3); }},
      {"the background", [] { GraphicsColor(4); }},
      {"the palette", [] { GraphicsColor(kKeep, 0); }},
      {"printed text", [] { Print("Hi", kStay); }},
      {"a cell written in place",
       [] {
         ScreenOp op;
         WriteCell(3, 3, 'X');
       }},
      {"a scroll",
       [] {
         // Ending a line on row 24 scrolls the screen. The Q printed on row 2 moves with it, which
         // makes the scroll visible in the pixels.
         Locate(24, 1);
         Print("");
       }},
      {"a clear", [] { Cls(); }},
      {"graphics mode anew", [] { GraphicsMode(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a cleared screen with one Q on it; on an empty one a scroll, a clear
    // or a new graphics mode would change no pixel.
    GraphicsMode();
    Locate(2, 1);
    Print("Q", kStay);
    // This must be a copy: a reference would follow the change and always compare equal.
    const Framebuffer before = machine().screen().graphics;
    const std::uint64_t version = machine().screen().text.version;
    c.change();
    const Framebuffer& after = machine().screen().graphics;
    // Guards the test itself: a case that changed nothing visible would say nothing about the
    // version.
    ASSERT_TRUE(after.pixels != before.pixels || after.background != before.background ||
                after.palette != before.palette);
    EXPECT_GT(machine().screen().text.version, version);
  }
}

struct DecodedPng {
  png_uint_32 width = 0, height = 0;
  int bit_depth = 0, colour_type = 0;
  std::vector<png_color> palette;
  // Indexed by row first, then by column: indices[y][x].
  std::vector<std::vector<std::uint8_t>> indices;  // one byte per pixel
};

// The image being read and how far libpng has come in it; it borrows the string, which must
// outlive the read.
struct PngSource {
  const std::string* bytes;
  std::size_t at = 0;
};
void ReadFromSource(png_structp png, png_bytep data, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  // png_error does not return: it jumps back to the setjmp in ReadPng. The check therefore keeps
  // the copy below from running past the end of a truncated image.
  if (source->at + length > source->bytes->size()) png_error(png, "short image");
  std::memcpy(data, source->bytes->data() + source->at, length);
  source->at += length;
}

// The PNG image in `bytes`, decoded; an empty image when it cannot be read.
DecodedPng ReadPng(const std::string& bytes) {
  DecodedPng image;
  if (bytes.empty()) return image;
  PngSource source{&bytes};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping here, which makes setjmp return a second time with a non-zero
  // value. A new empty image is returned because the local one may be half filled, and its state
  // is not dependable after the jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return DecodedPng{};
  }
  png_set_read_fn(png, &source, ReadFromSource);
  png_read_info(png, info);
  image.width = png_get_image_width(png, info);
  image.height = png_get_image_height(png, info);
  image.bit_depth = png_get_bit_depth(png, info);
  image.colour_type = png_get_color_type(png, info);
  png_colorp colours = nullptr;
  int count = 0;
  // The colours belong to libpng and go away with the read structure, so they are copied out.
  if (png_get_PLTE(png, info, &colours, &count)) image.palette.assign(colours, colours + count);
  // At a depth of 2 bits a byte would otherwise carry four pixels. This has to be set before
  // png_read_update_info, and the rows allocated below rely on it, having one byte per pixel.
  png_set_packing(png);  // one byte per index
  png_read_update_info(png, info);
  image.indices.assign(image.height, std::vector<std::uint8_t>(image.width));
  for (auto& row : image.indices) png_read_row(png, row.data(), nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

// png_color is a plain C struct without a comparison of its own; the palette checks need one.
bool operator==(const png_color& a, const png_color& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

TEST_F(GraphicsTest, PngIsTheExactFrameWithTheCgaPalette) {
  GraphicsColor(1);
  Line(0, 0, 319, 0, 1);
  Box(100, 50, 101, 51, 2);
  // Index 199 * 320 + 319 = 63999, the very last pixel, set directly so that a lost final row or
  // column would show.
  machine().screen().graphics.pixels[199 * kPixelWidth + 319] = 3;
  DecodedPng image = ReadPng(PngImage());
  ASSERT_EQ(image.width, 320u);
  ASSERT_EQ(image.height, 200u);
  EXPECT_EQ(image.colour_type, PNG_COLOR_TYPE_PALETTE);
  // Two bits are just enough for the four colour indices.
  EXPECT_EQ(image.bit_depth, 2);
  ASSERT_EQ(image.palette.size(), 4u);
  EXPECT_TRUE(image.palette[0] == (png_color{0x00, 0x00, 0xAA}));  // background 1: blue
  EXPECT_TRUE(image.palette[1] == (png_color{0x55, 0xFF, 0xFF}));  // cyan
  EXPECT_TRUE(image.palette[2] == (png_color{0xFF, 0x55, 0xFF}));  // magenta
  EXPECT_TRUE(image.palette[3] == (png_color{0xFF, 0xFF, 0xFF}));  // white
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      ASSERT_EQ(image.indices[y][x], machine().screen().graphics.at(x, y)) << x << "," << y;
  EXPECT_EQ(image.indices[0][319], 1);
  EXPECT_EQ(image.indices[51][101], 2);
  EXPECT_EQ(image.indices[199][319], 3);
}

TEST_F(GraphicsTest, PrintScreenOfTextSendsTheTwentyFiveRows) {
  machine().screen().graphics_mode = false;
  TextScreen& text = machine().screen().text;
  text.width = 40;
  // Every cell is blanked, also those beyond column 40, so only the text placed below can reach
  // the printer.
  for (auto& row : text.cells) row.fill(Cell{});
  const std::string hello = "HELLO \x01 WORLD   ";
  for (std::size_t i = 0; i < hello.size(); ++i) text.cells[0][i].ch = hello[i];
  text.cells[24][39].ch = 'X';
  text.cells[12][60].ch = 'Z';  // beyond the 40 columns in use
  PrintScreen();
  ASSERT_EQ(printed().size(), 25u);
  // The three trailing blanks are dropped, while the byte 1 in the middle is passed on unchanged.
  // In the last row the 39 blanks before the X stay, since only blanks at the end go.
  EXPECT_EQ(printed()[0], "HELLO \x01 WORLD");
  for (int row = 1; row < 24; ++row) EXPECT_EQ(printed()[row], "") << row;
  EXPECT_EQ(printed()[24], std::string(39, ' ') + "X");

  machine().printer().sink.reset();  // no printer: nothing happens
  PrintScreen();
}

// A back-end without keys that counts its beeps, so that a test can tell one beep from none or
// several.
class QuietBackend : public Backend {
 public:
  std::optional<Key> PollKey() override { return std::nullopt; }
  void Beep() override { ++beeps; }
  int beeps = 0;
};

TEST_F(GraphicsTest, PrintScreenOfGraphicsSavesNumberedImagesWithoutOverwriting) {
  // The two images differ in colour, so a second save that overwrote the first would be caught by
  // the pixel at (5, 5), inside both boxes.
  Box(0, 0, 9, 9, 3);
  PrintScreen();
  Box(0, 0, 9, 9, 2);
  PrintScreen();
  EXPECT_EQ(printed(), (std::vector<std::string>{"SCREEN01.PNG", "SCREEN02.PNG"}));
  EXPECT_EQ(ReadPng(Contents("SCREEN01.PNG")).indices.at(5).at(5), 3);
  EXPECT_EQ(ReadPng(Contents("SCREEN02.PNG")).indices.at(5).at(5), 2);

  // The next number is taken by a foreign file. It must be passed over and left untouched, so the
  // image goes to 04.
  data_.Write("SCREEN03.PNG", "a file of the user's");
  PrintScreen();
  EXPECT_EQ(printed().back(), "SCREEN04.PNG");
  EXPECT_EQ(Contents("SCREEN03.PNG"), "a file of the user's");
}

TEST_F(GraphicsTest, PrintScreenTakesTheLowestFreeNameFromScreen01) {
  // The names leave a gap at 5. It is filled first; the next image then has to step over 6 and
  // becomes 07, so neither the count of files nor the highest number decides the name.
  for (int number : {1, 2, 3, 4, 6}) {
    char name[16];
    std::snprintf(name, sizeof name, "SCREEN%02d.PNG", number);
    data_.Write(name, "kept");
  }
  PrintScreen();
  EXPECT_EQ(printed(), std::vector<std::string>{"SCREEN05.PNG"});
  EXPECT_EQ(ReadPng(Contents("SCREEN05.PNG")).indices.size(), 200u);
  PrintScreen();
  EXPECT_EQ(printed().back(), "SCREEN07.PNG");
}

TEST_F(GraphicsTest, PrintScreenWithAllNinetyNineNamesTakenOnlyBeeps) {
  for (int number = 1; number <= 99; ++number) {
    char name[16];
    std::snprintf(name, sizeof name, "SCREEN%02d.PNG", number);
    data_.Write(name, "kept");
  }
  QuietBackend backend;
  // The machine outlives this test but the back-end is a local object, so the previous one is put
  // back right after the call and before any check.
  Backend* previous = machine().backend();
  machine().SetBackend(&backend);
  PrintScreen();
  machine().SetBackend(previous);
  EXPECT_EQ(backend.beeps, 1);
  EXPECT_TRUE(printed().empty());
  EXPECT_TRUE(failures_.empty());
  // Names and contents are both checked: no file was added and none of the 99 was replaced.
  int files = 0;
  for (const std::string& name : data_.Names()) {
    ++files;
    EXPECT_EQ(Contents(name), "kept") << name;
  }
  EXPECT_EQ(files, 99);  // no SCREEN100.PNG
}

TEST_F(GraphicsTest, PrintScreenThatCannotSaveOnlyBeeps) {
  QuietBackend backend;
  Backend* previous = machine().backend();
  machine().SetBackend(&backend);
  // The directory does not exist, so the image cannot be written. No name may be printed for a
  // file that was not saved, and the beep is the only sign; no error reaches the program.
  machine().SetDataDirectory(data_.PathOf("missing"));
  PrintScreen();
  machine().SetBackend(previous);
  EXPECT_TRUE(printed().empty());
  EXPECT_EQ(backend.beeps, 1);
  EXPECT_TRUE(failures_.empty());
}

TEST_F(GraphicsTest, F12PrintsTheTextScreenAndSavesTheGraphicsScreenWithItsText) {
  Headless& headless = UseHeadless();
  Locate(2, 3);
  Print("HELLO");
  headless.Press(Extended(kScanF12));
  EXPECT_EQ(Inkey(), "");  // the console takes the key itself
  ASSERT_EQ(headless.printer_lines.size(), 25u);
  // Text at column 3 prints with two leading blanks, and row 2 is the printer's second line, index
  // 1.
  EXPECT_EQ(headless.printer_lines[1], "  HELLO");

  GraphicsMode();
  GraphicsColor(1);
  // Row 1, column 2 covers the pixels x = 8 to 15 and y = 0 to 7, which is why the loop below
  // looks at 8 + x.
  Locate(1, 2);
  Print("A");
  headless.Press(Extended(kScanF12));
  EXPECT_EQ(Inkey(), "");
  EXPECT_EQ(headless.printer_lines.back(), "SCREEN01.PNG");
  DecodedPng image = ReadPng(Contents("SCREEN01.PNG"));
  ASSERT_EQ(image.indices.size(), 200u);
  const std::uint8_t* glyph = Glyph8x8('A');
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(image.indices[y][8 + x], (glyph[y] >> (7 - x)) & 1 ? 3 : 0) << x << "," << y;
  EXPECT_TRUE(image.palette.at(0) == (png_color{0x00, 0x00, 0xAA}));
}

}  // namespace
}  // namespace console
