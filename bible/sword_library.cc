// The Bibles of the SWORD library. The library reads references generously: it moves a chapter
// or verse past the end of a book to a later one (John 99:1 becomes a verse of Galatians), skips
// words it does not know and takes several references at once. So a reference is first held to
// the form of one book, a chapter and a verse or range; the library names the book, and the
// chapters and verses are the ones written, checked against the module's versification.
#include <listkey.h>
#include <localemgr.h>
#include <markupfiltmgr.h>
#include <swlog.h>
#include <swmgr.h>
#include <swmodule.h>
#include <versekey.h>

#include <regex>
#include <string>

#include "bible/library.h"

namespace bible {
namespace {

// No reference a person types is longer; a longer text is no reference.
constexpr std::size_t kLongestReference = 64;

// Once, before the library is used: no messages of its own on standard error (every failure is
// said once, by the caller), and the names of the books in English alone, the library's
// built-in locale: its locale manager looks in a directory that cannot exist, since loading the
// 95 locale files of /usr/share/sword took most of a look-up's time.
void PrepareLibrary() {
  static const bool prepared = [] {
    sword::SWLog::getSystemLog()->setLogLevel(0);
    sword::LocaleMgr::setSystemLocaleMgr(new sword::LocaleMgr("/dev/null/"));
    return true;
  }();
  (void)prepared;
}

constexpr const char* kTwoOrMore =
    "holds two or more references: a verse record holds one verse or one range";

// A reference as written: the book's words, and the chapters and verses as numbers (a verse not
// written, kNone: from the first or to the last verse of the chapter).
constexpr int kNone = -1;
struct Written {
  std::string book;
  int chapter = kNone;
  int verse = kNone;
  int end_chapter = kNone;
  int end_verse = kNone;
};

// The reference in the one form taken: a book, a chapter, and a verse or a range (Heb 11:1,
// 1 Cor 13:4-5, John 3:16-4:2, Ps 23, Ps 23-24); nothing, with `problem`, for any other text.
std::optional<Written> ReadWritten(std::string_view text, std::string* problem) {
  if (text.size() > kLongestReference) {
    *problem =
        "is not a reference: it has more than " + std::to_string(kLongestReference) + " characters";
    return std::nullopt;
  }
  for (const char c : text) {
    if (c < ' ' || c > '~') {
      *problem =
          "is not a reference: a book, a chapter and a verse are written in plain letters "
          "and digits";
      return std::nullopt;
    }
  }
  if (text.find_first_of(";,") != std::string_view::npos) {
    *problem = kTwoOrMore;
    return std::nullopt;
  }
  static const std::regex kShape(
      R"(^\s*((?:[1-3]|I{1,3})?\s*[A-Za-z]+(?:[ .]+[A-Za-z]+)*)\.?\s*(\d{1,3}))"
      R"((?:\s*[:.]\s*(\d{1,3}))?(?:\s*-\s*(\d{1,3})(?:\s*[:.]\s*(\d{1,3}))?)?\s*$)");
  std::match_results<std::string_view::const_iterator> parts;
  if (!std::regex_match(text.begin(), text.end(), parts, kShape)) {
    *problem = "is not one verse or one range of verses (for example Heb 11:1, 1 Cor 13:4-5)";
    return std::nullopt;
  }
  auto number = [&](int i) { return parts[i].matched ? std::stoi(parts[i].str()) : kNone; };
  Written written{parts[1].str(), number(2), number(3), number(2), number(3)};
  if (parts[5].matched) {  // C:V-C:V, C-C:V
    written.end_chapter = number(4);
    written.end_verse = number(5);
  } else if (parts[4].matched && parts[3].matched) {  // C:V-V
    written.end_verse = number(4);
  } else if (parts[4].matched) {  // C-C
    written.end_chapter = number(4);
  }
  return written;
}

// Why the bound names no verse of its book, or "".
std::string Outside(const sword::VerseKey& bound) {
  const std::string book = bound.getBookName();
  if (bound.getChapter() < 1 || bound.getChapter() > bound.getChapterMax())
    return "names no verse: " + book + " has chapters 1 to " +
           std::to_string(bound.getChapterMax());
  if (bound.getVerse() < 1 || bound.getVerse() > bound.getVerseMax())
    return "names no verse: " + book + " " + std::to_string(bound.getChapter()) +
           " has verses 1 to " + std::to_string(bound.getVerseMax());
  return "";
}

// One verse or range of the versification of `key`.
struct Span {
  sword::VerseKey lower;
  sword::VerseKey upper;
};

// The book's chapter and verse as written, in `bound` (which holds the book); a verse not written
// is the first verse, or with `last` the last one, of a chapter the book has.
std::string Place(sword::VerseKey& bound, int chapter, int verse, bool last) {
  bound.setChapter(chapter);
  bound.setVerse(1);
  if (verse == kNone && chapter >= 1 && chapter <= bound.getChapterMax())
    verse = last ? bound.getVerseMax() : 1;
  bound.setVerse(verse);
  return Outside(bound);
}

// Reads `text` as `key` (a key of the versification) reads it: the library names the book from
// its English names; the chapters and verses are the ones written, checked against the
// versification, never moved.
std::optional<Span> ReadSpan(sword::VerseKey& key, std::string_view text, std::string* problem) {
  const std::optional<Written> written = ReadWritten(text, problem);
  if (!written) return std::nullopt;
  key.setLocale("en");
  key.setAutoNormalize(false);
  key.setIntros(false);
  sword::ListKey list = key.parseVerseList((written->book + " 1:1").c_str(), nullptr, false);
  auto* book = list.getCount() == 1 ? SWDYNAMIC_CAST(sword::VerseKey, list.getElement(0)) : nullptr;
  if (book == nullptr) {
    *problem = list.getCount() > 1 ? kTwoOrMore : "names no book of the Bible";
    return std::nullopt;
  }
  Span span{key, key};
  for (sword::VerseKey* bound : {&span.lower, &span.upper}) {
    bound->setTestament(book->getTestament());
    bound->setBook(book->getBook());
  }
  *problem = Place(span.lower, written->chapter, written->verse, false);
  if (problem->empty())
    *problem = Place(span.upper, written->end_chapter, written->end_verse, true);
  if (!problem->empty()) return std::nullopt;
  if (span.upper.getChapter() < span.lower.getChapter() ||
      (span.upper.getChapter() == span.lower.getChapter() &&
       span.upper.getVerse() < span.lower.getVerse())) {
    *problem = "is a range that ends before it begins";
    return std::nullopt;
  }
  return span;
}

// Heb 11:1, 1Cor 13:4-5, John 3:16-4:2.
std::string ReferenceOf(const Span& span) {
  std::string reference = std::string(span.lower.getBookAbbrev()) + " " +
                          std::to_string(span.lower.getChapter()) + ":" +
                          std::to_string(span.lower.getVerse());
  if (span.upper.getChapter() != span.lower.getChapter())
    reference +=
        "-" + std::to_string(span.upper.getChapter()) + ":" + std::to_string(span.upper.getVerse());
  else if (span.upper.getVerse() != span.lower.getVerse())
    reference += "-" + std::to_string(span.upper.getVerse());
  return reference;
}

bool SameVerse(const sword::VerseKey& a, const sword::VerseKey& b) {
  return a.getTestament() == b.getTestament() && a.getBook() == b.getBook() &&
         a.getChapter() == b.getChapter() && a.getVerse() == b.getVerse();
}

class SwordLibrary : public Library {
 public:
  explicit SwordLibrary(const std::optional<std::string>& module_path) {
    PrepareLibrary();
    // Plain text in UTF-8, whatever the module's markup and encoding.
    auto* filters = new sword::MarkupFilterMgr(sword::FMT_PLAIN, sword::ENC_UTF8);
    manager_ = module_path ? std::make_unique<sword::SWMgr>(module_path->c_str(), true, filters,
                                                            false, false)
                           : std::make_unique<sword::SWMgr>(filters);
    // No Strong's numbers, notes, headings or other additions: the words of the verses.
    for (const sword::SWBuf& option : manager_->getGlobalOptions())
      manager_->setGlobalOption(option.c_str(), "Off");
  }

