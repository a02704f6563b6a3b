// The line breaking of a verse text, any bytes of any length, and the verse block it lays out on
// the screen and on the printer.
//
// One to three lines of at most 80 characters; a text under 80 characters is its one line; each
// break falls on a space (or at 49, when positions 50 to 80 hold none) and drops only that space;
// the lines follow the text in order; nothing is lost before the third line's end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/program.h"
#include "common/verse_display.h"
#include "common/verse_table.h"
#include "console/pc/console.h"
#include "tests/fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = common::BreakVerseLines(text);
  fuzz::Require(!lines.empty() && lines.size() <= 3, "a verse is not one to three lines");
  for (const std::string& line : lines) fuzz::Require(line.size() <= 80, "a line of more than 80");
  if (text.size() < 80) {
    fuzz::Require(lines.size() == 1 && lines[0] == text, "a short text is not its one line");
  } else {
    // The lines are the text in order, each break one dropped character: a space, or the
    // character at 49 when 50 to 80 hold no space.
    std::size_t at = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      fuzz::Require(text.substr(at, lines[i].size()) == lines[i],
                    "a line is not the text in order");
      at += lines[i].size();
      if (i + 1 == lines.size()) break;
      const bool eighty_without_space =
          i == 1 && lines[1].size() == 80 && lines[1].find(' ') == std::string::npos;
      if (eighty_without_space) continue;  // line 2 full, line 3 goes straight on
      fuzz::Require(at < text.size(), "a break past the end of the text");
      if (text[at] != ' ') {
        const bool no_space_in_50_to_80 =
            i == 0 && at == 48 && text.substr(49, 31).find(' ') == std::string_view::npos;
        fuzz::Require(no_space_in_50_to_80, "a line breaks where there is no space");
      }
      ++at;
    }
    if (lines.size() < 3) fuzz::Require(at == text.size(), "a two-line verse lost its end");
    if (lines.size() == 2) fuzz::Require(lines[0].size() >= 48, "line 1 breaks too early");
  }

  // The verse block on an 80-column screen and on the printer, with any bytes in the fields.
  static auto env = fuzz::InstalledEnv();
  fuzz::Process process(*env);
  common::Settings settings;
  settings.other_colour = 15;
  common::VerseTable verse_table;
  const std::size_t cut = text.size() / 3;
  verse_table[1] = {std::string(text.substr(0, cut % 17)), "Ref 1:1", std::string(text)};
  verse_table[2] = {"TOPIC", std::string(text.substr(cut, cut % 17)), std::string(text)};
  console::Width(80);
  for (int slot = 1; slot <= 2; ++slot) {
    console::Locate(5, 1);
    const std::optional<console::ProgramEnd> end = fuzz::Ending([&settings, &verse_table, slot] {
      common::ShowVerse(verse_table, slot);
      common::PrintVerse(settings, verse_table, slot);
    });
    if (end) fuzz::Fault("a verse block ended the program", end->message);
    fuzz::Require(process.keys().longest_printed <= 80, "a printed verse line of more than 80");
  }
  return 0;
}
