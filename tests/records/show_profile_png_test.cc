// The performance graph as the print-screen key saves it: the PNG read back holds the bars at
// the pixel rows of the graph's scale, in the colours of their review.
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/program.h"
#include "console/pc/console.h"
#include "console/pc/machine.h"
#include "records/history_files.h"
#include "records/score_records.h"
#include "records/show_profile.h"
#include "tests/support/drill_fixture.h"
#include "tests/support/headless_fixture.h"

namespace records {
namespace {

// A pixel of the image as red, green and blue.
struct Rgb {
  int red, green, blue;
  bool operator==(const Rgb&) const = default;
};
constexpr Rgb kBlue{0x00, 0x00, 0xAA}, kCyan{0x55, 0xFF, 0xFF}, kWhite{0xFF, 0xFF, 0xFF};

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // three bytes a pixel, row by row
  Rgb At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// The PNG image in `bytes` decoded to RGB; an empty image (width 0) when it cannot be read.
Image ReadPng(const std::string& bytes) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return {};
  png.format = PNG_FORMAT_RGB;
  Image image;
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
    png_image_free(&png);
    return {};
  }
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  return image;
}

class ProfilePngTest : public test_support::DrillFixture {};

TEST_F(ProfilePngTest, SavedGraphHasTheBarsAtTheirRowsAndColours) {
  program.column_count = 40;
  program.left_margin = 1;
  console::Width(40);
  // Each of 0, 2/3 and 1 once for each review, so both bar colours meet every height.
  score_summary.year_current = 0;
  score_summary.month_current = 2.0f / 3;
  score_summary.day_current = 1;
  score_summary.year_back = 1;
  score_summary.month_back = 0;
  score_summary.day_back = 2.0f / 3;

  keys().Press(console::FKey(12)).Press(" ");
  EXPECT_EQ(test_support::RunToEnd([&] { ShowProfile(program, score_summary); }).status, -1);
  EXPECT_EQ(keys().beeps, 0);  // F12 is the console's, not a key the profile refuses
  EXPECT_EQ(keys().printer_lines, std::vector<std::string>{"SCREEN01.PNG"});

  const Image image = ReadPng(ReadFile("SCREEN01.PNG"));
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 200);

  struct Bar {
    const char* name;
    int x_from, x_to;
    Rgb colour;  // colour 3 (back review) is white, colour 1 (current review) cyan
    int top;
  };
  const Bar bars[] = {
      {"year back", 50, 76, kWhite, 28},     {"year current", 77, 103, kCyan, 170},
      {"month back", 137, 164, kWhite, 170}, {"month current", 165, 191, kCyan, 75},
      {"day back", 225, 252, kWhite, 75},    {"day current", 253, 279, kCyan, 28},
  };
  for (const Bar& bar : bars) {
    SCOPED_TRACE(bar.name);
    for (int x = bar.x_from; x <= bar.x_to; ++x) {
      // The column's topmost non-background pixel between the group labels (text row 3,
      // pixel rows 16 to 23) and the axis is the bar's top; the background is blue.
      int top = -1;
      for (int y = 24; y <= 170 && top < 0; ++y)
        if (!(image.At(x, y) == kBlue)) top = y;
      ASSERT_EQ(top, bar.top) << "x " << x;
      for (int y = bar.top; y <= 170; ++y)
        ASSERT_TRUE(image.At(x, y) == bar.colour) << "x " << x << " y " << y;
      ASSERT_TRUE(image.At(x, 171) == kBlue) << "x " << x;
    }
  }
}

}  // namespace
}  // namespace records
