/*
 * Turns the raw bytes of a terminal into PC key events, one at a time. Feed adds bytes to a single
 * buffer and notes when they came; Next hands the front of that buffer to the escape or the text
 * branch. A branch that needs more input returns nothing and leaves the buffer as it is; otherwise
 * Consume removes the bytes of the event, so a caller repeats Next until it yields nothing. Once
 * kEscTimeout has passed since the last byte, each branch settles on an event, and Deadline tells
 * when that will be.
 */
#include "console/terminal/key_decoder.h"

#include <cstdint>

#include "console/pc/cp437.h"
#include "console/pc/utf8.h"

namespace console::terminal {
namespace {

constexpr char kEsc = '\x1b';
// A CSI sequence longer than this is garbage, not a key.
constexpr std::size_t kMaxSequence = 32;

KeyEvent KeyOf(Key key) { return KeyEvent{KeyEvent::Kind::kKey, std::move(key)}; }
KeyEvent Refused() { return KeyEvent{KeyEvent::Kind::kBeep, {}}; }
KeyEvent Byte(char c) { return KeyOf(Key(1, c)); }

// The keys of the CSI forms ESC [ n ~ (vt220, xterm, linux, tmux, rxvt).
std::optional<Key> TildeKey(int n) {
  // The numbering skips 16 and 22, hence the two offsets: 15 gives F5, 17 gives F6 and 21 gives
  // F10.
  switch (n) {
    case 1:
    case 7:
      return Extended(kScanHome);
    case 2:
      return Extended(kScanIns);
    case 3:
      return Extended(kScanDel);
    case 4:
    case 8:
      return Extended(kScanEnd);
    case 5:
      return Extended(kScanPgUp);
    case 6:
      return Extended(kScanPgDn);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return FKey(n - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return FKey(n - 11);
    case 23:
      return Extended(kScanF11);
    case 24:
      return Extended(kScanF12);
    default:
      return std::nullopt;
  }
}

// The keys named by the final letter of a CSI or SS3 sequence; modifiers are ignored, so
// Ctrl-Left or Shift-F1 arrive as Left and F1.
std::optional<Key> LetterKey(char final) {
  // clang-format off
  switch (final) {
    case 'A': return Extended(kScanUp);
    case 'B': return Extended(kScanDown);
    case 'C': return Extended(kScanRight);
    case 'D': return Extended(kScanLeft);
    case 'H': return Extended(kScanHome);
    case 'F': return Extended(kScanEnd);
    case 'P': return FKey(1);
    case 'Q': return FKey(2);
    case 'R': return FKey(3);
    case 'S': return FKey(4);
    case 'Z': return Extended(15);  // Shift-Tab
    default: return std::nullopt;
  }
  // clang-format on
}

}  // namespace

int ScanOfLetter(char letter) {
  // Indexed by distance from 'a' or 'A': 'q' and 'Q' are both at index 16 and give 16. No entry is
  // 0, so callers can take 0 as "not a letter".
  static constexpr std::uint8_t kScans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                              49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (letter >= 'a' && letter <= 'z') return kScans[letter - 'a'];
  if (letter >= 'A' && letter <= 'Z') return kScans[letter - 'A'];
  return 0;
}

KeyDecoder::KeyDecoder(bool utf8) : utf8_(utf8) {
  // The linux console's F1-F5.
  for (int n = 1; n <= 5; ++n) {
    // These must be in the table: DecodeCsi would take the second [ as the final byte, beep, and
    // leave the letter behind as typed text.
    sequences_.emplace(std::string("\x1b[[") + static_cast<char>('A' + n - 1), FKey(n));
  }
}

void KeyDecoder::AddSequence(std::string_view sequence, const Key& key) {
  // DecodeEscape searches by the first two bytes held, so a shorter entry could never match.
  if (sequence.size() < 2 || sequence[0] != kEsc) return;
  sequences_.insert_or_assign(std::string(sequence), key);
}

void KeyDecoder::Feed(std::string_view bytes, Clock::time_point now) {
  // An empty read must not renew last_byte_, or it would put off the timeout of the bytes held.
  if (bytes.empty()) return;
  pending_.append(bytes);
  last_byte_ = now;
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::Deadline() const {
  if (pending_.empty()) return std::nullopt;
  return last_byte_ + kEscTimeout;
}

std::optional<KeyEvent> KeyDecoder::Next(Clock::time_point now) {
  if (pending_.empty()) return std::nullopt;
  return DecodeFront(now - last_byte_ >= kEscTimeout);
}

std::optional<KeyEvent> KeyDecoder::DecodeFront(bool timed_out) {
  if (pending_[0] == kEsc) return DecodeEscape(timed_out);
  return DecodeText(timed_out);
}

KeyEvent KeyDecoder::Consume(std::size_t n, KeyEvent event) {
  pending_.erase(0, n);
  return event;
}

std::optional<KeyEvent> KeyDecoder::DecodeEscape(bool timed_out) {
  if (pending_.size() == 1) {
    if (!timed_out) return std::nullopt;
    return Consume(1, Byte(kEsc));
  }

  // The sequences named in the table (terminfo's and the linux console's) come first.
  const std::string* longest = nullptr;
  // The map is sorted, so the entries that share the first two bytes held stand together, and
  // lower_bound finds the first of them.
  for (auto it = sequences_.lower_bound(std::string_view(pending_).substr(0, 2));
       it != sequences_.end() && it->first.compare(0, 2, pending_, 0, 2) == 0; ++it) {
    const std::string& seq = it->first;
    if (seq.size() > pending_.size()) {
      // A longer entry that begins with all the bytes held makes the decoder wait, even when a
      // shorter one already matches; after the timeout the shorter one is taken.
      if (!timed_out && seq.compare(0, pending_.size(), pending_) == 0) return std::nullopt;
    } else if (pending_.compare(0, seq.size(), seq) == 0) {
      if (longest == nullptr || seq.size() > longest->size()) longest = &seq;
    }
  }
  if (longest != nullptr) {
    std::size_t n = longest->size();
    return Consume(n, KeyOf(sequences_.find(*longest)->second));
  }

  const char second = pending_[1];
  if (second == '[') return DecodeCsi(timed_out);
  if (second == 'O') return DecodeSs3(timed_out);
  // Alt-O does not get here, as O opens SS3; DecodeSs3 settles it. With two Esc bytes before [A,
  // the first comes out as the Esc key and the rest decodes as Up on the next call.
  if (int scan = ScanOfLetter(second)) return Consume(2, KeyOf(Extended(scan)));
  // Esc followed at once by something else: the Esc key, then that input on its own.
  return Consume(1, Byte(kEsc));
}

std::optional<KeyEvent> KeyDecoder::DecodeCsi(bool timed_out) {
  // CSI: parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, one final byte 0x40-0x7E.
  std::size_t i = 2;
  while (i < pending_.size() && pending_[i] >= 0x20 && pending_[i] <= 0x3F) ++i;
  if (i >= pending_.size()) {
    if (i > kMaxSequence || timed_out) return Consume(pending_.size(), Refused());
    return std::nullopt;
  }
  char final = pending_[i];
  // The odd byte stays held, to begin the next event: Esc [ 1 Esc [ A beeps, then gives Up.
  if (final < 0x40 || final > 0x7E) return Consume(i, Refused());
  // A view into pending_: it must not be read after Consume erases those bytes.
  std::string_view params = std::string_view(pending_).substr(2, i - 2);
  std::optional<Key> key;
  if (params.empty() || (params[0] >= '0' && params[0] <= '9') || params[0] == ';') {
    if (final == '~') {
      int n = 0;
      for (char c : params) {
        // Only the first number picks the key: 3;5~ stops at the semicolon and gives Del.
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        // No key has a number this high, and stopping here keeps a long run of digits from
        // overflowing n.
        if (n > 1000) break;
      }
      key = TildeKey(n);
    } else {
      key = LetterKey(final);
    }
  }
  return Consume(i + 1, key ? KeyOf(*key) : Refused());
}

std::optional<KeyEvent> KeyDecoder::DecodeSs3(bool timed_out) {
  // SS3 (application cursor keys, F1-F4), perhaps with a modifier digit before the letter.
  std::size_t i = 2;
  while (i < pending_.size() && pending_[i] >= '0' && pending_[i] <= '9') ++i;
  if (i >= pending_.size()) {
    if (!timed_out) return std::nullopt;
    // Alt-O sends the same two bytes that open SS3, so only the pause tells them apart.
    if (i == 2) return Consume(2, KeyOf(Extended(ScanOfLetter('O'))));  // Alt-O
    return Consume(i, Refused());
  }
  char final = pending_[i];
  if (final == 'M') return Consume(i + 1, Byte('\r'));  // keypad Enter
  std::optional<Key> key = LetterKey(final);
  return Consume(i + 1, key ? KeyOf(*key) : Refused());
}

std::optional<KeyEvent> KeyDecoder::DecodeText(bool timed_out) {
  auto b = static_cast<std::uint8_t>(pending_[0]);
  switch (b) {
    case 3:
      return Consume(1, KeyEvent{KeyEvent::Kind::kInterrupt, {}});
    case 26:
      return Consume(1, KeyEvent{KeyEvent::Kind::kSuspend, {}});
    case '\r':
      // A pasted CR LF is one Enter.
      return Consume(pending_.size() > 1 && pending_[1] == '\n' ? 2 : 1, Byte('\r'));
    case '\n':
      return Consume(1, Byte('\r'));
    case 8:
    case 127:
      return Consume(1, Byte('\b'));
    case '\t':
      return Consume(1, Byte('\t'));
    default:
      break;
  }
  if (b < 0x20) return Consume(1, Refused());
  if (b < 0x80) return Consume(1, Byte(static_cast<char>(b)));

  // Latin-1 bytes equal their Unicode code points, so 0xE9 is already U+00E9 and needs no
  // decoding.
  char32_t character = b;
  std::size_t length = 1;
  if (utf8_) {
    const Utf8Character read = DecodeUtf8(pending_);
    switch (read.kind) {
      case Utf8Character::Kind::kIncomplete:
        if (timed_out) return Consume(pending_.size(), Refused());
        return std::nullopt;
      case Utf8Character::Kind::kInvalid:
        return Consume(read.length, Refused());
      case Utf8Character::Kind::kWhole:
        character = read.character;
        length = read.length;
        break;
    }
  }
  std::optional<std::uint8_t> byte = TypedToCp437(character);
  if (!byte) return Consume(length, Refused());
  return Consume(length, Byte(static_cast<char>(*byte)));
}

}  // namespace console::terminal
