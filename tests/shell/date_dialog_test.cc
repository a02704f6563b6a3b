// Today's date at start-up: the system date accepted or a month and day typed, and the
// month-end and year-end questions.
#include "shell/date_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program.h"
#include "console/pc/machine.h"
#include "tests/support/headless.h"
#include "tests/support/program_fixture.h"
#include "tests/support/screen_text.h"

namespace {

using test_support::Fg;
using test_support::TextFileBytes;

using test_support::Spaces;

// Plays scripted keys through the whole program and checks what the date questions at start-up
// show, store and refuse. A test may write PREVDATA or set the system date, queues keys with Type
// and Press and checks with Then, and RunProgram plays them in that order. Answering Y takes the
// year from the system date; typing a month and day takes it from PREVDATA. The records built here
// vary only in year and day: the month stays 01 and the start stays 1, which a completed run
// rewrites as 6, five further on.
std::string Prevdata(const std::string& year, const std::string& day) {
  return TextFileBytes({"\"" + year + "\",\"01\",\"" + day + "\",1,\"BACKREVW.DTA\",5,14,11,15,1"});
}

class DateDialogTest : public test_support::ProgramTest {
 protected:
  // The keys of a fresh run from the date dialog on: the title and acknowledgement screens are
  // passed first.
  console::Headless& DialogKeys() { return NewRun().Type(test_support::kKeysToSettings); }
  // Whether the screen shows `text` anywhere.
  static bool Shows(const std::string& text) {
    // Each row is searched by itself, so a phrase that wraps onto a second row is not found.
    // Callers pass a fragment that fits on one row.
    for (const std::string& row : console::Rows())
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(DateDialogTest, QuestionStandsOnRowTwelveOfTheEightyColumnLayout) {
  UseMono();
  DialogKeys().Then([] {
    EXPECT_EQ(console::RowText(12), Spaces(21) + "IS 01-02-2026 TODAY'S DATE? (Y/N)");
    EXPECT_EQ(Fg(12, 22), 14);
    EXPECT_TRUE(console::machine().screen().text.cursor_visible);
    // The question is 33 characters long and starts in column 22, so it ends in column 54. The
    // cursor waits in column 56, with one blank column between.
    EXPECT_EQ(console::CursorColumn(), 22 + 34);
  });
  RunProgram();
}

TEST_F(DateDialogTest, QuestionMovesToRowThirteenInTheFortyColumnLayout) {
  DialogKeys().Then([] {
    EXPECT_EQ(console::machine().screen().text.width, 40);
    EXPECT_EQ(console::RowText(12), "");
    EXPECT_EQ(console::RowText(13), Spaces(2) + "IS 01-02-2026 TODAY'S DATE? (Y/N)");
  });
  RunProgram();
}

TEST_F(DateDialogTest, AcceptedSystemDateGivesTodayAndTheYear) {
  // The old year 1987 must give way to 2026 once the system date is accepted. The stored day 01 is
  // only one before the 2nd, so no question about missed days takes the keys that follow.
  data().Write("PREVDATA", Prevdata("1987", "01"));
  // The lower-case y accepts the date, x answers the month question with something other than L,
  // and F10 quits from the menu.
  DialogKeys().Type("yx").Press(console::FKey(10));
  EXPECT_EQ(RunProgram().status, 0);
  EXPECT_EQ(data().Read("PREVDATA"),
            TextFileBytes({"\"2026\",\"01\",\"02\",6,\"BACKREVW.DTA\",5,14,11,15,1"}));
  EXPECT_FALSE(program.month_ends_today);
  EXPECT_FALSE(program.year_ends_today);
}

TEST_F(DateDialogTest, TypedDateUsesTheYearOfTheSettingsAndSetsTheClock) {
  UseMono();
  // The stored year differs from the clock's 2026 so that the test can tell which one is used. Day
  // 04 is one before the typed 05, which keeps the missed-days question away.
  data().Write("PREVDATA", Prevdata("2025", "04"));
  SetDate("01-05-2026");
  DialogKeys()
      .Type("N")
      .Then([] {
        EXPECT_EQ(console::RowText(13), Spaces(31) + "THE YEAR IS 2025.");
        EXPECT_EQ(console::RowText(14), Spaces(20) + "PLEASE ENTER THE MONTH AND DAY (MM-DD).");
        EXPECT_EQ(console::RowText(15), "");
        EXPECT_EQ(console::CursorRow(), 16);
        EXPECT_EQ(console::CursorColumn(), 20);
      })
      .Type("03-05\r")
      .Then([] {
        // The clock is already set when the month question appears, before that question is
        // answered.
        EXPECT_EQ(console::Date(), "03-05-2025");
        EXPECT_EQ(console::RowText(17), Spaces(23) + "PLEASE INDICATE IF THIS IS THE");
        EXPECT_EQ(console::RowText(18), Spaces(26) + "(L)AST DAY OF THE MONTH.");
        EXPECT_EQ(console::RowText(19), "");
        EXPECT_FALSE(console::machine().screen().text.cursor_visible);
      })
      .Type("x")
      .Press(console::FKey(10));
  EXPECT_EQ(RunProgram().status, 0);
  EXPECT_EQ(data().Read("PREVDATA"),
            TextFileBytes({"\"2025\",\"03\",\"05\",6,\"BACKREVW.DTA\",5,14,11,15,1"}));
}

TEST_F(DateDialogTest, FortyColumnTypedPathFollowsThePrintRules) {
  DialogKeys()
      .Press(console::FKey(10))  // an ordinary key here: not Y
      .Then([] {
        // The 40-character request does not fit after the tab to column 2: it fills the
        // next row.
        EXPECT_EQ(console::RowText(14), Spaces(12) + "THE YEAR IS 2026.");
        EXPECT_EQ(console::RowText(15), "");
        // The answer row moves with the request: it is two rows below it here (16 and 18), as on
        // 80 columns (14 and 16).
        EXPECT_EQ(console::RowText(16), "PLEASE ENTER THE MONTH AND DAY (MM-DD).");
        EXPECT_EQ(console::RowText(17), "");
        EXPECT_EQ(console::CursorRow(), 18);
        EXPECT_EQ(console::CursorColumn(), 20);
      })
      .Type("01-02\r")
      .Then([] {
        EXPECT_EQ(console::RowText(17), Spaces(4) + "PLEASE INDICATE IF THIS IS THE");
        // The month question has fixed rows and overwrites the typed date: this line covers
        // columns 8 to 31 of row 18, where 01-02 stood in columns 20 to 24.
        EXPECT_EQ(console::RowText(18), Spaces(7) + "(L)AST DAY OF THE MONTH.");
      });
  RunProgram();
}

TEST_F(DateDialogTest, LinesOfTheWrongLengthAreAskedAgain) {
  // A refused line beeps and asks again below; the last line is a date and is taken.
  for (const std::string refused : {"5-9", "05-09 ", "", " 5-9", "2026-05-09"}) {
    SCOPED_TRACE("'" + refused + "'");
    // Every pass expects the start 6 again, so the files must be back in their first state; a
    // PREVDATA carried over from the pass before would give 11.
    console::Headless& script = NewRun();
    script.Type("  N").Type(refused + "\r");
    // The count is taken while the request stands again, then compared with the final one. This
    // shows that the beep belongs to the refusal and that the accepted line adds none.
    int beeps_after_refusal = -1;
    script.Then([&] {
      beeps_after_refusal = script.beeps;
      EXPECT_TRUE(Shows("PLEASE ENTER THE MONTH AND DAY"));
    });
    script.Type("03-02\rx").Press(console::FKey(10));
    EXPECT_EQ(RunProgram().status, 0);
    EXPECT_EQ(beeps_after_refusal, 1);
    EXPECT_EQ(script.beeps, 1);
    EXPECT_EQ(data().Read("PREVDATA"),
              TextFileBytes({"\"2026\",\"03\",\"02\",6,\"BACKREVW.DTA\",5,14,11,15,1"}));
  }
}

TEST_F(DateDialogTest, AFiveCharacterLineThatFormsNoDateEndsWithError5) {
  for (const std::string typed :
       {"13-45", "02-30", "02-29", "04-31", "ab-cd", "00-00", "0a-12", "05-00", " 5- 9", "12/32"}) {
    SCOPED_TRACE("'" + typed + "'");
    console::Headless& script = NewRun();
    UseMono();  // the 80-column screen is not cleared for the numbers
    // A line of the wrong length is refused first, with a beep.
    script.Type("  N5-9\r" + typed + "\r");
    const console::ProgramEnd end = RunProgram();
    EXPECT_EQ(end.status, 1);
    std::string date = typed + "-2026";
    // The message names the date with a hyphen whatever was typed third: 12/32 is reported as
    // 12-32-2026.
    date[2] = '-';
    EXPECT_EQ(end.message,
              "illegal function call; impossible date \"" + date + "\" (error 5 at location 1105)");
    EXPECT_EQ(script.beeps, 1);
    // The two numbers stand where the cursor was: on the row after the line typed.
    int typed_row = 0;
    for (int row = 1; row <= 25; ++row)
      if (console::RowText(row) == Spaces(19) + typed) typed_row = row;
    ASSERT_NE(typed_row, 0);
    // The first number takes six columns with its blanks and eight more follow, so the second
    // number's field starts in column 15.
    EXPECT_EQ(console::RowText(typed_row + 1), " 1105 " + Spaces(8) + " 5");
    // The failure comes before anything is changed: both the clock and PREVDATA keep their values.
    EXPECT_EQ(console::Date(), "01-02-2026");
    EXPECT_EQ(data().Read("PREVDATA"),
              TextFileBytes({std::string(test_support::kDefaultPrevdataLine)}));
  }
}

TEST_F(DateDialogTest, DatesThatExistAreTakenWhateverTheThirdCharacter) {
  struct Case {
    std::string line, year, month, day;
  };
  const std::vector<Case> cases = {
      {"05/09", "2026", "05", "09"}, {"02x29", "2028", "02", "29"}, {"12-31", "2099", "12", "31"},
      {"01-01", "1980", "01", "01"}, {"02-29", "2000", "02", "29"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + " in " + c.year);
    console::Headless& script = NewRun();
    // No day can be more than one above 31, so the missed-days question stays away and the x below
    // reaches the month question.
    data().Write("PREVDATA", Prevdata(c.year, "31"));
    script.Type("  N" + c.line + "\r").Then([&] {
      EXPECT_EQ(console::Date(), c.month + "-" + c.day + "-" + c.year);
    });
    script.Type("x").Press(console::FKey(10));
    EXPECT_EQ(RunProgram().status, 0);
    EXPECT_EQ(script.beeps, 0);
    EXPECT_EQ(program.today_month, c.month);
    EXPECT_EQ(program.today_day, c.day);
  }
}

TEST_F(DateDialogTest, AWorkingYearTheClockCannotHoldEndsTheTypedPathWithError5) {
  struct Case {
    std::string year;
    std::string shown;  // as the standard-error line names it
  };
  for (const Case& c : {Case{"1979", "1979"}, Case{"2100", "2100"}, Case{"", "\"\""},
                        Case{"20x6", "20x6"}, Case{"202", "202"}}) {
    SCOPED_TRACE("year '" + c.year + "'");
    console::Headless& script = NewRun();
    const std::string prevdata = Prevdata(c.year, "01");
    // 05-09 exists in any year, so only the working year can cause the error that follows.
    data().Write("PREVDATA", prevdata);
    // A line of the wrong length is still refused first, with a beep.
    script.Type("  N5-9\r05-09\r");
    const console::ProgramEnd end = RunProgram();
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.message, "PREVDATA: illegal function call; the working year " + c.shown +
                               " is not from 1980 to 2099: answer Y to take the year of the "
                               "system date (error 5 at location 1105)");
    EXPECT_EQ(script.beeps, 1);
    EXPECT_EQ(console::Date(), "01-02-2026");
    EXPECT_EQ(data().Read("PREVDATA"), prevdata);
  }
}

// The year is checked before the question is printed, so the run ends at location 1100 with no
// answer given. The typed path reports its errors at 1105.
TEST_F(DateDialogTest, ASystemClockOutsideThePcYearsIsNeverOffered) {
  for (const std::string date : {"12-31-1979", "01-01-2100"}) {
    SCOPED_TRACE(date);
    console::Headless& script = NewRun();
    SetDate(date);
    script.Type("  ");
    const console::ProgramEnd end = RunProgram();
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.message, "system clock: illegal function call; the year " + date.substr(6) +
                               " is not from 1980 to 2099 (error 5 at location 1100)");
    EXPECT_FALSE(Shows("TODAY'S DATE"));
    EXPECT_EQ(data().Read("PREVDATA"),
              TextFileBytes({std::string(test_support::kDefaultPrevdataLine)}));
  }
}

TEST_F(DateDialogTest, YearQuestionComesOnlyAfterTheLastDayOfTheMonth) {
  struct Case {
    std::string keys;  // after Y: the month answer, then the year answer if asked
    bool month_ends, year_ends;
  };
  const std::vector<Case> cases = {
      {"x", false, false}, {"Y", false, false}, {"Ln", true, false},
      {"lY", true, true},  {"Ly", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    console::Headless& script = NewRun();
    // F10 also tests for an unexpected year question: it would be spent as the answer there, and
    // the run would not end with status 0.
    script.Type("  Y").Type(c.keys).Press(console::FKey(10));
    EXPECT_EQ(RunProgram().status, 0);
    EXPECT_EQ(program.month_ends_today, c.month_ends);
    EXPECT_EQ(program.year_ends_today, c.year_ends);
  }
}

TEST_F(DateDialogTest, YearQuestionStandsOnRowTwenty) {
  UseMono();
  DialogKeys().Type("YL").Then([] {
    // This row holds 79 characters, so the next word no longer fits and the text breaks before
    // "any".
    EXPECT_EQ(console::RowText(20),
              "Please indicate if this is the last day of the year by entering 'Y'; else enter");
    EXPECT_EQ(console::RowText(21), "any other letter.");
    EXPECT_TRUE(console::machine().screen().text.cursor_visible);
  });
  RunProgram();
}

TEST_F(DateDialogTest, FortyColumnRowsAfterARefusedLineAndTheYearQuestion) {
  DialogKeys()
      .Type("N5-9\r")
      .Then([] {
        // The refused line stays on row 18; the request follows on row 20, the answer on 22.
        EXPECT_EQ(console::RowText(18), Spaces(19) + "5-9");
        EXPECT_EQ(console::RowText(19), "");
        EXPECT_EQ(console::RowText(20), "PLEASE ENTER THE MONTH AND DAY (MM-DD).");
        EXPECT_EQ(console::CursorRow(), 22);
        EXPECT_EQ(console::CursorColumn(), 20);
      })
      .Type("01-02\r")
      .Then([] {
        // The month question returns to rows 17 and 18 however far the requests have moved down,
        // and so covers the refused 5-9 on row 18.
        EXPECT_EQ(console::RowText(17), Spaces(4) + "PLEASE INDICATE IF THIS IS THE");
        EXPECT_EQ(console::RowText(18), Spaces(7) + "(L)AST DAY OF THE MONTH.");
        EXPECT_EQ(console::RowText(22), Spaces(19) + "01-02");
      })
      .Type("L")
      .Then([] {
        // The 80 blanks clear rows 20 and 21; the question wraps over rows 20 to 22 and leaves
        // the typed date on row 22 beyond its end.
        EXPECT_EQ(console::RowText(20), "Please indicate if this is the last day");
        EXPECT_EQ(console::RowText(21), "of the year by entering 'Y'; else enter");
        EXPECT_EQ(console::RowText(22), "any other letter.  01-02");
        EXPECT_EQ(console::CursorRow(), 22);
        // The last words end in column 17 and the cursor stands in column 19, just before the
        // typed date that starts in column 20.
        EXPECT_EQ(console::CursorColumn(), 19);
      })
      .Type("y")
      .Press(console::FKey(10));
  EXPECT_EQ(RunProgram().status, 0);
  EXPECT_TRUE(program.year_ends_today);
}

// The offer needs today's day number minus the stored one to be above one; months are ignored.
// From 05 to 03-20 gives 15 and is offered, while 30 to 02-02 gives -28 and is not.
TEST_F(DateDialogTest, MissedDaysAreOfferedOnlyWhenTheDayNumbersDifferByMoreThanOne) {
  struct Case {
    std::string last_day, today;
    bool offered;
  };
  const std::vector<Case> cases = {
      {"05", "01-09-2026", true},  {"08", "01-09-2026", false}, {"09", "01-09-2026", false},
      {"12", "01-09-2026", false}, {"30", "02-02-2026", false}, {"05", "03-20-2026", true},
      {"", "01-09-2026", true},    {"", "01-01-2026", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last_day + " then " + c.today);
    console::Headless& script = NewRun();
    data().Write("PREVDATA", Prevdata("2026", c.last_day));
    SetDate(c.today);
    bool offered = false;
    script.Type("  Y").Then([&] { offered = Shows("ZERO figured in"); });
    // No key follows the check, so the run stops there because the script is used up, not because
    // the program quit.
    EXPECT_EQ(RunProgram().status, console::kScriptEnded);
    EXPECT_EQ(offered, c.offered);
  }
}

TEST_F(DateDialogTest, ACopyOfTheInstalledFilesOffersNoZeroScoresOnAnyDay) {
  // Only the day numbers are compared: no day is more than one after the installed 31st.
  for (const std::string today :
       {"01-01-2026", "01-02-2026", "01-03-2026", "02-28-2027", "07-15-2026", "12-31-2030"}) {
    SCOPED_TRACE(today);
    console::Headless& script = NewRun();
    data().CopyInstalledFiles();
    SetDate(today);
    // Starting from true makes the test fail if the run never gets as far as the check.
    bool offered = true;
    script.Type("  Y").Then([&] { offered = Shows("ZERO figured in"); });
    EXPECT_EQ(RunProgram().status, console::kScriptEnded);
    EXPECT_FALSE(offered);
  }
}

TEST(ClockYearTest, TheYearsOfThePcClock) {
  EXPECT_TRUE(console::IsClockYear("1980"));
  EXPECT_TRUE(console::IsClockYear("2099"));
  EXPECT_FALSE(console::IsClockYear("1979"));
  // Four characters are not enough: a sign is refused, so each one must be a digit. The next case
  // shows that a fifth digit is refused too.
  EXPECT_FALSE(console::IsClockYear("+198"));
  EXPECT_FALSE(console::IsClockYear("19800"));
}

}  // namespace
