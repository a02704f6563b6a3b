// Zero scores for the days missed since the last run, offered at start-up.
#include "records/missed_day_zeros.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program.h"
#include "console/pc/console.h"
#include "console/pc/machine.h"
#include "records/history_files.h"
#include "records/score_records.h"
#include "tests/support/headless.h"
#include "tests/support/program_fixture.h"
#include "tests/support/screen_text.h"

namespace {

using test_support::Fg;
using test_support::TextFileBytes;

using test_support::Spaces;

const char kOffer[] = "    Do you choose to have a ZERO figured in on any of the days you missed?";

// Zeros(0) is the end byte alone, the same as a newly created file.
std::string Zeros(int count) { return TextFileBytes(std::vector<std::string>(count, "0")); }

class MissedDayZerosTest : public test_support::ProgramTest {
 protected:
  // PREVDATA with the last run on `last_day`; the system date on `today`.
  void LastRunAndToday(const std::string& last_day, const std::string& today) {
    // Only the day varies, the third quoted field; year and month stay at January 2026. An empty
    // `last_day` leaves an empty pair of quotes.
    data().Write("PREVDATA", TextFileBytes({"\"2026\",\"01\",\"" + last_day +
                                            "\",1,\"BACKREVW.DTA\",5,14,11,15,1"}));
    SetDate(today);
  }
  // Starts the program with the last run on the 5th and today the 9th; accepts the date.
  console::Headless& StartOnTheNinth() {
    // From the 5th to the 9th the days missed are the 6th, 7th and 8th: 9 - 5 - 1 = 3.
    LastRunAndToday("05", "01-09-2026");
    // The script is returned so that a test can go on queueing keys at the offer.
    return keys().Type("  Y");
  }
};

TEST_F(MissedDayZerosTest, OfferIsMadeOnEightyColumnsAndNamesTheMissedDays) {
  StartOnTheNinth()
      .Then([&] {
        // The offer switches to 80 columns from the 40 of the date dialog.
        EXPECT_EQ(console::machine().screen().text.width, 80);
        EXPECT_EQ(console::RowText(12), kOffer);
        EXPECT_EQ(console::RowText(13), Spaces(30) + "(Y)es   or    (N)o");
        EXPECT_FALSE(console::machine().screen().text.cursor_visible);
      })
      .Type("y")
      .Then([&] {
        EXPECT_EQ(console::RowText(14),
                  Spaces(8) + "For how many of the 3 day(s) you missed do you want a ZERO?");
        EXPECT_EQ(console::CursorRow(), 14);
        // Eight blanks, the 59 characters of the question and one blank more put the answer in
        // column 69.
        EXPECT_EQ(console::CursorColumn(), 69);
      })
      .Type("2\r")
      .Then([&] {
        // Back in the date dialog's width, on a cleared screen, at the month-end question.
        EXPECT_EQ(console::machine().screen().text.width, 40);
        EXPECT_EQ(console::RowText(12), "");
        EXPECT_EQ(console::RowText(17), Spaces(4) + "PLEASE INDICATE IF THIS IS THE");
      })
      .Type("x")
      .Press(console::FKey(10));
  EXPECT_EQ(RunProgram().status, 0);
  // One answer fills both month files alike.
  EXPECT_EQ(data().Read("MONTHCUR"), Zeros(2));
  EXPECT_EQ(data().Read("MONTHBAK"), Zeros(2));
}

TEST_F(MissedDayZerosTest, CountOfMissedDaysComparesOnlyTheDayNumbers) {
  struct Case {
    std::string last_day, today, days;
  };
  // The count is today's day less the last day less one, with month and year ignored: 20 - 5 - 1 =
  // 14 and 31 - 1 - 1 = 29. A missing last day counts as 0, so 9 - 0 - 1 = 8.
  const std::vector<Case> cases = {
      {"05", "03-20-2026", "14"},  // a later month
      {"", "01-09-2026", "8"},     // no last day in PREVDATA
      {"1", "01-31-2026", "29"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last_day + " to " + c.today);
    console::Headless& script = NewRun();
    LastRunAndToday(c.last_day, c.today);
    // The first Y accepts the date, the second takes up the offer.
    script.Type("  YY").Then([&] {
      EXPECT_EQ(console::RowText(14), Spaces(8) + "For how many of the " + c.days +
                                          " day(s) you missed do you want a ZERO?");
    });
    RunProgram();
  }
}

TEST_F(MissedDayZerosTest, AnswerNoChangesNoFile) {
  StartOnTheNinth().Type("n").Then([&] {
    EXPECT_EQ(console::machine().screen().text.width, 40);
    EXPECT_EQ(console::RowText(17), Spaces(4) + "PLEASE INDICATE IF THIS IS THE");
  });
  keys().Type("x").Press(console::FKey(10));
  EXPECT_EQ(RunProgram().status, 0);
  // The end byte alone: the file exists but has no entry.
  EXPECT_EQ(data().Read("MONTHCUR"), "\x1A");
  EXPECT_EQ(data().Read("MONTHBAK"), "\x1A");
}

TEST_F(MissedDayZerosTest, OtherKeysOnlyBeep) {
  StartOnTheNinth().Type("x\r ").Press(console::FKey(10)).Press(console::FKey(1)).Then([&] {
    // One beep for each of x, Enter, the blank, F10 and F1. The offer stays, and row 14 is empty
    // because the question of how many has not been asked.
    EXPECT_EQ(keys().beeps, 5);
    EXPECT_EQ(console::RowText(14), "");
    EXPECT_EQ(console::RowText(12), kOffer);
  });
  RunProgram();
}

TEST_F(MissedDayZerosTest, CountIsTheAnswersLeadingNumberRoundedHalfUp) {
  struct Case {
    std::string answer;
    int zeros;
  };
  // Text after the number is dropped, and so are quotes around it; an answer with no number counts
  // as 0. 2.5 rounds up to 3 and -0.5 to 0, and a negative count writes nothing. 10 is accepted
  // although only 3 days were missed.
  const std::vector<Case> cases = {
      {"2", 2}, {"2.5", 3},    {"10", 10}, {"0", 0},    {"-3", 0},    {"abc", 0},
      {"", 0},  {"3 days", 3}, {"1.4", 1}, {"-0.5", 0}, {"\"4\"", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("answer '" + c.answer + "'");
    // Zeros are appended, so those of the case before would be counted again if the files stayed.
    data().Remove("MONTHCUR");
    data().Remove("MONTHBAK");
    NewRun().Type("  YY" + c.answer + "\r").Type("x").Press(console::FKey(10));
    LastRunAndToday("05", "01-09-2026");
    EXPECT_EQ(RunProgram().status, 0);
    EXPECT_EQ(data().Read("MONTHCUR"), Zeros(c.zeros));
    EXPECT_EQ(data().Read("MONTHBAK"), Zeros(c.zeros));
  }
}

TEST_F(MissedDayZerosTest, CountAboveTheLargestWholeNumberIsAskedAgainOnANewRow) {
  StartOnTheNinth()
      .Type("Y32767.5\r")
      .Then([&] {
        // 32767.5 rounds to 32768, one more than a 16-bit whole number holds. The answer is
        // refused with a beep and stays on row 14, while the question is repeated on row 15.
        EXPECT_EQ(keys().beeps, 1);
        EXPECT_NE(console::RowText(14).find("ZERO? 32767.5"), std::string::npos);
        EXPECT_EQ(console::RowText(15),
                  Spaces(8) + "For how many of the 3 day(s) you missed do you want a ZERO?");
      })
      .Type("1E9\r")
      .Type("4\r")
      .Type("x")
      .Press(console::FKey(10));
  EXPECT_EQ(RunProgram().status, 0);
  // The second beep is for 1E9, which is read with its exponent and is too large as well; the 4
  // after it is accepted.
  EXPECT_EQ(keys().beeps, 2);
  EXPECT_EQ(data().Read("MONTHCUR"), Zeros(4));
}

TEST_F(MissedDayZerosTest, LargestCountIsWrittenInFull) {
  // 32767 is the largest count taken, and the number of missed days does not limit it.
  StartOnTheNinth().Type("Y32767\r").Type("x").Press(console::FKey(10));
  EXPECT_EQ(RunProgram().status, 0);
  EXPECT_EQ(data().Read("MONTHCUR"), Zeros(32767));
  EXPECT_EQ(data().Read("MONTHBAK"), Zeros(32767));
}

TEST_F(MissedDayZerosTest, ZerosAreAppendedAfterTheEntriesAndLeaveTheLoadedAverages) {
  // Each file starts with one entry, which must still come first after the zeros are added.
  data().Write("MONTHCUR", TextFileBytes({"1"}));
  data().Write("MONTHBAK", TextFileBytes({".5"}));
  StartOnTheNinth()
      .Type("Y2\r")
      .Then([&] {
        // Averaged again with its two zeros, the current month would give 1 / 3; the score loaded
        // at start-up stays in use for this run.
        EXPECT_EQ(score_summary.month_current, 1.0f);
        EXPECT_EQ(score_summary.month_back, 0.5f);
      })
      .Type("x")
      .Press(console::FKey(10));
  EXPECT_EQ(RunProgram().status, 0);
  EXPECT_EQ(data().Read("MONTHCUR"), TextFileBytes({"1", "0", "0"}));
  EXPECT_EQ(data().Read("MONTHBAK"), TextFileBytes({".5", "0", "0"}));
}

TEST_F(MissedDayZerosTest, NoZerosStillCreateBothFilesAndClearTheDayScores) {
  // No start-up runs in this test, so the layout, the two days and the scores that it would have
  // supplied are set by hand.
  program.column_count = 80;
  program.left_margin = 20;
  program.today_day = "09";
  settings.last_day = "05";
  score_summary.day_current = 0.5f;
  score_summary.day_back = 0.25f;
  keys().Type("Y0\r");
  test_support::RunToEnd([&] {
    // Asking and writing are separate steps: this call puts the questions and returns the count,
    // and the next one appends that many zeros.
    EXPECT_EQ(records::MissedDayZeros(settings, program, score_summary), 0);
    // The call is needed even for a count of 0, since it creates the month files that no start-up
    // has made here.
    records::AppendMissedDayZeros(0);
  });
  EXPECT_EQ(data().Read("MONTHCUR"), "\x1A");
  EXPECT_EQ(data().Read("MONTHBAK"), "\x1A");
  // The day scores were 0.5 and 0.25 before; taking up the offer clears them even when the answer
  // is 0.
  EXPECT_EQ(score_summary.day_current, 0);
  EXPECT_EQ(score_summary.day_back, 0);
  // The questions have been wiped from all 25 rows.
  EXPECT_EQ(console::Rows(), std::vector<std::string>(25));
}

}  // namespace
