/*
 * Converts code points to UTF-8 and back by bit arithmetic, keeping no state between calls. In
 * decoding, the lead byte fixes both the length and the second byte's range, so the finished value
 * needs no check.
 */
#include "console/pc/utf8.h"

#include <cstdint>

namespace console {

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    // U+2592 becomes E2 96 92.
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

Utf8Character DecodeUtf8(std::string_view bytes) {
  using Kind = Utf8Character::Kind;
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  if (lead < 0x80) return {Kind::kWhole, lead, 1};
  std::size_t length;
  char32_t character;
  // The range of the second byte: the first's forms without overlong ones or surrogates.
  std::uint8_t low = 0x80, high = 0xBF;
  // C0 and C1 could only encode values below 0x80, so they fall through to invalid.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    character = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    character = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    // ED A0 would begin U+D800, the first surrogate.
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    character = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    // F4 90 would begin 0x110000.
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {Kind::kInvalid, 0, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    // Reached only after the earlier bytes passed, so E0 80 is invalid, not incomplete.
    if (i >= bytes.size()) return {Kind::kIncomplete, 0, i};
    const auto next = static_cast<std::uint8_t>(bytes[i]);
    // The offending byte is not counted, as it may begin the next character: E2 41 gives length 1,
    // leaving 41.
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
      return {Kind::kInvalid, 0, i};
    character = (character << 6) | (next & 0x3F);
  }
  return {Kind::kWhole, character, length};
}

}  // namespace console
