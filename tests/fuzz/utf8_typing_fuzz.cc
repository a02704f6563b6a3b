// UTF-8 typed at the terminal, any bytes: the code page 437 byte of each character, and the
// answer line input builds from them.
//
// Every glyph the screen shows types back as its byte; a valid character becomes its byte or a
// beep, never a control byte; an invalid sequence beeps; a line typed holds no control byte and
// at most 255 characters.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/pc/console.h"
#include "console/pc/cp437.h"
#include "console/terminal/key_decoder.h"
#include "tests/fuzz/harness.h"

namespace {

using console::terminal::KeyDecoder;
using console::terminal::KeyEvent;

// The code points of valid UTF-8 (no overlong form, no surrogate, nothing past U+10FFFF), or
// nothing for invalid input.
std::optional<std::vector<char32_t>> CodePoints(std::string_view bytes) {
  std::vector<char32_t> points;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > bytes.size()) return std::nullopt;
    char32_t c = length == 1 ? b : b & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (next & 0x3F);
    }
    const char32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < lowest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    points.push_back(c);
    i += length;
  }
  return points;
}

std::vector<KeyEvent> Decode(std::string_view bytes) {
  KeyDecoder decoder(/*utf8=*/true);
  decoder.Feed(bytes, KeyDecoder::Clock::time_point{});
  std::vector<KeyEvent> events;
  const auto later = KeyDecoder::Clock::time_point{} + std::chrono::seconds(1);
  while (std::optional<KeyEvent> event = decoder.Next(later)) events.push_back(*event);
  return events;
}

bool Printable(std::uint8_t b) { return b >= 0x20 && b != 0x7F; }

// The characters that type a byte other than the one whose glyph they are.
bool Alternate(char32_t c) {
  return c == U'\u2018' || c == U'\u2019' || c == U'\u201C' || c == U'\u201D' || c == U'\u03B2' ||
         c == U'\u03BC';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The glyphs of the bytes, typed, give the bytes back (control bytes' glyphs beep).
  std::string printable;
  for (char c : bytes) {
    if (Printable(static_cast<std::uint8_t>(c))) printable += c;
  }
  const std::vector<KeyEvent> glyphs = Decode(console::Cp437ToUtf8(printable));
  fuzz::Require(glyphs.size() == printable.size(), "a glyph does not type as one key");
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    if (glyphs[i].kind != KeyEvent::Kind::kKey || glyphs[i].key != printable.substr(i, 1))
      fuzz::Fault("a glyph does not type back as its byte", printable.substr(i, 1));
  }

  // Valid UTF-8 without control characters: one key or one beep per character.
  if (std::optional<std::vector<char32_t>> points = CodePoints(bytes)) {
    bool plain = true;
    for (char32_t c : *points) plain = plain && c >= 0x20 && c != 0x7F;
    if (plain) {
      const std::vector<KeyEvent> events = Decode(bytes);
      fuzz::Require(events.size() == points->size(), "a character is not one key or one beep");
      for (std::size_t i = 0; i < events.size(); ++i) {
        const char32_t c = (*points)[i];
        const std::optional<std::uint8_t> byte = console::TypedToCp437(c);
        if (!byte) {
          fuzz::Require(events[i].kind == KeyEvent::Kind::kBeep, "a character of no byte is typed");
          continue;
        }
        fuzz::Require(Printable(*byte), "a character types a control byte");
        fuzz::Require(console::Cp437ToUnicode(*byte) == c || Alternate(c),
                      "a character types a byte of another glyph");
        fuzz::Require(events[i].kind == KeyEvent::Kind::kKey &&
                          events[i].key == std::string(1, static_cast<char>(*byte)),
                      "the decoder types another byte than the character's");
      }
    }
  }

  // The keys as line input takes them: the answer holds printable bytes, 255 at most. (A few
  // hundred keys fill any answer; more would only make the replay slow.)
  auto env = fuzz::InstalledEnv();
  fuzz::Process process(*env);
  int keys = 0;
  for (const KeyEvent& event : Decode(bytes)) {
    if (event.kind != KeyEvent::Kind::kKey || event.key == "\r") continue;
    process.keys().Press(event.key);
    if (++keys == 600) break;
  }
  process.keys().Type("\r");
  std::string answer;
  const std::optional<console::ProgramEnd> end =
      fuzz::Ending([&answer] { answer = console::LineInput("? "); });
  if (end) fuzz::Fault("line input ended the program", end->message);
  fuzz::Require(answer.size() <= 255, "an answer of more than 255 characters");
  for (char c : answer)
    fuzz::Require(Printable(static_cast<std::uint8_t>(c)), "a control byte typed");
  return 0;
}
