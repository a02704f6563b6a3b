// The headless back-end: scripted keys in; the screen, cursor, beeps and printer lines out.
//
// A script that runs out of keys ends the run (EndProgram with kScriptEnded), so no test can
// hang. Checks placed in the script run when the program's poll reaches them. A script must be
// used up: a key never read or a check never reached fails the test when its machine is replaced
// or the test ends, so that no test passes on expectations that never ran. Like the terminal,
// the poll ends the program (status 128 + n) once an end signal is noted (NoteEndSignal); every
// test starts with none noted.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/env/env.h"
#include "console/pc/backend.h"
#include "console/pc/machine.h"

namespace console::env {
class MemoryEnv;
}  // namespace console::env

namespace console {

inline constexpr int kScriptEnded = 99;  // the ProgramEnd status when the keys run out

class Headless : public Backend {
 public:
  // Becomes the machine's back-end, and its printer: printed lines land in printer_lines.
  explicit Headless(Machine& machine);
  ~Headless() override;
  Headless(const Headless&) = delete;
  Headless& operator=(const Headless&) = delete;

  // Each byte of `text` is one key (UTF-8 is not decoded: write CP437 bytes).
  Headless& Type(std::string_view text);
  // One key as the poll returns it, e.g. FKey(10), Extended(kScanLeft), "\r".
  Headless& Press(const Key& key);
  // Runs `check` when the program polls for the next key after the keys before it.
  Headless& Then(std::function<void()> check);

  // For a run the test itself cut short (a fault, a power loss or an end signal it injected):
  // the keys and checks the run never reached are dropped, so that they fail nothing.
  void DropUnread() { script_.clear(); }

  std::optional<Key> PollKey() override;
  void Beep() override { ++beeps; }

  int beeps = 0;
  std::vector<std::string> printer_lines;  // CP437 bytes, one entry per printed line

 private:
  Machine& machine_;
  std::deque<std::variant<Key, std::function<void()>>> script_;
};

// The host file system the tests' machines run over: a fresh in-memory one for every test, unless
// the test makes another (a PosixEnv, to test the real file system) its own.
console::env::Env& TestEnv();
env::MemoryEnv& TestMemoryEnv();  // TestEnv() when it is in memory (else the test fails)
// Makes `env` the test's file system (null: a fresh in-memory one when next asked for); the
// machine made before is gone, so UseHeadless or NewTestMachine must follow.
void UseTestEnv(std::unique_ptr<console::env::Env> env);

// A fresh machine in its power-on state over TestEnv(), made current, with a fresh Headless as
// its back-end and printer, which it returns. The data directory, drive directories, date and
// equipment byte carry over from the machine before it.
Headless& UseHeadless();
// The same without carrying anything over: a machine as at power-on. Every test starts on one.
Headless& NewTestMachine(bool carry_over = false);

// Makes `path` the current machine's data directory, as a run's start does.
void SetDataDirectory(const std::string& path);

// The 25 rows of the text screen (its current width), trailing blanks removed.
std::vector<std::string> Rows();
// One row, trailing blanks removed.
std::string RowText(int row);

}  // namespace console
