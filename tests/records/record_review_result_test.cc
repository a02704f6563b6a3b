// Recording the score of a finished drill: the entry's text, the averages and the folds.
#include "records/record_review_result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program.h"
#include "console/pc/console.h"
#include "records/history_files.h"
#include "records/score_records.h"
#include "tests/support/drill_fixture.h"

namespace {

using records::ReviewKind;
using test_support::TextFileBytes;

// Each test seeds history files through the fixture, records one or more drills, then checks both
// the exact bytes of the files and the averages left in `score_summary`. The two are checked
// separately because a file can be right while the summary is stale, or the reverse.
class RecordTest : public test_support::DrillFixture {
 protected:
  // Passes the fixture's own `program`, so month-end and year-end flags must be set before this
  // call to affect it.
  void Record(ReviewKind kind, int correct, int graded) {
    records::RecordReviewResult({.kind = kind, .graded = graded, .correct = correct}, program,
                                score_summary);
  }
};

TEST_F(RecordTest, ScoreEntryIsTheFractionInItsShortestForm) {
  struct Case {
    int correct, graded;
    const char* line;
  };
  // A fraction loses its leading zero and a whole score its point; 2/3 is rounded to seven digits,
  // .6666667.
  const Case cases[] = {{7, 10, ".7"},      {10, 10, "1"},   {0, 10, "0"},
                        {2, 3, ".6666667"}, {1, 40, ".025"}, {1, 3, ".3333333"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Scores are appended, so without this the second case would find the first case's line in the
    // file as well.
    RemoveFile("MONTHCUR");
    Record(ReviewKind::kCurrent, c.correct, c.graded);
    EXPECT_EQ(ReadFile("MONTHCUR"), TextFileBytes({c.line}));
    EXPECT_FLOAT_EQ(score_summary.day_current,
                    static_cast<float>(c.correct) / static_cast<float>(c.graded));
  }
}

TEST_F(RecordTest, BackReviewGoesToItsOwnFiles) {
  WriteHistory("MONTHBAK", {".5"});
  Record(ReviewKind::kBack, 2, 3);
  EXPECT_EQ(ReadFile("MONTHBAK"), TextFileBytes({".5", ".6666667"}));
  EXPECT_FALSE(Exists("MONTHCUR"));
  EXPECT_EQ(ReadFile("YEARBAK"), TextFileBytes({}));  // created empty when missing
  EXPECT_FALSE(Exists("YEARCUR"));
  EXPECT_FLOAT_EQ(score_summary.day_back, 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(score_summary.month_back, (0.5f + 2.0f / 3.0f) / 2);
  // The current-review averages must stay untouched by a back review.
  EXPECT_EQ(score_summary.day_current, 0);
}

TEST_F(RecordTest, MonthAverageIsReadAfreshWithTheNewEntry) {
  WriteHistory("MONTHCUR", {".4", ".7"});
  // 2/5 adds .4, so the average is (.4 + .7 + .4) / 3 = .5.
  Record(ReviewKind::kCurrent, 2, 5);
  EXPECT_FLOAT_EQ(score_summary.month_current, 0.5f);
}

TEST_F(RecordTest, OnlyTheFirstHundredMonthEntriesAndTwelveYearEntriesCount) {
  struct Case {
    std::vector<std::string> month, year;  // before the drill's score, 0, is added to the month
    float month_average, year_average;
  };
  // A hundred ones, then fifty zeros: the first hundred average 1, while counting all 151 entries
  // would give about .66.
  std::vector<std::string> hundred_and_fifty(100, "1");
  hundred_and_fifty.resize(150, "0");
  // Twelve halves average .5; counting the thirteenth entry, a zero, would give 6/13, about .46.
  std::vector<std::string> thirteen(12, ".5");
  thirteen.push_back("0");
  std::vector<std::string> twelve(11, "1");
  twelve.push_back("0");
  const Case cases[] = {
      {hundred_and_fifty, thirteen, 1.0f, 0.5f},
      // The drill's score is the hundredth month entry, the year's zero its twelfth: both count.
      {std::vector<std::string>(99, "1"), twelve, 0.99f, 11.0f / 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.month.size()) + " month entries");
    WriteHistory("MONTHCUR", c.month);
    WriteHistory("YEARCUR", c.year);
    Record(ReviewKind::kCurrent, 0, 4);
    EXPECT_FLOAT_EQ(score_summary.month_current, c.month_average);
    EXPECT_FLOAT_EQ(score_summary.year_current, c.year_average);
    std::vector<std::string> month = c.month;
    month.push_back("0");
    EXPECT_EQ(ReadFile("MONTHCUR"), TextFileBytes(month));  // the file keeps every entry
  }
}

TEST_F(RecordTest, MonthEndFoldsTheMonthIntoTheYear) {
  program.month_ends_today = true;
  // The drill's 1/40 = .025 joins three zeros, so the month averages .025 / 4 = .00625, and that
  // is the entry the year receives.
  WriteHistory("MONTHCUR", {"0", "0", "0"});
  WriteHistory("YEARCUR", {".5"});
  Record(ReviewKind::kCurrent, 1, 40);
  EXPECT_FALSE(Exists("MONTHCUR"));
  EXPECT_EQ(ReadFile("YEARCUR"), TextFileBytes({".5", ".00625"}));
  EXPECT_FLOAT_EQ(score_summary.month_current, 0.00625f);  // the finished month
  EXPECT_FLOAT_EQ(score_summary.year_current, (0.5f + 0.00625f) / 2);
  EXPECT_FLOAT_EQ(score_summary.day_current, 0.025f);
}

TEST_F(RecordTest, EveryReviewOnTheMonthsLastDayFoldsAgain) {
  program.month_ends_today = true;
  WriteHistory("MONTHCUR", {"1", "0"});
  // The first fold takes (1 + 0 + .7) / 3 = .5666667 and removes the month file, so the second
  // review starts a new month holding .3 alone.
  Record(ReviewKind::kCurrent, 7, 10);
  Record(ReviewKind::kCurrent, 3, 10);
  EXPECT_FALSE(Exists("MONTHCUR"));
  EXPECT_EQ(ReadFile("YEARCUR"), TextFileBytes({".5666667", ".3"}));
  EXPECT_FLOAT_EQ(score_summary.month_current, 0.3f);
  // The year file holds 1.7/3 rounded to seven digits, hence the tolerance.
  EXPECT_NEAR(score_summary.year_current, (1.7f / 3 + 0.3f) / 2, 1e-6);
  EXPECT_FALSE(Exists("MONTHBAK"));
}

TEST_F(RecordTest, YearEndDeletesTheYearFileAndKeepsItsAverage) {
  program.month_ends_today = true;
  program.year_ends_today = true;
  WriteHistory("MONTHBAK", {".5"});
  WriteHistory("YEARBAK", {".2"});
  WriteHistory("YEARCUR", {".9"});
  // The score 1/2 keeps the month at .5; the year then averages (.2 + .5) / 2 = .35, which
  // survives only in the summary once the file is deleted.
  Record(ReviewKind::kBack, 1, 2);
  EXPECT_FALSE(Exists("MONTHBAK"));
  EXPECT_FALSE(Exists("YEARBAK"));
  EXPECT_EQ(ReadFile("YEARCUR"), TextFileBytes({".9"}));
  EXPECT_FLOAT_EQ(score_summary.month_back, 0.5f);
  EXPECT_FLOAT_EQ(score_summary.year_back, 0.35f);
}

TEST_F(RecordTest, MissingYearFileIsCreatedEmptyWithoutAFold) {
  Record(ReviewKind::kCurrent, 1, 1);
  EXPECT_EQ(ReadFile("YEARCUR"), TextFileBytes({}));
  EXPECT_EQ(score_summary.year_current, 0);
}

// The month file goes only once its average is safely in the year file: a year file that
// cannot be written leaves the month's entries where they were.
TEST_F(RecordTest, FailedFoldNeverLosesTheMonth) {
  program.month_ends_today = true;
  WriteHistory("MONTHCUR", {".5"});
  data().MakeDirectory("YEARCUR");  // cannot be opened as a file
  // Turns the failed fold into a `ProgramEnd` exception that the test can catch.
  console::OnError([](const console::Failure&) { console::EndProgram(1, "fold failed"); });
  EXPECT_THROW(Record(ReviewKind::kCurrent, 1, 1), console::ProgramEnd);
  // Clears the handler so that it does not stay in force for later tests.
  console::OnError(nullptr);
  // The new score was appended before the fold was tried, so it stays beside the older entry.
  EXPECT_EQ(ReadFile("MONTHCUR"), TextFileBytes({".5", "1"}));
}

TEST_F(RecordTest, NothingGradedRecordsNothing) {
  // With nothing graded there is no fraction to store, and even the year file, which an ordinary
  // review creates empty, must not appear.
  Record(ReviewKind::kCurrent, 0, 0);
  EXPECT_FALSE(Exists("MONTHCUR"));
  EXPECT_FALSE(Exists("YEARCUR"));
}

}  // namespace
