// The word search's redraw: clear the screen and print one word, once for every record.
#include <benchmark/benchmark.h>

#include <string>

#include "console/pc/console.h"
#include "tests/support/headless.h"

namespace {

void BM_ClsAndPrintOneWord(benchmark::State& state) {
  console::UseHeadless();
  console::Width(80);
  console::Color(14, 1);
  for (auto _ : state) {
    console::Cls();
    console::Locate(12, 30);
    console::Print("SEARCHING", console::kStay);
  }
  benchmark::DoNotOptimize(console::CursorColumn());
}
BENCHMARK(BM_ClsAndPrintOneWord);

// The word search's SEARCHING screen as it is drawn after every record: the colours, a clear, the
// width, the place, the word. The screen ends as it was.
void BM_SearchingScreenRedrawn(benchmark::State& state) {
  console::UseHeadless();
  console::Width(40);
  for (auto _ : state) {
    console::Color(22, 0, 0);
    console::Cls();
    console::Width(40);
    console::Locate(12, 15, console::Cursor::kHide);
    console::Print("SEARCHING");
  }
  benchmark::DoNotOptimize(console::CursorColumn());
}
BENCHMARK(BM_SearchingScreenRedrawn);

void BM_PrintFullScreenOfLines(benchmark::State& state) {
  console::UseHeadless();
  const std::string line(60, 'x');
  for (auto _ : state) {
    for (int i = 0; i < 25; ++i) console::Print(line, "end");  // scrolls from row 24
  }
}
BENCHMARK(BM_PrintFullScreenOfLines);

}  // namespace
