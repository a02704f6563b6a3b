#include "console/pc/cp437.h"

#include <array>
#include <ostream>
#include <unordered_map>

#include "console/pc/utf8.h"

namespace console {
namespace {

// The glyphs of code page 437 as the PC's display adapter draws them.
// clang-format off
constexpr std::array<char32_t, 256> kGlyphs = {
    // 0x00-0x1F: the adapter's symbols for the control bytes (0x00 shows as a blank).
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    // 0x20-0x7F: ASCII, 0x7F the house.
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 0x80-0xFF
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};
// clang-format on

// ASCII stand-ins, in the same order.
constexpr char kAscii[] =
    " ??????*#o#????*"  // 0x00-0x0F: faces, suits, bullets, notes, sun
    "><|!PS-|^v><L-^v"  // 0x10-0x1F: triangles, arrows, pilcrow, section
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?"
    "@ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmno"
    "pqrstuvwxyz{|}~^"  // 0x7F: the house
    "CueaaaaceeeiiiAA"  // 0x80: accented letters as their base letters
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    "###|++++++|+++++"  // 0xB0: shades, then box drawing as + - |
    "++++-++++++++=++"
    "+++++++++++#####"  // 0xD0: ... then blocks
    "aBGpSsutFTOd8fen"  // 0xE0: Greek and mathematical signs
    "=+><||/~o..vn2# ";
static_assert(sizeof(kAscii) == 257);

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t byte) { return kGlyphs[byte]; }

char Cp437ToAscii(std::uint8_t byte) { return kAscii[byte]; }

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 3);
  for (char b : bytes) AppendUtf8(out, kGlyphs[static_cast<std::uint8_t>(b)]);
  return out;
}

std::optional<std::uint8_t> TypedToCp437(char32_t character) {
  if (character >= 0x20 && character <= 0x7E) return static_cast<std::uint8_t>(character);
  static const std::unordered_map<char32_t, std::uint8_t> kReverse = [] {
    std::unordered_map<char32_t, std::uint8_t> map;
    for (int b = 0x80; b <= 0xFF; ++b) map.emplace(kGlyphs[b], static_cast<std::uint8_t>(b));
    // Typographic quotes as a word processor or phone keyboard types them.
    map.emplace(U'\u2018', '\'');
    map.emplace(U'\u2019', '\'');
    map.emplace(U'\u201C', '"');
    map.emplace(U'\u201D', '"');
    // The Greek letters that the PC's sharp s and micro sign also stand for.
    map.emplace(U'\u03B2', 0xE1);
    map.emplace(U'\u03BC', 0xE6);
    return map;
  }();
  auto it = kReverse.find(character);
  if (it == kReverse.end()) return std::nullopt;
  return it->second;
}

std::string VisibleText(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    }
  }
  return shown;
}

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

void ReportLine(std::ostream& err, std::string_view line) {
  err << "kolvandra: " << VisibleText(line) << '\n';
  err.flush();
}

}  // namespace console
