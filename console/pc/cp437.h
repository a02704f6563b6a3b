// Code page 437 and Unicode: the glyph of every byte, and the byte of a typed character.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace console {

// The glyph of a CP437 byte, all 256 of them (0x01 is U+263A, 0x7F is U+2302; 0x00 a blank).
char32_t Cp437ToUnicode(std::uint8_t byte);
// The bytes as UTF-8 glyphs (no byte is passed through as a control code).
std::string Cp437ToUtf8(std::string_view bytes);
// An ASCII stand-in for the glyph of a byte, for a terminal without UTF-8.
char Cp437ToAscii(std::uint8_t byte);
// The CP437 byte of a typed character: printable characters only (32-126 and 128-255);
// typographic quotes map to ' and "; nothing for a character without a CP437 form or for the
// glyph of a control byte.
std::optional<std::uint8_t> TypedToCp437(char32_t character);

// Bytes as visible text for a line on standard error (or any line a terminal shows): printable
// ASCII as it is, every other byte as \xHH, so that nothing read from a file or typed can
// become a terminal control sequence there.
std::string VisibleText(std::string_view bytes);
// The case of the ASCII letters alone, as the PC's names and the command line fold it: every
// other byte (code page 437's own letters among them) stays as it is.
constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string AsciiUpper(std::string_view text);
std::string AsciiLower(std::string_view text);

// One message line on standard error (`err`), flushed: "kolvandra: " and the line as visible
// text.
void ReportLine(std::ostream& err, std::string_view line);

}  // namespace console
