// The lookup layer on the real King James module (sword-text-kjv, installed by make setup): what
// a reference reads as, and every reference refused rather than moved to another verse.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bible/library.h"

namespace bible {
namespace {

// Compares references, verse texts and problem strings exactly, using the library's Look and the
// free function ReadReference on module files from disk. The SwordLibraryTest cases share one
// library opened on the system's module directory, so they depend on the King James module being
// installed there. The plain TEST cases open a library on a directory they prepare under the
// temporary directory, or need no library. A Lookup is judged by its passage when the reference
// can be read and by its problem when it is refused.
constexpr const char* kKjv = "engKJV2006eb";

// The library is opened once before the suite's first test and shared by its tests, which only
// look things up in it and so do not depend on their order.
class SwordLibraryTest : public testing::Test {
 protected:
  // The system's modules, as the installed program finds them.
  static void SetUpTestSuite() { library_ = OpenSwordLibrary("/usr/share/sword").release(); }
  // The pointer was released from its unique_ptr when the suite was set up, so the suite owns the
  // library and has to delete it here.
  static void TearDownTestSuite() { delete library_; }

  // Static because the suite's set-up runs before a fixture object exists.
  static Library* library_;
};
Library* SwordLibraryTest::library_ = nullptr;

// Other modules may be installed beside this one, so the loop searches by name instead of
// expecting a fixed list.
TEST_F(SwordLibraryTest, TheKingJamesModuleIsListed) {
  const std::vector<Module> modules = library_->Modules();
  ASSERT_FALSE(modules.empty());
  bool found = false;
  for (const Module& module : modules) {
    if (module.name != kKjv) continue;
    found = true;
    EXPECT_EQ(module.abbreviation, "KJV");
    EXPECT_EQ(module.description, "King James Version");
    EXPECT_EQ(module.language, "en");
  }
  // If the module were absent, the checks inside the loop would not run and the test would pass
  // without this flag.
  EXPECT_TRUE(found);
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

TEST(SwordLibrary, AnEmptyModulePathHoldsNoBible) {
  const std::string empty = testing::TempDir() + "/kolvandra-no-bibles";
  // This succeeds when the directory is already there, so the test can be repeated.
  std::filesystem::create_directories(empty);
  const std::unique_ptr<Library> library = OpenSwordLibrary(empty);
  // A directory without modules still gives a usable library object; it lists nothing and reports
  // the missing module at the lookup.
  EXPECT_TRUE(library->Modules().empty());
  EXPECT_EQ(library->Look(kKjv, "John 3:16").problem, "no Bible module engKJV2006eb");
}

// The damage is done to a copy under the temporary directory, which leaves the installed module
// intact for the other tests.
TEST(SwordLibrary, ADamagedModuleIsAnErrorNeverACrash) {
  namespace fs = std::filesystem;
  const fs::path copy = testing::TempDir() + "/kolvandra-damaged-bible";
  // A copy left by an earlier run has to go first, because copy_file throws when its target
  // exists.
  fs::remove_all(copy);
  fs::create_directories(copy / "mods.d");
  // The configuration file gets another name, yet the lookups below still use engKJV2006eb: the
  // module's name comes from the file's contents.
  fs::copy_file("/usr/share/sword/mods.d/engKJV2006eb.conf", copy / "mods.d/kjv.conf");
  // The configuration gives the data path relative to the module root, so the copy keeps the same
  // directories below it.
  const fs::path texts = copy / "modules/texts/ztext/engKJV2006eb";
  fs::create_directories(texts);
  for (const fs::directory_entry& file :
       fs::directory_iterator("/usr/share/sword/modules/texts/ztext/engKJV2006eb"))
    fs::copy_file(file.path(), texts / file.path().filename());
  // The New Testament's text cut short, its index missing from the Old Testament.
  fs::resize_file(texts / "nt.bzz", 5000);
  fs::remove(texts / "ot.bzv");
  const std::unique_ptr<Library> library = OpenSwordLibrary(copy.string());
  // Hebrews lies in the New Testament, whose text file was cut to 5000 bytes.
  EXPECT_EQ(library->Look(kKjv, "Heb 11:1").problem,
            "cannot be read from engKJV2006eb: its files are damaged");
  // Genesis lies in the Old Testament and meets the missing index; both kinds of damage end in the
  // same message.
  EXPECT_EQ(library->Look(kKjv, "Gen 1:1").problem,
            "cannot be read from engKJV2006eb: its files are damaged");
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
