// The lookup layer on the tests' own Bibles (tests/bibles, built into the build tree): what a
// reference reads as, every reference refused rather than moved to another verse, the words of
// each verse in every markup and in each of the modules' faults, damaged modules, and the
// places the modules are looked for in.
#include "bible/sword/sword_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bible/library.h"

namespace bible {
namespace {

namespace fs = std::filesystem;

// Compares references, verse texts and problem strings exactly, using the library's Look and the
// free function ReadReference on module files from disk. The SwordLibraryTest cases share one
// library opened on the system's module directory, so they depend on the King James module being
// installed there. The plain TEST cases open a library on a directory they prepare under the
// temporary directory, or need no library. A Lookup is judged by its passage when the reference
// can be read and by its problem when it is refused.
constexpr const char* kKjv = "engKJV2006eb";

std::unique_ptr<Library> TestBibles() {
  return OpenSwordLibrary(FolderAlone(KOLVANDRA_TEST_BIBLES));
}

std::vector<std::string> Names(Library& library) {
  std::vector<std::string> names;
  for (const Module& module : library.Modules()) names.push_back(module.name);
  return names;
}

// A fresh folder of the test's own under the test's temporary directory.
fs::path Folder(const std::string& name) {
  const fs::path folder = fs::path(testing::TempDir()) / ("kolvandra-" + name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// The tests' module `name` (the stem of its tests/bibles/NAME.conf) copied into the module
// folder `to`.
void CopyModule(const std::string& name, const fs::path& to) {
  const fs::path from = KOLVANDRA_TEST_BIBLES;
  fs::create_directories(to / "mods.d");
  fs::copy_file(from / "mods.d" / (name + ".conf"), to / "mods.d" / (name + ".conf"));
  fs::create_directories(to / "modules/texts/ztext");
  fs::copy(from / "modules/texts/ztext" / name, to / "modules/texts/ztext" / name);
}

class SwordLibraryTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { library_ = TestBibles().release(); }
  static void TearDownTestSuite() { delete library_; }

  // Static because the suite's set-up runs before a fixture object exists.
  static Library* library_;
};
Library* SwordLibraryTest::library_ = nullptr;

TEST_F(SwordLibraryTest, TheModulesOfTheFolderAreListed) {
  EXPECT_EQ(Names(*library_),
            (std::vector<std::string>{"Adjacent", "Gbf", "Glossary", "Lemmas", "Missing", "Notes",
                                      "Plain", "Quotes", "Tei", "Thml", "Titles", kKjv}));
  for (const Module& module : library_->Modules()) {
    if (module.name != kKjv) continue;
    EXPECT_EQ(module.abbreviation, "KJV");
    EXPECT_EQ(module.description, "King James Version");
    EXPECT_EQ(module.language, "en");
  }
}

TEST_F(SwordLibraryTest, AVerseARangeAndARangeAcrossAChapter) {
  // Lower case and stray spaces are accepted, and the result carries the short form: "hebrews  11
  // : 1" comes back as "Heb 11:1".
  const Lookup verse = library_->Look(kKjv, "hebrews  11 : 1");
  // The passage is dereferenced below, so the test has to stop here if there is none; the problem
  // text then says why.
  ASSERT_TRUE(verse.passage) << verse.problem;
  EXPECT_EQ(verse.passage->reference, "Heb 11:1");
  EXPECT_EQ(verse.passage->book, "Heb");
  EXPECT_EQ(verse.passage->book_name, "Hebrews");
  EXPECT_EQ(verse.passage->verses,
            std::vector<std::string>{"Now faith is the substance of things hoped for, the evidence "
                                     "of things not seen."});

  // The numbered book shows the two name forms: the reference and the short name use "1Cor", while
  // the full name is written with a Roman numeral.
  const Lookup range = library_->Look(kKjv, "1 Cor 13:4-5");
  ASSERT_TRUE(range.passage) << range.problem;
  EXPECT_EQ(range.passage->reference, "1Cor 13:4-5");
  EXPECT_EQ(range.passage->book_name, "I Corinthians");
  ASSERT_EQ(range.passage->verses.size(), 2u);
  EXPECT_EQ(range.passage->verses[1].substr(0, 32), "Doth not behave itself unseemly,");

  // From the last verses of John 3 into John 4: the key moves on across the chapter's end.
  const Lookup across = library_->Look(kKjv, "John 3:35-4:1");
  ASSERT_TRUE(across.passage) << across.problem;
  EXPECT_EQ(across.passage->reference, "John 3:35-4:1");
  // John 3 ends at verse 36, so the range holds 3:35, 3:36 and 4:1, three verses in one list with
  // no mark between the chapters.
  ASSERT_EQ(across.passage->verses.size(), 3u);
  EXPECT_EQ(across.passage->verses[0].substr(0, 20), "The Father loveth th");
  EXPECT_EQ(across.passage->verses[2].substr(0, 25), "When therefore the Lord k");

  // A whole chapter is a range of its verses.
  const Lookup chapter = library_->Look(kKjv, "Ps 117");
  // The reference that comes back spells out the verses, so "Ps 117" with its two verses reads "Ps
  // 117:1-2".
  ASSERT_TRUE(chapter.passage) << chapter.problem;
  EXPECT_EQ(chapter.passage->reference, "Ps 117:1-2");
}

// Look and ReadReference must give the same problem text for a reference, so the two ways of
// reading one cannot drift apart.
TEST_F(SwordLibraryTest, ReferencesThatNameNoVerseAreRefusedNeverMoved) {
  struct Case {
    const char* reference;
    const char* problem;
  };
  // Both ends of a range are checked: John 3:16-99 fails on 99 although 16 exists. A lone number
  // after a book is a chapter even when the book has just one, so "Jude 3" is refused for its
  // chapter. "Johnny" is not taken for John by its first letters.
  for (const Case& c : std::vector<Case>{
           {"John 99:1", "names no verse: John has chapters 1 to 21"},
           {"John 3:99", "names no verse: John 3 has verses 1 to 36"},
           {"John 3:16-99", "names no verse: John 3 has verses 1 to 36"},
           {"John 3:0", "names no verse: John 3 has verses 1 to 36"},
           {"Ps 151:1", "names no verse: Psalms has chapters 1 to 150"},
           {"Jude 3", "names no verse: Jude has chapters 1 to 1"},
           {"Foo 1:1", "names no book of the Bible"},
           {"Johnny 3:16", "names no book of the Bible"},
           {"John 3:16-4", "is a range that ends before it begins"},
           {"John 3:16; 1 John 4:8",
            "holds two or more references: a verse record holds one verse or one range"},
           {"John 3:16,18",
            "holds two or more references: a verse record holds one verse or one range"},
           // Words the library would skip, a reference without a book, a book alone.
           {"John 3:16 Foo",
            "is not one verse or one range of verses (for example Heb 11:1, 1 Cor 13:4-5)"},
           {"3:16", "is not one verse or one range of verses (for example Heb 11:1, 1 Cor 13:4-5)"},
           {"John", "is not one verse or one range of verses (for example Heb 11:1, 1 Cor 13:4-5)"},
           {"Gen 1:1-Exod 1:1",
            "is not one verse or one range of verses (for example Heb 11:1, 1 Cor 13:4-5)"},
           {"", "is not one verse or one range of verses (for example Heb 11:1, 1 Cor 13:4-5)"},
           {"Jn\t3:16",
            "is not a reference: a book, a chapter and a verse are written in plain letters and "
            "digits"},
       }) {
    const Lookup lookup = library_->Look(kKjv, c.reference);
    // A refusal carries no passage, so a caller cannot show a verse beside the problem.
    EXPECT_FALSE(lookup.passage) << c.reference;
    EXPECT_EQ(lookup.problem, c.problem) << c.reference;
    // The same reading without a module.
    std::string problem;
    // ReadReference has no passage to leave out, so an empty string is its sign of refusal and the
    // reason goes into the second argument.
    EXPECT_EQ(ReadReference(c.reference, &problem), "") << c.reference;
    EXPECT_EQ(problem, c.problem) << c.reference;
  }
  // The reference is a good one here, which leaves the unknown module name as the only thing to
  // report.
  EXPECT_EQ(library_->Look("nosuchmodule", "John 3:16").problem, "no Bible module nosuchmodule");
}

// The words of a verse as each module marks it up, and the faults of the Debian modules that the
// library's plain rendering kept: Strong's numbers as text (RV1909), words run together, a verse
// left out, an entry that holds a glossary (WEB). Deliberate: the words, not the rendering.
TEST_F(SwordLibraryTest, TheWordsOfEachVerseWhateverItsMarkup) {
  constexpr const char* kJohn316 =
      "For God so loved the world, that he gave his only begotten Son, that whosoever believeth "
      "in him should not perish, but have everlasting life.";
  struct Case {
    const char* module;
    const char* reference;
    const char* words;
  };
  for (const Case& c : std::vector<Case>{
           {"Lemmas", "Heb 13:8", "Jesucristo es el mismo ayer, y hoy, y por los siglos."},
           {"Lemmas", "Acts 2:38",
            "Y Pedro les dice: Arrepent\u00EDos, y baut\u00EDcese cada uno de vosotros en el "
            "nombre de Jesucristo."},
           {"Lemmas", "Rom 1:1", "Paul, a servant of Jesus Christ, called to be an apostle."},
           {"Adjacent", "Gen 1:1", "In the beginning, God created the heavens and the earth."},
           {"Adjacent", "Gen 4:1",
            "The man knew Eve his wife. She conceived, and gave birth to Cain, and said, \u201CI "
            "have gotten a man with Yahweh\u2019s help.\u201D"},
           {"Adjacent", "Exod 20:1", "God spoke all these words, saying,"},
           {"Adjacent", "Gen 2:12",
            "Y el oro de aquella tierra es bueno: hay all\u00ED tambi\u00E9n bdelio y piedra "
            "cornerina."},
           {"Quotes", "John 3:16",
            "For God so loved the world, that he gave his only born Son, that whoever believes "
            "in him should not perish, but have eternal life."},
           {"Quotes", "John 21:16",
            "He said, \u201CTend my sheep.\u201D \u201CSimon, do you love me?\u201D"},
           {"Quotes", "John 21:17",
            "Peter was grieved, \u201CDo you have affection for me?\u201D He said to him, "
            "\u201CLord, you know everything.\u201D"},
           {"Quotes", "Matt 5:3",
            "\u201CBlessed are the poor in spirit, for theirs is the Kingdom of Heaven.\u201D"},
           {"Notes", "Gen 1:4",
            "And God saw the light, that it was good: and God divided the light from the "
            "darkness."},
           {"Notes", "Matt 21:1",
            "When they came near to Jerusalem and came to Bethsphage, to the Mount of Olives, "
            "then Jesus sent two disciples,"},
           {"Notes", "Acts 9:29",
            "He was preaching boldly in the name of the Lord Jesus. He spoke and disputed against "
            "the Hellenists."},
           {"Titles", "Ps 3:1",
            "LORD, how are they increased that trouble me! many are they that rise up against "
            "me."},
           {"Titles", "Ps 119:9",
            "Wherewithal shall a young man cleanse his way? by taking heed thereto according to "
            "thy word."},
           {"Titles", "Song 1:2",
            "Let him kiss me with the kisses of his mouth; for your love is better than wine."},
           {"Titles", "Rom 16:27",
            "To God only wise, be glory through Jesus Christ for ever. Amen."},
           {"Missing", "Acts 8:37", ""},
           {"Missing", "Acts 8:39", ""},
           {"Glossary", "Rev 22:21",
            "The grace of the Lord Jesus Christ be with all the saints. Amen."},
           {kKjv, "John 3:16", kJohn316},
           {"Thml", "Gen 1:1", "In the beginning God created the heaven and the earth."},
           {"Thml", "John 3:16",
            "For God so loved the world, that he gave his only begotten Son, that whosoever "
            "believeth in him should not perish\u2014but have everlasting life."},
           {"Gbf", "Gen 1:1", "In the beginning God created the heaven and the earth."},
           {"Gbf", "John 3:16", kJohn316},
           {"Tei", "John 3:16", kJohn316},
           {"Plain", "John 3:16", kJohn316},
       }) {
    const Lookup lookup = library_->Look(c.module, c.reference);
    ASSERT_TRUE(lookup.passage) << c.module << " " << c.reference << ": " << lookup.problem;
    EXPECT_EQ(lookup.passage->verses, std::vector<std::string>{c.words})
        << c.module << " " << c.reference;
  }
  // A range over a verse left out holds it as a verse without words.
  const Lookup range = library_->Look("Missing", "Acts 8:36-38");
  ASSERT_TRUE(range.passage) << range.problem;
  ASSERT_EQ(range.passage->verses.size(), 3u);
  EXPECT_EQ(range.passage->verses[1], "");
}

TEST_F(SwordLibraryTest, EveryEntryOfAModuleInTheOrderOfItsVersification) {
  std::vector<std::string> references;
  std::string with_notes;
  library_->EachEntry("Notes",
                      [&](const std::string& reference, std::string_view entry, Markup markup) {
                        references.push_back(reference);
                        EXPECT_EQ(markup, Markup::kOsis);
                        if (reference == "Matt 21:1") with_notes = entry;
                      });
  ASSERT_EQ(references.size(), 31102u);  // the King James versification's verses
  EXPECT_EQ(references.front(), "Gen 1:1");
  EXPECT_EQ(references[1533], "Exod 1:1");  // after the 1533 verses of Genesis
  EXPECT_EQ(references.back(), "Rev 22:21");
  EXPECT_NE(with_notes.find("<note type=\"crossReference\">"), std::string::npos) << with_notes;

  // The World English Bible's versification, with the Deuterocanon, 4 Maccabees among it.
  int nrsva = 0;
  library_->EachEntry("Missing", [&](const std::string&, std::string_view, Markup) { ++nrsva; });
  EXPECT_EQ(nrsva, 37791);
  const Lookup maccabees = library_->Look("Missing", "4 Maccabees 1:1");
  ASSERT_TRUE(maccabees.passage) << maccabees.problem;
  EXPECT_EQ(maccabees.passage->reference, "4Macc 1:1");

  int visited = 0;
  library_->EachEntry("Gbf", [&](const std::string&, std::string_view, Markup markup) {
    EXPECT_EQ(markup, Markup::kGbf);
    ++visited;
  });
  EXPECT_EQ(visited, 31102);
  library_->EachEntry("nosuchmodule", [&](const std::string&, std::string_view, Markup) {
    ADD_FAILURE() << "an entry of no module";
  });
}

TEST(SwordLibrary, AnEmptyModulePathHoldsNoBible) {
  const std::unique_ptr<Library> library =
      OpenSwordLibrary(FolderAlone(Folder("no-bibles").string()));
  EXPECT_TRUE(library->Modules().empty());
  EXPECT_EQ(library->Look(kKjv, "John 3:16").problem, "no Bible module engKJV2006eb");
}

// Deliberate: the library writes some failures straight on standard error, besides the line the
// caller writes; they are caught, and are what shows the damage.
TEST(SwordLibrary, ADamagedModuleIsAnErrorTheLibraryDoesNotSay) {
  const fs::path copy = Folder("damaged-bible");
  CopyModule("kjv", copy);
  const fs::path texts = copy / "modules/texts/ztext/kjv";
  // The New Testament's text cut short, the Old Testament's index emptied.
  fs::resize_file(texts / "nt.bzz", fs::file_size(texts / "nt.bzz") / 2);
  fs::resize_file(texts / "ot.bzv", 0);
  testing::internal::CaptureStderr();
  const std::unique_ptr<Library> library = OpenSwordLibrary(FolderAlone(copy.string()));
  const std::string heb = library->Look(kKjv, "Heb 11:1").problem;
  const std::string gen = library->Look(kKjv, "Gen 1:1").problem;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(heb, "cannot be read from engKJV2006eb: its files are damaged");
  EXPECT_EQ(gen, "cannot be read from engKJV2006eb: its files are damaged");
}

// Deliberate: the library itself would look in the current directory first and add ~/.sword's
// modules to $SWORD_PATH's; these are the places the README names, and no others.
TEST(SwordLibrary, ThePlacesTheModulesAreLookedFor) {
  const fs::path sword_path = Folder("sword-path");
  CopyModule("tei", sword_path);
  const fs::path system = Folder("system");
  CopyModule("gbf", system);
  const fs::path home = Folder("home");
  CopyModule("plain", home / ".sword");
  auto configuration = [](const std::string& name, const fs::path& data_path) {
    const fs::path file = Folder(name) / "sword.conf";
    std::ofstream(file) << "[Install]\nDataPath=" << data_path.string() << "/\n";
    return file.string();
  };
  auto names = [](std::optional<fs::path> sword_path, const std::string& system_configuration,
                  std::optional<fs::path> home) {
    ModulePlaces places;
    if (sword_path) places.sword_path = sword_path->string();
    places.system_configuration = system_configuration;
    if (home) places.home = home->string();
    return Names(*OpenSwordLibrary(places));
  };
  const std::string with_gbf = configuration("etc", system);
  // $SWORD_PATH alone.
  EXPECT_EQ(names(sword_path, with_gbf, home), std::vector<std::string>{"Tei"});
  // Else the system's folder, then the user's.
  EXPECT_EQ(names(std::nullopt, with_gbf, home), (std::vector<std::string>{"Gbf", "Plain"}));
  EXPECT_EQ(names(std::nullopt, with_gbf, std::nullopt), std::vector<std::string>{"Gbf"});
  // A system folder without modules: the user's alone, and read.
  const std::string without = configuration("etc-empty", Folder("empty-system"));
  EXPECT_EQ(names(std::nullopt, without, home), std::vector<std::string>{"Plain"});
  ModulePlaces user_only;
  user_only.system_configuration = without;
  user_only.home = home.string();
  EXPECT_TRUE(OpenSwordLibrary(user_only)->Look("Plain", "John 3:16").passage);
}

// The accepted spellings are reduced to one short form: a Roman numeral becomes a digit, a long
// title its abbreviation, and a range across chapters keeps chapter and verse at both ends.
TEST(SwordLibrary, ReadsAReferenceWithoutAModule) {
  std::string problem;
  EXPECT_EQ(ReadReference("I John 4:8", &problem), "1John 4:8");
  EXPECT_EQ(ReadReference("Song of Solomon 2:1-3", &problem), "Song 2:1-3");
  EXPECT_EQ(ReadReference("Mark 1:1-16:20", &problem), "Mark 1:1-16:20");
}

}  // namespace
}  // namespace bible
