// The verse block on the screen and on the printer, and the line breaking they share.
#include "common/verse_display.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/locations.h"
#include "common/program.h"
#include "common/verse_record.h"
#include "common/verse_table.h"
#include "console/pc/console.h"

namespace common {

namespace {

constexpr std::size_t kLineWidth = 80;
constexpr std::size_t kFirstBreakLow = 50;   // the first break is sought from 80 down to here
constexpr std::size_t kFirstBreakNone = 49;  // where it falls when 50 to 80 hold no space
constexpr int kReferenceColumn = 49;

// The highest position from `high` down to `low` (counted from 1) holding a space, or 0.
std::size_t LastSpace(std::string_view text, std::size_t high, std::size_t low) {
  for (std::size_t position = high; position >= low; --position) {
    if (text[position - 1] == ' ') return position;
  }
  return 0;
}

// Positions first to first + count - 1 (counted from 1), as far as the text goes.
VerseLineSpan Span(std::string_view text, std::size_t first, std::size_t count = kLineWidth) {
  if (first > text.size()) return {text.size(), 0};
  return {first - 1, std::min(count, text.size() - (first - 1))};
}

}  // namespace

std::vector<VerseLineSpan> BreakVerseSpans(std::string_view text) {
  const std::size_t length = text.size();
  if (length < kLineWidth) return {{0, length}};

  std::size_t b1 = LastSpace(text, kLineWidth, kFirstBreakLow);
  if (b1 == 0) b1 = kFirstBreakNone;
  std::vector<VerseLineSpan> lines{Span(text, 1, b1 - 1)};
  if (length < b1 + kLineWidth) {
    lines.push_back(Span(text, b1 + 1));
    return lines;
  }

  const std::size_t b2 = LastSpace(text, b1 + kLineWidth, b1 + 1);
  if (b2 == 0) {
    // Eighty characters without a space: they fill line 2 whole and the rest goes on line 3,
    // so no word is lost for want of a place to break.
    lines.push_back(Span(text, b1 + 1));
    lines.push_back(Span(text, b1 + 1 + kLineWidth));
  } else {
    lines.push_back(Span(text, b1 + 1, b2 - b1 - 1));
    lines.push_back(Span(text, b2 + 1));
  }
  return lines;
}

std::vector<std::string> BreakVerseLines(std::string_view text) {
  std::vector<std::string> lines;
  for (const VerseLineSpan& span : BreakVerseSpans(text))
    lines.emplace_back(text.substr(span.first, span.count));
  return lines;
}

void ShowVerse(const VerseTable& verse_table, int slot) {
  const VerseRecord& verse = verse_table[slot];
  if (IsEmptySlot(verse)) return;
  console::Print(verse.topic, console::Tab{kReferenceColumn}, verse.reference);
  console::Print();
  for (const std::string& line : BreakVerseLines(verse.text)) console::Print(line);
  console::Print();
  console::Print(console::Tab{kReferenceColumn}, verse.reference);
}

void PrintVerse(const common::Settings& settings, const VerseTable& verse_table, int slot) {
  const VerseRecord& verse = verse_table[slot];
  if (IsEmptySlot(verse)) return;
  const int colour = settings.other_colour;
  console::Cls();
  console::Color(colour + 16);  // the blinking form while the printer works
  console::Locate(10, 5);
  console::Print("PRINTING . . .");
  // The other-text colour stays in force for what the caller shows next.
  console::Color(colour);

  console::SetLocation(common::kLocPrintVerse);
  console::LPrint(verse.topic, console::Tab{kReferenceColumn}, verse.reference);
  console::LPrint();
  const std::vector<std::string> lines = BreakVerseLines(verse.text);
  for (const std::string& line : lines) console::LPrint(line);
  if (lines.size() >= 2) console::LPrint(std::string(79, '-'));
}

}  // namespace common
