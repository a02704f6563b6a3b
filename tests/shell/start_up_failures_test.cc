// Start-up against missing, damaged and unusable data files, and the error handler's cases.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "common/locations.h"
#include "common/verse_record.h"
#include "console/env/memory_env.h"
#include "console/pc/machine.h"
#include "records/history_files.h"
#include "records/score_records.h"
#include "shell/error_trap.h"
#include "tests/support/headless.h"
#include "tests/support/program_fixture.h"
#include "tests/support/screen_text.h"

namespace {

using test_support::kKeysToMenu;
using test_support::kKeysToSettings;
using test_support::TextFileBytes;

using test_support::Spaces;

// Runs the whole program headless against data files that are missing, damaged or unusable, and
// calls the error handler directly for further cases. A start-up test sets the files, queues the
// key script and arms a disk fault if it needs one, then runs; the end it gets back carries the
// exit status and the standard-error line. Screen, keyboard and files can still be read after the
// run, so what the handler left behind is checked there. The location number in a message tells
// which step failed, and the tests use it to tell apart failures that look alike.
class StartUpFailuresTest : public test_support::ProgramTest {
 protected:
  // The state the handler leaves after a failure with a screen message of its own. All 25 rows are
  // compared, so text left over from an earlier screen fails the check as well. Key bindings are
  // indexed by key number, hence the loop from 1 to 10. Call it only once the run has ended.
  static void ExpectCleared80ColumnMessage(const char* message) {
    EXPECT_EQ(console::machine().screen().text.width, 80);
    EXPECT_EQ(console::machine().screen().text.fg, 7);
    std::vector<std::string> rows(25);
    rows[0] = message;
    EXPECT_EQ(console::Rows(), rows);
    for (int n = 1; n <= 10; ++n) EXPECT_FALSE(console::machine().keyboard().bindings[n].enabled);
  }
};

// The menu is looked at from inside the key script, while the program waits there; after F10 the
// run is over and the screen proves nothing about the menu.
TEST_F(StartUpFailuresTest, MissingHistoryFilesAreCreatedEmptyAndTheMenuIsReached) {
  bool menu = false;
  keys().Type(kKeysToMenu).Then([&] {
    menu = console::RowText(3).find("MAIN MENU") != std::string::npos;
  });
  keys().Press(console::FKey(10));
  const console::ProgramEnd end = RunProgram();
  EXPECT_EQ(end.status, 0);
  EXPECT_TRUE(menu);
  // An empty text file is the single byte 1A, the DOS end-of-file mark, and not a file of length
  // zero.
  for (const char* name : {"YEARCUR", "YEARBAK", "MONTHCUR", "MONTHBAK"})
    EXPECT_EQ(data().Read(name), "\x1A") << name;
}

// A history file that cannot be created is a failure like any other write: its own message.
TEST_F(StartUpFailuresTest, AHistoryFileThatCannotBeCreatedEndsWithTheDisksMessage) {
  // The new file gets its name through a rename, so failing that call must leave no YEARCUR
  // behind. EROFS comes out as error 70, and 1081 is the location of the YEARCUR step.
  console::TestMemoryEnv().FailNext("rename", EROFS);
  keys().Type(kKeysToSettings);
  const console::ProgramEnd end = RunProgram();
  EXPECT_EQ(end.status, 1);
  EXPECT_NE(end.message.find("YEARCUR"), std::string::npos) << end.message;
  EXPECT_NE(end.message.find("(error 70 at location 1081)"), std::string::npos) << end.message;
  ExpectCleared80ColumnMessage(shell::kDiskWriteProtected);
  EXPECT_FALSE(data().Exists("YEARCUR"));
}

// The screen shows only the general message. The file name, error 53 and location 1060, where
// PREVDATA is read, appear on standard error alone.
TEST_F(StartUpFailuresTest, MissingPrevdataEndsWithTheOverlayMessage) {
  data().Remove("PREVDATA");
  keys().Type(kKeysToSettings);
  const console::ProgramEnd end = RunProgram();
  EXPECT_EQ(end.status, 1);
  // Standard error repeats the screen's message and names the failure behind it.
  EXPECT_EQ(end.message, std::string(shell::kOverlayMissing) +
                             "  PREVDATA: file not found (error 53 at location 1060)");
  ExpectCleared80ColumnMessage(shell::kOverlayMissing);
}

// A line one item short of ten runs into the end of the file at 1060. On row 23, 26 blanks and the
// 26 characters of the prompt fill columns 1 to 52, and " 1060 " takes 53 to 58. Print zones start
// every 14 columns, at 57 and then 71, so 12 blanks follow before " 62".
TEST_F(StartUpFailuresTest, PrevdataWithNineItemsShowsTheLocationAndErrorNumbers) {
  const console::ProgramEnd end =
      FailWithPrevdata("\"2026\",\"01\",\"01\",1,\"BACKREVW.DTA\",5,14,11,15");
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message, "PREVDATA: input past end of file (error 62 at location 1060)");
  // The numbers follow the continue prompt of the acknowledgement screen, which is not
  // cleared: the location at column 53, the error in the next 14-column zone.
  EXPECT_EQ(console::RowText(23),
            Spaces(26) + "Press any key to continue " + " 1060 " + Spaces(12) + " 62");
  // Row 10 still holds the heading of the acknowledgement screen, which shows that nothing was
  // cleared.
  EXPECT_EQ(console::RowText(10).empty(), false);
  EXPECT_EQ(console::CursorRow(), 24);
  EXPECT_EQ(console::CursorColumn(), 1);
}

