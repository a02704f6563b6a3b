// --bibles, --lookup and --add over a fake library (the choice of Bible, the stored forms, the
// writes as F1 makes them, every refusal changing nothing), and a handful over the tests' own
// Bibles (tests/bibles).
#include "datatools/bible_tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "bible/sword/sword_library.h"
#include "common/verse_record.h"
#include "console/pc/console.h"
#include "datatools/import_verses.h"
#include "tests/datatools/fake_bibles.h"
#include "tests/datatools/tool_fixture.h"
#include "tests/support/program_fixture.h"

namespace datatools {
namespace {

using common::VerseRecord;
using test_support::CurrentFileBytes;
using test_support::Verse;

// Builds what the fake library hands back for one typed reference. An empty string in `verses`
// stands for a verse that the Bible leaves out. The reference given here is the Bible's own form
// of it, which can differ from what was typed.
bible::Passage Passage(std::string book, std::string book_name, std::string reference,
                       std::vector<std::string> verses) {
  return {std::move(book), std::move(book_name), std::move(reference), std::move(verses)};
}

// Plain ASCII of 80 characters, well within the 224 a record holds. It therefore passes unchanged
// through the conversion to stored form, and the same constant serves as the Bible's text, the
// stored text and the keys typed at F1.
const std::string kFaith =
    "Now faith is the substance of things hoped for, the evidence of things not seen.";

class BibleToolsTest : public test_support::ProgramTest {
 protected:
  // The base class sets up first, since the data directory comes from it. `bibles_` has to be set
  // before Give, which writes through it. The King James module alone is given a verse, so a test
  // that needs the World English Bible's wording must give it first.
  void SetUp() override {
    ProgramTest::SetUp();
    bibles_ = &fake_;
    bibles_->modules = {kKjvModule, kWebModule};
    Give(kKjvModule, "Heb 11:1", Passage("Heb", "Hebrews", "Heb 11:1", {kFaith}));
    UseLibrary(fake_);
  }

  // Files the passage under the module's name and the exact string expected to be typed. A lookup
  // spelled otherwise, even in case alone, needs its own entry. Giving the same pair again
  // replaces the earlier passage.
  void Give(const bible::Module& module, const std::string& typed, bible::Passage passage) {
    bibles_->passages[{module.name, typed}] = std::move(passage);
  }
  // The run's Bibles over `library`, with `chosen` chosen.
  void UseLibrary(bible::Library& library, const std::string& chosen = "") {
    // The library is kept as a plain pointer so that ChooseBible can build on it again. The
    // fixture does not own it through this pointer, so the caller must keep it alive while the
    // test makes further choices or lookups.
    library_ = &library;
    run_bibles_ = std::make_unique<Bibles>(library, chosen);
  }
  // Builds a new Bibles over the same library, so nothing remembered from an earlier choice
  // carries over. A reference taken from bibles() before this call is dangling after it.
  void ChooseBible(const std::string& chosen) { UseLibrary(*library_, chosen); }
  Bibles& bibles() { return *run_bibles_; }

  // Runs a tool of the Bibles as the launcher does.
  ToolRun Run(const std::function<int(std::ostream& out, std::ostream& err)>& tool) {
    // The tools run this way take no input, so the input stream that RunToolBody offers is dropped
    // here. Import, which reads its lines from that stream, calls RunToolBody itself.
    return RunToolBody(
        [&](std::istream&, std::ostream& out, std::ostream& err) { return tool(out, err); });
  }
  ToolRun Import(const std::string& input) {
    return RunToolBody(
        [&](std::istream& in, std::ostream& out, std::ostream& err) {
          // The name "-" makes the import read `in`, the text given to Import. Its messages then
          // call the file "standard input".
          return ImportVerses(console::TestEnv(), "-", in, out, err, bibles());
        },
        input);
  }
  ToolRun Lookup(const std::string& reference) {
    return Run([&](std::ostream& out, std::ostream& err) {
      return LookUpReference(bibles(), reference, out, err);
    });
  }
  // --add as the launcher runs it: the data directory opened (counted in `opened`, which ends
  // the tool with `open_status` when one is given) only once the verse is found.
  ToolRun Add(const std::string& reference, const std::string& topic = "",
              std::optional<int> open_status = std::nullopt) {
    // Two steps in a fixed order: VerseToAdd does the lookup and the refusals without the data
    // directory, and AddVerse does the writing. Between them stands the opening, which is counted
    // even when `open_status` makes it fail. A refused verse returns 1 before the count, so
    // `opened` tells the two kinds of failure apart.
    return Run([&](std::ostream& out, std::ostream& err) {
      const std::optional<VerseRecord> verse = VerseToAdd(bibles(), reference, topic, err);
      if (!verse) return 1;
      ++opened;
      if (open_status) return *open_status;
      return AddVerse(*verse, out);
    });
  }

