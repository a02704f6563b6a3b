// LPRINT: the print rules on 80-column printer lines. Each finished line goes to the printer
// sink as it is (the sink draws every byte but the form feed as its glyph).
#include "console/pc/printer.h"

#include <algorithm>
#include <string>

#include "console/pc/backend.h"
#include "console/pc/console.h"
#include "console/pc/machine.h"
#include "console/pc/own_files.h"
#include "console/pc/print_formatter.h"
#include "console/pc/screen.h"

namespace console {
namespace {

constexpr int kPrinterWidth = 80;

// A printer may keep the program waiting (a slow device, a FIFO nobody reads, a command that
// takes its time): the screen is shown first, so the user sees what the program waits on.
void Send(std::string_view line) {
  Machine& m = machine();
  PrinterSink* sink = m.printer().sink.get();
  if (sink == nullptr) return;
  if (m.backend()) m.backend()->Present();
  sink->Line(line);
}

class PrinterDevice : public PrintDevice {
 public:
  int Width() const override { return kPrinterWidth; }
  int Column() const override { return static_cast<int>(machine().printer().line.size()) + 1; }

  void Write(std::uint8_t byte) override {
    Machine& m = machine();
    std::string& pending = m.printer().line;
    switch (byte) {
      case 9: {
        const int next = (static_cast<int>(pending.size()) / 8 + 1) * 8;
        const int blanks = std::min(next, kPrinterWidth) - static_cast<int>(pending.size());
        for (int n = 0; n < blanks; ++n) Write(' ');
        return;
      }
      case 10:
      case 13:
        LineEnd();
        return;
      case 12:
        // A form feed is a line of its own; the line end that follows it is its own.
        if (!pending.empty()) Finish();
        Send("\f");
        m.printer().just_wrapped = true;
        Sync();
        return;
      default:
        pending.push_back(static_cast<char>(byte));
        m.printer().just_wrapped = false;
        if (static_cast<int>(pending.size()) == kPrinterWidth) {
          Finish();
          m.printer().just_wrapped = true;
        }
        Sync();
        return;
    }
  }

  void LineEnd() override {
    Machine& m = machine();
    if (m.printer().just_wrapped) {
      m.printer().just_wrapped = false;
      return;
    }
    Finish();
  }

 private:
  static void Finish() {
    std::string line;
    line.swap(machine().printer().line);
    Sync();
    Send(line);
  }
  static void Sync() {
    Machine& m = machine();
    m.printer().column = static_cast<int>(m.printer().line.size()) + 1;
  }
};

}  // namespace

void ClosePrinter() {
  if (machine().printer().sink) machine().printer().sink->Finish();
}

void CheckPrinterFile() {
  Machine& m = machine();
  const std::string file = m.printer().sink ? m.printer().sink->File() : "";
  if (file.empty()) return;
  if (const std::string own = OwnFileAt(file); !own.empty())
    Fail(kBadFileName, file, file + " is the program's own file " + own);
}

void LPrintItems(std::initializer_list<PrintItem> items) {
  PrinterDevice device;
  PrintOn(device, items);
}

}  // namespace console