// A file with nothing but the end mark gets past the reading at 1060, unlike a line that stops
// short. The run ends one step later, at 1070, where the back review file is opened.
TEST_F(StartUpFailuresTest, EmptyPrevdataLeavesNoBackReviewFileToOpen) {
  data().Write("PREVDATA", "\x1A");
  keys().Type(kKeysToSettings);
  const console::ProgramEnd end = RunProgram();
  EXPECT_EQ(end.status, 1);
  EXPECT_NE(end.message.find("at location 1070)"), std::string::npos) << end.message;
}

// The start written back is the start used today plus the count, after both are rounded and held
// in range. A start of 0 becomes 1, and 1 + 5 = 6; a count of 40.5 becomes 41, giving 42; a count
// of -3 gives 1 - 3 = -2. The limit applies to the values read and not to the sum, so 1 + 16777216
// is written as 16777217.
TEST_F(StartUpFailuresTest, StartUpTakesWhatTheRotationTakes) {
  // The back review file holds one record: a start goes back to 1 when 0 - start <= count - 3.
  struct Case {
    std::string items;    // items 4 to 10 of PREVDATA
    std::string written;  // the same items as start-up writes them back
  };
  const std::vector<Case> cases = {
      {"0,\"BACKREVW.DTA\",5,14,11,15,1", "6,\"BACKREVW.DTA\",5,14,11,15,1"},
      // A start below 1 starts again at the first record (deliberate: it names no record).
      {"-7,\"BACKREVW.DTA\",5,14,11,15,1", "6,\"BACKREVW.DTA\",5,14,11,15,1"},
      {"-1E30,\"BACKREVW.DTA\",5,14,11,15,1", "6,\"BACKREVW.DTA\",5,14,11,15,1"},
      {"1E30,\"BACKREVW.DTA\",5,14,11,15,1", "6,\"BACKREVW.DTA\",5,14,11,15,1"},
      // Whole numbers are held within +-16777216.
      {"1,\"BACKREVW.DTA\",0,14,11,15,1", "1,\"BACKREVW.DTA\",0,14,11,15,1"},
      {"1,\"BACKREVW.DTA\",-3,14,11,15,1", "-2,\"BACKREVW.DTA\",-3,14,11,15,1"},
      {"1,\"BACKREVW.DTA\",40.5,14,11,15,1", "42,\"BACKREVW.DTA\",41,14,11,15,1"},
      {"1,\"BACKREVW.DTA\",1E30,14,11,15,1", "16777217,\"BACKREVW.DTA\",16777216,14,11,15,1"},
      // The menu shows an other colour of 16 to 31 blinking.
      {"1,\"BACKREVW.DTA\",5,14,11,15.5,1", "6,\"BACKREVW.DTA\",5,14,11,16,1"},
      {"1,\"BACKREVW.DTA\",5,31,0,31,1", "6,\"BACKREVW.DTA\",5,31,0,31,1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    EXPECT_EQ(RunWithPrevdata("\"2026\",\"01\",\"01\"," + c.items).status, 0);
    // The day moves from 01 to 02, the date of the run, so a match also proves that start-up got
    // as far as rewriting the file.
    EXPECT_EQ(data().Read("PREVDATA"), TextFileBytes({"\"2026\",\"01\",\"02\"," + c.written}));
  }
  // A last day beyond any day number offers no zero scores.
  EXPECT_EQ(RunWithPrevdata("\"2026\",\"01\",\"99999\",1,\"BACKREVW.DTA\",5,14,11,15,1").status, 0);
}