  FakeBibles fake_;
  // Stays on the fake when UseLibrary puts another library in use, so Give and `looked_in` concern
  // the fake and not the library then in use.
  FakeBibles* bibles_ = nullptr;
  bible::Library* library_ = nullptr;
  std::unique_ptr<Bibles> run_bibles_;
  int opened = 0;
};

// Tells which Bible was chosen by the modules the fake was asked to look in, not by the text
// found. A failed choice must leave that list empty and explain itself in `problem`.
TEST_F(BibleToolsTest, TheBibleToUse) {
  struct Case {
    std::vector<bible::Module> installed;
    const char* chosen;
    const char* used;  // the module looked in, or "" when the choice fails with `problem`
    const char* problem;
  };
  const bible::Module asv{"ASV", "ASV", "American Standard Version", "en"};
  // With no name given, the King James Version is taken if installed, else the sole Bible there
  // is. With two others, as WEB and ASV, the user has to choose. A name matches the abbreviation
  // or the module name whatever its case: "web" finds engWEB and "ENGkjv2006EB" finds
  // engKJV2006eb.
  for (const Case& c : std::vector<Case>{
           {{kKjvModule, kWebModule}, "", "engKJV2006eb", ""},
           {{kKjvModule, kWebModule}, "web", "engWEB", ""},
           {{kKjvModule, kWebModule}, "ENGkjv2006EB", "engKJV2006eb", ""},
           {{kWebModule}, "", "engWEB", ""},
           {{kWebModule, asv},
            "",
            "",
            "Heb 11:1: choose a Bible with --bible NAME or KOLVANDRA_BIBLE; installed: WEB "
            "(engWEB), ASV (ASV)"},
           {{kKjvModule, kWebModule},
            "NIV",
            "",
            "Heb 11:1: no Bible named NIV is installed; installed: KJV (engKJV2006eb), WEB "
            "(engWEB)"},
           {{},
            "",
            "",
            "Heb 11:1: no Bible is installed: install one, for example with sudo apt-get install "
            "sword-text-kjv"},
       }) {
    bibles_->modules = c.installed;
    // The fake adds to this list at each lookup, and the check below compares the whole list, so
    // the previous case's entry has to go first.
    bibles_->looked_in.clear();
    ChooseBible(c.chosen);
    std::string problem;
    LookUpVerse(bibles(), "Heb 11:1", "", &problem);
    // The result of the lookup is not examined here: the fake has no Heb 11:1 for the World
    // English Bible, and the choice is settled by which module was asked.
    if (*c.used != '\0') {
      EXPECT_EQ(bibles_->looked_in, std::vector<std::string>{c.used}) << c.chosen;
    } else {
      EXPECT_TRUE(bibles_->looked_in.empty()) << c.chosen;
      EXPECT_EQ(problem, c.problem) << c.chosen;
    }
  }
}

// Follows a passage into the record that would be stored: the topic from the book's name in
// capitals, the reference with the Bible's abbreviation, and the verses joined by single spaces in
// the characters the program can hold.
TEST_F(BibleToolsTest, TheFormsStored) {
  // Typographic quotes, dashes and an ellipsis, in a range of three verses, one of which the
  // Bible leaves out.
  Give(kKjvModule, "Ps 1:1-3",
       Passage("Ps", "Psalms", "Ps 1:1-3",
               {"Blessed \u201Cis\u201D the man\u2019s\u2014way", "", "and\u2013so \u2026 on."}));
  std::string problem;
  // Curly quotes, double ones too, become a single straight quote, the long dash two hyphens, the
  // short dash one and the ellipsis three dots. The empty middle verse adds no second space, so
  // "way" and "and-so" stand one space apart.
  std::optional<VerseRecord> verse = LookUpVerse(bibles(), "Ps 1:1-3", "", &problem);
  ASSERT_TRUE(verse) << problem;
  EXPECT_EQ(verse->topic, "PSALMS");
  EXPECT_EQ(verse->reference, "Ps 1:1-3 KJV");
  EXPECT_EQ(verse->text, "Blessed 'is' the man's--way and-so ... on.");

  // 17 characters with the abbreviation: stored without it; the topic cut to 16.
  Give(kKjvModule, "John 3:16-4:2",
       Passage("John", "Revelation of John", "John 3:16-4:2", {"For God so loved"}));
  // "John 3:16-4:2" has 13 characters and " KJV" adds four, one more than the 16 a reference may
  // have, so the abbreviation is dropped rather than the verse refused. The topic made from the
  // book's name is cut from 18 characters to 16.
  verse = LookUpVerse(bibles(), "John 3:16-4:2", "", &problem);
  ASSERT_TRUE(verse) << problem;
  EXPECT_EQ(verse->reference, "John 3:16-4:2");
  EXPECT_EQ(verse->topic, "REVELATION OF JO");
  // A topic given is the topic, in code page 437.
  verse = LookUpVerse(bibles(), "Heb 11:1", "Caf\u00E9 faith", &problem);
  ASSERT_TRUE(verse) << problem;
  // The letter U+00E9 is the single byte 0x82 in code page 437. A topic that is given keeps its
  // case, unlike one made from the book's name.
  EXPECT_EQ(verse->topic, "Caf\x82 faith");
  EXPECT_EQ(verse->text, kFaith);

  struct Refusal {
    const char* typed;
    bible::Passage passage;
    const char* topic;
    const char* problem;
  };
  // A topic of one space is refused as empty, whereas "" means that none was given and the book's
  // name serves. The first reference has 17 characters before any abbreviation, so dropping that
  // cannot save it. Messages begin with the reference as typed, except the last, which uses the
  // Bible's own form: "ps 6:1-2" is reported as Ps 6:1-2.
  for (const Refusal& r : std::vector<Refusal>{
           {"Long 1:1", Passage("Long", "Long", "Longbook 100:1-99", {"x"}), "",
            "Long 1:1: the reference has 17 characters, at most 16"},
           {"Ps 2:1", Passage("Ps", "Psalms", "Ps 2:1", {std::string(225, 'w')}), "",
            "Ps 2:1: the text has 225 characters, at most 224"},
           {"Ps 3:1", Passage("Ps", "Psalms", "Ps 3:1", {"\u05D0 aleph"}), "",
            "Ps 3:1: the text holds the character U+05D0, which code page 437 does not have"},
           {"Ps 4:1", Passage("Ps", "Psalms", "Ps 4:1", {"x"}), "seventeen chars!!",
            "Ps 4:1: the topic has 17 characters, at most 16"},
           {"Ps 5:1", Passage("Ps", "Psalms", "Ps 5:1", {"x"}), " ", "Ps 5:1: the topic is empty"},
           // The Bible has no words for the verses: said with its abbreviation.
           {"ps 6:1-2", Passage("Ps", "Psalms", "Ps 6:1-2", {"", ""}), "",
            "KJV has no text for Ps 6:1-2"},
       }) {
    Give(kKjvModule, r.typed, r.passage);
    EXPECT_FALSE(LookUpVerse(bibles(), r.typed, r.topic, &problem)) << r.typed;
    EXPECT_EQ(problem, r.problem) << r.typed;
  }
  // 224 characters are stored.
  Give(kKjvModule, "Ps 7:1", Passage("Ps", "Psalms", "Ps 7:1", {std::string(224, 'w')}));
  // Just at the limit, where the 225 characters above were one too many.
  EXPECT_TRUE(LookUpVerse(bibles(), "Ps 7:1", "", &problem)) << problem;
}

// Compares the data directory before and after a good lookup, a refused one and both outcomes of
// the list, so a file made, changed or removed by any of them would show.
TEST_F(BibleToolsTest, LookupAndBiblesPrintWithoutOpeningTheDataDirectory) {
  const auto before = Snapshot(data());
  const ToolRun lookup = Lookup("Heb 11:1");
  EXPECT_EQ(lookup.status, 0);
  EXPECT_EQ(lookup.out, "Heb 11:1 KJV\t" + kFaith + "\n");
  EXPECT_EQ(lookup.err, "");
  Give(kKjvModule, "Rom 1:1", Passage("Rom", "Romans", "Rom 1:1", {"Caf\u00E9 \u201Cx\u201D"}));
  // What is printed is the stored form turned back into UTF-8: the curly quotes have become
  // straight ones, while the accented letter comes out as UTF-8 and not as its code page byte.
  EXPECT_EQ(Lookup("Rom 1:1").out, "Rom 1:1 KJV\tCaf\u00E9 'x'\n");

  const ToolRun refused = Lookup("Heb 99:1");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "kolvandra: Heb 99:1: names no verse\n");

