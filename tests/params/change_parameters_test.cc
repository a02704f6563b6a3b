// F7 through the whole program: the screens, the refusals of the three questions, the summary
// keys and the PREVDATA written on the way out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program.h"
#include "console/pc/machine.h"
#include "tests/support/headless.h"
#include "tests/support/program_fixture.h"

namespace {

using test_support::kKeysToMenu;
using test_support::TextFileBytes;

// PREVDATA as start-up writes it for the fixture's files: today 01-02, next start 6.
const std::string kStartUpLine = "\"2026\",\"01\",\"02\",6,\"BACKREVW.DTA\",5,14,11,15,1";

// A test first queues its keys and checks, and RunProgram then plays them in order. Checks inside
// Then see the screen at that point of the script; those after RunProgram see the final files and
// settings.
class ChangeParametersTest : public test_support::ProgramTest {
 protected:
  // The keys from the start to the year question.
  void ToYearQuestion() { keys().Type(kKeysToMenu).Press(console::FKey(7)).Type("Y"); }
  // The beeps so far, read when the script reaches this point.
  void ExpectBeeps(int beeps) {
    // The count is captured by value because the step runs long after this call has returned.
    keys().Then([this, beeps] { EXPECT_EQ(keys().beeps, beeps); });
  }
  std::string Prevdata() { return data().Read("PREVDATA"); }
  void MakeDrives(const std::string& letters) {
    // A drive counts as ready when the data directory holds a directory named by its single
    // letter.
    for (char letter : letters) data().MakeDirectory(std::string(1, letter));
  }
};

TEST_F(ChangeParametersTest, CurrentValuesScreen) {
  keys().Type(kKeysToMenu).Press(console::FKey(7)).Then([] {
    // The main menu is a 40-column screen, so F7 must have switched the mode.
    EXPECT_EQ(console::machine().screen().text.width, 80);
    // Rows() counts from 0, while RowText and CursorRow count from 1: the question in rows[8] is
    // on row 9, where the cursor waits.
    const std::vector<std::string> rows = console::Rows();
    EXPECT_EQ(rows[0], "The following are the current values of the program:");
    EXPECT_EQ(rows[2], std::string(28, ' ') + "Drive for                 Number of");
    EXPECT_EQ(rows[3], "    The Year            Back Review Verses;        Verses Covered in");
    EXPECT_EQ(rows[4], std::string(52, ' ') + "in Back Review");
    EXPECT_EQ(rows[6], "       2026                BACKREVW.DTA" + std::string(20, ' ') + "5");
    EXPECT_EQ(rows[8], "DO YOU WISH TO CHANGE THESE PARAMETERS? (Y/N)");
    EXPECT_EQ(console::CursorRow(), 9);
    // The question is 45 characters long and one blank follows it, which puts the cursor in column
    // 47.
    EXPECT_EQ(console::CursorColumn(), 47);
    EXPECT_TRUE(console::machine().screen().text.cursor_visible);
    // White on blue comes from the last two fields of the start-up line, 15 and 1.
    EXPECT_EQ(test_support::Fg(1, 1), 15);
    EXPECT_EQ(test_support::Bg(1, 1), 1);
  });
  EXPECT_EQ(RunProgram().status, console::kScriptEnded);
}

TEST_F(ChangeParametersTest, NewValuesAreSavedWithTodaysFieldsAsRead) {
  // PREVDATA changed behind the program's back: F7 writes its date and start back unchanged.
  MakeDrives("B");
  keys()
      .Type(kKeysToMenu)
      .Then([this] {
        // This must happen before F7 is pressed, because the dialog reads the file again on entry;
        // 07, 15 and 33 differ from the start-up values so that their source can be told.
        data().Write("PREVDATA",
                     TextFileBytes({"\"2026\",\"07\",\"15\",33,\"BACKREVW.DTA\",5,14,11,15,1"}));
      })
      .Press(console::FKey(7))
      .Type("Y1999\rb40\r")
      .Then([] {
        const std::vector<std::string> rows = console::Rows();
        EXPECT_EQ(rows[1], "The following are the NEW values of the program:");
        EXPECT_EQ(rows[3], std::string(28, ' ') + "Drive for                 Number of");
        EXPECT_EQ(rows[4], "    The Year            Back Review Verses        Verses Covered in");
        EXPECT_EQ(rows[5], std::string(52, ' ') + "in Back Review");
        // "B:" takes two columns, so the gap shrinks from 20 to 18 and the count still starts in
        // column 60.
        EXPECT_EQ(rows[6],
                  "       1999                B:BACKREVW.DTA" + std::string(18, ' ') + "40");
        EXPECT_EQ(rows[9], "Hit RETURN, and save these changes without changing colors.");
        EXPECT_EQ(rows[11], "Hit SPACE BAR and you may enter new values.");
        EXPECT_EQ(rows[13],
                  "Hit `C' and you may proceed to change the colors before saving changes.");
        EXPECT_FALSE(console::machine().screen().text.cursor_visible);
      })
      .Type("\r")
      .Then([] { EXPECT_EQ(console::RowText(3), std::string(9, ' ') + "* * * MAIN MENU * * *"); });
  EXPECT_EQ(RunProgram().status, console::kScriptEnded);
  EXPECT_EQ(Prevdata(),
            TextFileBytes({"\"1999\",\"07\",\"15\",33,\"B:BACKREVW.DTA\",40,14,11,15,1"}));
  // The date and next start read from the file also replace the ones the program held in memory.
  EXPECT_EQ(program.today_month, "07");
  EXPECT_EQ(program.today_day, "15");
  EXPECT_EQ(program.back_review_next_start, 33);
  EXPECT_EQ(keys().beeps, 0);
}

TEST_F(ChangeParametersTest, WrongKeyAtTheFirstQuestionBlanksItsRow) {
  keys()
      .Type(kKeysToMenu)
      .Press(console::FKey(7))
      .Type("x")
      .Then([this] {
        // The question's text is gone after a wrong key, yet the program still waits for the
        // answer: the Y further on is accepted.
        EXPECT_EQ(console::RowText(9), "");
        EXPECT_EQ(keys().beeps, 1);
        EXPECT_FALSE(console::machine().screen().text.cursor_visible);
      })
      .Press(console::FKey(1))  // a function key is an ordinary key here
      .Then([this] { EXPECT_EQ(keys().beeps, 2); })
      .Type("Y")
      .Then([] {
        EXPECT_EQ(console::RowText(10), "The new year will be ####? (Enter 4 digits, then RETURN)");
        EXPECT_EQ(console::CursorRow(), 10);
        EXPECT_EQ(console::CursorColumn(), 60);
      });
  EXPECT_EQ(RunProgram().status, console::kScriptEnded);
}

TEST_F(ChangeParametersTest, YearThatIsNotFourDigitsOfTheClockIsAskedAgain) {
  // 1979 and 2100 are four digits the clock cannot take.
  // The refused answer is wiped, also where it ran on into row 11, so that none of it stands
  // beside the next one.
  const std::string long_answer(30, '7');
  // The long answer is passed as c_str() so that all the items have one type. Typed from column 60
  // of an 80-column row, 21 of its 30 digits fit and 9 run on into row 11.
  for (const std::string answer :
       {"198", "19877", "19a7", " 1 9", "1979", "2100", "", long_answer.c_str()}) {
    SCOPED_TRACE("year \"" + answer + "\"");
    // Each pass needs a fresh fixture, since the run before it rewrote PREVDATA and used up its
    // keys.
    SetUp();
    ToYearQuestion();
    keys().Type(answer + "\r").Then([] {
      EXPECT_EQ(console::CursorRow(), 10);
      EXPECT_EQ(console::CursorColumn(), 60);
      EXPECT_EQ(console::RowText(10), "The new year will be ####? (Enter 4 digits, then RETURN)");
      EXPECT_EQ(console::RowText(11), "");  // not on to the drive question
    });
    // A refused year is silent, unlike a refused drive key, which beeps.
    ExpectBeeps(0);
    // 2099 is the last year accepted, as 2100 is refused above. L picks no drive, 1 is the
    // smallest count, and the last Return saves.
    keys().Type("2099\rL1\r\r");
    EXPECT_EQ(RunProgram().status, console::kScriptEnded);
    EXPECT_EQ(Prevdata(),
              TextFileBytes({"\"2099\",\"01\",\"02\",6,\"BACKREVW.DTA\",1,14,11,15,1"}));
  }
}

TEST_F(ChangeParametersTest, CountOutsideOneToFortyIsAskedAgain) {
  ToYearQuestion();
  // 1980 is the first year accepted, next to the refused 1979.
  keys().Type("1980\rL");
  // All four wrong counts go into one run, so each is typed at the question the previous one left
  // behind.
  for (const std::string answer : {"41", "0", "-3", "40.5"}) {
    keys().Type(answer + "\r").Then([answer] {
      SCOPED_TRACE("count " + answer);
      EXPECT_EQ(console::CursorRow(), 13);  // the prompt runs on into row 13
      EXPECT_EQ(console::CursorColumn(), 44);
      EXPECT_EQ(console::RowText(13), "     (40 Max. Enter Number, then RETURN)");  // wiped
      // The summary has not appeared, so the count was not taken.
      EXPECT_NE(console::RowText(2), "The following are the NEW values of the program:");
    });
  }
  ExpectBeeps(0);
  // 40 is the largest count accepted; the second Return answers the summary and saves.
  keys().Type("40\r\r");
  EXPECT_EQ(RunProgram().status, console::kScriptEnded);
  EXPECT_EQ(Prevdata(), TextFileBytes({"\"1980\",\"01\",\"02\",6,\"BACKREVW.DTA\",40,14,11,15,1"}));
}

TEST_F(ChangeParametersTest, DriveKeys) {
  // Either case of a letter is taken and the stored drive is a capital; L stores the bare file
  // name without a prefix.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a", "A:BACKREVW.DTA"}, {"B", "B:BACKREVW.DTA"}, {"c", "C:BACKREVW.DTA"},
      {"D", "D:BACKREVW.DTA"}, {"l", "BACKREVW.DTA"},   {"L", "BACKREVW.DTA"}};
  for (const auto& [key, file] : cases) {
    SCOPED_TRACE("drive key " + key);
    SetUp();
    // All four drives must exist, or their keys would be refused as not ready.
    MakeDrives("ABCD");
    ToYearQuestion();
    keys().Type("2000\r" + key).Then([key] {
      // The key is echoed as typed, even where the stored letter is a capital.
      EXPECT_EQ(console::RowText(11),
                "On what drive is your BACKREVW.DTA found? (A,B,C,D or L) " + key);
    });
    keys().Type("5\r\r");
    EXPECT_EQ(RunProgram().status, console::kScriptEnded);
    EXPECT_EQ(Prevdata(),
              TextFileBytes({"\"2000\",\"01\",\"02\",6,\"" + file + "\",5,14,11,15,1"}));
    EXPECT_EQ(keys().beeps, 0);
  }
}