  std::vector<Module> Modules() override {
    std::vector<Module> modules;
    for (const auto& [name, module] : manager_->Modules) {
      if (std::string(module->getType()) != sword::SWMgr::MODTYPE_BIBLES) continue;
      const char* abbreviation = module->getConfigEntry("Abbreviation");
      modules.push_back(Module{
          module->getName(),
          abbreviation != nullptr && *abbreviation != '\0' ? abbreviation : module->getName(),
          Text(module->getDescription()), Text(module->getLanguage())});
    }
    return modules;
  }

  Lookup Look(const std::string& module_name, std::string_view reference) override {
    Lookup lookup;
    sword::SWModule* module = manager_->getModule(module_name.c_str());
    if (module == nullptr) {
      lookup.problem = "no Bible module " + module_name;
      return lookup;
    }
    const std::unique_ptr<sword::SWKey> created(module->createKey());
    auto* key = SWDYNAMIC_CAST(sword::VerseKey, created.get());
    if (key == nullptr) {
      lookup.problem = module_name + " is not a Bible";
      return lookup;
    }
    std::optional<Span> span = ReadSpan(*key, reference, &lookup.problem);
    if (!span) return lookup;
    Passage passage{span->lower.getBookAbbrev(), span->lower.getBookName(), ReferenceOf(*span), {}};
    if (!ReadVerses(*module, *span, passage.verses)) {
      lookup.problem = "cannot be read from " + module_name + ": its files are damaged";
      return lookup;
    }
    lookup.passage = std::move(passage);
    return lookup;
  }

 private:
  static std::string Text(const char* text) { return text != nullptr ? text : ""; }

  // The verses of the span in order; false when the module cannot give them all.
  static bool ReadVerses(sword::SWModule& module, const Span& span,
                         std::vector<std::string>& verses) {
    sword::VerseKey at(span.lower);
    at.setAutoNormalize(true);
    bool any_text = false;
    for (;;) {
      module.setKey(at);
      const auto* reached = SWDYNAMIC_CAST(sword::VerseKey, module.getKey());
      if (module.popError() != 0 || reached == nullptr || !SameVerse(*reached, at)) return false;
      verses.emplace_back(module.renderText().c_str());
      any_text = any_text || !verses.back().empty();
      if (SameVerse(at, span.upper)) return any_text;
      at.increment();
      if (at.popError() != 0) return false;
    }
  }

  std::unique_ptr<sword::SWMgr> manager_;
};

}  // namespace

std::unique_ptr<Library> OpenSwordLibrary(const std::optional<std::string>& module_path) {
  return std::make_unique<SwordLibrary>(module_path);
}

std::string ReadReference(std::string_view reference, std::string* problem) {
  PrepareLibrary();
  sword::VerseKey key;
  key.setVersificationSystem("KJV");
  const std::optional<Span> span = ReadSpan(key, reference, problem);
  return span ? ReferenceOf(*span) : "";
}

}  // namespace bible