  const ToolRun list =
      Run([&](std::ostream& out, std::ostream& err) { return ListBibles(bibles(), out, err); });
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out,
            "KJV\tengKJV2006eb\tKing James Version\n"
            "WEB\tengWEB\tWorld English Bible\n");
  // The same Bibles object is used on, without a new UseLibrary, so this also holds the list to
  // asking the library afresh at each call.
  bibles_->modules.clear();
  const ToolRun none =
      Run([&](std::ostream& out, std::ostream& err) { return ListBibles(bibles(), out, err); });
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err,
            "kolvandra: no Bible is installed: install one, for example with sudo apt-get "
            "install sword-text-kjv\n");
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(Snapshot(data()), before);
}

TEST_F(BibleToolsTest, AddMakesTheVerseTheNewestOfTheCurrentReview) {
  data().Write("CURFILE.DTA", CurrentFileBytes({Verse(1), Verse(2)}));
  const ToolRun run = Add("Heb 11:1", "FAITH");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "added Heb 11:1 KJV (FAITH) to CURFILE.DTA\n");
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(data().Read("CURFILE.DTA"),
            CurrentFileBytes({{"FAITH", "Heb 11:1 KJV", kFaith}, Verse(1), Verse(2)}));
  // With two verses in CURFILE.DTA there is room for a third, so no verse moves and the back
  // review keeps just its blank first record.
  EXPECT_EQ(data().Read("BACKREVW.DTA"), kBlankRecord);
}

