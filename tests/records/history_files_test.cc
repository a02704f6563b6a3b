// The averages of the history files and their loading at start-up.
#include "records/history_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/locations.h"
#include "console/pc/console.h"
#include "records/score_records.h"
#include "tests/support/program_fixture.h"

namespace {

using test_support::kKeysToMenu;
using test_support::TextFileBytes;

class HistoryFilesTest : public test_support::ProgramTest {};

// Builds a list whose first entry may differ from the others: Entries(3, "1", "0") gives 1, 0, 0.
std::vector<std::string> Entries(int count, const std::string& first, const std::string& rest) {
  std::vector<std::string> lines(count, rest);
  // With a count of 0 there is no first element to assign to.
  if (count > 0) lines[0] = first;
  return lines;
}

TEST_F(HistoryFilesTest, AverageIsTakenOverTheFirstEntriesUpToTheLimit) {
  struct Case {
    std::string name;
    std::string bytes;
    int limit;
    float average;
  };
  // A hundred ones, then fifty zeros: the limit of 100 gives 1.0, while all 150 entries would give
  // 0.67.
  std::vector<std::string> hundred_and_fifty = Entries(100, "1", "1");
  hundred_and_fifty.resize(150, "0");
  // Twelve halves and a zero: the first 12 give 6 / 12 = 0.5, while all 13 would give 0.46.
  std::vector<std::string> thirteen = Entries(12, ".5", ".5");
  thirteen.push_back("0");
  // .4 + .7 + .4 is 1.5, and over 3 entries 0.5. A file with only the end byte and one of no bytes
  // both average 0, with no division by zero, and entries still count when the end byte is absent.
  const std::vector<Case> cases = {
      {".4 .7 .4", TextFileBytes({".4", ".7", ".4"}), 100, 0.5f},
      {".5 1 0", TextFileBytes({".5", "1", "0"}), 100, 0.5f},
      {"two thirds", TextFileBytes({".6666667"}), 100, 0.6666667f},
      {"150 entries", TextFileBytes(hundred_and_fifty), 100, 1.0f},
      {"13 entries", TextFileBytes(thirteen), 12, 0.5f},
      {"no entries", "\x1A", 100, 0.0f},
      {"no end byte", "1\r\n0\r\n", 12, 0.5f},
      {"zero bytes", "", 12, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data().Write("MONTHCUR", c.bytes);
    // The limit comes from the caller and does not depend on the file, which is why a month file
    // can be read here with 12.
    EXPECT_FLOAT_EQ(records::ReadScoreFile(records::kMonthCurrent, c.limit), c.average);
    EXPECT_EQ(data().Read("MONTHCUR"), c.bytes);  // reading changes nothing
  }
}

TEST_F(HistoryFilesTest, SumIsTakenInSinglePrecision) {
  data().Write("YEARBAK", TextFileBytes({".1", ".2", ".3"}));
  // Compared exactly, so the additions must be done in file order and in float; a sum kept in
  // double and rounded at the end could differ in the last bit.
  const float expected = ((0.1f + 0.2f) + 0.3f) / 3.0f;
  EXPECT_EQ(records::ReadScoreFile(records::kYearBack, 12), expected);
}

TEST_F(HistoryFilesTest, StartUpLoadsTheMonthAndYearAverages) {
  data().Write("YEARCUR", TextFileBytes({".5", ".7"}));
  data().Write("YEARBAK", TextFileBytes({".25"}));
  data().Write("MONTHCUR", TextFileBytes({".4", ".7", ".4"}));
  data().Write("MONTHBAK", TextFileBytes({"1", "0", "0", "0"}));
  // The checks run once the main menu is reached, when start-up has loaded the averages: 1.2 / 2 =
  // 0.6 for the year, 1.5 / 3 = 0.5 for the month.
  keys().Type(kKeysToMenu).Then([&] {
    EXPECT_FLOAT_EQ(score_summary.year_current, 0.6f);
    EXPECT_FLOAT_EQ(score_summary.year_back, 0.25f);
    EXPECT_FLOAT_EQ(score_summary.month_current, 0.5f);
    EXPECT_FLOAT_EQ(score_summary.month_back, 0.25f);
    // None of the four files holds a day score, so both stay at zero.
    EXPECT_EQ(score_summary.day_current, 0);
    EXPECT_EQ(score_summary.day_back, 0);
  });
  RunProgram();
}

// A start averages the first 100 scores of a month file and the first 12 of a year file: the last
// of exactly that many counts, and one more does not.
TEST_F(HistoryFilesTest, StartUpAveragesTheFirstHundredMonthScoresAndTwelveYearScores) {
  struct History {
    const char* name;
    int cap;
    // A pointer to member lets one loop check a different average for each file.
    float records::ScoreSummary::*average;
  };
  const History histories[] = {{"MONTHCUR", 100, &records::ScoreSummary::month_current},
                               {"MONTHBAK", 100, &records::ScoreSummary::month_back},
                               {"YEARCUR", 12, &records::ScoreSummary::year_current},
                               {"YEARBAK", 12, &records::ScoreSummary::year_back}};
  for (const int past_the_cap : {0, 1}) {
    SCOPED_TRACE(past_the_cap ? "one score more" : "exactly as many scores");
    for (const History& h : histories) {
      // Ones, and a zero last: the cap-th score, or the one after it.
      std::vector<std::string> lines(h.cap - 1 + past_the_cap, "1");
      // For a year file the first pass writes 11 ones and this zero, the second 12 ones and this
      // zero.
      lines.push_back("0");
      data().Write(h.name, TextFileBytes(lines));
    }
    keys()
        .Type(kKeysToMenu)
        .Then([&] {
          for (const History& h : histories) {
            // A counted zero gives 11 / 12 or 99 / 100; a zero past the cap leaves the average at
            // 1.
            const float expected = past_the_cap ? 1.0f : (h.cap - 1.0f) / h.cap;
            EXPECT_FLOAT_EQ(score_summary.*h.average, expected) << h.name;
          }
        })
        .Press(console::FKey(10));
    EXPECT_EQ(RunProgram().status, 0);
  }
}

TEST_F(HistoryFilesTest, FirstStartCreatesTheFourFilesEmptyAndAllScoresAreZero) {
  // Values other than zero beforehand show that start-up sets all six scores and does not just
  // leave them alone.
  score_summary = {.5f, .5f, .5f, .5f, .5f, .5f};  // left from an earlier run
  keys().Type(kKeysToMenu).Then([&] {
    const records::ScoreSummary& s = score_summary;
    for (float value :
         {s.day_current, s.day_back, s.month_current, s.month_back, s.year_current, s.year_back})
      EXPECT_EQ(value, 0);
  });
  RunProgram();
  for (const char* name : {"YEARCUR", "YEARBAK", "MONTHCUR", "MONTHBAK"})
    EXPECT_EQ(data().Read(name), "\x1A") << name;
}

TEST_F(HistoryFilesTest, OnlyTheMissingFilesAreCreated) {
  // One file exists and three are missing; start-up must keep the entry of the first and still
  // load it.
  data().Write("MONTHBAK", TextFileBytes({".75"}));
  keys().Type(kKeysToMenu).Then([&] { EXPECT_FLOAT_EQ(score_summary.month_back, 0.75f); });
  RunProgram();
  EXPECT_EQ(data().Read("MONTHBAK"), TextFileBytes({".75"}));
  EXPECT_EQ(data().Read("YEARCUR"), "\x1A");
}

}  // namespace
