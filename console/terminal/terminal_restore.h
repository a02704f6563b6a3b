// Restoring the terminal, when the program ends it or a signal ends the program. Everything the
// restore needs is made ready while the terminal is opened, so that the restore itself makes only
// async-signal-safe calls: one write of bytes prepared in advance and one tcsetattr.
#pragma once

#include <termios.h>

#include <optional>
#include <string>
#include <string_view>

namespace console::terminal {

// Makes every signal whose default action ends the process restore the terminal first (when it
// is armed) and then end the process by that default action, so the status is still 128 + the
// signal's number and a signal that dumps core still does. SIGINT, SIGTERM and SIGHUP are left
// to the caller (the program ends at its next key wait); SIGPIPE is ignored. A signal the
// program was started with ignored stays ignored.
void RestoreTerminalOnEndingSignals();

// Keeps the modes of the terminal on `fd` as they are now, and `bytes` to write to it when the
// terminal is restored: the terminal's own sequences that end what a full-screen program turns
// on. Call before anything changes the terminal; nothing is restored until armed. Returns the
// modes kept, or nothing when `fd` is not a terminal.
std::optional<termios> PrepareTerminalRestore(int fd, std::string_view bytes);

// From now on an ending signal writes the prepared bytes and sets the kept modes back, once.
void ArmTerminalRestore();

// Restores the terminal now, when armed, and disarms: the prepared bytes, then the kept modes,
// with every signal held off meanwhile so that none finds the terminal half restored.
void RestoreTerminal();

// The terminal has been restored otherwise: from now on an ending signal only ends the process.
void DisarmTerminalRestore();

// Makes SIGTSTP (Ctrl-Z where the terminal sends it as a signal, or another process's) stop the
// program as a terminal user expects: while the restore is armed, the terminal is restored (the
// prepared bytes, the kept modes), the process stops by SIGTSTP's default action, and when it
// is continued it takes the terminal over again (the modes it ran in, then the bytes given to
// PrepareTerminalTakeOver) and calls `on_resume`, which must be async-signal-safe. Unarmed,
// SIGTSTP only stops the process. A SIGTSTP the program was started with ignored stays ignored.
void SuspendOnStopSignal(void (*on_resume)());

// The bytes that take the terminal over again after a stop (alternate screen, plain
// attributes). Call before the restore is armed.
void PrepareTerminalTakeOver(std::string_view bytes);

// Stops the program as SIGTSTP does (the terminal restored first, taken over when continued);
// false when SIGTSTP is ignored.
bool SuspendNow();

// A terminfo string without its padding ("$<5>", "$<2*/>"), to be written as it is: padding only
// delays slow terminals, and a signal handler cannot wait.
std::string WithoutPadding(std::string_view capability);

}  // namespace console::terminal