// Ten verses fill the current review, so the added one pushes out the last, verse 10. Both files
// are then compared byte for byte with what F1 leaves after the same verse is typed on the same
// starting files.
TEST_F(BibleToolsTest, AddOnAFullCurrentReviewMovesTheOldestAsF1Does) {
  std::vector<VerseRecord> ten;
  for (int n = 1; n <= 10; ++n) ten.push_back(Verse(n));
  data().Write("CURFILE.DTA", CurrentFileBytes(ten));

  const ToolRun run = Add("Heb 11:1");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "added Heb 11:1 KJV (HEBREWS) to CURFILE.DTA\n"
            "moved REF 10 (TOPIC 10) to the end of BACKREVW.DTA\n");
  // Both results are read before the files are put back to their starting state for the F1 run,
  // which overwrites them.
  const std::string current = data().Read("CURFILE.DTA");
  const std::string back = data().Read("BACKREVW.DTA");
  EXPECT_EQ(back, kBlankRecord + RecordsOf({Verse(10)}));

  // The same verse typed at F1 on the same files.
  data().Write("CURFILE.DTA", CurrentFileBytes(ten));
  data().Write("BACKREVW.DTA", kBlankRecord);
  keys().Type(test_support::kKeysToMenu).Press(console::FKey(1));
  // The fields go in as topic, reference and text, the reference with its " KJV" typed out, since
  // --add stores it so. Then "#" leaves F1 and F10 ends the program from the menu.
  keys().Type("HEBREWS\rHeb 11:1 KJV\r" + kFaith + "\r #\r").Press(console::FKey(10));
  EXPECT_EQ(RunProgram().status, 0);
  EXPECT_EQ(data().Read("CURFILE.DTA"), current);
  EXPECT_EQ(data().Read("BACKREVW.DTA"), back);
}

