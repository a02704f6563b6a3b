// --export and --import on hand-made data directories: what is written, the round trip, and
// every refusal of an import (after which nothing is written).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/verse_record.h"
#include "console/dos/disk.h"
#include "datatools/export_verses.h"
#include "datatools/import_verses.h"
#include "tests/datatools/tool_fixture.h"
#include "tests/support/headless.h"
#include "tests/support/program_fixture.h"

namespace datatools {
namespace {

using common::VerseRecord;
using test_support::CurrentFileBytes;
using test_support::TextFileBytes;

// Runs the verse export and import tools on a data directory built by hand, and compares status,
// standard output, standard error and the resulting files byte for byte. Each test starts from the
// installed files that the base fixture supplies, writes over or removes those it cares about
// through data(), then calls a tool through RunTool. The round trips point the program at a second
// directory with SetDataDirectory, and must point it back before the next format is exported from
// the first. Where a tool must refuse, the files are read or snapshotted again to show that they
// kept their bytes.
class ExportImportTest : public test_support::ProgramTest {
 protected:
  // A back review of a blank record and two verses, and a current review of two.
  void MakeVerses() {
    // The back review is stored oldest first, here behind one blank record that must not come out
    // as a verse. Byte 82 hex is the code page 437 form of é, so the export has to convert it to
    // UTF-8.
    data().Write("BACKREVW.DTA",
                 kBlankRecord + RecordsOf({{"Love", "1 Cor 13:4 KJV", "Charity suffereth long"},
                                           {"Caf\x82", "Ps 23:1", "The LORD is my shepherd"}}));
    // The current review is stored the other way round, newest first. An export therefore has to
    // read it backwards: Newest, Older here becomes Older, Newest in the output.
    data().Write("CURFILE.DTA", CurrentFileBytes({{"Newest", "Rom 8:28 KJV", "All things, good"},
                                                  {"Older", "Phil 4:13", "I can do all things"}}));
  }
};

TEST_F(ExportImportTest, ExportWritesEveryVerseOldestFirst) {
  MakeVerses();
  const ToolRun tabs = RunTool(&ExportVerses, "-");
  EXPECT_EQ(tabs.status, 0);
  EXPECT_EQ(tabs.err, "");
  // Four lines follow the header, though the two files hold five records, since the blank one is
  // passed over. The back review comes before the current one because its verses are older.
  EXPECT_EQ(tabs.out,
            "topic\treference\ttext\treview\n"
            "Love\t1 Cor 13:4 KJV\tCharity suffereth long\tback\n"
            "Café\tPs 23:1\tThe LORD is my shepherd\tback\n"
            "Older\tPhil 4:13\tI can do all things\tcurrent\n"
            "Newest\tRom 8:28 KJV\tAll things, good\tcurrent\n");
}

TEST_F(ExportImportTest, ExportToAFileAsCsv) {
  MakeVerses();
  data().env().MakeDirectories("/out");
  const ToolRun run = RunTool(&ExportVerses, "/out/verses.csv");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "4 verses written to /out/verses.csv\n");
  // The .csv ending selects commas and CR LF line ends, where standard output gets tabs and LF.
  // Quotes appear just around the field that holds a comma; the other fields stay bare.
  EXPECT_EQ(data().env().Get("/out/verses.csv"),
            "topic,reference,text,review\r\n"
            "Love,1 Cor 13:4 KJV,Charity suffereth long,back\r\n"
            "Café,Ps 23:1,The LORD is my shepherd,back\r\n"
            "Older,Phil 4:13,I can do all things,current\r\n"
            "Newest,Rom 8:28 KJV,\"All things, good\",current\r\n");
  // Written whole: nothing else is left beside it.
  EXPECT_EQ(data().env().Names("/out"), std::vector<std::string>{"verses.csv"});
}

TEST_F(ExportImportTest, ExportChangesNothing) {
  MakeVerses();
  const auto before = Snapshot(data());
  EXPECT_EQ(RunTool(&ExportVerses, "-").status, 0);
  EXPECT_EQ(Snapshot(data()), before);

  // Missing verse files hold no verses, and are not made.
  data().Remove("BACKREVW.DTA");
  data().Remove("CURFILE.DTA");
  const ToolRun run = RunTool(&ExportVerses, "-");
  EXPECT_EQ(run.status, 0);
  // With no verses the header is still written, so the output remains a file that import accepts.
  EXPECT_EQ(run.out, "topic\treference\ttext\treview\n");
  EXPECT_FALSE(data().Exists("BACKREVW.DTA"));
  EXPECT_FALSE(data().Exists("CURFILE.DTA"));
}

TEST_F(ExportImportTest, ExportFailures) {
  // The directories leading to the target are not made for the user; the system's error is passed
  // on with the path as it was typed.
  const ToolRun nowhere = RunTool(&ExportVerses, "/no/such/dir/x.tsv");
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_EQ(nowhere.err, "kolvandra: /no/such/dir/x.tsv: No such file or directory\n");

  data().Remove("PREVDATA");
  const ToolRun no_settings = RunTool(&ExportVerses, "-");
  EXPECT_EQ(no_settings.status, 1);
  // Not even the header may come out: the settings name the back review file, so they have to be
  // read before any output starts.
  EXPECT_EQ(no_settings.out, "");
  EXPECT_EQ(no_settings.err, "kolvandra: PREVDATA: file not found\n");
}

TEST_F(ExportImportTest, AnExportOntoADataFileIsRefused) {
  MakeVerses();
  // The file has to exist here, because the case below that names it in small letters must be
  // matched with a file already in the directory.
  data().Write("MONTHCUR", TextFileBytes({".5"}));
  data().env().Put("/drive-b/VERSES.DTA", RecordsOf({{"On B", "Gen 1:1", "In the beginning"}}));
  // Index 1 is drive B, so the setting b:verses.dta in the next step leads to /drive-b/VERSES.DTA,
  // outside the data directory and with its letters in another case.
  console::dos::disk().drive_directories[1] = "/drive-b";
  data().Write("PREVDATA",
               TextFileBytes({"\"2026\",\"01\",\"01\",1,\"b:verses.dta\",5,14,11,15,1"}));
  data().env().MakeDirectories("/out");
  data().env().PutLink("/out/link.tsv", "/data/CURFILE.DTA");
  // One target and the program's file it must be recognised as. An empty `own` marks a target that
  // is allowed, so the export must succeed.
  struct Case {
    std::string target;
    std::string own;
  };
  for (const Case& c : std::vector<Case>{
           {"/data/BACKREVW.DTA", "/data/BACKREVW.DTA"},
           {"/data/monthcur", "/data/MONTHCUR"},            // the same file in another case
           {"/out/link.tsv", "/data/CURFILE.DTA"},          // through a link
           {"/drive-b/VERSES.DTA", "/drive-b/VERSES.DTA"},  // the back review on its drive
           {"/data/yearcur.csv", ""},                       // a name of the user's own
           {"/data/YEARCUR", "/data/YEARCUR"},              // where a history file would be made
       }) {
    SCOPED_TRACE(c.target);
    // Taken anew for each case, so that a refusal is measured against the directory as that case
    // found it.
    const auto before = Snapshot(data());
    const ToolRun run = RunTool(&ExportVerses, c.target);
    // The allowed export really makes yearcur.csv inside the data directory. It is removed again
    // so that the cases after it start from the same files.
    if (c.own.empty()) {
      EXPECT_EQ(run.status, 0) << run.err;
      data().Remove("yearcur.csv");
      continue;
    }
    EXPECT_EQ(run.status, 1);
    // The message gives both names: the target as typed, and the file it was found to be. For
    // /out/link.tsv these differ, as the second is /data/CURFILE.DTA.
    EXPECT_EQ(run.err, "kolvandra: " + c.target + ": is the program's own file " + c.own +
                           ": nothing written\n");
    EXPECT_EQ(Snapshot(data()), before);
  }
  // The snapshots cover the data directory alone, so the back review on drive B needs a check of
  // its own.
  EXPECT_EQ(data().env().Get("/drive-b/VERSES.DTA"),
            RecordsOf({{"On B", "Gen 1:1", "In the beginning"}}));
}

TEST_F(ExportImportTest, AnExportWhileACrashedOperationIsToBeUndoneIsRefused) {
  MakeVerses();
  // The journal's mere presence must stop the export. Its content is no sound journal, and the
  // outcome is the same refusal.
  data().Write(".kolvandra-journal", "torn");
  data().env().MakeDirectories("/out");
  const auto before = Snapshot(data());
  // Standard output is refused like a file: verses read halfway through an operation that is to be
  // undone would be wrong wherever they went.
  for (const char* target : {"/out/verses.tsv", "-"}) {
    const ToolRun run = RunTool(&ExportVerses, target);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "kolvandra: .kolvandra-journal: an operation that a crash cut short; the next start "
              "undoes it: nothing exported\n");
  }
  EXPECT_FALSE(data().env().Exists("/out/verses.tsv"));
  EXPECT_EQ(Snapshot(data()), before);
}