// Start-up accepts these values, and the run ends only at the statement that first uses them, so a
// case lists the function keys that lead there, or none when the menu itself fails. Rounding comes
// before the range check, with halves going away from zero: 7.5 is refused as 8 and -.5 as -1.
TEST_F(StartUpFailuresTest, ValuesThatCannotBeUsedFailWhereTheyAreFirstUsed) {
  struct Case {
    std::string items;      // items 6 to 10 of PREVDATA
    std::vector<int> keys;  // function keys at the main menu
    std::string message;
  };
  const std::string kIllegal = "illegal function call; ";
  const std::vector<Case> cases = {
      // The main menu's colour statements.
      {"5,14,11,15,8", {}, kIllegal + "background 8 is not 0 to 7 (error 5 at location 1200)"},
      {"5,14,11,15,7.5", {}, kIllegal + "background 8 is not 0 to 7 (error 5 at location 1200)"},
      {"5,14,11,15,-.5", {}, kIllegal + "background -1 is not 0 to 7 (error 5 at location 1200)"},
      {"5,32,11,15,1", {}, kIllegal + "foreground 32 is not 0 to 31 (error 5 at location 1200)"},
      {"5,14,-1,15,1", {}, kIllegal + "foreground -1 is not 0 to 31 (error 5 at location 1200)"},
      {"5,14,11,32,1", {}, kIllegal + "foreground 32 is not 0 to 31 (error 5 at location 1200)"},
      // The printing notice shows the other colour blinking, as itself plus 16.
      {"5,14,11,16,1",
       {8, 1},
       kIllegal + "foreground 32 is not 0 to 31 (error 5 at location 2010)"},
      // A slice longer than the verse table.
      {"41,14,11,15,1",
       {3},
       "subscript out of range; verse table slot 42 does not exist (error 9 at location 2040)"},
  };
  // 45 records are more than a slice of 41 asks for, so that case runs out of table slots and not
  // of records.
  std::string back_review;
  for (int n = 1; n <= 45; ++n) back_review += common::ToRecordBytes(test_support::Verse(n));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    // Each case writes its own three files, because a run changes PREVDATA and the next case must
    // not start from that.
    data().Write("BACKREVW.DTA", back_review);
    data().Write("CURFILE.DTA", test_support::CurrentFileBytes({test_support::Verse(1)}));
    data().Write("PREVDATA",
                 TextFileBytes({"\"2026\",\"01\",\"01\",1,\"BACKREVW.DTA\"," + c.items}));
    console::Headless& script = NewRun().Type(kKeysToMenu);
    for (int key : c.keys) script.Press(console::FKey(key));
    const console::ProgramEnd end = RunProgram();
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.message, c.message);
    // Start-up took the values: PREVDATA carries today's date.
    EXPECT_EQ(data().Read("PREVDATA").substr(0, 16), "\"2026\",\"01\",\"02\"");
  }
}

// These values round to the last ones allowed: 15.4 to 15, 7.4 to 7, 31.4 to 31 and -.4 to 0. A
// count of 40 and an other colour of 15 sit one below the values that fail later in the run, 41
// and 16.
TEST_F(StartUpFailuresTest, ValuesAtTheEndsOfTheirRangesAreUsed) {
  for (const std::string items : {"\"01\",16777216,\"BACKREVW.DTA\",40,31,0,15.4,7.4",
                                  "\"01\",.5,\"BACKREVW.DTA\",.5,-.4,31.4,0,-.4"}) {
    SCOPED_TRACE(items);
    EXPECT_EQ(RunWithPrevdata("\"2026\",\"01\"," + items).status, 0);
  }
}

// A drive letter such as E: is refused as a name with error 64, whereas B: is a known drive that
// may merely be not ready, error 71. TOOLONGNAME has 11 characters where a DOS name takes 8.
TEST_F(StartUpFailuresTest, BackReviewNamesThatAreNotDosNamesAreBadFileNames) {
  for (const std::string name : {"../KVPROBE", "/etc/passwd", "B:../../KVPROBE", "E:BACKREVW.DTA",
                                 "BACK REV.DTA", "TOOLONGNAME.DTA"}) {
    SCOPED_TRACE(name);
    const console::ProgramEnd end =
        FailWithPrevdata("\"2026\",\"01\",\"01\",1,\"" + name + "\",5,14,11,15,1");
    EXPECT_EQ(end.status, 1);
    EXPECT_NE(end.message.find("(error 64 at location 1070)"), std::string::npos) << end.message;
  }
  // The names that climb with .. made no file at the root, and the one starting with B: made no
  // directory for that drive.
  EXPECT_FALSE(data().env().Exists("/KVPROBE"));
  EXPECT_FALSE(data().Exists("B"));
}

