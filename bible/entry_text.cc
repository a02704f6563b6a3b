#include "bible/entry_text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "console/pc/cp437.h"
#include "console/pc/utf8.h"

namespace bible {
namespace {

// White space of every kind, and the paragraph mark (¶): a blank between words.
bool IsBlank(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0xB6 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// A soft hyphen, a zero-width space, a word joiner, a byte order mark: they mark a place in a
// word and are no part of it.
bool IsInvisible(char32_t c) { return c == 0xAD || c == 0x200B || c == 0x2060 || c == 0xFEFF; }

// The capital of a Latin letter of ASCII or Latin-1; any other character itself.
char32_t Capital(char32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  return c;
}

// A marker of USFM, the markup a module was made from, left in its text by mistake (\nd, \+nd*):
// when one follows a backslash at `at`, `at` moves past it.
bool UsfmMarker(std::string_view text, std::size_t& at) {
  std::size_t end = at < text.size() && text[at] == '+' ? at + 1 : at;
  const std::size_t letters = end;
  while (end < text.size() && text[end] >= 'a' && text[end] <= 'z') ++end;
  if (end == letters) return false;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  if (end < text.size() && text[end] == '*') ++end;
  at = end;
  return true;
}

// The words as they are written: one blank for any white space between them, none at the ends,
// and a run in angle brackets without a blank in it (a number written as text, <G5547>) taken
// out once it closes, runs inside runs first.
class Words {
 public:
  // Text of the entry in UTF-8; bytes that are not UTF-8 are kept as they are.
  void Add(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
      const console::Utf8Character read = console::DecodeUtf8(text.substr(at));
      const bool whole = read.kind == console::Utf8Character::Kind::kWhole;
      const std::string_view bytes = text.substr(at, whole ? read.length : 1);
      at += bytes.size();
      const char32_t c = read.character;
      if (!whole) {
        Put(bytes);
      } else if (IsBlank(c)) {
        Blank();
      } else if (IsInvisible(c) || (c == '\\' && UsfmMarker(text, at))) {
        continue;
      } else if (capitals_ > 0 && Capital(c) != c) {
        std::string capital;
        console::AppendUtf8(capital, Capital(c));
        Put(capital);
      } else {
        // A possessive's ending stays as it is: LORD's.
        if (capitals_ > 0 && (c == '\'' || c == 0x2019)) capitals_ = -capitals_;
        Put(bytes);
      }
    }
  }

  void Blank() {
    blank_ = true;
    brackets_.clear();
  }

  // The end of a word element or a quotation: another begun next, with nothing written between
  // them, is a word of its own.
  void EndOfWord() { word_ended_ = true; }
  void StartOfWord() {
    if (word_ended_) Blank();
  }

  // The name of God in capitals (LORD), as a printed Bible sets it in small capitals: `more`
  // is 1 where it begins and -1 where it ends.
  void Capitals(int more) { capitals_ = std::max(0, std::abs(capitals_) + more); }

  std::string Finish() && {
    if (!text_.empty() && text_.back() == ' ') text_.pop_back();
    return std::move(text_);
  }

 private:
  void Put(std::string_view character) {
    if (blank_ && !text_.empty() && text_.back() != ' ') text_ += ' ';
    blank_ = word_ended_ = false;
    if (character == "<") brackets_.push_back(text_.size());
    text_ += character;
    if (character == ">" && !brackets_.empty()) {
      text_.erase(brackets_.back());
      brackets_.pop_back();
    }
  }

  std::string text_;
  bool blank_ = false;
  bool word_ended_ = false;
  int capitals_ = 0;  // how many names of God are open (negative after an apostrophe)
  std::vector<std::size_t> brackets_;  // where each '<' not yet closed stands in text_
};

// The named characters of XML and the HTML ones the modules' texts use, then the names of
// Latin-1's characters, from U+00A0 on.
constexpr std::pair<std::string_view, char32_t> kNamed[] = {
    {"amp", '&'},       {"lt", '<'},        {"gt", '>'},        {"quot", '"'},
    {"apos", '\''},     {"ensp", 0x2002},   {"emsp", 0x2003},   {"thinsp", 0x2009},
    {"zwnj", 0x200C},   {"zwj", 0x200D},    {"lrm", 0x200E},    {"rlm", 0x200F},
    {"ndash", 0x2013},  {"mdash", 0x2014},  {"lsquo", 0x2018},  {"rsquo", 0x2019},
    {"sbquo", 0x201A},  {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"bdquo", 0x201E},
    {"dagger", 0x2020}, {"Dagger", 0x2021}, {"bull", 0x2022},   {"hellip", 0x2026},
    {"prime", 0x2032},  {"Prime", 0x2033},  {"lsaquo", 0x2039}, {"rsaquo", 0x203A},
    {"OElig", 0x152},   {"oelig", 0x153},   {"Scaron", 0x160},  {"scaron", 0x161},
    {"Yuml", 0x178},    {"circ", 0x2C6},    {"tilde", 0x2DC},   {"euro", 0x20AC},
    {"trade", 0x2122},
};
constexpr std::array<std::string_view, 96> kLatin1Names = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
    "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
    "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

// The character of the entity `name` (amp, #8212, #x2014), or nothing for one not known.
std::optional<char32_t> EntityCharacter(std::string_view name) {
  if (name.size() > 1 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 7) return std::nullopt;
    char32_t value = 0;
    for (const char c : digits) {
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (hex && c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (hex && c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        return std::nullopt;
      }
      value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    }
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return value;
  }
  for (const auto& [known, character] : kNamed) {
    if (known == name) return character;
  }
  for (std::size_t i = 0; i < kLatin1Names.size(); ++i) {
    if (kLatin1Names[i] == name) return static_cast<char32_t>(0xA0 + i);
  }
  return std::nullopt;
}

// Text of an XML markup: its entities read; one not known stays as it is written.
void AddXmlText(Words& words, std::string_view text) {
  constexpr std::size_t kLongestEntity = 10;  // &#x10FFFF;
  for (std::size_t at = 0;;) {
    const std::size_t amp = text.find('&', at);
    words.Add(text.substr(at, amp == std::string_view::npos ? amp : amp - at));
    if (amp == std::string_view::npos) return;
    const std::size_t semicolon = text.substr(amp, kLongestEntity + 1).find(';');
    std::optional<char32_t> character;
    if (semicolon != std::string_view::npos)
      character = EntityCharacter(text.substr(amp + 1, semicolon - 1));
    if (!character) {
      words.Add("&");
      at = amp + 1;
      continue;
    }
    std::string utf8;
    console::AppendUtf8(utf8, *character);
    words.Add(utf8);
    at = amp + semicolon + 1;
  }
}

// A tag: its name, whether it starts or ends an element or is one that is empty (<lb/>, and the
// start and end markers of the OSIS milestones, <q sID="..."/>), and its attributes' text.
struct Tag {
  enum Kind { kStart, kEnd, kEmpty };
  Kind kind = kStart;
  std::string_view name;
  std::string_view attributes;
};

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsNameCharacter(char c, bool first) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
         (!first && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
}

// The value of the tag's attribute `name` as written, or nothing when it has none.
std::optional<std::string_view> Attribute(const Tag& tag, std::string_view name) {
  const std::string_view text = tag.attributes;
  std::size_t at = 0;
  auto skip_spaces = [&] {
    while (at < text.size() && IsXmlSpace(text[at])) ++at;
  };
  while (at < text.size()) {
    skip_spaces();
    const std::size_t start = at;
    while (at < text.size() && text[at] != '=' && !IsXmlSpace(text[at])) ++at;
    const std::string_view attribute = text.substr(start, at - start);
    skip_spaces();
    if (at >= text.size() || text[at] != '=') {
      if (at == start) ++at;
      continue;
    }
    ++at;
    skip_spaces();
    std::string_view value;
    if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
      const std::size_t end = text.find(text[at], at + 1);
      const std::size_t stop = end == std::string_view::npos ? text.size() : end;
      value = text.substr(at + 1, stop - at - 1);
      at = stop + 1;
    } else {
      const std::size_t start_of_value = at;
      while (at < text.size() && !IsXmlSpace(text[at])) ++at;
      value = text.substr(start_of_value, at - start_of_value);
    }
    if (attribute == name) return value;
  }
  return std::nullopt;
}

bool Starts(const Tag& tag) {
  return tag.kind == Tag::kStart || (tag.kind == Tag::kEmpty && Attribute(tag, "sID"));
}
bool Ends(const Tag& tag) {
  return tag.kind == Tag::kEnd || (tag.kind == Tag::kEmpty && Attribute(tag, "eID"));
}

// Names compared in any case: ThML's are HTML's.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (console::AsciiLower(a[i]) != console::AsciiLower(b[i])) return false;
  }
  return true;
}

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  for (const std::string_view known : names) {
    if (SameName(name, known)) return true;
  }
  return false;
}

