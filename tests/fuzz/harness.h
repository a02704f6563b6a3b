// What the fuzz targets and the soak share: a machine of their own over an in-memory file system,
// a back-end that types a key script, the data directory as installed, and the checks that end a
// run with a report when the program breaks a promise.
//
// These programs run without GoogleTest: a broken promise prints what was broken and aborts, so
// that libFuzzer (or ctest, for a replay) sees it as a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/dos/disk.h"
#include "console/env/memory_env.h"
#include "console/pc/backend.h"
#include "console/pc/errors.h"
#include "console/pc/machine.h"
#include "shell/start_up.h"

// The target of each fuzz program: libFuzzer (or the replaying main) calls it with each input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

// The ProgramEnd status when a key script runs out: the program was waiting for a key, at ease.
inline constexpr int kKeysEnded = 98;

// The data directory of every run, the date its machine reads, and the PREVDATA line of a normal
// installation (the day after its last run, so that no missed days are offered).
inline constexpr std::string_view kDataDirectory = "/data";
inline constexpr std::string_view kToday = "01-02-2026";
inline constexpr std::string_view kPrevdataLine =
    "\"2026\",\"01\",\"01\",1,\"BACKREVW.DTA\",5,14,11,15,1";
// The keys from the start to the main menu: the title and acknowledgement screens, Y for the
// system date, then N and x: the one answers the missed-days question when it is asked and the
// month-end question otherwise, the other the month-end question or nothing at the menu.
inline constexpr std::string_view kKeysToMenu = "  YNx";

// A broken promise: prints `what` (and `detail`) on standard error and aborts.
[[noreturn]] void Fault(std::string_view what, std::string_view detail = {});
inline void Require(bool ok, std::string_view what) {
  if (!ok) Fault(what);
}

// Keys from a script, and steps run when the program polls for the key after them. A script that
// runs out asks `more` for the next key, and ends the program (kKeysEnded) when there is none.
class ScriptBackend : public console::Backend {
 public:
  explicit ScriptBackend(console::Machine& machine);
  ~ScriptBackend() override;
  ScriptBackend(const ScriptBackend&) = delete;
  ScriptBackend& operator=(const ScriptBackend&) = delete;

  // Each byte is one key.
  ScriptBackend& Type(std::string_view text);
  ScriptBackend& Press(const console::Key& key);
  ScriptBackend& Then(std::function<void()> step);

  std::optional<console::Key> PollKey() override;
  void Beep() override {}

  std::function<std::optional<console::Key>()> more;
  std::size_t longest_printed = 0;  // the longest printer line

 private:
  console::Machine& machine_;
  std::deque<std::variant<console::Key, std::function<void()>>> script_;
};

// The data files installed with the program (PREVDATA as kPrevdataLine), read once from the
// build's data directory: name and bytes.
const std::vector<std::pair<std::string, std::string>>& InstalledFiles();

// A file system holding the data directory as installed, with no history file yet.
std::unique_ptr<console::env::MemoryEnv> InstalledEnv();
std::string DataPath(std::string_view name);
// The bytes of a file of the data directory ("" when it is missing).
std::string ReadData(const console::env::MemoryEnv& env, std::string_view name);
void WriteData(console::env::MemoryEnv& env, std::string_view name, std::string_view bytes);

// One process of the program over `env`: a machine in its power-on state on the data directory,
// the colour adapter and kToday, made current, with a ScriptBackend as its back-end and printer.
class Process {
 public:
  explicit Process(console::env::MemoryEnv& env);
  ~Process();

  console::Machine& machine() { return *machine_; }
  ScriptBackend& keys() { return *keys_; }
  // Runs shell::StartUp until the program ends; a start-up that returns is a fault.
  console::ProgramEnd Run();
  // The records of the run, as Run left them.
  const shell::RunState& run() const { return run_; }
  // Runs `body` with the error handler of the program installed at `location`.
  console::ProgramEnd RunWithErrorTrap(int location, const std::function<void()>& body);

 private:
  std::unique_ptr<console::Machine> machine_;
  std::unique_ptr<console::dos::Disk> disk_;
  std::unique_ptr<console::MachineScope> machine_scope_;
  std::unique_ptr<console::dos::DiskScope> disk_scope_;
  std::unique_ptr<ScriptBackend> keys_;
  shell::RunState run_;
};

// `body` until the program ends; nothing when it returns.
std::optional<console::ProgramEnd> Ending(const std::function<void()>& body);

// How a run that was handed a damaged file may end: normally (F10), waiting for a key at the end
// of the script, or through the error handler — status 1, the handler's screen (80 columns,
// grey) and a standard-error line that names one of `names`. Anything else is a fault.
void RequireUsableOrNamed(const console::ProgramEnd& end, std::initializer_list<std::string> names);
// The same without the names: a value taken from a file that fails where it is used (a colour
// statement, the verse table) names no file.
void RequireUsableOrHandled(const console::ProgramEnd& end);

// Whether `text` is a text file as the program writes it: lines of items ended by CR LF, then one
// 0x1A, nothing after it. `lines` gets the number of lines.
bool WellFormedTextFile(std::string_view text, int& lines);

}  // namespace fuzz