TEST_F(ExportImportTest, AnExportOntoALinkWritesWhereItLeads) {
  MakeVerses();
  data().env().MakeDirectories("/out/real");
  // The link's target is relative, so it counts from the link's own directory: /out plus
  // real/verses.tsv gives /out/real/verses.tsv, which does not exist yet.
  data().env().PutLink("/out/verses.tsv", "real/verses.tsv");
  const ToolRun run = RunTool(&ExportVerses, "/out/verses.tsv");
  EXPECT_EQ(run.status, 0) << run.err;
  std::string target;
  // The link must survive as a link. An export that renamed its finished file onto the typed path
  // would replace the link and leave the place it leads to empty.
  EXPECT_EQ(data().env().ReadLink("/out/verses.tsv", target), 0);
  EXPECT_EQ(target, "real/verses.tsv");
  EXPECT_EQ(data().env().Get("/out/real/verses.tsv"), RunTool(&ExportVerses, "-").out);
}

TEST_F(ExportImportTest, ExportReadsTheBackReviewOnItsDrive) {
  data().Write("PREVDATA",
               TextFileBytes({"\"2026\",\"01\",\"01\",1,\"B:BACKREVW.DTA\",5,14,11,15,1"}));
  data().env().Put("/drive-b/BACKREVW.DTA", RecordsOf({{"On B", "Gen 1:1", "In the beginning"}}));
  // Maps drive B, the letter in the PREVDATA setting above, to the directory that holds the verse.
  // The BACKREVW.DTA in the data directory itself must not be read instead.
  console::dos::disk().drive_directories[1] = "/drive-b";
  const ToolRun run = RunTool(&ExportVerses, "-");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "topic\treference\ttext\treview\nOn B\tGen 1:1\tIn the beginning\tback\n");
}

