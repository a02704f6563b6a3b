// Start-up against missing, damaged and unusable data files, and the error handler's cases.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "console/env/memory_env.h"
#include "console/pc/machine.h"
#include "shell/common/locations.h"
#include "shell/error_trap.h"
#include "tests/support/headless.h"
#include "tests/support/program_fixture.h"

namespace {

using test_support::kKeysToMenu;
using test_support::TextFileBytes;

std::string Spaces(int n) { return std::string(n, ' '); }

class StartUpFailuresTest : public test_support::ProgramTest {
 protected:
  // Runs with `prevdata_line` as PREVDATA up to the menu and returns how the run ended.
  console::ProgramEnd RunWithPrevdata(const std::string& prevdata_line) {
    NewRun().Type(kKeysToMenu).Press(console::FKey(10));
    data().Write("PREVDATA", TextFileBytes({prevdata_line}));
    return RunProgram();
  }

  static void ExpectCleared80ColumnMessage(const char* message) {
    EXPECT_EQ(console::machine().text.width, 80);
    EXPECT_EQ(console::machine().text.fg, 7);
    std::vector<std::string> rows(25);
    rows[0] = message;
    EXPECT_EQ(console::Rows(), rows);
    for (int n = 1; n <= 10; ++n) EXPECT_FALSE(console::machine().bindings[n].enabled);
  }
};

TEST_F(StartUpFailuresTest, MissingHistoryFilesAreCreatedEmptyAndTheMenuIsReached) {
  bool menu = false;
  keys().Type(kKeysToMenu).Then([&] {
    menu = console::RowText(3).find("MAIN MENU") != std::string::npos;
  });
  keys().Press(console::FKey(10));
  const console::ProgramEnd end = RunProgram();
  EXPECT_EQ(end.status, 0);
  EXPECT_TRUE(menu);
  for (const char* name : {"YEARCUR", "YEARBAK", "MONTHCUR", "MONTHBAK"})
    EXPECT_EQ(data().Read(name), "\x1A") << name;
}

TEST_F(StartUpFailuresTest, MissingPrevdataEndsWithTheOverlayMessage) {
  data().Remove("PREVDATA");
  keys().Type(kKeysToMenu);
  const console::ProgramEnd end = RunProgram();
  EXPECT_EQ(end.status, 1);
  // Standard error repeats the screen's message and names the failure behind it.
  EXPECT_EQ(end.message, std::string(shell::kOverlayMissing) +
                             "  PREVDATA: file not found (error 53 at location 1060)");
  ExpectCleared80ColumnMessage(shell::kOverlayMissing);
}

TEST_F(StartUpFailuresTest, PrevdataWithNineItemsShowsTheLocationAndErrorNumbers) {
  const console::ProgramEnd end =
      RunWithPrevdata("\"2026\",\"01\",\"01\",1,\"BACKREVW.DTA\",5,14,11,15");
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message, "PREVDATA: input past end of file (error 62 at location 1060)");
  // The numbers follow the continue prompt of the acknowledgement screen, which is not
  // cleared: the location at column 53, the error in the next 14-column zone.
  EXPECT_EQ(console::RowText(23),
            Spaces(26) + "Press any key to continue " + " 1060 " + Spaces(12) + " 62");
  EXPECT_EQ(console::RowText(10).empty(), false);
  EXPECT_EQ(console::CursorRow(), 24);
  EXPECT_EQ(console::CursorColumn(), 1);
}

TEST_F(StartUpFailuresTest, EmptyPrevdataLeavesNoBackReviewFileToOpen) {
  data().Write("PREVDATA", "\x1A");
  keys().Type(kKeysToMenu);
  const console::ProgramEnd end = RunProgram();
  EXPECT_EQ(end.status, 1);
  EXPECT_NE(end.message.find("at location 1070)"), std::string::npos) << end.message;
}

