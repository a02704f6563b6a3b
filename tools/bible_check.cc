// make bible-check: every verse of every Bible module the program finds ($SWORD_PATH's, else the
// system's and ~/.sword's) looked up as --lookup looks it up, and the text it would store
// checked: it holds no markup, no entity and no number in angle brackets, and every word of the
// verse's word elements in the module's entry is a word of its own in it, in order. Prints per
// module the verses read, refused (the reasons counted) and faulty (the first ones named); the
// exit status is 1 when a verse is faulty.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "bible/library.h"
#include "bible/sword/sword_library.h"
#include "console/pc/utf8.h"
#include "datatools/bible_tools.h"
#include "datatools/verse_text.h"

namespace {

constexpr std::size_t kFaultsNamed = 10;

// A letter or digit of a word: not white space, not punctuation (the typographic marks among
// it), in any case.
bool InWord(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return !(c <= 0xBF || c == 0xD7 || c == 0xF7 || (c >= 0x2000 && c <= 0x206F) || c == 0x3000);
}

char32_t Folded(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  return c;
}

// The words of a text as runs of letters and digits, in small letters: "Let’s" is "let", "s".
std::vector<std::u32string> Words(std::string_view text) {
  std::vector<std::u32string> words(1);
  for (std::size_t at = 0; at < text.size();) {
    const console::Utf8Character read = console::DecodeUtf8(text.substr(at));
    const bool whole = read.kind == console::Utf8Character::Kind::kWhole;
    at += whole ? read.length : 1;
    if (whole && InWord(read.character)) {
      words.back() += Folded(read.character);
    } else if (!words.back().empty()) {
      words.emplace_back();
    }
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

// A byte of a letter, in ASCII or beyond it (where the punctuation the words are split at is
// seen by Words).
bool IsLetterByte(char byte) {
  const auto c = static_cast<unsigned char>(byte);
  return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string Utf8(const std::u32string& word) {
  std::string text;
  for (const char32_t c : word) console::AppendUtf8(text, c);
  return text;
}

// The words of an OSIS entry's word elements that are the verse's: those outside notes, titles
// and speakers' names, before the end of the book or the start of a glossary.
std::vector<std::u32string> WordElementWords(std::string_view entry) {
  static const std::regex kTag(R"(<(/?)([A-Za-z]+)([^>]*)>)");
  std::vector<std::u32string> words;
  int outside_the_verse = 0;  // notes, titles and speakers open
  std::string content;
  bool in_word = false;
  std::size_t text_from = 0;
  for (std::cregex_iterator tag(entry.data(), entry.data() + entry.size(), kTag), end; tag != end;
       ++tag) {
    if (in_word) content += std::string(entry.substr(text_from, tag->position() - text_from));
    text_from = tag->position() + tag->length();
    const bool closing = (*tag)[1].length() > 0;
    const std::string name = (*tag)[2];
    const std::string attributes = (*tag)[3];
    const bool empty = attributes.ends_with("/");
    if (name == "note" || name == "title" || name == "speaker") {
      if (!empty) outside_the_verse += closing ? -1 : 1;
    } else if (name == "div" && (attributes.find("type=\"glossary\"") != std::string::npos ||
                                 (attributes.find("type=\"book\"") != std::string::npos &&
                                  attributes.find("eID=") != std::string::npos))) {
      break;
    } else if (name == "w" && !empty && outside_the_verse == 0) {
      // A word element may hold part of a word (<w>give</w>n): the letters written on
      // against it are the word's.
      if (!closing) {
        std::size_t start = tag->position();
        while (start > 0 && IsLetterByte(entry[start - 1])) --start;
        content = entry.substr(start, tag->position() - start);
      } else if (in_word) {
        std::size_t end = text_from;
        while (end < entry.size() && IsLetterByte(entry[end])) ++end;
        content += entry.substr(text_from, end - text_from);
        for (std::u32string& word : Words(content)) words.push_back(std::move(word));
      }
      in_word = !closing;
    }
  }
  return words;
}

// What is wrong with the text stored for a verse, or "".
std::string Fault(const std::string& text, std::string_view entry, bible::Markup markup) {
  static const std::regex kMarkup(R"([<>]|&#?[A-Za-z0-9]+;|\\\+?[a-z]+)");
  if (std::smatch found; std::regex_search(text, found, kMarkup))
    return "holds markup (" + found.str() + "): " + text;
  if (markup != bible::Markup::kOsis) return "";
  const std::vector<std::u32string> stored = Words(text);
  std::size_t at = 0;
  for (const std::u32string& word : WordElementWords(entry)) {
    while (at < stored.size() && stored[at] != word) ++at;
    if (at == stored.size())
      return "the word \"" + Utf8(word) + "\" of a word element is no word of its own: " + text;
    ++at;
  }
  return "";
}

// A refusal's reason without the verse it names, numbers that differ from verse to verse left
// out: the reasons of a module counted.
std::string Reason(const std::string& problem, const std::string& reference) {
  std::string reason = problem;
  if (reason.starts_with(reference + ": ")) reason.erase(0, reference.size() + 2);
  if (reason.ends_with(" for " + reference)) reason.erase(reason.size() - reference.size() - 5);
  static const std::regex kLength(R"(the text has \d+ characters, at most (\d+))");
  return std::regex_replace(reason, kLength, "the text has more than $1 characters");
}

}  // namespace

int main() {
  bible::ModulePlaces places;
  if (const char* path = std::getenv("SWORD_PATH"); path != nullptr && *path != '\0')
    places.sword_path = path;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') places.home = home;
  const std::unique_ptr<bible::Library> opened = bible::OpenSwordLibrary(places);
  bible::Library& library = *opened;
  const std::vector<bible::Module> modules = library.Modules();
  if (modules.empty()) {
    std::printf("no Bible module is installed\n");
    return 1;
  }
  int faulty_modules = 0;
  for (const bible::Module& module : modules) {
    datatools::Bibles bibles(library, module.name);
    int verses = 0, read = 0, refused = 0;
    std::map<std::string, int> reasons;
    std::vector<std::string> faults;
    int faulty = 0;
    library.EachEntry(module.name, [&](const std::string& reference, std::string_view entry,
                                       bible::Markup markup) {
      ++verses;
      std::string problem;
      const std::optional<common::VerseRecord> verse =
          datatools::LookUpVerse(bibles, reference, "", &problem);
      if (!verse) {
        ++refused;
        ++reasons[Reason(problem, reference)];
        return;
      }
      ++read;
      const std::string fault = Fault(datatools::ToUnicode(verse->text), entry, markup);
      if (fault.empty()) return;
      if (++faulty <= static_cast<int>(kFaultsNamed)) faults.push_back(reference + ": " + fault);
    });
    std::printf("%s (%s): %d verses: %d read, %d refused, %d faulty\n", module.abbreviation.c_str(),
                module.name.c_str(), verses, read, refused, faulty);
    for (const auto& [reason, count] : reasons)
      std::printf("  refused %d: %s\n", count, reason.c_str());
    for (const std::string& fault : faults) std::printf("  faulty: %s\n", fault.c_str());
    if (faulty > 0) ++faulty_modules;
  }
  return faulty_modules > 0 ? 1 : 0;
}