TEST_F(ExportImportTest, AnExportImportedIntoAnEmptyDirectoryGivesTheSameVerses) {
  MakeVerses();
  data().env().MakeDirectories("/out");
  // Taken as tabs once, before the loop, and used for both formats: the CSV round trip is also
  // judged by a tab export of what it imported.
  const std::string exported = RunTool(&ExportVerses, "-").out;
  for (const std::string format : {"tsv", "csv"}) {
    const std::string file = "/out/verses." + format;
    ASSERT_EQ(RunTool(&ExportVerses, file).status, 0);

    // A data directory as installed: no verses.
    const std::string fresh = "/fresh-" + format;
    for (const char* name : {"PREVDATA", "HVR.DTA", "BV.DTA"})
      data().env().Put(fresh + "/" + name, data().Read(name));
    data().env().Put(fresh + "/CURFILE.DTA", "");
    data().env().Put(fresh + "/BACKREVW.DTA", kBlankRecord);
    // From here the tools work on the fresh directory, while /out and the first directory remain
    // in the same test environment.
    console::SetDataDirectory(fresh);

    const ToolRun imported = RunTool(&ImportWithoutBibles, file);
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "4 verses added to BACKREVW.DTA\n");
    // Every verse, in the same order; all of them now in the back review.
    std::string expected = exported;
    // Import puts each verse in the back review whatever its last field says, so that field is
    // rewritten in the expected text. The 9 characters replaced are a tab, the seven letters of
    // "current" and the line end; the replacement cannot match again, so the loop ends.
    for (std::size_t at; (at = expected.find("\tcurrent\n")) != std::string::npos;)
      expected.replace(at, 9, "\tback\n");
    EXPECT_EQ(RunTool(&ExportVerses, "-").out, expected) << file;
    // Without this the second format would be exported from the first fresh directory, where no
    // verse is current any more.
    console::SetDataDirectory(data().path());
  }
}

