/*
 * Runs the program under test against an in-memory file system and aborts with a report when a run
 * ends in a way it may not. A Process makes its machine and disk current and attaches a scripted
 * back-end; the program then polls that back-end for keys until a ProgramEnd is thrown, which
 * Ending turns into a value. The Require functions judge that value together with the screen of
 * the current machine, so they have to be called while the Process is still alive.
 */
#include "tests/fuzz/harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "console/pc/cp437.h"
#include "console/pc/printer.h"
#include "shell/error_trap.h"
#include "shell/start_up.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

// Keeps only the length of the longest line, in the back-end that owns the script, and drops the
// bytes. It holds a reference to that back-end, so it must not outlive it.
class CountingPrinter : public console::PrinterSink {
 public:
  explicit CountingPrinter(ScriptBackend& keys) : keys_(keys) {}
  void Line(std::string_view bytes) override {
    keys_.longest_printed = std::max(keys_.longest_printed, bytes.size());
  }

 private:
  ScriptBackend& keys_;
};

}  // namespace

void Fault(std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "FAULT: %s\n", console::VisibleText(what).c_str());
  if (!detail.empty()) std::fprintf(stderr, "  %s\n", console::VisibleText(detail).c_str());
  // abort need not flush open streams, so the report is pushed out first.
  std::fflush(stderr);
  std::abort();
}

ScriptBackend::ScriptBackend(console::Machine& machine) : machine_(machine) {
  machine.SetBackend(this);
  machine.printer().sink = std::make_unique<CountingPrinter>(*this);
}

// The machine outlives this object and points to it twice, as back-end and through the printer
// sink's reference; both are cut here. A back-end installed since then is left in place.
ScriptBackend::~ScriptBackend() {
  if (machine_.backend() == this) machine_.SetBackend(nullptr);
  machine_.printer().sink.reset();
}

ScriptBackend& ScriptBackend::Type(std::string_view text) {
  for (char c : text) script_.emplace_back(console::Key(1, c));
  return *this;
}

ScriptBackend& ScriptBackend::Press(const console::Key& key) {
  script_.emplace_back(key);
  return *this;
}

ScriptBackend& ScriptBackend::Then(std::function<void()> step) {
  script_.emplace_back(std::move(step));
  return *this;
}

// Steps run inside the poll that follows them: after Type("a").Then(f).Type("b"), the first poll
// returns a, the second runs f and then returns b. Each entry is taken off the queue before it
// runs, so a step may itself add to the script.
std::optional<console::Key> ScriptBackend::PollKey() {
  while (!script_.empty()) {
    auto step = std::move(script_.front());
    script_.pop_front();
    if (auto* key = std::get_if<console::Key>(&step)) return std::move(*key);
    std::get<std::function<void()>>(step)();
  }
  if (more) {
    if (std::optional<console::Key> key = more()) return key;
  }
  console::EndProgram(kKeysEnded, "the keys ran out");
}

const std::vector<std::pair<std::string, std::string>>& InstalledFiles() {
  static const std::vector<std::pair<std::string, std::string>> files = [] {
    std::vector<std::pair<std::string, std::string>> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(KOLVANDRA_DATA_BUILD_DIR)) {
      if (!entry.is_regular_file()) continue;
      const std::string name = entry.path().filename().string();
      std::ifstream in(entry.path(), std::ios::binary);
      std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      // The date in the installed PREVDATA is replaced by a fixed one, so that runs do not depend
      // on when the data was built.
      if (name == "PREVDATA") bytes = std::string(kPrevdataLine) + "\r\n\x1A";
      found.emplace_back(name, std::move(bytes));
    }
    // Catches a directory that exists but lacks the data; a missing one already throws from the
    // iterator.
    if (found.size() < 5) Fault("the installed data files are not in " KOLVANDRA_DATA_BUILD_DIR);
    return found;
  }();
  return files;
}

std::unique_ptr<console::env::MemoryEnv> InstalledEnv() {
  auto env = std::make_unique<console::env::MemoryEnv>();
  env->MakeDirectories(std::string(kDataDirectory));
  for (const auto& [name, bytes] : InstalledFiles()) env->Put(DataPath(name), bytes);
  return env;
}

