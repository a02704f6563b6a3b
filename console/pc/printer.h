// The printer: LPRINT, the PC's print rules on 80-column lines, and the sink the lines go to.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "console/pc/print_item.h"

namespace console {

// LPRINT. LPrint("\f") ejects the page.
void LPrintItems(std::initializer_list<PrintItem> items);
template <class... Items>
void LPrint(const Items&... items) {
  LPrintItems({PrintItem(items)...});
}

// The end of printing: a command's pipe is closed, and a command that failed is reported
// through Fail() (see PrinterSink::Finish).
void ClosePrinter();

// A printer file (--printer PATH) that is one of the program's own files (own_files.h) is
// refused before anything is printed: its data would take in the printed lines. Reported
// through Fail() as a bad file name (64); a file that cannot be looked at is taken for none.
void CheckPrinterFile();

// Where printed lines go: PRINTER.TXT (or another file or device), a command's pipe, or memory.
class PrinterSink {
 public:
  virtual ~PrinterSink() = default;
  // One printed line of CP437 bytes, without its line end ("\f" alone for a form feed). A
  // failure is reported through Fail(): 24 when the printer cannot be opened or started (a
  // command the shell cannot find or execute included), 27 when a write fails for lack of space,
  // 25 for any other write failure and for a command that fails (see Finish).
  virtual void Line(std::string_view bytes) = 0;
  // The end of the program: a pipe is closed, and a command that ended with a non-zero status or
  // left lines unread is reported through Fail() as at a line, so it may end the program.
  virtual void Finish() {}
  // The file or device the lines are appended to, as given ("" for the default PRINTER.TXT in
  // the data directory, a command or memory).
  virtual std::string File() const { return ""; }

  // The lines lost to a printer that could not be opened or started (error 24, the program going
  // on), and why the last of them were.
  int lost_lines() const { return lost_lines_; }
  const std::string& lost_reason() const { return lost_reason_; }

 protected:
  void Lost(int lines, std::string reason) {
    if (lines <= 0) return;
    lost_lines_ += lines;
    lost_reason_ = std::move(reason);
  }

 private:
  int lost_lines_ = 0;
  std::string lost_reason_;
};

}  // namespace console
