// The terminal back-end: shows the machine's screens in a Unix terminal and delivers the keys
// typed there. The terminal's description comes from terminfo; the drawing is our own renderer,
// which sends only what changed, in one write a frame.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/pc/backend.h"
#include "console/pc/machine.h"

namespace console::terminal {

// Before the terminal opens: SIGPIPE ignored (a closed printer pipe is reported by the write);
// SIGINT, SIGTERM and SIGHUP noted (NoteEndSignal): the next key wait ends the program with status
// 128 + the signal, so that it never stops between two writes of one step; every other signal that
// ends a process restores the terminal first and then ends it as that signal does; SIGTSTP stops
// the program with the terminal restored and takes it over again when continued; a change of
// size and a continue wake a key wait at once.
void InstallSignalHandlers();

class Terminal : public Backend {
 public:
  // Takes over the terminal on standard input and output: alternate screen, raw input without
  // echo, cursor hidden; a signal that ends the program restores it. Nothing (and `error` says
  // why) when they are not a terminal, or not one that can place the cursor: then the terminal
  // is left untouched.
  // It shows `machine` and delivers its keys.
  static std::unique_ptr<Terminal> Open(Machine& machine, std::string* error);
  // Whether Open would find a terminal it can use, without taking it over; `error` says why not.
  static bool Usable(std::string* error);
  ~Terminal() override;  // restores the terminal

  // Shows the current screen a last time, then restores the terminal: plain attributes, normal
  // screen, cursor shown, echo and line mode on. Safe to call more than once; after it the
  // back-end draws nothing more.
  void Restore();

  // The colours the terminal can show: 0 (none), 8 or 16.
  int Colours() const;

  // Waits for input without a timer: only a key, a signal, a change of size or the end of an
  // escape sequence's pause wakes it.
  std::optional<Key> PollKey() override;
  std::optional<Key> TakeTypedKey() override;
  void Beep() override;
  void ScreenChanged() override;
  void Present() override;

  struct Impl;

 private:
  explicit Terminal(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace console::terminal