TEST_F(ChangeParametersTest, KeyNotOfferedAndDriveNotReadyBeep) {
  // Drive B alone is ready, so A is a letter on offer that still fails.
  MakeDrives("B");
  ToYearQuestion();
  keys()
      .Type("2000\rX")
      .Then([] {
        EXPECT_EQ(console::RowText(11),
                  "On what drive is your BACKREVW.DTA found? (A,B,C,D or L) X");
      })
      .Type("A")  // no directory for drive A: not ready
      .Then([] { EXPECT_EQ(console::RowText(12), "A"); })
      .Press(console::FKey(3))
      .Type("b");
  // One beep each for X, A and F3; the final "b" is accepted without one.
  ExpectBeeps(3);
  keys().Type("5\r\r");
  EXPECT_EQ(RunProgram().status, console::kScriptEnded);
  EXPECT_EQ(Prevdata(),
            TextFileBytes({"\"2000\",\"01\",\"02\",6,\"B:BACKREVW.DTA\",5,14,11,15,1"}));
}

TEST_F(ChangeParametersTest, SpaceBarShowsPrevdataAgainAndSavesNothing) {
  ToYearQuestion();
  keys()
      .Type("1990\rL12\r")
      .Type("?")  // not offered on the summary
      .Then([this] { EXPECT_EQ(keys().beeps, 1); })
      .Type(" ")
      .Then([] {
        // The heading is back on row 1 and the old values are shown, so the answers 1990 and 12
        // were dropped.
        EXPECT_EQ(console::RowText(1), "The following are the current values of the program:");
        EXPECT_EQ(console::RowText(7),
                  "       2026                BACKREVW.DTA" + std::string(20, ' ') + "5");
      });
  EXPECT_EQ(RunProgram().status, console::kScriptEnded);
  EXPECT_EQ(Prevdata(), TextFileBytes({kStartUpLine}));
  // The settings in memory must be untouched too, or a later save could carry the dropped answers
  // into the file.
  EXPECT_EQ(settings.working_year, "2026");
  EXPECT_EQ(settings.back_review_count, 5);
}

