// The key decoder, any bytes from the terminal, in chunks of any size with or without pauses
// between them, with the sequences a terminal description adds.
//
// Every event is a PC key the program can be handed (a printable byte, Enter, Backspace, Tab,
// Esc, or NUL and a known scan code), a beep or the interrupt; every byte is used up; nothing is
// held once the pause after the last byte has passed; plain ASCII text comes out as typed.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/key_decoder.h"
#include "tests/fuzz/harness.h"

namespace {

using console::terminal::KeyDecoder;
using console::terminal::KeyEvent;
using namespace std::chrono_literals;

bool KnownScan(int scan) {
  static const std::set<int> scans = [] {
    std::set<int> s = {71, 72, 73, 75, 77, 79, 80, 81, 82, 83, 133, 134, 15};
    for (int f = 59; f <= 68; ++f) s.insert(f);
    for (char letter = 'A'; letter <= 'Z'; ++letter)
      s.insert(console::terminal::ScanOfLetter(letter));
    return s;
  }();
  return scans.count(scan) != 0;
}

void CheckEvent(const KeyEvent& event) {
  switch (event.kind) {
    case KeyEvent::Kind::kBeep:
    case KeyEvent::Kind::kInterrupt:
    case KeyEvent::Kind::kSuspend:
      fuzz::Require(event.key.empty(), "a beep, an interrupt or a suspend carries a key");
      return;
    case KeyEvent::Kind::kKey:
      break;
  }
  const std::string& key = event.key;
  if (key.size() == 1) {
    const auto b = static_cast<std::uint8_t>(key[0]);
    const bool control = b < 0x20 || b == 0x7F;
    fuzz::Require(!control || b == '\r' || b == '\b' || b == '\t' || b == 0x1B,
                  "a control byte arrives as a key");
    return;
  }
  fuzz::Require(key.size() == 2 && key[0] == '\0', "a key is neither one byte nor NUL and a scan");
  fuzz::Require(KnownScan(static_cast<std::uint8_t>(key[1])), "an extended key of no PC key");
}

// Decodes `bytes` fed in chunks of `chunk` bytes (0: at once), `pause` between chunks or none.
std::vector<KeyEvent> Decode(std::string_view bytes, bool utf8, std::size_t chunk, bool pause) {
  KeyDecoder decoder(utf8);
  decoder.AddSequence("\x1bOP", console::FKey(1));
  decoder.AddSequence("\x1b[15~", console::FKey(5));
  decoder.AddSequence("\x1b[[A", console::FKey(1));
  decoder.AddSequence("\x1b[1;2Q", console::FKey(2));
  decoder.AddSequence(
      "\x1b"
      "OH",
      console::Extended(console::kScanHome));
  decoder.AddSequence("\x7f", console::Key("\b"));  // not an escape sequence: ignored
  KeyDecoder::Clock::time_point now{};
  std::vector<KeyEvent> events;
  auto drain = [&] {
    while (std::optional<KeyEvent> event = decoder.Next(now)) {
      CheckEvent(*event);
      events.push_back(*event);
      fuzz::Require(events.size() <= bytes.size(), "more events than bytes");
    }
  };
  const std::size_t step = chunk == 0 ? bytes.size() : chunk;
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    decoder.Feed(bytes.substr(at, step), now);
    drain();
    if (pause) {
      now += KeyDecoder::kEscTimeout + 1ms;
      drain();
    } else {
      now += 1ms;
    }
  }
  // Once the pause has passed everything held is decided.
  if (std::optional<KeyDecoder::Clock::time_point> deadline = decoder.Deadline()) now = *deadline;
  now += KeyDecoder::kEscTimeout;
  drain();
  fuzz::Require(!decoder.Deadline().has_value(), "bytes are held after the pause");
  fuzz::Require(!decoder.Next(now + 1h).has_value(), "an event after everything was decided");
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool utf8 = (data[0] & 1) != 0;
  const bool pause = (data[0] & 2) != 0;
  const std::size_t chunk = data[1] % 40;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  const std::vector<KeyEvent> events = Decode(bytes, utf8, chunk, pause);
  int interrupts = 0;
  for (const KeyEvent& event : events) interrupts += event.kind == KeyEvent::Kind::kInterrupt;
  int ctrl_c = 0;
  for (char c : bytes) ctrl_c += c == '\x03';
  fuzz::Require(interrupts <= ctrl_c, "an interrupt without Ctrl-C");

  // Printable ASCII alone is typed as it is, however it arrives.
  std::string ascii;
  for (char c : bytes) {
    if (c >= 0x20 && c < 0x7F) ascii += c;
  }
  const std::vector<KeyEvent> typed = Decode(ascii, utf8, chunk, pause);
  fuzz::Require(typed.size() == ascii.size(), "ASCII text does not come out key by key");
  for (std::size_t i = 0; i < typed.size(); ++i) {
    fuzz::Require(typed[i].kind == KeyEvent::Kind::kKey && typed[i].key == ascii.substr(i, 1),
                  "ASCII text does not come out as typed");
  }
  return 0;
}