// The XML tag at `at` (a '<') and its end, past the '>'; nothing for a '<' that begins no tag,
// which is text. A namespace's prefix is no part of the name.
std::optional<Tag> XmlTag(std::string_view entry, std::size_t at, std::size_t& end) {
  Tag tag;
  std::size_t name_start = at + 1;
  if (name_start < entry.size() && entry[name_start] == '/') {
    tag.kind = Tag::kEnd;
    ++name_start;
  }
  std::size_t i = name_start;
  while (i < entry.size() && IsNameCharacter(entry[i], i == name_start)) ++i;
  if (i == name_start) return std::nullopt;
  tag.name = entry.substr(name_start, i - name_start);
  if (const std::size_t colon = tag.name.rfind(':'); colon != std::string_view::npos)
    tag.name.remove_prefix(colon + 1);
  const std::size_t attributes_start = i;
  char quote = 0;
  for (; i < entry.size(); ++i) {
    const char c = entry[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      break;
    } else if (c == '<') {
      return std::nullopt;
    }
  }
  if (i >= entry.size()) return std::nullopt;
  tag.attributes = entry.substr(attributes_start, i - attributes_start);
  if (!tag.attributes.empty() && tag.attributes.back() == '/') {
    tag.attributes.remove_suffix(1);
    if (tag.kind == Tag::kStart) tag.kind = Tag::kEmpty;
  }
  end = i + 1;
  return tag;
}

