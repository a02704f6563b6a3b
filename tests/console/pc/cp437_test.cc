/*
 * Checks the conversions between code page 437 bytes and Unicode, UTF-8, plain ASCII and typed
 * characters. Samples pin down individual mappings, and loops over the byte range then check the
 * rules that must hold throughout: distinct glyphs, no control codes in any output, and a way back
 * from a glyph to its byte. The way back is narrower than the way out, because glyphs standing for
 * control codes can be shown but not typed.
 */
#include "console/pc/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace console {
namespace {

TEST(Cp437, EveryByteHasItsOwnGlyph) {
  struct Case {
    std::uint8_t byte;
    char32_t glyph;
  };
  // clang-format off
  for (Case c : {Case{0x00, U' '}, Case{0x01, U'☺'}, Case{0x07, U'•'}, Case{0x0A, U'◙'},
                 Case{0x0D, U'♪'}, Case{0x1B, U'←'}, Case{0x1F, U'▼'}, Case{0x41, U'A'},
                 Case{0x7F, U'⌂'}, Case{0x80, U'Ç'}, Case{0x82, U'é'}, Case{0x9E, U'₧'},
                 Case{0xB3, U'│'}, Case{0xCD, U'═'}, Case{0xD5, U'╒'}, Case{0xDB, U'█'},
                 Case{0xDF, U'▀'}, Case{0xE1, U'ß'}, Case{0xE6, U'µ'}, Case{0xFE, U'■'},
                 Case{0xFF, U'\u00A0'}}) {
    // clang-format on
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph) << int(c.byte);
  }
  // No byte but 0x00 and 0x20 shares a glyph, and no glyph is a control code.
  std::set<char32_t> seen;
  // Starts at 1 because 0x00 shows as a space, which would collide with 0x20.
  for (int b = 1; b < 256; ++b) {
    char32_t g = Cp437ToUnicode(static_cast<std::uint8_t>(b));
    // Shuts out the controls below 0x20, DEL, and the range 0x80 to 0x9F. U+00A0, the glyph of
    // 0xFF, lies just above that range and passes.
    EXPECT_TRUE(g >= 0x20 && !(g >= 0x7F && g < 0xA0)) << b;
    EXPECT_TRUE(seen.insert(g).second) << b;
  }
}

// A control byte in stored text must come out as its picture, or a terminal would act on it: ESC
// [2J would clear the screen, and here it prints as ←[2J.
TEST(Cp437, Utf8NeverPassesAControlByte) {
  EXPECT_EQ(Cp437ToUtf8("A\x1b[2J\x07\r\n"), "A←[2J•♪◙");
  EXPECT_EQ(Cp437ToUtf8("\xd5\xcd\xb8 caf\x82"), "╒═╕ café");
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // Looking at single bytes is enough, since every byte of a multi-byte UTF-8 character is 0x80 or
  // above.
  for (unsigned char c : Cp437ToUtf8(all)) EXPECT_FALSE(c < 0x20 || c == 0x7F) << int(c);
}

// Accented letters lose their accent, lines become |, - or +, shaded and solid blocks become #,
// and a glyph with no likeness, such as 0x03, becomes a question mark.
TEST(Cp437, AsciiStandIns) {
  struct Case {
    std::uint8_t byte;
    char ascii;
  };
  // clang-format off
  for (Case c : {Case{'A', 'A'}, Case{'~', '~'}, Case{0x00, ' '}, Case{0x82, 'e'},
                 Case{0x80, 'C'}, Case{0x8E, 'A'}, Case{0xA4, 'n'}, Case{0xB3, '|'},
                 Case{0xBA, '|'}, Case{0xC4, '-'}, Case{0xC5, '+'}, Case{0xC9, '+'},
                 Case{0xD5, '+'}, Case{0xB8, '+'}, Case{0xDB, '#'}, Case{0xB0, '#'},
                 Case{0xDF, '#'}, Case{0x1B, '<'}, Case{0x03, '?'}, Case{0xFF, ' '}}) {
    // clang-format on
    EXPECT_EQ(Cp437ToAscii(c.byte), c.ascii) << int(c.byte);
  }
  for (int b = 0; b < 256; ++b) {
    char a = Cp437ToAscii(static_cast<std::uint8_t>(b));
    EXPECT_TRUE(a >= 0x20 && a < 0x7F) << b;
  }
}

TEST(Cp437, TypedCharacters) {
  struct Case {
    char32_t typed;
    // Different characters may lead to one byte: β gives 0xE1, whose own glyph is ß, and both
    // curly single quotes give the straight one. nullopt means the character is refused.
    std::optional<std::uint8_t> byte;
  };
  // clang-format off
  for (Case c : {Case{U'a', 'a'}, Case{U' ', ' '}, Case{U'~', '~'}, Case{U'é', 0x82},
                 Case{U'Ç', 0x80}, Case{U'ñ', 0xA4}, Case{U'½', 0xAB}, Case{U'\u00A0', 0xFF},
                 Case{U'‘', '\''}, Case{U'’', '\''}, Case{U'“', '"'}, Case{U'”', '"'},
                 Case{U'β', 0xE1}, Case{U'─', 0xC4},
                 // No CP437 form.
                 Case{U'€', std::nullopt}, Case{U'ł', std::nullopt}, Case{U'😀', std::nullopt},
                 // Control codes and the glyphs that stand for them never come from typing.
                 Case{U'\x1b', std::nullopt}, Case{U'\x7f', std::nullopt}, Case{U'\t', std::nullopt},
                 Case{U'☺', std::nullopt}, Case{U'←', std::nullopt}, Case{U'▼', std::nullopt},
                 Case{U'⌂', std::nullopt}, Case{U'¶', std::nullopt}, Case{U'§', std::nullopt}}) {
    // clang-format on
    EXPECT_EQ(TypedToCp437(c.typed), c.byte) << std::hex << static_cast<std::uint32_t>(c.typed);
  }
  // Every printable byte comes back from its own glyph.
  for (int b = 0x20; b < 256; ++b) {
    // The glyph of 0x7F is ⌂, which typing refuses, so this byte has no way back.
    if (b == 0x7F) continue;
    EXPECT_EQ(TypedToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(b))), b) << b;
  }
}

}  // namespace
}  // namespace console