TEST_F(StartUpFailuresTest, UnusablePrevdataValuesEndWithErrorFiveNamingTheItem) {
  struct Case {
    std::string items;  // items 3 to 10 of PREVDATA
    std::string detail;
  };
  const std::vector<Case> cases = {
      {"\"01\",1,\"BACKREVW.DTA\",0,14,11,15,1", "back review count 0 is not from 1 to 40"},
      {"\"01\",1,\"BACKREVW.DTA\",41,14,11,15,1", "back review count 41 is not from 1 to 40"},
      {"\"01\",1,\"BACKREVW.DTA\",40.5,14,11,15,1", "back review count 40.5 is not from 1 to 40"},
      {"\"01\",0,\"BACKREVW.DTA\",5,14,11,15,1", "back review start 0 is below 1"},
      {"\"01\",-7,\"BACKREVW.DTA\",5,14,11,15,1", "back review start -7 is below 1"},
      {"\"01\",1E30,\"BACKREVW.DTA\",5,14,11,15,1", "back review start 1E+30 is too large"},
      {"\"01\",1,\"BACKREVW.DTA\",5,32,11,15,1", "current review colour 32 is not from 0 to 31"},
      {"\"01\",1,\"BACKREVW.DTA\",5,14,-1,15,1", "back review colour -1 is not from 0 to 31"},
      {"\"01\",1,\"BACKREVW.DTA\",5,14,11,15.5,1", "other colour 15.5 is not from 0 to 15"},
      {"\"01\",1,\"BACKREVW.DTA\",5,14,11,15,7.5", "background colour 7.5 is not from 0 to 7"},
      {"\"01\",1,\"BACKREVW.DTA\",5,14,11,15,-.5", "background colour -.5 is not from 0 to 7"},
      {"\"99999\",1,\"BACKREVW.DTA\",5,14,11,15,1", "last day \"99999\" is too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    const std::string prevdata = "\"2026\",\"01\"," + c.items;
    const console::ProgramEnd end = RunWithPrevdata(prevdata);
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(data().Read("PREVDATA"), TextFileBytes({prevdata}));  // not rewritten
    EXPECT_EQ(end.message,
              "PREVDATA: illegal function call; " + c.detail + " (error 5 at location 1065)");
    EXPECT_NE(console::RowText(23).find(" 1065 " + Spaces(12) + " 5"), std::string::npos);
  }
}

TEST_F(StartUpFailuresTest, ValuesAtTheEndsOfTheirRangesAreUsed) {
  for (const std::string items : {"\"01\",16777216,\"BACKREVW.DTA\",40,31,0,15.4,7.4",
                                  "\"01\",.5,\"BACKREVW.DTA\",.5,-.4,31.4,0,-.4"}) {
    SCOPED_TRACE(items);
    EXPECT_EQ(RunWithPrevdata("\"2026\",\"01\"," + items).status, 0);
  }
}

TEST_F(StartUpFailuresTest, BackReviewNamesThatAreNotDosNamesAreBadFileNames) {
  for (const std::string name : {"../KVPROBE", "/etc/passwd", "B:../../KVPROBE", "E:BACKREVW.DTA",
                                 "BACK REV.DTA", "TOOLONGNAME.DTA"}) {
    SCOPED_TRACE(name);
    const console::ProgramEnd end =
        RunWithPrevdata("\"2026\",\"01\",\"01\",1,\"" + name + "\",5,14,11,15,1");
    EXPECT_EQ(end.status, 1);
    EXPECT_NE(end.message.find("(error 64 at location 1070)"), std::string::npos) << end.message;
  }
  EXPECT_FALSE(data().env().Exists("/KVPROBE"));
  EXPECT_FALSE(data().Exists("B"));
}

TEST_F(StartUpFailuresTest, ADriveThatIsNotThereIsNotReady) {
  const console::ProgramEnd end =
      RunWithPrevdata("\"2026\",\"01\",\"01\",1,\"B:BACKREVW.DTA\",5,14,11,15,1");
  EXPECT_EQ(end.status, 1);
  EXPECT_NE(end.message.find("(error 71 at location 1070)"), std::string::npos) << end.message;
}

TEST_F(StartUpFailuresTest, RewritingPrevdataOnAWriteProtectedDiskEndsWithItsMessage) {
  const std::string before = data().Read("PREVDATA");
  keys().Type("  Y").Then([] { console::TestMemoryEnv().FailNext("", EROFS, 100); });
  keys().Type("x");
  const console::ProgramEnd end = RunProgram();
  EXPECT_EQ(end.status, 1);
  EXPECT_NE(end.message.find("PREVDATA: "), std::string::npos) << end.message;
  EXPECT_NE(end.message.find("(error 70 at location 1110)"), std::string::npos) << end.message;
  ExpectCleared80ColumnMessage(shell::kDiskWriteProtected);
  console::TestMemoryEnv().ClearFaults();
  EXPECT_EQ(data().Read("PREVDATA"), before);
}

TEST_F(StartUpFailuresTest, RewritingPrevdataOnAFullDiskEndsWithItsMessage) {
  keys().Type("  Y").Then([] { console::TestMemoryEnv().FailNext("", ENOSPC, 100); });
  keys().Type("x");
  const console::ProgramEnd end = RunProgram();
  EXPECT_EQ(end.status, 1);
  EXPECT_NE(end.message.find("(error 61 at location 1110)"), std::string::npos) << end.message;
  ExpectCleared80ColumnMessage(shell::kDiskFull);
}

class ErrorTrapTest : public test_support::ProgramTest {};

TEST_F(ErrorTrapTest, MissingHistoryFileAtItsStartUpLocationIsCreatedAndRetried) {
  const int locations[] = {shell::kLocLoadYearCur, shell::kLocLoadYearBak, shell::kLocLoadMonthCur,
                           shell::kLocLoadMonthBak};
  const char* names[] = {"YEARCUR", "YEARBAK", "MONTHCUR", "MONTHBAK"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(shell::ErrorTrap({console::kFileNotFound, locations[i], names[i], ""}),
              console::Resume::kRetry);
    EXPECT_EQ(data().Read(names[i]), "\x1A");
  }
  EXPECT_EQ(data().Names().size(), 5u + 4u);  // the installed files and the four new ones
}

TEST_F(ErrorTrapTest, PrinterTimeoutGoesOnWithTheNextStep) {
  EXPECT_EQ(shell::ErrorTrap({console::kDeviceTimeout, 3300, "LPT1", ""}), console::Resume::kNext);
}

TEST_F(ErrorTrapTest, FileNotFoundElsewhereIsTheOverlayMessage) {
  const console::ProgramEnd end = test_support::RunToEnd([] {
    shell::ErrorTrap({console::kFileNotFound, shell::kLocReadScoreFile, "MONTHCUR", ""});
  });
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message, std::string(shell::kOverlayMissing) +
                             "  MONTHCUR: file not found (error 53 at location 3010)");
  EXPECT_EQ(console::RowText(1), shell::kOverlayMissing);
  EXPECT_FALSE(data().Exists("MONTHCUR"));
}

TEST_F(ErrorTrapTest, AnyOtherErrorShowsTheNumbersWhereTheCursorStands) {
  console::Width(40);
  console::Color(14, 1);
  console::Cls();
  const console::ProgramEnd end = test_support::RunToEnd([] {
    shell::ErrorTrap({console::kOutOfPaper, 3300, "", ""});
  });
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message, "out of paper (error 27 at location 3300)");
  EXPECT_EQ(console::machine().text.width, 80);
  EXPECT_EQ(console::RowText(1), " 3300          27");
  EXPECT_EQ(test_support::Fg(1, 2), 7);
}

}  // namespace
