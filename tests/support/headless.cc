// The headless back-end: a key script in, the models and the printer lines out.
#include "tests/support/headless.h"

#include <memory>
#include <utility>

#include "console/pc/machine.h"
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

}  // namespace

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
  while (!script_.empty()) {
    auto step = std::move(script_.front());
    script_.pop_front();
    if (Key* key = std::get_if<Key>(&step)) return std::move(*key);
    std::get<std::function<void()>>(step)();
  }
  EndProgram(kScriptEnded, "script ended");
}

Headless& UseHeadless() {
  static std::unique_ptr<Headless> headless;
  Machine& m = machine();
  // The machine lets go of the old back-end and printer before they are destroyed.
  m.backend = nullptr;
  m.printer.reset();
  headless = std::make_unique<Headless>();
  ResetMachine();
  m.backend = headless.get();
  m.printer = std::make_unique<MemoryPrinter>(headless->printer_lines);
  return *headless;
}

std::vector<std::string> Rows() {
  std::vector<std::string> rows;
  for (int r = 1; r <= kRows; ++r) rows.push_back(RowOf(machine().text, r));
  return rows;
}

std::string RowText(int row) { return RowOf(machine().text, row); }

}  // namespace console