// A GBF tag: a capital letter and more in angle brackets (<WG2316>, <RF>). Its name is its first
// two letters in capitals; it ends a pair when the second is small (<Rf> ends <RF>).
std::optional<Tag> GbfTag(std::string_view entry, std::size_t at, std::size_t& end) {
  const std::size_t close = entry.find_first_of("<>", at + 1);
  if (close == std::string_view::npos || entry[close] != '>') return std::nullopt;
  const std::string_view inside = entry.substr(at + 1, close - at - 1);
  if (inside.empty() || inside[0] < 'A' || inside[0] > 'Z') return std::nullopt;
  Tag tag;
  tag.name = inside.substr(0, 2);
  if (tag.name.size() == 2 && tag.name[1] >= 'a' && tag.name[1] <= 'z') tag.kind = Tag::kEnd;
  end = close + 1;
  return tag;
}

// What a tag does to the verse's words.
enum class Role {
  kNone,      // nothing: its content is the verse's (a word element's, an added word's)
  kBlank,     // a line, a paragraph or a block begins or ends there
  kLeftOut,   // its content is no part of the verse: a note, a title
  kWord,      // a word element, or words a translation adds
  kQuote,     // a quotation, its marker (where it has one) written at each end
  kCapitals,  // the name of God, in capitals
  kVerseEnd,  // what follows is not the verse: its book has ended, or a glossary begins
};

// The OSIS divisions that hold matter beyond the text of the books.
bool IsBeyondTheText(std::optional<std::string_view> type) {
  return type && OneOf(*type, {"glossary", "appendix", "back", "colophon", "index", "concordance",
                               "gazetteer", "map", "bibliography", "afterword"});
}

Role OsisRole(const Tag& tag) {
  const std::string_view name = tag.name;
  if (OneOf(name, {"w", "transChange"})) return Role::kWord;
  if (SameName(name, "q")) return Role::kQuote;
  if (SameName(name, "divineName")) return Role::kCapitals;
  if (OneOf(name, {"note", "title", "speaker", "figure", "head"})) return Role::kLeftOut;
  if (SameName(name, "div")) {
    const std::optional<std::string_view> type = Attribute(tag, "type");
    if (Ends(tag) && type && OneOf(*type, {"book", "bookGroup"})) return Role::kVerseEnd;
    if (Starts(tag) && IsBeyondTheText(type)) return Role::kVerseEnd;
    return Role::kBlank;
  }
  if (OneOf(name, {"chapter", "l", "lg", "lb", "p", "list", "item", "table", "row", "cell",
                   "milestone", "closer", "salute", "signed"}))
    return Role::kBlank;
  return Role::kNone;
}

Role ThmlRole(const Tag& tag) {
  const std::string_view name = tag.name;
  if (OneOf(name, {"note", "scripRef", "h1", "h2", "h3", "h4", "h5", "h6"})) return Role::kLeftOut;
  if (SameName(name, "div")) {
    const std::optional<std::string_view> kind = Attribute(tag, "class");
    return kind && OneOf(*kind, {"sechead", "title"}) ? Role::kLeftOut : Role::kBlank;
  }
  if (OneOf(name, {"br", "p", "li", "ul", "ol", "table", "tr", "td", "th", "blockquote", "hr"}))
    return Role::kBlank;
  return Role::kNone;
}

Role TeiRole(const Tag& tag) {
  if (OneOf(tag.name, {"note", "head", "figure", "xr"})) return Role::kLeftOut;
  if (OneOf(tag.name, {"lb", "p", "div", "lg", "l", "list", "item", "ab"})) return Role::kBlank;
  return Role::kNone;
}

// GBF: notes (RF), cross-references (RX) and titles (TS, TT, TH) left out; a paragraph (CM) and
// a line (CL) end there; words' numbers (WG, WH, WT), fonts and red letters (FR) are markup.
Role GbfRole(const Tag& tag) {
  const std::string_view name = tag.name;
  if (OneOf(name, {"RF", "RX", "TS", "TT", "TH"})) return Role::kLeftOut;
  if (OneOf(name, {"CM", "CL"})) return Role::kBlank;
  return Role::kNone;
}

