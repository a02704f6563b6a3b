// The printer's sinks: a file or device that every line is appended to, or a command's pipe.
#pragma once

#include <memory>
#include <string_view>

#include "console/pc/printer.h"

namespace console {

// `target`: a path ("" means PRINTER.TXT in the data directory), or "|COMMAND" for a command
// run through /bin/sh, started at the first line and closed after each form feed. A command is
// judged by how it ended, never by when: the outcome of a run does not depend on timing.
std::unique_ptr<PrinterSink> MakePrinterSink(std::string_view target);

}  // namespace console
