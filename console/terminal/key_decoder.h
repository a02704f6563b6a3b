// Terminal input bytes to PC keys: escape sequences of function and cursor keys, Alt with a
// letter, UTF-8 text as code page 437 bytes. Pure code: the caller feeds the bytes read from the
// terminal with the time they arrived and asks for the keys with the current time, so a lone Esc
// (told from the start of a sequence only by the pause after it) is decided without a terminal.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "console/pc/console.h"

namespace console::terminal {

struct KeyEvent {
  enum class Kind {
    kKey,        // `key` is a key as the poll returns it
    kBeep,       // input with no PC key (a character without a CP437 form, a control byte, an
                 // unknown sequence): dropped with a beep
    kInterrupt,  // Ctrl-C
    kSuspend,    // Ctrl-Z
  };
  Kind kind = Kind::kKey;
  Key key;
  bool operator==(const KeyEvent&) const = default;
};

class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  // How long an Esc waits for the rest of a sequence before it counts as the Esc key.
  static constexpr std::chrono::milliseconds kEscTimeout{50};

  // `utf8`: the terminal sends UTF-8; otherwise each byte from 128 up is a Latin-1 character.
  explicit KeyDecoder(bool utf8 = true);

  // A sequence the terminal's description names for a key (from terminfo), on top of the
  // built-in ones; a sequence that is not an escape sequence is ignored.
  void AddSequence(std::string_view sequence, const Key& key);

  void Feed(std::string_view bytes, Clock::time_point now);

  // The next decoded event, or nothing while the bytes held so far could still be the start of
  // a longer sequence and less than kEscTimeout passed since the last byte arrived.
  std::optional<KeyEvent> Next(Clock::time_point now);

  // When the bytes held will be decided without more input (for the caller's wait), if any.
  std::optional<Clock::time_point> Deadline() const;

 private:
  // Decodes from the front of `pending_`; `timed_out` says no more bytes will complete it.
  // Returns nothing when more bytes are needed.
  std::optional<KeyEvent> DecodeFront(bool timed_out);
  // Takes the first n bytes held, which make `event`.
  KeyEvent Consume(std::size_t n, KeyEvent event);
  std::optional<KeyEvent> DecodeEscape(bool timed_out);
  // CSI (Esc [): cursor and function keys in the ANSI forms, with or without modifiers.
  std::optional<KeyEvent> DecodeCsi(bool timed_out);
  // SS3 (Esc O): application cursor keys, F1-F4, keypad Enter.
  std::optional<KeyEvent> DecodeSs3(bool timed_out);
  std::optional<KeyEvent> DecodeText(bool timed_out);

  bool utf8_;
  std::string pending_;
  Clock::time_point last_byte_{};
  std::map<std::string, Key, std::less<>> sequences_;
};

// The PC scan code of a letter key (Alt-A 30 ... Alt-Z 44), 0 for anything else.
int ScanOfLetter(char letter);

}  // namespace console::terminal
