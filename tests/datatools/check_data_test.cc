// --check: each finding on a hand-made data directory, and a check that changes nothing.
#include "datatools/check_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/dos/disk.h"
#include "console/pc/cp437.h"
#include "tests/datatools/tool_fixture.h"
#include "tests/support/program_fixture.h"

namespace datatools {
namespace {

using test_support::CurrentFileBytes;
using test_support::TextFileBytes;

// Adds nothing to ProgramTest. The class gives these tests their own name and a data directory
// that starts with the installed files.
class CheckDataTest : public test_support::ProgramTest {};

// The baseline for the tests below: as the untouched files give no finding, a finding there comes
// from the damage that the test made.
TEST_F(CheckDataTest, TheInstalledFilesAreSound) {
  const ToolRun run = RunTool(&CheckData);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "all data files are sound\n");
  EXPECT_EQ(run.err, "");
}

// A table of damaged directories, each starting from the installed files and changed by its
// `setup`. The whole output is compared, so an extra finding, a missing one or another order fails
// the case.
TEST_F(CheckDataTest, EachFinding) {
  using Setup = std::function<void(test_support::DataDir&)>;
  auto write = [](std::string name, std::string bytes) -> Setup {
    // Captures by value because the returned function runs long after `name` and `bytes`,
    // parameters of the outer call, are gone. A capture by reference would dangle.
    return [=](test_support::DataDir& data) { data.Write(name, bytes); };
  };
  auto remove = [](std::string name) -> Setup {
    return [=](test_support::DataDir& data) { data.Remove(name); };
  };
  // Capturing `write` by reference does no harm here, as it is called while the table is built;
  // the Setup it returns holds its own copies.
  auto prevdata = [&](std::string line) { return write("PREVDATA", TextFileBytes({line})); };
  const std::string verse = common::ToRecordBytes({"Topic", "Ref", "Text"});
  std::string torn = verse;
  // Zeroes bytes 156 to 255 of the 256, so the record keeps its length but is partly text and
  // partly zero. That is the "neither blank nor whole text" of the findings, with their count of
  // 100.
  torn.replace(156, 100, std::string(100, '\0'));
  std::vector<std::string> ten(10, "\"\",\"\",\"\"");
  auto current = [&](std::vector<std::string> lines) {
    return write("CURFILE.DTA", TextFileBytes(lines));
  };

  struct Case {
    const char* name;
    Setup setup;
    // The lines expected, in order and without their line ends. An empty list stands for the
    // "sound" line and status 0.
    std::vector<std::string> findings;
  };
  for (const Case& c : std::vector<Case>{
           {"PREVDATA missing", remove("PREVDATA"),
            {"PREVDATA: missing: the program cannot start without it"}},
           {"PREVDATA empty", write("PREVDATA", "\x1a"),
            {"PREVDATA: holds no settings: the program can open no back review file"}},
           {"PREVDATA short of items", prevdata("\"2026\",\"01\",\"01\",1,\"BACKREVW.DTA\",5,14"),
            {"PREVDATA: holds 7 items, the program needs ten"}},
           // Start-up takes them: what a screen cannot use fails at that screen.
           {"PREVDATA values start-up takes",
            prevdata("\"2026\",\"01\",\"99999\",0,\"BACKREVW.DTA\",40,14,11,15,1"),
            {}},
           {"colours the main menu's colour statement refuses",
            prevdata("\"2026\",\"01\",\"01\",1,\"BACKREVW.DTA\",5,32,-1,31.6,8"),
            {"PREVDATA: item 7: current review colour 32 is not from 0 to 31",
             "PREVDATA: item 8: back review colour -1 is not from 0 to 31",
             "PREVDATA: item 9: other colour 31.6 is not from 0 to 31",
             "PREVDATA: item 10: background colour 8 is not from 0 to 7"}},
           {"a back review name that is no DOS name",
            prevdata("\"2026\",\"01\",\"01\",1,\"BACK/REV\",5,14,11,15,1"),
            {"PREVDATA: item 5: the back review file \"BACK/REV\": bad file name"}},
           {"a back review on a drive without its directory",
            prevdata("\"2026\",\"01\",\"01\",1,\"B:BACKREVW.DTA\",5,14,11,15,1"),
            {"PREVDATA: item 5: the back review file \"B:BACKREVW.DTA\": disk not ready; no "
             "directory /data/B"}},
           {"PREVDATA without its end mark",
            write("PREVDATA", "\"2026\",\"01\",\"01\",1,\"BACKREVW.DTA\",5,14,11,15,1\r\n"),
            {"PREVDATA: no end-of-file byte 0x1A after the last line: the file may be cut "
             "short"}},
           {"CURFILE.DTA missing", remove("CURFILE.DTA"),
            {"CURFILE.DTA: missing: the program ends when it loads the current review"}},
           {"CURFILE.DTA short of lines", current(std::vector<std::string>(9, "\"a\",\"b\",\"c\"")),
            {"CURFILE.DTA: holds 9 lines, the program writes ten"}},
           {"CURFILE.DTA with lines beyond ten",
            current(std::vector<std::string>(12, "\"a\",\"b\",\"c\"")),
            {"CURFILE.DTA: holds 12 lines, the program reads the first ten"}},
           {"a CURFILE.DTA line not in quotes",
            current({"\"a\",\"b\",\"c\"", "\"a\",\"b\",\"c\"", "Topic,\"b\",\"c\"",
                     "\"a\",\"b\"", "\"a\",\"b\",\"c\",\"d\"", "\"\",\"\",\"\"",
                     "\"\",\"\",\"\"", "\"\",\"\",\"\"", "\"\",\"\",\"\"", "\"\",\"\",\"\""}),
            {"CURFILE.DTA: line 3: not three fields in double quotes",
             "CURFILE.DTA: line 4: not three fields in double quotes",
             "CURFILE.DTA: line 5: not three fields in double quotes"}},
           {"CURFILE.DTA fields too long",
            write("CURFILE.DTA",
                  CurrentFileBytes({{"", "", ""},
                                    {std::string(17, 't'), std::string(16, 'r'),
                                     std::string(225, 'x')},
                                    {"t", std::string(17, 'r'), std::string(224, 'x')}})),
            {"CURFILE.DTA: line 2: the topic has 17 characters, at most 16",
             "CURFILE.DTA: line 2: the text has 225 characters, at most 224",
             "CURFILE.DTA: line 3: the reference has 17 characters, at most 16"}},
           {"CURFILE.DTA without its end mark",
            write("CURFILE.DTA", CurrentFileBytes({}).substr(0, 100)),
            {"CURFILE.DTA: no end-of-file byte 0x1A after the last line: the file may be cut "
             "short"}},
           {"a back review cut short", write("BACKREVW.DTA", kBlankRecord + verse.substr(0, 44)),
            {"BACKREVW.DTA: length 300 is not a multiple of 256: record 2 is cut short at 44 "
             "bytes"}},
           {"a back review record neither blank nor text",
            write("BACKREVW.DTA", kBlankRecord + torn + verse),
            {"BACKREVW.DTA: record 2: neither blank nor whole text: 100 of its bytes are zero"}},
           {"the back review missing", remove("BACKREVW.DTA"),
            {"BACKREVW.DTA: missing: the program makes it anew, without verses"}},
           {"the back review on its drive",
            [&](test_support::DataDir& data) {
              // Item 5 now names a file on drive C, which lies in the directory C under the data
              // directory. The sound BACKREVW.DTA of the installed files stays where it is, so the
              // finding shows that the check follows PREVDATA to the damaged one.
              data.Write("PREVDATA",
                         TextFileBytes({"\"2026\",\"01\",\"01\",1,\"C:BACKREVW.DTA\",5,14,11,15,1"}));
              data.Write("C/BACKREVW.DTA", torn);
            },
            {"C:BACKREVW.DTA: record 1: neither blank nor whole text: 100 of its bytes are "
             "zero"}},
           {"HVR.DTA missing", remove("HVR.DTA"),
            {"HVR.DTA: missing: NEXT has no seed verses to offer"}},
           {"HVR.DTA cut short", write("HVR.DTA", verse + verse.substr(0, 255)),
            {"HVR.DTA: length 511 is not a multiple of 256: record 2 is cut short at 255 bytes"}},
           {"BV.DTA missing", remove("BV.DTA"),
            {"BV.DTA: missing: the program cannot start without it"}},
           {"BV.DTA without a heading", write("BV.DTA", "\r\n\x1a"),
            {"BV.DTA: holds no heading for the acknowledgement screen"}},
           {"history values",
            write("MONTHCUR", TextFileBytes({".5", "abc", "1.5", "", "-.1", "1", "0", ".7x"})),
            {"MONTHCUR: line 2: \"abc\" is not a number", "MONTHCUR: line 3: 1.5 is not from 0 to 1",
             "MONTHCUR: line 5: -.1 is not from 0 to 1", "MONTHCUR: line 8: \".7x\" is not a number"}},
           {"a history file without its end mark", write("YEARBAK", ".5\r\n.25\r\n"),
            {"YEARBAK: no end-of-file byte 0x1A after the last line: the file may be cut short"}},
           {"leftover temporary files",
            [](test_support::DataDir& data) {
              // The number after the file's name is the process that was writing it. The test
              // environment reports neither 77 nor 78 as running, which makes both files
              // leftovers. The one in the directory B is listed with its drive, "B:".
              data.Write(".kolvandra-tmp-PREVDATA.77.1", "half");
              data.Write("B/.kolvandra-tmp-BACKREVW.DTA.78.2", "half");
              data.Write("backups/.kolvandra-backup-79/PREVDATA", "half");
            },
            {".kolvandra-tmp-PREVDATA.77.1: a leftover temporary file of a rewrite that did not "
             "finish; the next start clears it",
             "B:.kolvandra-tmp-BACKREVW.DTA.78.2: a leftover temporary file of a rewrite that "
             "did not finish; the next start clears it",
             "backups/.kolvandra-backup-79: a backup left half-made; the next start removes it"}},
           {"an operation a crash cut short",
            [](test_support::DataDir& data) {
              // Begins as a journal does but breaks off early, which reads as a crash during its
              // writing. The next case's "garbage" has no such beginning and is refused.
              data.Write(".kolvandra-journal", "kolvandra journal 2: und");
            },
            {".kolvandra-journal: an operation that a crash cut short; the next start undoes it"}},
           {"a journal the next start refuses",
            [](test_support::DataDir& data) { data.Write(".kolvandra-journal", "garbage"); },
            {".kolvandra-journal: the next start refuses to undo it: it is not a journal this "
             "version of the program writes"}},
           {"a data file that is not a file",
            [](test_support::DataDir& data) {
              // The file has to go first, since a directory cannot take a name that is in use.
              data.Remove("CURFILE.DTA");
              data.MakeDirectory("CURFILE.DTA");
            },
            {"CURFILE.DTA: device i/o error; /data/CURFILE.DTA is not a regular file"}},
           {"what the program and the launcher keep beside the data files is no finding",
            [](test_support::DataDir& data) {
              // The lock is not a leftover, and a finished backup differs from a half-made one by
              // its directory name. MONTHBAK with nothing but its end mark has no lines, and so no
              // value to complain of.
              data.Write(".kolvandra.lock", "");
              data.Write("backups/20260101-120000/PREVDATA", "old");
              data.Write("PRINTER.TXT", "printed\n");
              data.Write("SCREEN01.PNG", "png");
              data.Write("MONTHBAK", "\x1a");
            },
            {}},
       }) {
    // Starts the fixture over for each case: the old test environment is let go and SetUp makes a
    // new one. Without this, the damage of one case would still be there in the next.
    console::UseTestEnv(nullptr);
    SetUp();
    c.setup(data());
    // Taken after the setup, so that the damage itself does not count as a change made by the
    // check.
    const auto before = Snapshot(data());
    const ToolRun run = RunTool(&CheckData);
    std::string expected;
    for (const std::string& finding : c.findings) expected += finding + "\n";
    if (c.findings.empty()) expected = "all data files are sound\n";
    EXPECT_EQ(run.out, expected) << c.name;
    // Status 1 means that something was found, not that the check failed; the findings go to
    // standard output and the error stream stays empty.
    EXPECT_EQ(run.status, c.findings.empty() ? 0 : 1) << c.name;
    EXPECT_EQ(run.err, "") << c.name;
    // Read, never changed, nothing made.
    EXPECT_EQ(Snapshot(data()), before) << c.name;
  }
}

TEST_F(CheckDataTest, AFindingShowsTheBytesOfTheFileAsVisibleText) {
  // An escape sequence that sets a terminal's window title. Printed raw, the check's output would
  // act on the terminal of whoever reads it, so the two control bytes must come out as \x1B and
  // \x07 in plain characters.
  data().Write("MONTHCUR", TextFileBytes({"\x1b]2;PWNED\x07"}));
  const ToolRun run = RunTool(&CheckData);
  EXPECT_EQ(run.out, "MONTHCUR: line 1: \"\\x1B]2;PWNED\\x07\" is not a number\n");
}

TEST_F(CheckDataTest, ADriveThatIsTheDataDirectoryIsListedOnce) {
  data().Write(".kolvandra-tmp-CURFILE.DTA.77.1", "half");
  // Points the first drive at the data directory itself, so the one temporary file can be reached
  // by two ways. A check that went through both would list it twice.
  console::dos::disk().drive_directories[0] = data().path();
  const ToolRun run = RunTool(&CheckData);
  EXPECT_EQ(run.out,
            ".kolvandra-tmp-CURFILE.DTA.77.1: a leftover temporary file of a rewrite that did not "
            "finish; the next start clears it\n");
}

// Another copy of the program writing CURFILE.DTA this moment: the next start leaves its
// temporary file to it, so it is no leftover.
TEST_F(CheckDataTest, TemporaryOfAProgramStillRunningIsNoLeftover) {
  data().Write(".kolvandra-tmp-CURFILE.DTA.77.1", "being written");
  data().Write(".kolvandra-tmp-CURFILE.DTA.78.1", "left by a crash");
  // Declares process 77 to be running, while 78 is not. The two file names differ in nothing but
  // this number, so it alone decides which is reported.
  data().env().SetProcessAlive(77, true);
  const ToolRun run = RunTool(&CheckData);
  EXPECT_EQ(run.out,
            ".kolvandra-tmp-CURFILE.DTA.78.1: a leftover temporary file of a rewrite that did not "
            "finish; the next start clears it\n");
}

// Every value of PREVDATA that a start refuses has a finding, and so has every value it takes
// that a later use is certain to refuse (start_up_failures_test.cc runs those uses); no other
// value has one. The start types its date, so that the working year is used, and reaches the
// main menu, which is drawn with all four colours. A missing back review file is a finding of its
// own, not PREVDATA's.
TEST_F(CheckDataTest, AFindingForEverySettingTheStartOrALaterUseRefusesAndForNoOther) {
  // One PREVDATA item with a value for it. The test holds the check's finding against what a real
  // start of the program does with the same file.
  struct Case {
    int item;
    std::string value;
    std::string finding;  // "" when every use takes the value
    // Separates two kinds of finding: with false the start itself must fail, with true it must
    // succeed although the check warns of a later use.
    bool later = false;   // the start takes it, a later use refuses it
  };
  // Follows the item and its value in the finding. 40.4 still passes as 40, and 40.5 is the first
  // value in the table to be over the limit.
  const std::string kCountFinding =
      ": the back review holds at most 40 (F3 and F8 would stop with error 9)";
  // The printing notice adds 16 to the colour to make it blink: 15 becomes 31, still allowed,
  // while 16 becomes 32 and 31 becomes 47, both past the limit. 15.5 is rounded to 16 first, and
  // so is shown as 32 too.
  const std::string kPrinting =
      " (F5, F6, F8 and F9 would stop with error 5 when they print a verse)";
  // The values sit on both sides of each limit, with fractions where rounding decides: for a
  // colour, 31.4 passes and 31.6 does not. Numbers are reported in BASIC's form and not as typed,
  // so 1E30 appears as 1E+30 and -0.5 as -.5.
  const std::vector<Case> cases = {
      {1, "\"1980\"", ""},
      {1, "\"2099\"", ""},
      {1, "\"1979\"",
       "item 1: working year \"1979\" is not from 1980 to 2099: a start refuses the date typed"},
      {1, "\"2100\"",
       "item 1: working year \"2100\" is not from 1980 to 2099: a start refuses the date typed"},
      {1, "\"\"",
       "item 1: working year \"\" is not from 1980 to 2099: a start refuses the date typed"},
      {1, "\"87\"",
       "item 1: working year \"87\" is not from 1980 to 2099: a start refuses the date typed"},
      {2, "\"99\"", ""},
      {3, "\"\"", ""},
      {3, "\"99999\"", ""},
      {4, "2.4", ""},
      {4, "0", ""},
      {4, "-3", ""},
      {4, "16777217", ""},
      {5, "\"OTHER.DTA\"", ""},
      {5, "\"BACK/REV\"", "item 5: the back review file \"BACK/REV\": bad file name"},
      {5, "\"\"", "item 5: the back review file \"\": bad file name"},
      {5, "\"prevdata\"",
       "item 5: the back review file \"prevdata\" is one of the program's own files"},
      {5, "\"MONTHCUR\"",
       "item 5: the back review file \"MONTHCUR\" is one of the program's own files"},
      {6, "40", ""},
      {6, "40.4", ""},
      {6, "0.5", ""},
      {6, "0", ""},
      {6, "40.5", "item 6: count 40.5" + kCountFinding, true},
      {6, "41", "item 6: count 41" + kCountFinding, true},
      {6, "1E30", "item 6: count 1E+30" + kCountFinding, true},
      {7, "31.4", ""},
      {7, "31.6", "item 7: current review colour 31.6 is not from 0 to 31"},
      {7, "-1", "item 7: current review colour -1 is not from 0 to 31"},
      {8, "32", "item 8: back review colour 32 is not from 0 to 31"},
      {9, "15", ""},
      {9, "15.4", ""},
      {9, "15.5",
       "item 9: other colour 15.5: the printing notice shows it blinking, as 32" + kPrinting, true},
      {9, "16", "item 9: other colour 16: the printing notice shows it blinking, as 32" + kPrinting,
       true},
      {9, "31", "item 9: other colour 31: the printing notice shows it blinking, as 47" + kPrinting,
       true},
      {9, "32", "item 9: other colour 32 is not from 0 to 31"},
      {10, "7", ""},
      {10, "-0.5", "item 10: background colour -.5 is not from 0 to 7"},
      {10, "8", "item 10: background colour 8 is not from 0 to 7"},
  };
  for (const Case& c : cases) {
    // Ten values that a start and the later uses accept, so the one replaced below is the sole
    // cause of a finding or a failed start.
    std::vector<std::string> items = {"\"2026\"", "\"01\"", "\"01\"", "1",  "\"BACKREVW.DTA\"",
                                      "5",        "14",     "11",     "15", "1"};
    // Items are numbered from 1, as in the findings, and the vector from 0.
    items[static_cast<std::size_t>(c.item - 1)] = c.value;
    std::string line;
    // An empty `line` marks the first item, which gets no comma before it. This holds even for the
    // value "", since its two quote characters are part of the string.
    for (const std::string& item : items) line += (line.empty() ? "" : ",") + item;
    const std::string trace = "item " + std::to_string(c.item) + " " + c.value;

    console::UseTestEnv(nullptr);
    SetUp();
    data().Write("PREVDATA", TextFileBytes({line}));
    std::string prevdata_findings;
    const std::string out = RunTool(&CheckData).out;
    // Goes through the output line by line and keeps those that begin with the ten characters
    // "PREVDATA: ". Others are expected and left aside: naming OTHER.DTA, for one, brings a
    // finding about that missing file. The line end is kept, to match the string compared below.
    for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) {
      if (out.compare(at, 10, "PREVDATA: ") == 0) prevdata_findings += out.substr(at, end + 1 - at);
    }
    // Compares the collected lines as one string, so a second finding about PREVDATA fails the
    // case as much as a missing one.
    EXPECT_EQ(prevdata_findings, c.finding.empty() ? "" : "PREVDATA: " + c.finding + "\n") << trace;

    // The title screens, N and a date typed, not the month's last day, then F10 at the menu.
    NewRun().Type("  N").Type("01-01\r").Type("x").Press(console::FKey(10));
    const console::ProgramEnd end = RunProgram();
    // A start must fail just when there is a finding that is not marked `later`. The run goes no
    // further than the main menu, so a count of 41 or an other colour of 16 has to end with status
    // 0 here.
    const bool refused = !c.finding.empty() && !c.later;
    EXPECT_EQ(end.status, refused ? 1 : 0) << trace << ": " << end.message;
    if (refused) keys().DropUnread();  // a start refused ends before its last keys
  }
}

