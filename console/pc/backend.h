// What a back-end does for the machine: deliver keys, show the models, sound the beep.
#pragma once

#include <optional>

#include "console/pc/console.h"

namespace console {

class Backend {
 public:
  virtual ~Backend() = default;

  // The next key the user pressed, or nothing when none is waiting. Called by Inkey in the
  // loops that wait for a key: a back-end brings the display up to date first and may block
  // until something happens (a key, a signal, a change of size). F12 and the keys of bindings are
  // delivered like any other key; the machine handles them. A back-end that can deliver no more
  // keys ends the program (EndProgram).
  virtual std::optional<Key> PollKey() = 0;

  // Keys typed so far that PollKey would deliver, without waiting; the machine calls it before
  // a binding is enabled, so that keys pressed earlier arrive as plain keys.
  virtual std::optional<Key> TakeTypedKey() { return std::nullopt; }

  virtual void Beep() = 0;

  // The model changed during long work; the back-end may bring the display up to date, at most
  // about 30 times a second. Must cost next to nothing when it does not redraw.
  virtual void ScreenChanged() {}

  // Brings the display up to date now: the console calls it before the program blocks other
  // than in a key wait (writing a printer line, which may wait on a slow printer), so that what
  // the user sees is the screen the program waits on. Costs next to nothing when nothing
  // changed.
  virtual void Present() {}
};

}  // namespace console
