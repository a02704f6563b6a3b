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
  // failure is reported through Fail(): 24 when the printer cannot be opened or started (a
  // command the shell cannot find or execute included), 27 when a write fails for lack of space,
  // 25 for any other write failure and for a command that fails (see Finish).
  virtual void Line(std::string_view bytes) = 0;
  // The end of the program: a pipe is closed, and a command that ended with a non-zero status or
  // left lines unread is reported through Fail() as at a line, so it may end the program.
  virtual void Finish() {}
};

// `target`: a path ("" means PRINTER.TXT in the data directory), or "|COMMAND" for a command
// run through /bin/sh, started at the first line and closed after each form feed. A command is
// judged by how it ended, never by when: the outcome of a run does not depend on timing.
std::unique_ptr<PrinterSink> MakePrinterSink(std::string_view target);

}  // namespace console