// The comparison ignores case and comes at 1065, before the open at 1070, so the run must end with
// the files as they were.
TEST_F(StartUpFailuresTest, BackReviewNameOfTheProgramsOwnFileIsABadFileName) {
  for (const std::string name : {"PREVDATA", "prevdata", "CURFILE.DTA", "HVR.DTA", "bv.dta",
                                 "MONTHCUR", "MonthBak", "YEARCUR", "YEARBAK"}) {
    SCOPED_TRACE(name);
    const std::string prevdata = "\"2026\",\"01\",\"01\",1,\"" + name + "\",5,14,11,15,1";
    const std::string before = data().Read("HVR.DTA");
    const console::ProgramEnd end = FailWithPrevdata(prevdata);
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.message, "PREVDATA: bad file name; the back review file \"" + name +
                               "\" is one of the program's own files (error 64 at location 1065)");
    // Nothing was written: not PREVDATA, not the file it names.
    EXPECT_EQ(data().Read("PREVDATA"), TextFileBytes({prevdata}));
    EXPECT_EQ(data().Read("HVR.DTA"), before);
  }
  // On another drive the name is another file.
  data().MakeDirectory("B");
  // Drive B: is the directory B among the data files. Once it exists, B:PREVDATA opens as a file
  // apart from PREVDATA and the run ends normally.
  EXPECT_EQ(RunWithPrevdata("\"2026\",\"01\",\"01\",1,\"B:PREVDATA\",5,14,11,15,1").status, 0);
}

TEST_F(StartUpFailuresTest, HistoryValuesTheProgramNeverWritesEndWithErrorFive) {
  struct Case {
    std::string file;
    std::vector<std::string> lines;
    std::string detail;
    int location;
  };
  const std::vector<Case> cases = {
      {"MONTHCUR", {"1E+39"}, "line 1 \"1E+39\" is not a score from 0 to 1", 1083},
      {"MONTHCUR", {".5", "-5"}, "line 2 \"-5\" is not a score from 0 to 1", 1083},
      {"MONTHBAK",
       {"1,2,3,4,5,6,7,8,9,10,11,12,13"},
       "line 1 \"1,2,3,4,5,6,7,8,9,10,11,12,13\" is not a score from 0 to 1",
       1084},
      {"YEARCUR", {"1.0000001"}, "line 1 \"1.0000001\" is not a score from 0 to 1", 1081},
      {"YEARBAK", {"", "abc"}, "line 2 \"abc\" is not a score from 0 to 1", 1082},
      {"YEARBAK", {"\".5\""}, "line 1 \"\".5\"\" is not a score from 0 to 1", 1082},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + c.detail);
    // All four files are emptied first, since a bad one left by the case before could end the run
    // at its own step and hide the file under test.
    for (const char* name : {"MONTHCUR", "MONTHBAK", "YEARCUR", "YEARBAK"})
      data().Write(name, TextFileBytes({}));
    data().Write(c.file, TextFileBytes(c.lines));
    const console::ProgramEnd end =
        FailWithPrevdata(std::string(test_support::kDefaultPrevdataLine));
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.message, c.file + ": illegal function call; " + c.detail +
                               " (error 5 at location " + std::to_string(c.location) + ")");
  }
  // Scores from 0 to 1, blanks around them and blank lines are what the program reads.
  for (const char* name : {"MONTHBAK", "YEARCUR", "YEARBAK"}) data().Write(name, TextFileBytes({}));
  data().Write("MONTHCUR", TextFileBytes({" .5 ", {}, "0", "1"}));
  EXPECT_EQ(RunWithPrevdata(std::string(test_support::kDefaultPrevdataLine)).status, 0);
  // The scores .5, 0 and 1 add up to 1.5, and 1.5 / 3 = 0.5. With the blank line counted as a
  // fourth score the mean would be 0.375.
  EXPECT_EQ(score_summary.month_current, 0.5f);
}