Role RoleOf(Markup markup, const Tag& tag) {
  switch (markup) {
    case Markup::kOsis:
      return OsisRole(tag);
    case Markup::kThml:
      return ThmlRole(tag);
    case Markup::kTei:
      return TeiRole(tag);
    case Markup::kGbf:
      return GbfRole(tag);
    case Markup::kPlain:
      break;
  }
  return Role::kNone;
}

// The parts of XML that are no element: a comment, a processing instruction or declaration
// (skipped) and a CDATA section (text as it stands). The end of the one at `at`, or npos for
// an element's tag.
std::size_t XmlOther(std::string_view entry, std::size_t at, Words* words) {
  const std::string_view rest = entry.substr(at);
  auto past = [&](std::string_view closing, std::size_t from) {
    const std::size_t found = entry.find(closing, at + from);
    return found == std::string_view::npos ? entry.size() : found + closing.size();
  };
  if (rest.starts_with("<!--")) return past("-->", 4);
  if (rest.starts_with("<![CDATA[")) {
    const std::size_t close = entry.find("]]>", at + 9);
    if (words != nullptr)
      words->Add(entry.substr(at + 9, close == std::string_view::npos ? close : close - at - 9));
    return close == std::string_view::npos ? entry.size() : close + 3;
  }
  if (rest.starts_with("<?") || rest.starts_with("<!")) return past(">", 2);
  return std::string_view::npos;
}

}  // namespace

Markup MarkupOf(std::string_view source_type) {
  if (SameName(source_type, "OSIS")) return Markup::kOsis;
  if (SameName(source_type, "ThML")) return Markup::kThml;
  if (SameName(source_type, "GBF")) return Markup::kGbf;
  if (SameName(source_type, "TEI")) return Markup::kTei;
  return Markup::kPlain;
}

std::string VerseWords(std::string_view entry, Markup markup) {
  Words words;
  if (markup == Markup::kPlain) {
    words.Add(entry);
    return std::move(words).Finish();
  }
  const bool xml = markup != Markup::kGbf;
  auto add_text = [&](std::string_view text) {
    if (xml) {
      AddXmlText(words, text);
    } else {
      words.Add(text);
    }
  };
  // Inside an element left out: its name, and how many of that name are open.
  std::string_view left_out;
  int depth = 0;
  // The markers of the quotations open, to be written again at their ends.
  std::vector<std::string_view> markers;
  for (std::size_t at = 0; at < entry.size();) {
    const std::size_t open = entry.find('<', at);
    if (depth == 0) add_text(entry.substr(at, open == std::string_view::npos ? open : open - at));
    if (open == std::string_view::npos) break;
    if (xml) {
      if (const std::size_t end = XmlOther(entry, open, depth == 0 ? &words : nullptr);
          end != std::string_view::npos) {
        at = end;
        continue;
      }
    }
    std::size_t end = 0;
    const std::optional<Tag> tag = xml ? XmlTag(entry, open, end) : GbfTag(entry, open, end);
    if (!tag) {
      if (depth == 0) words.Add("<");
      at = open + 1;
      continue;
    }
    at = end;
    if (depth > 0) {
      if (SameName(tag->name, left_out))
        depth += tag->kind == Tag::kStart ? 1 : Ends(*tag) ? -1 : 0;
      // A note stands where its mark would, between words: a word element after it is a word of
      // its own.
      if (depth == 0) words.EndOfWord();
      continue;
    }
    switch (RoleOf(markup, *tag)) {
      case Role::kNone:
        break;
      case Role::kBlank:
        words.Blank();
        break;
      case Role::kLeftOut:
        if (Starts(*tag)) {
          left_out = tag->name;
          depth = 1;
        }
        break;
      case Role::kWord:
        if (Starts(*tag)) words.StartOfWord();
        if (Ends(*tag)) words.EndOfWord();
        break;
      case Role::kQuote: {
        std::string_view marker = Attribute(*tag, "marker").value_or("");
        if (Starts(*tag)) {
          words.StartOfWord();
          if (tag->kind == Tag::kStart) markers.push_back(marker);
        } else if (tag->kind == Tag::kEnd && !markers.empty()) {
          marker = markers.back();
          markers.pop_back();
        }
        add_text(marker);
        if (Ends(*tag)) words.EndOfWord();
        break;
      }
      case Role::kCapitals:
        words.Capitals(Starts(*tag) ? 1 : Ends(*tag) ? -1 : 0);
        break;
      case Role::kVerseEnd:
        return std::move(words).Finish();
    }
  }
  return std::move(words).Finish();
}

}  // namespace bible
