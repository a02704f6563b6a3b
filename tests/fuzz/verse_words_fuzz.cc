// The reading of a verse's words from a module's entry, any bytes in any markup (the first byte
// chooses it).
//
// The words read again as plain text are themselves: one blank between words and none at the
// ends, no white space of another kind, no paragraph mark, no run in angle brackets left; and an
// entry in UTF-8 gives words in UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bible/entry_text.h"
#include "console/pc/utf8.h"
#include "tests/fuzz/harness.h"

namespace {

constexpr bible::Markup kMarkups[] = {bible::Markup::kPlain, bible::Markup::kOsis,
                                      bible::Markup::kThml, bible::Markup::kGbf,
                                      bible::Markup::kTei};

bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const console::Utf8Character read = console::DecodeUtf8(text.substr(at));
    if (read.kind != console::Utf8Character::Kind::kWhole) return false;
    at += read.length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bible::Markup markup = kMarkups[data[0] % std::size(kMarkups)];
  const std::string_view entry(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string words = bible::VerseWords(entry, markup);
  if (bible::VerseWords(words, bible::Markup::kPlain) != words)
    fuzz::Fault("the words read again are not themselves", words);
  if (IsUtf8(entry) && !IsUtf8(words)) fuzz::Fault("UTF-8 read as bytes that are not", words);
  return 0;
}