// The findings on one file are limited, so that a badly damaged back review does not flood the
// output: twenty records are named and the rest are counted in one line.
TEST_F(CheckDataTest, ManyDamagedRecordsAreCountedAfterTheFirstTwenty) {
  std::string torn = common::ToRecordBytes({"T", "R", "X"});
  // One zero byte among text is enough for a finding, and it also brings out the singular wording,
  // "1 of its bytes is zero".
  torn[200] = '\0';
  std::string file;
  for (int n = 0; n < 25; ++n) file += torn;
  data().Write("BACKREVW.DTA", file);
  const ToolRun run = RunTool(&CheckData);
  EXPECT_EQ(run.status, 1);
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(run.out.substr(at, end - at));
  // An ASSERT, because the checks below read entries 19 and 20, which would be out of range in a
  // shorter list. The 21 lines are twenty records and the summary.
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[19],
            "BACKREVW.DTA: record 20: neither blank nor whole text: 1 of its bytes is zero");
  // 25 damaged records less the twenty already named leave 5.
  EXPECT_EQ(lines[20], "BACKREVW.DTA: 5 more records neither blank nor whole text");
}

}  // namespace
}  // namespace datatools

namespace datatools {
namespace {

// The same limit for a file made of lines: 25 bad values give twenty findings and a count of the 5
// left.
TEST_F(CheckDataTest, ManyDamagedLinesAreCountedAfterTheFirstTwenty) {
  data().Write("MONTHCUR", TextFileBytes(std::vector<std::string>(25, "x")));
  const ToolRun run = RunTool(&CheckData);
  std::string expected;
  for (int n = 1; n <= 20; ++n)
    expected += "MONTHCUR: line " + std::to_string(n) + ": \"x\" is not a number\n";
  EXPECT_EQ(run.out, expected + "MONTHCUR: 5 more damaged lines\n");
}

// A line of any length is read a block at a time and reported by its number, what it shows of it
// cut to 80 characters.
TEST_F(CheckDataTest, LongLinesAreReportedByNumberAndCutTo80Characters) {
  // Four lines for the limit of 255 characters. The digits exceed it and are refused for their
  // length before their value matters. The 200 letters are within it but are no number. The 255
  // twos just fit, and are a number that is out of range.
  const std::string digits(100000, '1');
  const std::string letters(200, 'a');
  data().Write("MONTHCUR", TextFileBytes({".5", digits, letters, std::string(255, '2')}));
  // The second verse is sound and follows a line of over a million characters, so the check must
  // find the end of the long line correctly to read it without a finding.
  data().Write("CURFILE.DTA",
               CurrentFileBytes({{"T", "R", std::string(1000000, 'x')}, {"T", "R", "X"}}));
  const ToolRun run = RunTool(&CheckData);
  // CURFILE.DTA gives the length alone, while the history file also shows the start of the value.
  // A cut value ends in "...", inside the quotes when it is shown as text and without quotes when
  // it was read as a number.
  EXPECT_EQ(run.out,
            "CURFILE.DTA: line 1: the text has 1000000 characters, at most 224\n"
            "MONTHCUR: line 2: has 100000 characters, at most 255: \"" +
                std::string(80, '1') +
                "...\"\n"
                "MONTHCUR: line 3: \"" +
                std::string(80, 'a') +
                "...\" is not a number\n"
                "MONTHCUR: line 4: " +
                std::string(80, '2') + "... is not from 0 to 1\n");
}

}  // namespace
}  // namespace datatools
