#include "tests/support/headless.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <utility>

#include "console/dos/disk.h"
#include "console/env/end_signal.h"
#include "console/env/memory_env.h"
#include "console/pc/errors.h"
#include "console/pc/printer.h"

namespace console {
namespace {

class MemoryPrinter : public PrinterSink {
 public:
  explicit MemoryPrinter(std::vector<std::string>& lines) : lines_(lines) {}
  void Line(std::string_view bytes) override { lines_.emplace_back(bytes); }

 private:
  std::vector<std::string>& lines_;
};

std::string RowOf(const TextScreen& text, int row) {
  std::string line;
  for (int c = 1; c <= text.width; ++c) line.push_back(static_cast<char>(text.at(row, c).ch));
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

std::unique_ptr<console::env::Env> test_env;
// The test's run: its machine and disk, made current while they live.
struct TestRun {
  explicit TestRun(env::Env& env) : machine(env), machine_scope(machine), disk_scope(disk) {}
  Machine machine;
  dos::Disk disk;
  MachineScope machine_scope;
  dos::DiskScope disk_scope;
};
std::unique_ptr<TestRun> test_run;
std::unique_ptr<Headless> test_headless;

}  // namespace

Headless::Headless(Machine& machine) : machine_(machine) {
  machine.SetBackend(this);
  machine.printer().sink = std::make_unique<MemoryPrinter>(printer_lines);
}

Headless::~Headless() {
  // A script left over fails the test that runs, unless it was skipped or already stopped by a
  // fatal failure.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!script_.empty() && test != nullptr && !test->result()->Skipped() &&
      !::testing::Test::HasFatalFailure()) {
    std::size_t keys = 0;
    for (const auto& step : script_) keys += std::holds_alternative<Key>(step) ? 1 : 0;
    ADD_FAILURE() << "the script was not used up: " << keys << " keys never read, "
                  << script_.size() - keys << " checks never reached";
  }
  if (machine_.backend() == this) machine_.SetBackend(nullptr);
  machine_.printer().sink.reset();
}

Headless& Headless::Type(std::string_view text) {
  for (char c : text) script_.emplace_back(Key(1, c));
  return *this;
}

Headless& Headless::Press(const Key& key) {
  script_.emplace_back(key);
  return *this;
}

Headless& Headless::Then(std::function<void()> check) {
  script_.emplace_back(std::move(check));
  return *this;
}

std::optional<Key> Headless::PollKey() {
  // As the terminal does: a noted SIGINT, SIGTERM or SIGHUP ends the program at its key wait.
  if (const int signal = console::env::EndSignal()) EndProgram(128 + signal);
  while (!script_.empty()) {
    auto step = std::move(script_.front());
    script_.pop_front();
    if (Key* key = std::get_if<Key>(&step)) return std::move(*key);
    std::get<std::function<void()>>(step)();
  }
  EndProgram(kScriptEnded, "script ended");
}

console::env::Env& TestEnv() {
  if (!test_env) test_env = std::make_unique<console::env::MemoryEnv>();
  return *test_env;
}

console::env::MemoryEnv& TestMemoryEnv() {
  auto* env = dynamic_cast<console::env::MemoryEnv*>(&TestEnv());
  if (env == nullptr) {
    ADD_FAILURE() << "the test's file system is not the in-memory one";
    std::abort();
  }
  return *env;
}

void UseTestEnv(std::unique_ptr<console::env::Env> env) {
  test_headless.reset();
  test_run.reset();
  test_env = std::move(env);
}

void SetDataDirectory(const std::string& path) { machine().SetDataDirectory(path); }

Headless& UseHeadless() { return NewTestMachine(/*carry_over=*/true); }

Headless& NewTestMachine(bool carry_over) {
  std::string data_directory = ".";
  std::array<std::string, 4> drive_directories;
  std::string date;
  int equipment_byte = 0;
  const bool carried = test_run && carry_over;
  if (carried) {
    data_directory = test_run->machine.data_directory();
    drive_directories = test_run->disk.drive_directories;
    date = test_run->machine.date();
    equipment_byte = test_run->machine.equipment_byte();
  }
  test_headless.reset();
  test_run.reset();
  test_run = std::make_unique<TestRun>(TestEnv());
  if (carried) {
    Machine& machine = test_run->machine;
    machine.SetDataDirectory(data_directory);
    test_run->disk.drive_directories = drive_directories;
    machine.SetDate(date);
    machine.SetEquipmentByte(equipment_byte);
  }
  test_headless = std::make_unique<Headless>(test_run->machine);
  return *test_headless;
}

std::vector<std::string> Rows() {
  std::vector<std::string> rows;
  for (int r = 1; r <= kRows; ++r) rows.push_back(RowOf(machine().screen().text, r));
  return rows;
}

std::string RowText(int row) { return RowOf(machine().screen().text, row); }

namespace {

// Every test starts on a machine of its own in its power-on state, and ends with its script used
// up: the machine goes at the test's end, while a failure is still the test's (the listeners'
// ends run last first, so this one's before the printer's).
class FreshMachineForEachTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    console::env::NoteEndSignal(0);
    UseTestEnv(std::make_unique<console::env::MemoryEnv>());
    NewTestMachine(/*carry_over=*/false);
  }
  void OnTestEnd(const ::testing::TestInfo&) override { UseTestEnv(nullptr); }
};

const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshMachineForEachTest);
  return true;
}();

}  // namespace

}  // namespace console