// The scratch file is made new and the user's alone: a link put in its place as the leftover of
// an earlier process is removed is never followed, and nothing is imported.
TEST_F(ExportImportTest, TheScratchFileIsNeverMadeThroughALink) {
  const std::string before = data().Read("BACKREVW.DTA");
  data().env().Put("/outside/x", "not the program's");
  const std::string scratch = data().PathOf(".kolvandra-tmp-IMPORT.4242.1");
  data().env().ResetCalls();
  RunTool(&ImportWithoutBibles, "-", "topic\treference\ttext\nT\tR\tX\n");
  // A first, undisturbed import serves to find which call opens the scratch file. Calls are
  // numbered from 1, so 0 can stand for "not found" and index n is kept as n + 1.
  std::uint64_t opening = 0;
  for (std::size_t n = 0; n < data().env().Calls().size(); ++n) {
    const auto& call = data().env().Calls()[n];
    if (call.op == "open" && call.path == scratch && opening == 0) opening = n + 1;
  }
  ASSERT_GT(opening, 0u);
  // Undoes the first import, so that the second starts from the same files and makes the same
  // calls up to the opening.
  data().Write("BACKREVW.DTA", before);
  console::NewTestMachine(/*carry_over=*/true);
  data().env().ResetCalls();
  // The link appears at the opening itself, after any removal of a leftover. Planted before the
  // run, it could simply be cleared away and the test would prove nothing.
  data().env().AtCall(opening, [&] { data().env().PutLink(scratch, "/outside/x"); });
  const ToolRun run = RunTool(&ImportWithoutBibles, "-", "topic\treference\ttext\nT\tR\tX\n");
  EXPECT_EQ(run.status, 1);
  // "File exists" is what an exclusive creation reports when the name is taken, by a link too. A
  // plain open would have followed the link and written into /outside/x.
  EXPECT_EQ(run.err, "kolvandra: cannot make a scratch file in the data directory: File exists\n");
  EXPECT_EQ(data().env().Get("/outside/x"), "not the program's");
  EXPECT_EQ(data().Read("BACKREVW.DTA"), before);
}

