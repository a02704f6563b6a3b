// The drill's comparison at the grading screen: the comparison of a 224-character verse with a
// full typing area, and the bytes the terminal is sent for the grading screen with the marks and
// without them.
#include <benchmark/benchmark.h>

#include <string>

#include "common/program.h"
#include "common/verse_table.h"
#include "console/pc/console.h"
#include "console/pc/machine.h"
#include "console/terminal/renderer.h"
#include "console/terminal/screen_frame.h"
#include "records/score_records.h"
#include "tests/support/headless.h"
#include "tests/support/program_fixture.h"
#include "tests/support/xterm_caps.h"
#include "verses/drill_verse.h"
#include "verses/word_comparison.h"

namespace {

// 224 characters, three rows on the screen.
const std::string kVerse =
    "Trust in the LORD with all thine heart; and lean not unto thine own understanding. In all "
    "thy ways acknowledge him, and he shall direct thy paths. Be not wise in thine own eyes: fear "
    "the LORD, and depart from evil, O my son.";
// The verse typed with a word left out, one misspelt and one added.
const std::string kTyped =
    "Trust in the LORD with all the heart; and lean not unto thine own understanding. In all thy "
    "ways acknowlege him, and he shall direct thy paths. Be not wise in thine own eyes: fear the "
    "LORD, and depart from evil, my son.";

constexpr std::size_t kTypingArea = 11 * 80;  // rows 15 to 25

// A full typing area: `text` again and again, cut at its last cell.
std::string Filled(const std::string& text) {
  std::string area;
  while (area.size() < kTypingArea) area += text + " ";
  area.resize(kTypingArea);
  return area;
}

void BM_CompareWordsFullTypingArea(benchmark::State& state, const std::string& typed) {
  for (auto _ : state) benchmark::DoNotOptimize(verses::CompareWords(typed, kVerse));
}
// The verse typed four times over, and the most words the area holds (440 words of one letter).
BENCHMARK_CAPTURE(BM_CompareWordsFullTypingArea, verse_four_times, Filled(kTyped));
BENCHMARK_CAPTURE(BM_CompareWordsFullTypingArea, one_letter_words, Filled("I"));

// The frames an 80 x 25 terminal shows at the last key wait of the typing and at the grading
// question, the drill run on the headless back-end in the colours of the installed settings.
struct GradingFrames {
  console::terminal::TermFrame typing, grading;
};
GradingFrames DrillFrames(bool mono, bool compare, const std::string& typed) {
  console::Headless& keys = console::UseHeadless();
  console::machine().SetEquipmentByte(mono ? test_support::kMonoEquipment
                                           : test_support::kColourEquipment);
  console::Width(80);
  console::Color(14, 1);
  common::ProgramValues program;
  program.column_count = mono ? 80 : 40;
  program.compare = compare;
  common::VerseTable verse_table;
  verse_table[1] = {"WISDOM", "Prov 3:5-7 KJV", kVerse};
  common::MissLists miss_lists;
  const console::terminal::ScreenLook look{.utf8 = true, .colours = 16};
  GradingFrames frames;
  const auto frame = [&look] {
    return console::terminal::ComposeFrame(console::machine(), 25, 80, look);
  };
  keys.Type(typed).Then([&] { frames.typing = frame(); }).Press(console::FKey(10));
  keys.Then([&] { frames.grading = frame(); }).Type("c");
  verses::DrillVerse(program, verse_table, miss_lists, 1, records::ReviewKind::kCurrent);
  return frames;
}

// The bytes that bring the terminal from the typing screen to the grading screen (a counter),
// and the time the renderer takes to make them.
void BM_GradingScreenBytes(benchmark::State& state, bool mono, bool compare,
                           const std::string& typed) {
  const GradingFrames frames = DrillFrames(mono, compare, typed);
  const console::terminal::TermCaps caps = test_support::Xterm();
  console::terminal::TermState typing;
  console::terminal::Render(typing, frames.typing, caps);
  std::size_t bytes = 0;
  for (auto _ : state) {
    console::terminal::TermState shown = typing;
    bytes = console::terminal::Render(shown, frames.grading, caps).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(BM_GradingScreenBytes, mono_off_typed, true, false, kTyped);
BENCHMARK_CAPTURE(BM_GradingScreenBytes, mono_on_typed, true, true, kTyped);
BENCHMARK_CAPTURE(BM_GradingScreenBytes, mono_off_nothing_typed, true, false, "");
BENCHMARK_CAPTURE(BM_GradingScreenBytes, mono_on_nothing_typed, true, true, "");
BENCHMARK_CAPTURE(BM_GradingScreenBytes, colour_off_typed, false, false, kTyped);
BENCHMARK_CAPTURE(BM_GradingScreenBytes, colour_on_typed, false, true, kTyped);
BENCHMARK_CAPTURE(BM_GradingScreenBytes, colour_off_nothing_typed, false, false, "");
BENCHMARK_CAPTURE(BM_GradingScreenBytes, colour_on_nothing_typed, false, true, "");

}  // namespace
