#include "verses/word_comparison.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace verses {
namespace {

constexpr bool IsBlank(std::uint8_t byte) {
  return byte == ' ' || byte == 0 || byte == 0xFF || (byte >= 9 && byte <= 13);
}

// For each byte, what it counts as in a word: a letter or digit in its small form, or 0 for
// punctuation, symbols and control glyphs, which are ignored. The letters of code page 437 are
// its accented Latin letters and its Greek ones.
constexpr std::array<std::uint8_t, 256> kWordBytes = [] {
  std::array<std::uint8_t, 256> bytes{};
  for (int b = '0'; b <= '9'; ++b) bytes[b] = static_cast<std::uint8_t>(b);
  for (int b = 'a'; b <= 'z'; ++b) bytes[b] = bytes[b - 'a' + 'A'] = static_cast<std::uint8_t>(b);
  const auto letters = [&](int first, int last) {
    for (int b = first; b <= last; ++b) bytes[b] = static_cast<std::uint8_t>(b);
  };
  letters(0x80, 0x9A);  // Ç ü é ... Ö Ü
  letters(0xA0, 0xA5);  // á í ó ú ñ Ñ
  letters(0xE0, 0xEB);  // α ß Γ π Σ σ µ τ Φ Θ Ω δ
  letters(0xED, 0xEE);  // φ ε
  // The capitals that have a small form in the code page.
  constexpr std::pair<int, int> kCapitals[] = {
      {0x80, 0x87}, {0x9A, 0x81}, {0x90, 0x82}, {0x8E, 0x84}, {0x8F, 0x86},
      {0x92, 0x91}, {0x99, 0x94}, {0xA5, 0xA4}, {0xE4, 0xE5}, {0xE8, 0xED}};
  for (const auto& [capital, small] : kCapitals) bytes[capital] = static_cast<std::uint8_t>(small);
  return bytes;
}();

// The words of a text: where each stands, and what it counts as (its letters and digits in
// their small forms), which two words must share to be the same word.
struct Words {
  std::vector<WordSpan> spans;
  std::vector<std::string> keys;
};

Words SplitWords(std::string_view text) {
  Words words;
  std::size_t at = 0;
  while (at < text.size()) {
    if (IsBlank(static_cast<std::uint8_t>(text[at]))) {
      ++at;
      continue;
    }
    const std::size_t begin = at;
    std::string key;
    for (; at < text.size() && !IsBlank(static_cast<std::uint8_t>(text[at])); ++at) {
      const std::uint8_t counted = kWordBytes[static_cast<std::uint8_t>(text[at])];
      if (counted != 0) key += static_cast<char>(counted);
    }
    if (key.empty()) continue;  // punctuation alone
    words.spans.push_back({begin, at});
    words.keys.push_back(std::move(key));
  }
  return words;
}

}  // namespace

WordComparison CompareWords(std::string_view typed, std::string_view verse) {
  const Words verse_words = SplitWords(verse);
  const Words typed_words = SplitWords(typed);
  const std::size_t n = verse_words.keys.size(), m = typed_words.keys.size();

  // Each word as a number: the first verse word with the same key, or -1 for a typed word that
  // is no word of the verse (it can match nothing).
  auto first_in_verse = [&](const std::string& key) {
    const auto found = std::find(verse_words.keys.begin(), verse_words.keys.end(), key);
    return found == verse_words.keys.end() ? -1
                                           : static_cast<int>(found - verse_words.keys.begin());
  };
  std::vector<int> v(n), t(m);
  for (std::size_t i = 0; i < n; ++i) v[i] = first_in_verse(verse_words.keys[i]);
  for (std::size_t j = 0; j < m; ++j) t[j] = first_in_verse(typed_words.keys[j]);

  // longest[i * (m + 1) + j]: the longest common subsequence of the verse's words from i on and
  // the typed words from j on.
  std::vector<std::uint32_t> longest((n + 1) * (m + 1), 0);
  const auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& {
    return longest[i * (m + 1) + j];
  };
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      at(i, j) = v[i] == t[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    }
  }

  WordComparison result;
  result.verse_words = static_cast<int>(n);
  result.typed_words = static_cast<int>(at(0, 0));
  std::size_t i = 0, j = 0;
  while (i < n && j < m) {
    if (v[i] == t[j]) {
      ++i;
      ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      result.missed.push_back(verse_words.spans[i++]);
    } else {
      result.extra.push_back(typed_words.spans[j++]);
    }
  }
  for (; i < n; ++i) result.missed.push_back(verse_words.spans[i]);
  for (; j < m; ++j) result.extra.push_back(typed_words.spans[j]);
  return result;
}

std::string ComparisonSummary(const WordComparison& comparison) {
  return std::to_string(comparison.typed_words) + " of " + std::to_string(comparison.verse_words) +
         (comparison.verse_words == 1 ? " word" : " words");
}

}  // namespace verses