TEST_F(ExportImportTest, ImportAppendsInFileOrder) {
  data().Write("BACKREVW.DTA", kBlankRecord + RecordsOf({{"Old", "Ref 1", "kept"}}));
  // Blanks before a field's first character are part of it; those at its end are the record's
  // padding, even beyond the field's width.
  const std::string input =
      "\xEF\xBB\xBFTopic\tReference\tText\n"
      "  Peace \tJohn 14:27\t Peace I leave with you, \"my peace\" \n"
      "\n"
      "Caf\xC3\xA9\tRef 2\t\u201CTypographic\u201D and \u2018single\u2019\tcurrent\n"
      "Sixteen chars ok   \t16 chars here ok\tx\tBACK\n"
      "T\tR\tX\t\n";
  const ToolRun run = RunTool(&ImportWithoutBibles, "-", input);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The blank line is neither counted nor refused, so six lines after the header line's mark and
  // names would be one too many: the four verses are Peace, Café, Sixteen and T.
  EXPECT_EQ(run.out, "4 verses added to BACKREVW.DTA\n");
  // The mark at the start of the input and the capitals in the header and in BACK are accepted.
  // Straight and typographic double quotes become apostrophes. The topic of 16 characters with
  // three blanks after it fits, since the blanks are dropped before the width is checked. A verse
  // marked current is appended like the others, and an empty review is allowed.
  EXPECT_EQ(
      data().Read("BACKREVW.DTA"),
      kBlankRecord + RecordsOf({{"Old", "Ref 1", "kept"},
                                {"  Peace", "John 14:27", " Peace I leave with you, 'my peace'"},
                                {"Caf\x82", "Ref 2", "'Typographic' and 'single'"},
                                {"Sixteen chars ok", "16 chars here ok", "x"},
                                {"T", "R", "X"}}));
  // The verses waited in a scratch file, which is gone.
  EXPECT_EQ(data().Names(), (std::vector<std::string>{"BACKREVW.DTA", "BV.DTA", "CURFILE.DTA",
                                                      "HVR.DTA", "PREVDATA"}));
}

// Every byte 01-FF in each field, the control bytes' glyphs among them, comes back from an
// export imported into an empty directory, blanks before a field's text too. The double quote is
// the one exception: no field of the program holds one, and import makes it an apostrophe.
TEST_F(ExportImportTest, EveryByteComesBackThroughExportAndImport) {
  std::string every;
  for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
  std::vector<VerseRecord> verses = {{"  Two", " One", "   Three blanks"}};
  // The 255 bytes make 16 slices, the last of them 15 long. The second slice ends in the blank, 20
  // hex, which merges with the record's padding and so still compares equal.
  for (std::size_t at = 0; at < every.size(); at += 16) {
    verses.push_back({every.substr(at, 16), "R", "X"});
    verses.push_back({"T", every.substr(at, 16), "X"});
  }
  // The text field takes 224 bytes, so the 255 are split over two verses, 224 and 31.
  verses.push_back({"T", "R", every.substr(0, 224)});
  verses.push_back({"T", "R", every.substr(224)});
  data().Write("BACKREVW.DTA", RecordsOf(verses));
  data().Write("CURFILE.DTA", "");
  std::string expected = RecordsOf(verses);
  for (char& c : expected) c = c == '"' ? '\'' : c;

  data().env().MakeDirectories("/out");
  for (const std::string format : {"tsv", "csv"}) {
    const std::string file = "/out/verses." + format;
    ASSERT_EQ(RunTool(&ExportVerses, file).status, 0) << file;
    const std::string fresh = "/fresh-" + format;
    // BACKREVW.DTA is left out on purpose: import has to make it, and the result can then be
    // compared with the expected records from the first byte on, with no blank record in front.
    for (const char* name : {"PREVDATA", "HVR.DTA", "BV.DTA", "CURFILE.DTA"})
      data().env().Put(fresh + "/" + name, data().Read(name));
    console::SetDataDirectory(fresh);
    const ToolRun imported = RunTool(&ImportWithoutBibles, file);
    EXPECT_EQ(imported.status, 0) << file << ": " << imported.err;
    EXPECT_EQ(data().env().Get(fresh + "/BACKREVW.DTA"), expected) << file;
    console::SetDataDirectory(data().path());
  }
}

