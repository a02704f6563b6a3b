// Where printed lines go: PRINTER.TXT (or another file or device), a command's pipe, or memory.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace console {

class PrinterSink {
 public:
  virtual ~PrinterSink() = default;
  // One printed line of CP437 bytes, without its line end ("\f" alone for a form feed). A
  // failure is reported through Fail(): 24 when the printer cannot be opened or started, 27 when
  // a write fails for lack of space, 25 for any other write failure.
  virtual void Line(std::string_view bytes) = 0;
  // The end of the program: a pipe is closed.
  virtual void Finish() {}
};

// `target`: a path ("" means PRINTER.TXT in the data directory), or "|COMMAND" for a command
// run through /bin/sh, started at the first line and closed after each form feed.
std::unique_ptr<PrinterSink> MakePrinterSink(std::string_view target);

}  // namespace console