TEST_F(ChangeParametersTest, CLeadsToTheColoursWhichSaveBoth) {
  ToYearQuestion();
  keys()
      .Type("1990\rL12\rc")
      .Then([] {
        EXPECT_EQ(console::RowText(1),
                  "The following are the current color values for the program:");
      })
      .Type("2\r4\r5\r6\rY");
  EXPECT_EQ(RunProgram().status, console::kScriptEnded);
  // The colours are asked with the background first but stored with it last, so the answers 2, 4,
  // 5, 6 become 4,5,6,2. The year and count from the first dialog are saved along with them.
  EXPECT_EQ(Prevdata(), TextFileBytes({"\"1990\",\"01\",\"02\",6,\"BACKREVW.DTA\",12,4,5,6,2"}));
}

TEST_F(ChangeParametersTest, NLeadsToTheColoursAndKeepsTheParameters) {
  keys().Type(kKeysToMenu).Press(console::FKey(7)).Type("n").Then([] {
    EXPECT_EQ(console::RowText(1), "The following are the current color values for the program:");
  });
  // 0 is a valid foreground, here the last answer, and is stored just before the background 7.
  keys().Type("7\r15\r4\r0\ry");
  EXPECT_EQ(RunProgram().status, console::kScriptEnded);
  EXPECT_EQ(Prevdata(), TextFileBytes({"\"2026\",\"01\",\"02\",6,\"BACKREVW.DTA\",5,15,4,0,7"}));
}

TEST_F(ChangeParametersTest, MissingPrevdataEndsTheProgram) {
  // The file is removed after the menu is up, so start-up succeeds and it is F7 that fails to find
  // it.
  keys().Type(kKeysToMenu).Then([this] { data().Remove("PREVDATA"); }).Press(console::FKey(7));
  const console::ProgramEnd end = RunProgram();
  EXPECT_EQ(end.status, 1);
  // The comparison stops after 25 characters and leaves the rest of the message open.
  EXPECT_EQ(console::RowText(1).substr(0, 25), "KOLVANDRA overlay file no");
}

}  // namespace