// Lines ended by CR alone, as old Macintosh programs write them, are lines.
TEST_F(ExportImportTest, ImportReadsLinesEndedByCrAlone) {
  // The two CRs in a row make a blank line, which is skipped. The second file ends without any
  // line end, and its last verse must still be read.
  data().env().Put("/in/mac.csv", "topic,reference,text\rT1,R1,\"a, b\"\r\rT2,R2,X2\r");
  data().env().Put("/in/mac.tsv", "topic\treference\ttext\rT3\tR3\tX3");
  for (const char* file : {"/in/mac.csv", "/in/mac.tsv"}) {
    const ToolRun run = RunTool(&ImportWithoutBibles, file);
    EXPECT_EQ(run.status, 0) << file << ": " << run.err;
  }
  // The second import appends to what the first one wrote, so one comparison covers both files.
  EXPECT_EQ(
      data().Read("BACKREVW.DTA"),
      kBlankRecord + RecordsOf({{"T1", "R1", "a, b"}, {"T2", "R2", "X2"}, {"T3", "R3", "X3"}}));
}

TEST_F(ExportImportTest, ImportGoesToTheBackReviewOnItsDrive) {
  data().Write("PREVDATA",
               TextFileBytes({"\"2026\",\"01\",\"01\",1,\"B:BACKREVW.DTA\",5,14,11,15,1"}));
  // No directory is set for drive B in this test, so the drive is the subdirectory B of the data
  // directory. The review file is not there yet and import makes it.
  data().MakeDirectory("B");
  const ToolRun run = RunTool(&ImportWithoutBibles, "-", "topic\treference\ttext\nT\tR\tX\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "1 verse added to B:BACKREVW.DTA\n");
  EXPECT_EQ(data().Read("B/BACKREVW.DTA"), RecordsOf({{"T", "R", "X"}}));
  EXPECT_EQ(data().Read("BACKREVW.DTA"), kBlankRecord);
}

TEST_F(ExportImportTest, ImportRefusesEveryUnsoundLineAndWritesNothing) {
  const std::string header = "topic\treference\ttext\treview\n";
  // One character more than the 224 that a record's text field holds.
  const std::string long_text(225, 'x');
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> refused;  // the lines on standard error before the count
  };
  for (const Case& c : std::vector<Case>{
           {"no header",
            "T\tR\tX\n",
            {"standard input:1: the first line must be the header "
             "topic<TAB>reference<TAB>text<TAB>review"}},
           {"an empty file",
            "",
            {"standard input:1: the first line must be the header "
             "topic<TAB>reference<TAB>text<TAB>review"}},
           {"a header in the wrong order",
            "reference\ttopic\ttext\nT\tR\tX\n",
            {"standard input:1: the first line must be the header "
             "topic<TAB>reference<TAB>text<TAB>review"}},
           {"two fields",
            header + "T\tR\n",
            {"standard input:2: 2 fields, a verse has three or "
             "four (topic, reference, text, review)"}},
           {"five fields",
            header + "T\tR\tX\tback\tmore\n",
            {"standard input:2: 5 fields, a verse has three or four (topic, reference, text, "
             "review)"}},
           {"an empty topic", header + "  \tR\tX\n", {"standard input:2: the topic is empty"}},
           {"an empty reference",
            header + "T\t\tX\n",
            {"standard input:2: the reference is empty"}},
           {"a topic of 17",
            header + "seventeen chars!!\tR\tX\n",
            {"standard input:2: the topic has 17 characters, at most 16"}},
           {"a reference of 17",
            header + "T\tJohn 3:16 KJV 17c\tX\n",
            {"standard input:2: the reference has 17 characters, at most 16"}},
           {"a text of 225",
            header + "T\tR\t" + long_text + "\n",
            {"standard input:2: the text has 225 characters, at most 224"}},
           {"a character without a CP437 form",
            header + "T\tR\t\u4E2D\n",
            {"standard input:2: the text holds the character U+4E2D, which code page 437 does "
             "not have"}},
           {"bytes that are not UTF-8",
            header + "T\xE9\tR\tX\n",
            {"standard input:2: the topic holds the byte 0xE9, which is not UTF-8"}},
           {"a review neither current nor back",
            header + "T\tR\tX\tlater\n",
            {"standard input:2: the review \"later\" is neither current nor back"}},
           // A line of any length is read a field's first bytes at a time; the rest is counted.
           {"a text of a million characters",
            header + "T\tR\t" + std::string(1000000, 'x') + "\n",
            {"standard input:2: the text has 1000000 characters, at most 224"}},
           {"a line of a million tabs",
            header + std::string(1000000, '\t') + "\n",
            {"standard input:2: 1000001 fields, a verse has three or four (topic, reference, "
             "text, review)"}},
           {"a long review",
            header + "T\tR\tX\t" + std::string(2000, 'b') + "\n",
            {"standard input:2: the review \"" + std::string(80, 'b') +
             "...\" is neither current nor back"}},
           {"every reason of a line, and every refused line",
            header + "T\tR\tX\n\t\t" + long_text + "\nok\tok\tok\n\u263A\tR\n",
            {"standard input:3: the topic is empty; the reference is empty; the text has 225 "
             "characters, at most 224",
             "standard input:5: 2 fields, a verse has three or four (topic, reference, text, "
             "review)"}},
       }) {
    data().Write("BACKREVW.DTA", kBlankRecord);
    const ToolRun run = RunTool(&ImportWithoutBibles, "-", c.input);
    EXPECT_EQ(run.status, 1) << c.name;
    std::string expected;
    for (const std::string& line : c.refused) expected += "kolvandra: " + line + "\n";
    // The closing count is of refused lines, not of reasons: the last case has four reasons on two
    // lines and ends in "2 lines refused".
    expected += "kolvandra: nothing imported: " + std::to_string(c.refused.size()) +
                (c.refused.size() == 1 ? " line" : " lines") + " refused\n";
    EXPECT_EQ(run.err, expected) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_EQ(data().Read("BACKREVW.DTA"), kBlankRecord) << c.name;
  }
}

