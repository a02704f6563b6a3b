// The terminal back-end's pure parts: a graphics frame in half blocks, and decoding typed input.
#include <benchmark/benchmark.h>

#include "console/terminal/graphics_cells.h"
#include "console/terminal/key_decoder.h"

namespace {

void BM_GraphicsCellsOf(benchmark::State& state) {
  console::Framebuffer pixels;
  for (int i = 0; i < console::kPixelWidth * console::kPixelHeight; ++i) {
    // The values cycle through 0 to 3 in short runs: i = 2 gives 14 / 13 = 1, and i = 8 gives 4,
    // masked to 0.
    pixels.pixels[i] = static_cast<std::uint8_t>((i * 7 / 13) & 3);
  }
  console::TextScreen grid;
  grid.width = 40;
  for (int c = 0; c < 20; ++c) grid.cells[0][c] = console::Cell{'A', 3, 0, 1};
  for (auto _ : state) benchmark::DoNotOptimize(console::terminal::GraphicsCellsOf(pixels, grid));
}
BENCHMARK(BM_GraphicsCellsOf);

void BM_DecodeTypedLine(benchmark::State& state) {
  const std::string line =
      "For God so loved the world, that he gave his only begotten Son \xc3\xa9\x1b[D\x1b[C\r";
  // One fixed time serves Feed and Next, so the decoder sees no time pass and no clock reading is
  // measured.
  const auto now = console::terminal::KeyDecoder::Clock::time_point{};
  for (auto _ : state) {
    // A new decoder each round, so no input left over carries into the next; building it is timed
    // too.
    console::terminal::KeyDecoder decoder;
    decoder.Feed(line, now);
    while (auto event = decoder.Next(now)) benchmark::DoNotOptimize(event);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(BM_DecodeTypedLine);

}  // namespace
