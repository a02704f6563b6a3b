// UTF-8, the one encoder and decoder of the program: the terminal's keys and glyphs, the
// printer's lines, and the text files the data tools read and write.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace console {

// Appends `character` (at most U+10FFFF, no surrogate) as UTF-8.
void AppendUtf8(std::string& out, char32_t character);

// The first character of some bytes.
struct Utf8Character {
  enum class Kind {
    kWhole,       // `character`, in `length` bytes
    kIncomplete,  // the bytes end within a character that may yet be whole: more may come
    kInvalid,     // no character: the first `length` bytes are to be skipped
  };
  Kind kind = Kind::kInvalid;
  char32_t character = 0;
  std::size_t length = 1;
};
// Reads the character at the start of `bytes` (not empty). Overlong forms, surrogates, values
// beyond U+10FFFF and stray continuation bytes are no character: `length` is then 1 for a byte
// that begins none, else the bytes before the one that breaks it.
Utf8Character DecodeUtf8(std::string_view bytes);

}  // namespace console