TEST_F(ExportImportTest, ImportRefusesUnsoundCsv) {
  data().env().Put("/in/bad.csv",
                   "topic,reference,text\r\n"
                   "T,R,\"open\r\n"
                   "still open\r\n");
  data().env().Put("/in/after.csv", "topic,reference,text\r\n\"T\"x,R,X\r\n");
  const ToolRun open = RunTool(&ImportWithoutBibles, "/in/bad.csv");
  EXPECT_EQ(open.status, 1);
  EXPECT_EQ(open.err,
            "kolvandra: /in/bad.csv:2: a quoted field is not closed\n"
            "kolvandra: nothing imported: 1 line refused\n");
  const ToolRun after = RunTool(&ImportWithoutBibles, "/in/after.csv");
  EXPECT_EQ(after.err,
            "kolvandra: /in/after.csv:2: text after the closing quote of field 1\n"
            "kolvandra: nothing imported: 1 line refused\n");
  const ToolRun missing = RunTool(&ImportWithoutBibles, "/in/none.csv");
  EXPECT_EQ(missing.status, 1);
  // A file that cannot be opened gives the system's error alone, without the count of refused
  // lines.
  EXPECT_EQ(missing.err, "kolvandra: /in/none.csv: No such file or directory\n");
  EXPECT_EQ(data().Read("BACKREVW.DTA"), kBlankRecord);
}

TEST_F(ExportImportTest, ImportWritesNothingWithoutSettings) {
  data().Remove("PREVDATA");
  // The input itself is sound, so the missing settings are the sole ground for the refusal.
  const ToolRun run = RunTool(&ImportWithoutBibles, "-", "topic\treference\ttext\nT\tR\tX\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "kolvandra: PREVDATA: file not found\n");
  EXPECT_EQ(data().Read("BACKREVW.DTA"), kBlankRecord);
}

}  // namespace
}  // namespace datatools
