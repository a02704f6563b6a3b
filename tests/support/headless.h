// The headless back-end: scripted keys in; the screen, cursor, beeps and printer lines out.
//
// A script that runs out of keys ends the run (EndProgram with kScriptEnded), so no test can
// hang. Checks placed in the script run when the program's poll reaches them.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/pc/backend.h"

namespace console {

inline constexpr int kScriptEnded = 99;  // the ProgramEnd status when the keys run out

class Headless : public Backend {
 public:
  // Each byte of `text` is one key (UTF-8 is not decoded: write CP437 bytes).
  Headless& Type(std::string_view text);
  // One key as the poll returns it, e.g. FKey(10), Extended(kScanLeft), "\r".
  Headless& Press(const Key& key);
  // Runs `check` when the program polls for the next key after the keys before it.
  Headless& Then(std::function<void()> check);

  std::optional<Key> PollKey() override;
  void Beep() override { ++beeps; }

  int beeps = 0;
  std::vector<std::string> printer_lines;  // CP437 bytes, one entry per printed line

 private:
  std::deque<std::variant<Key, std::function<void()>>> script_;
};

// Makes a fresh Headless the machine's back-end and printer (lines land in printer_lines), resets
// the machine, and returns it. The data directory is set by the caller.
Headless& UseHeadless();

// The 25 rows of the text screen (its current width), trailing blanks removed.
std::vector<std::string> Rows();
// One row, trailing blanks removed.
std::string RowText(int row);

}  // namespace console