std::string DataPath(std::string_view name) {
  return std::string(kDataDirectory) + "/" + std::string(name);
}

std::string ReadData(const console::env::MemoryEnv& env, std::string_view name) {
  return env.Get(DataPath(name)).value_or("");
}

void WriteData(console::env::MemoryEnv& env, std::string_view name, std::string_view bytes) {
  env.Put(DataPath(name), bytes);
}

Process::Process(console::env::MemoryEnv& env)
    : machine_(std::make_unique<console::Machine>(env)),
      disk_(std::make_unique<console::dos::Disk>()),
      machine_scope_(std::make_unique<console::MachineScope>(*machine_)),
      disk_scope_(std::make_unique<console::dos::DiskScope>(*disk_)),
      keys_(std::make_unique<ScriptBackend>(*machine_)) {
  machine_->SetDataDirectory(std::string(kDataDirectory));
  machine_->SetDate(std::string(kToday));
  machine_->SetEquipmentByte(0x20);  // colour: the 40-column layout
}

// The back-end detaches itself from the machine, so it has to go before the machine does.
Process::~Process() { keys_.reset(); }

console::ProgramEnd Process::Run() {
  std::optional<console::ProgramEnd> end = Ending([this] { shell::StartUp(run_); });
  if (!end) Fault("start-up returned");
  return *end;
}

// Unlike in Run, a body that returns is a success here and gives status 0 with an empty message.
console::ProgramEnd Process::RunWithErrorTrap(int location, const std::function<void()>& body) {
  console::OnError(&shell::ErrorTrap);
  console::SetLocation(location);
  return Ending(body).value_or(console::ProgramEnd{0, {}});
}

// Only ProgramEnd is caught; any other exception passes through to the caller.
std::optional<console::ProgramEnd> Ending(const std::function<void()>& body) {
  try {
    body();
  } catch (const console::ProgramEnd& end) {
    return end;
  }
  return std::nullopt;
}

void RequireUsableOrHandled(const console::ProgramEnd& end) {
  if (end.status == 0 || end.status == kKeysEnded) return;
  if (end.status != 1) Fault("the program ended with an unexpected status", end.message);
  // The handler leaves its message or the two numbers on an 80-column screen in grey.
  const console::Machine& m = console::machine();
  if (m.screen().text.width != 80 || m.screen().text.fg != 7)
    Fault("the error handler's screen is missing", end.message);
  if (end.message.find("(error ") == std::string::npos ||
      end.message.find(" at location ") == std::string::npos)
    Fault("the standard-error line does not give the error and the location", end.message);
}

void RequireUsableOrNamed(const console::ProgramEnd& end,
                          std::initializer_list<std::string> names) {
  RequireUsableOrHandled(end);
  if (end.status == 0 || end.status == kKeysEnded) return;
  for (const std::string& name : names) {
    // The colon must follow the name directly, and an empty name is skipped because it would match
    // any message holding a colon and a blank.
    if (!name.empty() && end.message.find(name + ": ") != std::string::npos) return;
  }
  std::string expected;
  for (const std::string& name : names) expected += " \"" + name + "\"";
  Fault("the standard-error line names none of the files:" + expected, end.message);
}

// A lone 0x1A is well formed with 0 lines, and "a\r\nb\r\n\x1A" gives 2. "a\x1A" fails because its
// last line is not ended. On failure lines holds the count reached so far.
bool WellFormedTextFile(std::string_view text, int& lines) {
  lines = 0;
  if (text.empty() || text.back() != '\x1A') return false;
  text.remove_suffix(1);
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos) return false;
    const std::string_view line = text.substr(0, end);
    // The search stops at the first CR LF pair, so a stray CR, LF or 0x1A before it is still in
    // the line: "a\r\r\n" leaves "a\r" and is refused.
    if (line.find_first_of("\r\n\x1A") != std::string_view::npos) return false;
    ++lines;
    text.remove_prefix(end + 2);
  }
  return true;
}

}  // namespace fuzz