// The name is well formed, but no directory B was made, so the open fails with error 71 and not
// with the bad-name error 64.
TEST_F(StartUpFailuresTest, ADriveThatIsNotThereIsNotReady) {
  const console::ProgramEnd end =
      FailWithPrevdata("\"2026\",\"01\",\"01\",1,\"B:BACKREVW.DTA\",5,14,11,15,1");
  EXPECT_EQ(end.status, 1);
  EXPECT_NE(end.message.find("(error 71 at location 1070)"), std::string::npos) << end.message;
}

// The keys pass the two opening screens and answer the date question before the fault is armed.
// Armed earlier, it would strike the creation of the history files at 1081 and not the rewriting
// at 1110, which the x leads to.
TEST_F(StartUpFailuresTest, RewritingPrevdataOnAWriteProtectedDiskEndsWithItsMessage) {
  const std::string before = data().Read("PREVDATA");
  keys().Type("  Y").Then([] { console::TestMemoryEnv().FailNext("", EROFS, 100); });
  keys().Type("x");
  const console::ProgramEnd end = RunProgram();
  EXPECT_EQ(end.status, 1);
  EXPECT_NE(end.message.find("PREVDATA: "), std::string::npos) << end.message;
  EXPECT_NE(end.message.find("(error 70 at location 1110)"), std::string::npos) << end.message;
  ExpectCleared80ColumnMessage(shell::kDiskWriteProtected);
  // The fault is cleared before reading back, so that the comparison tests the file and not the
  // fault.
  console::TestMemoryEnv().ClearFaults();
  EXPECT_EQ(data().Read("PREVDATA"), before);
}

// The fault is armed at the same point as for the write-protected disk, but ENOSPC comes out as
// error 61 with the disk-full message.
TEST_F(StartUpFailuresTest, RewritingPrevdataOnAFullDiskEndsWithItsMessage) {
  keys().Type("  Y").Then([] { console::TestMemoryEnv().FailNext("", ENOSPC, 100); });
  keys().Type("x");
  const console::ProgramEnd end = RunProgram();
  EXPECT_EQ(end.status, 1);
  EXPECT_NE(end.message.find("(error 61 at location 1110)"), std::string::npos) << end.message;
  ExpectCleared80ColumnMessage(shell::kDiskFull);
}

// Hands the handler errors made up on the spot, with no program run before them. A call that ends
// the program goes inside RunToEnd, which returns the end for checking.
class ErrorTrapTest : public test_support::ProgramTest {};

// For a printer timeout the handler returns to its caller, so the program carries on. If it ended
// here instead, a printer that does not answer would stop the whole program.
TEST_F(ErrorTrapTest, PrinterTimeoutGoesOnWithTheNextStep) {
  EXPECT_NO_THROW(shell::ErrorTrap({console::kDeviceTimeout, 3300, "LPT1", ""}));
}

// Start-up creates a missing MONTHCUR, but the handler does not: at this location the same absence
// ends the program and leaves no file behind.
TEST_F(ErrorTrapTest, FileNotFoundElsewhereIsTheOverlayMessage) {
  const console::ProgramEnd end = test_support::RunToEnd([] {
    shell::ErrorTrap({console::kFileNotFound, common::kLocReadScoreFile, "MONTHCUR", ""});
  });
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message, std::string(shell::kOverlayMissing) +
                             "  MONTHCUR: file not found (error 53 at location 3010)");
  EXPECT_EQ(console::RowText(1), shell::kOverlayMissing);
  EXPECT_FALSE(data().Exists("MONTHCUR"));
}

// Setting 40 columns and colour 14 on 1 first shows that the handler itself restores 80 columns
// and foreground 7. The location is that of the printer timeout, so it is the error number that
// decides between going on and ending. With no file name given, the line starts at the error text.
TEST_F(ErrorTrapTest, AnyOtherErrorShowsTheNumbersWhereTheCursorStands) {
  console::Width(40);
  console::Color(14, 1);
  console::Cls();
  const console::ProgramEnd end = test_support::RunToEnd([] {
    shell::ErrorTrap({console::kOutOfPaper, 3300, "", ""});
  });
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message, "out of paper (error 27 at location 3300)");
  EXPECT_EQ(console::machine().screen().text.width, 80);
  // " 3300 " fills columns 1 to 6 and the next print zone starts at 15, which puts the digits of
  // 27 in columns 16 and 17.
  EXPECT_EQ(console::RowText(1), " 3300          27");
  EXPECT_EQ(test_support::Fg(1, 2), 7);
}

}  // namespace
