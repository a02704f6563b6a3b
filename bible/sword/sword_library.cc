// The Bibles of the SWORD library. The library reads references generously: it moves a chapter
// or verse past the end of a book to a later one (John 99:1 becomes a verse of Galatians), skips
// words it does not know and takes several references at once. So a reference is first held to
// the form of one book, a chapter and a verse or range; the library names the book, and the
// chapters and verses are the ones written, checked against the module's versification. The
// library gives each verse's entry as the module stores it; VerseWords reads its words.
#include "bible/sword/sword_library.h"

#include <encfiltmgr.h>
#include <filemgr.h>
#include <listkey.h>
#include <localemgr.h>
#include <swconfig.h>
#include <swlog.h>
#include <swmgr.h>
#include <swmodule.h>
#include <versekey.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "bible/entry_text.h"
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
      R"(^\s*((?:[1-4]|I{1,3}|IV)?\s*[A-Za-z]+(?:[ .]+[A-Za-z]+)*)\.?\s*(\d{1,3}))"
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

// What the library writes on standard error itself. Its log is silenced (PrepareLibrary), but a
// damaged module's "Error reading compressed text" and the like bypass the log and go straight to
// the C library's stderr. While the library reads for us, stderr is a stream of our own that
// counts what it is given and shows it to no one: such a message is a failure of the read, which
// the caller reports in its one line.
class CaughtMessages {
 public:
  CaughtMessages() : saved_(stderr), count_before_(Count()) {
    if (Stream() != nullptr) stderr = Stream();
  }
  ~CaughtMessages() { stderr = saved_; }
  CaughtMessages(const CaughtMessages&) = delete;
  CaughtMessages& operator=(const CaughtMessages&) = delete;

  bool Any() const { return Count() != count_before_; }

 private:
  static std::size_t& Count() {
    static std::size_t count = 0;
    return count;
  }
  static ssize_t Write(void*, const char*, std::size_t size) {
    Count() += size;
    return static_cast<ssize_t>(size);
  }
  static std::FILE* Stream() {
    static std::FILE* const stream = [] {
      cookie_io_functions_t functions{};
      functions.write = &Write;
      std::FILE* file = fopencookie(nullptr, "w", functions);
      if (file != nullptr) std::setvbuf(file, nullptr, _IONBF, 0);
      return file;
    }();
    return stream;
  }

  std::FILE* saved_;
  std::size_t count_before_;
};

// The library's modules of the places: the first folder that holds modules opens the manager,
// each other one adds its own.
std::unique_ptr<sword::SWMgr> OpenManager(const ModulePlaces& places) {
  std::vector<std::string> folders;
  if (places.sword_path) {
    folders.push_back(*places.sword_path);
  } else {
    sword::SWConfig configuration(places.system_configuration.c_str());
    const sword::SWBuf system = configuration.getValue("Install", "DataPath");
    folders.emplace_back(system.length() > 0 ? system.c_str() : "/usr/share/sword");
    if (places.home) folders.push_back(*places.home + "/.sword");
  }
  auto holds_modules = [](const std::string& folder) {
    return sword::FileMgr::existsDir(folder.c_str(), "mods.d") != 0;
  };
  const auto first = std::find_if(folders.begin(), folders.end(), holds_modules);
  const std::string& opened = first != folders.end() ? *first : folders.front();
  // Entries in UTF-8 whatever the module's encoding; the markup is read by VerseWords.
  auto manager = std::make_unique<sword::SWMgr>(
      opened.c_str(), true, new sword::EncodingFilterMgr(sword::ENC_UTF8), false, false);
  if (first != folders.end()) {
    for (auto other = first + 1; other != folders.end(); ++other) {
      if (holds_modules(*other)) manager->augmentModules(other->c_str());
    }
  }
  return manager;
}

std::string Text(const char* text) { return text != nullptr ? text : ""; }

Markup MarkupOfModule(const sword::SWModule& module) {
  return MarkupOf(Text(module.getConfigEntry("SourceType")));
}

// The module's entry for the verse `at` in UTF-8, or nothing when its files cannot give it: the
// key does not reach the verse, the library says it failed, or the index gives the entry a size
// the text does not hold.
std::optional<std::string> Entry(sword::SWModule& module, const sword::VerseKey& at) {
  const CaughtMessages messages;
  module.setKey(at);
  const auto* reached = SWDYNAMIC_CAST(sword::VerseKey, module.getKey());
  if (module.popError() != 0 || reached == nullptr || !SameVerse(*reached, at)) return std::nullopt;
  sword::SWBuf entry = module.getRawEntryBuf();
  if (messages.Any() || (entry.length() == 0 && module.getEntrySize() > 0)) return std::nullopt;
  module.encodingFilter(entry, reached);
  return std::string(entry.c_str(), entry.length());
}

// The words of the verses of the span in order; false when the module cannot give them all.
bool ReadVerses(sword::SWModule& module, const Span& span, std::vector<std::string>& verses) {
  const Markup markup = MarkupOfModule(module);
  sword::VerseKey at(span.lower);
  at.setAutoNormalize(true);
  for (;;) {
    const std::optional<std::string> entry = Entry(module, at);
    if (!entry) return false;
    verses.push_back(VerseWords(*entry, markup));
    if (SameVerse(at, span.upper)) return true;
    at.increment();
    if (at.popError() != 0) return false;
  }
}

class SwordLibrary : public Library {
 public:
  explicit SwordLibrary(const ModulePlaces& places) {
    PrepareLibrary();
    const CaughtMessages messages;
    manager_ = OpenManager(places);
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

  void EachEntry(const std::string& module_name, const EntryVisitor& visit) override {
    sword::SWModule* module = manager_->getModule(module_name.c_str());
    if (module == nullptr) return;
    const std::unique_ptr<sword::SWKey> created(module->createKey());
    auto* key = SWDYNAMIC_CAST(sword::VerseKey, created.get());
    if (key == nullptr) return;
    key->setIntros(false);
    const Markup markup = MarkupOfModule(*module);
    for (key->setPosition(sword::SW_POSITION(POS_TOP)); key->popError() == 0; key->increment()) {
      const std::optional<std::string> entry = Entry(*module, *key);
      visit(ReferenceOf(Span{*key, *key}), entry.value_or(""), markup);
    }
  }

 private:
  std::unique_ptr<sword::SWMgr> manager_;
};

}  // namespace

std::unique_ptr<Library> OpenSwordLibrary(const ModulePlaces& places) {
  return std::make_unique<SwordLibrary>(places);
}

std::string ReadReference(std::string_view reference, std::string* problem) {
  PrepareLibrary();
  sword::VerseKey key;
  key.setVersificationSystem("KJV");
  const std::optional<Span> span = ReadSpan(key, reference, problem);
  return span ? ReferenceOf(*span) : "";
}

}  // namespace bible
