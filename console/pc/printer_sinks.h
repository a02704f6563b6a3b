// The printer's sinks: a file or device that every line is appended to, or a command's pipe.
#pragma once

#include <chrono>
#include <memory>
#include <string_view>

#include "console/pc/printer.h"

namespace console {

// A printer that takes nothing for this long does not answer (error 24).
inline constexpr std::chrono::milliseconds kPrinterTimeout{10000};

// `target`: a path ("" means PRINTER.TXT in the data directory), or "|COMMAND" for a command
// run through /bin/sh, started at the first line and closed after each form feed. A command is
// judged by how it ended, never by when: the outcome of a run does not depend on timing. A
// command that takes no byte, or does not end once its input is closed, within `timeout` does
// not answer (24; it is stopped); a file or device waits as long as its Env lets it. An end
// signal cuts every wait short and ends the program.
std::unique_ptr<PrinterSink> MakePrinterSink(std::string_view target,
                                             std::chrono::milliseconds timeout = kPrinterTimeout);

}  // namespace console