// The current review is full, so an add that slipped through would alter both CURFILE.DTA and
// BACKREVW.DTA and show in the snapshot. The last loop does write, and so comes after the final
// comparison.
TEST_F(BibleToolsTest, ARefusedAddChangesNothingAndOpensNothing) {
  std::vector<VerseRecord> ten;
  for (int n = 1; n <= 10; ++n) ten.push_back(Verse(n));
  data().Write("CURFILE.DTA", CurrentFileBytes(ten));
  const auto before = Snapshot(data());
  for (const auto& [reference, topic, line] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"John 99:1", "", "kolvandra: John 99:1: names no verse\n"},
           {"Heb 11:1", "a topic of 17 chr",
            "kolvandra: Heb 11:1: the topic has 17 characters, at most 16\n"},
           // F1's commands: typed as a topic, F1 acts on them and never stores them.
           {"Heb 11:1", "#",
            "kolvandra: Heb 11:1: the topic \"#\" is F1's command to leave, which F1 never "
            "stores\n"},
           {"Heb 11:1", "NEXT",
            "kolvandra: Heb 11:1: the topic \"NEXT\" is F1's command to take the next seed "
            "verse, which F1 never stores\n"},
       }) {
    const ToolRun run = Add(reference, topic);
    EXPECT_EQ(run.status, 1) << reference;
    EXPECT_EQ(run.out, "") << reference;
    EXPECT_EQ(run.err, line) << reference;
  }
  EXPECT_EQ(opened, 0);
  // A data directory in use ends the tool before anything is written.
  EXPECT_EQ(Add("Heb 11:1", "", 1).status, 1);
  // Here the verse was found, so the opening was attempted, once. The four refusals before it were
  // settled without one.
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(Snapshot(data()), before);
  // Only the commands themselves: F1 stores these as it stores any topic.
  for (const char* topic : {"next", "Next", "#1"})
    EXPECT_EQ(Add("Heb 11:1", topic).status, 0) << topic;
}

TEST_F(BibleToolsTest, ImportLooksUpTheLinesWithoutAText) {
  Give(kWebModule, "Heb 11:1", Passage("Heb", "Hebrews", "Heb 11:1", {"Now faith is assurance"}));
  ChooseBible("web");
  const std::string header = "topic\treference\ttext\n";
  // The first line has a text, so it is stored as it stands, with no abbreviation added to its
  // reference. The second has none and is looked up. The spaces around its reference must be
  // trimmed first, as the fake knows the verse under "Heb 11:1" alone.
  const ToolRun run = Import(header + "Typed\tRom 1:1\tAs it stands\nFaith\t Heb 11:1 \t\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(data().Read("BACKREVW.DTA"),
            kBlankRecord + RecordsOf({{"Typed", "Rom 1:1", "As it stands"},
                                      {"Faith", "Heb 11:1 WEB", "Now faith is assurance"}}));
  // One entry, for the line without a text: the line that brought its own caused no lookup.
  EXPECT_EQ(bibles_->looked_in, std::vector<std::string>{"engWEB"});

  // A reference that cannot be looked up refuses the file, naming its line.
  const auto before = Snapshot(data());
  const ToolRun refused = Import(header + "Faith\tHeb 11:1\t\nX\tJohn 99:1\t\n");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "kolvandra: standard input:3: John 99:1: names no verse\n"
            "kolvandra: nothing imported: 1 line refused\n");
  EXPECT_EQ(Snapshot(data()), before);
}

