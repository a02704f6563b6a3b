// FoldToCapitals and the word search's match rule, any bytes, and the real search through the
// program with the key word typed.
//
// Folding turns a to z into A to Z and touches no other byte; a field matches exactly when the
// folded key word is a substring of the folded field, so the search is blind to the case of
// ASCII letters and to nothing else.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/verse_record.h"
#include "console/pc/console.h"
#include "params/word_search.h"
#include "tests/fuzz/harness.h"

namespace {

char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether `key` occurs in `text`, letters compared without their case.
bool Occurs(std::string_view key, std::string_view text) {
  if (key.size() > text.size()) return false;
  for (std::size_t at = 0; at + key.size() <= text.size(); ++at) {
    std::size_t i = 0;
    while (i < key.size() && Fold(key[i]) == Fold(text[at + i])) ++i;
    if (i == key.size()) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = std::min<std::size_t>(data[0] % 32, rest.size());
  const std::string key(rest.substr(0, split));
  const std::string text(rest.substr(split));

  std::string folded_key = key, folded_text = text;
  params::FoldToCapitals(folded_key);
  params::FoldToCapitals(folded_text);
  fuzz::Require(folded_text.size() == text.size(), "folding changed the length");
  for (std::size_t i = 0; i < text.size(); ++i)
    fuzz::Require(folded_text[i] == Fold(text[i]), "folding changed a byte it should not");
  std::string twice = folded_text;
  params::FoldToCapitals(twice);
  fuzz::Require(twice == folded_text, "folding twice is not folding once");
  const bool matches = folded_text.find(folded_key) != std::string::npos;
  fuzz::Require(matches == Occurs(key, text), "the match rule is not a search blind to case");

  // The real search: the field in a record of the back review file, the key word typed.
  auto env = fuzz::InstalledEnv();
  common::VerseRecord verse{text.substr(0, 16), text.substr(0, 16), text};
  fuzz::WriteData(*env, "BACKREVW.DTA",
                  common::ToRecordBytes(verse) + common::ToRecordBytes(verse));
  fuzz::Process process(*env);
  process.keys().Type(fuzz::kKeysToMenu).Press(console::FKey(9));
  for (char c : key) {
    // Enter would end the key word early; every other byte goes in as a key.
    if (c != '\r') process.keys().Type(std::string(1, c));
  }
  process.keys()
      .Type(std::string("\r") + "TRV"[data[0] % 3] + "x\r\r\r\r ")
      .Press(console::FKey(10));
  const console::ProgramEnd end = process.Run();
  fuzz::RequireUsableOrNamed(end, {"BACKREVW.DTA"});
  return 0;
}