// A handful over the tests' own Bibles: their King James Version, and the module with the
// World English Bible's verse left out.
class KingJamesTest : public BibleToolsTest {
 protected:
  // The base SetUp puts the fake in use; UseLibrary then replaces it with the real modules. The
  // other way round, the tests would run against the fake.
  void SetUp() override {
    BibleToolsTest::SetUp();
    real_ = bible::OpenSwordLibrary(bible::FolderAlone(KOLVANDRA_TEST_BIBLES));
    UseLibrary(*real_);
  }
  // Owns the library for as long as the test runs, since UseLibrary keeps no more than a pointer
  // to it.
  std::unique_ptr<bible::Library> real_;
};

TEST_F(KingJamesTest, VersesOfTheRealModule) {
  struct Case {
    const char* typed;
    const char* chosen;
    const char* line;  // what --lookup prints, on standard output for status 0, else on error
  };
  // References may be typed loosely and come out in the Bible's form, as "1 Cor 13:4-5" gives
  // "1Cor 13:4-5 KJV". "Gen 1:31-2:1 KJV" has exactly 16 characters and so keeps its abbreviation.
  // Of Acts 8:36-38, the verse left out is skipped and its neighbours are joined; asked for alone,
  // it is refused.
  for (const Case& c : std::vector<Case>{
           {"hebrews 11:1", "",
            "Heb 11:1 KJV\tNow faith is the substance of things hoped for, "
            "the evidence of things not seen.\n"},
           {"1 Cor 13:4-5", "ENGkjv2006EB",
            "1Cor 13:4-5 KJV\tCharity suffereth long, and is kind; charity envieth not; charity "
            "vaunteth not itself, is not puffed up, Doth not behave itself unseemly, seeketh not "
            "her own, is not easily provoked, thinketh no evil;\n"},
           {"Gen 1:31-2:1", "kjv",
            "Gen 1:31-2:1 KJV\tAnd God saw every thing that he had made, and, behold, it was "
            "very good. And the evening and the morning were the sixth day. Thus the heavens and "
            "the earth were finished, and all the host of them.\n"},
           {"Esth 8:9", "", "kolvandra: Esth 8:9: the text has 528 characters, at most 224\n"},
           {"Hezekiah 1:1", "", "kolvandra: Hezekiah 1:1: names no book of the Bible\n"},
           {"John 22:1", "", "kolvandra: John 22:1: names no verse: John has chapters 1 to 21\n"},
           // Deliberate: a verse the Bible leaves out is no damage to its files.
           {"acts 8:37", "WEB", "kolvandra: WEB has no text for Acts 8:37\n"},
           {"Acts 8:36-38", "WEB",
            "Acts 8:36-38 WEB\tAs they went on the way, they came to some water. He commanded "
            "the chariot to stand still.\n"},
       }) {
    ChooseBible(c.chosen);
    const ToolRun run = Lookup(c.typed);
    // The status picks the stream to compare, so a refusal that is expected but does not happen
    // fails too: its line would be missing from the output.
    EXPECT_EQ(run.status == 0 ? run.out : run.err, c.line) << c.typed;
  }
}

TEST_F(KingJamesTest, AnEmptyModulePathHasNoBible) {
  const std::string empty = testing::TempDir() + "/kolvandra-no-bibles";
  // Succeeds as well when the directory is left over from an earlier run, as TempDir may be shared
  // between runs.
  std::filesystem::create_directories(empty);
  const std::unique_ptr<bible::Library> none = bible::OpenSwordLibrary(bible::FolderAlone(empty));
  UseLibrary(*none);
  // Uses --add rather than --lookup so that `opened` can show that the lack of a Bible is noticed
  // before the data directory is opened.
  const ToolRun run = Add("Heb 11:1");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "kolvandra: Heb 11:1: no Bible is installed: install one, for example with sudo "
            "apt-get install sword-text-kjv\n");
  EXPECT_EQ(opened, 0);
}

}  // namespace
}  // namespace datatools
