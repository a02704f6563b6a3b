// The current and back reviews, and the review of misses.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/program.h"
#include "common/verse_record.h"
#include "common/verse_table.h"
#include "console/pc/console.h"
#include "console/pc/machine.h"
#include "records/history_files.h"
#include "records/score_records.h"
#include "tests/support/drill_fixture.h"
#include "tests/support/headless.h"
#include "tests/support/screen_text.h"
#include "verses/back_review.h"
#include "verses/current_review.h"
#include "verses/review_misses.h"

namespace {

using console::FKey;
using test_support::TextFileBytes;
using test_support::Verse;

// The trailing space belongs to the prompt: what follows it on the row is then the bare reference,
// which can be compared with "REF 3" as it is.
constexpr std::string_view kQuotePrompt = "THE VERSE FOR YOU TO QUOTE IS ";

using test_support::At;

// The first row of the verse block of Verse(n): the topic, the reference in column 49.
std::string TopRow(int n) {
  // Pads the topic to 48 characters, so the reference begins in column 49: for n = 45 the topic
  // takes 8 characters and 40 blanks follow. The topic must not be longer than 48, since the
  // unsigned subtraction would wrap to a huge count.
  std::string row = "TOPIC " + std::to_string(n);
  return row + std::string(48 - row.size(), ' ') + "REF " + std::to_string(n);
}

// Keys and screen checks are queued first, and the review under test then works through them in
// order as it asks for input. A test must therefore queue exactly the keys its review will use,
// before calling it. Results are read afterwards from asked_, from the score files and from the
// fixture's miss_lists and score_summary.
class ReviewTest : public test_support::DrillFixture {
 protected:
  // Scripts one drill: notes the reference asked for, then types `typed` (F10 and a grade, or
  // "#").
  void DrillScript(const std::string& typed_before, const std::string& grade) {
    // Runs when the review reaches this point of the script, while the verse is on the screen and
    // before any of its answer is typed.
    keys().Then([this] {
      std::string row = console::RowText(2);
      // A missing prompt is noted as "?", so the test fails on a readable list. Without the check,
      // npos plus the prompt's 30 characters would wrap to 29 and cut the row at a meaningless
      // place.
      const std::size_t at = row.find(kQuotePrompt);
      asked_.push_back(at == std::string::npos ? "?" : row.substr(at + kQuotePrompt.size()));
    });
    keys().Type(typed_before);
    // An empty grade leaves out F10 as well. That is the form for a script ending in "#", which
    // stops the review before the verse is graded.
    if (!grade.empty()) keys().Press(FKey(10)).Type(grade);
  }
  // One character is one verse, in the order asked, with nothing typed as the answer. "cci" grades
  // two verses correct and the third incorrect.
  void Grades(const std::string& grades) {
    for (char grade : grades) DrillScript("", std::string(1, grade));
  }
  static std::vector<std::string> References(const std::vector<int>& numbers) {
    std::vector<std::string> references;
    for (int n : numbers) references.push_back("REF " + std::to_string(n));
    return references;
  }
  // Both ends are included: Range(11, 20) gives ten numbers. A last below first gives an empty
  // list.
  static std::vector<int> Range(int first, int last) {
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n) numbers.push_back(n);
    return numbers;
  }

  // Grows over every review run in a test, so a test that checks a second review on its own clears
  // it first.
  std::vector<std::string> asked_;
};

// ---------------------------------------------------------------------------------------------
// Current review

TEST_F(ReviewTest, CurrentReviewDrillsOldestFirstAndRecordsTheScore) {
  // The file lists the newest verse first and the review starts from its end, so verse 3 is asked
  // first. The "i" of "cci" therefore falls on verse 1, the one expected among the misses, and the
  // score is 2 / 3.
  WriteCurrentFile({Verse(1), Verse(2), Verse(3)});
  Grades("cci");
  verses::CurrentReview(settings, program, verse_table, miss_lists, score_summary);
  EXPECT_EQ(asked_, References({3, 2, 1}));
  EXPECT_EQ(ReadFile("MONTHCUR"), TextFileBytes({".6666667"}));
  EXPECT_EQ(miss_lists.current_misses, std::vector<common::VerseRecord>{Verse(1)});
  EXPECT_FLOAT_EQ(score_summary.day_current, 2.0f / 3.0f);
  EXPECT_EQ(console::Columns(), 80);
}

TEST_F(ReviewTest, CurrentReviewUsesItsColours) {
  WriteCurrentFile({Verse(1)});
  // Queued ahead of the grade so that it looks at the drill screen itself; after the review
  // returns, that screen is gone.
  keys().Then([] {
    const console::Cell& cell = console::machine().screen().text.at(2, 15);
    EXPECT_EQ(cell.fg, 14);
    EXPECT_EQ(cell.bg, 1);
    EXPECT_EQ(console::machine().screen().text.at(25, 80).bg, 1);
  });
  Grades("c");
  verses::CurrentReview(settings, program, verse_table, miss_lists, score_summary);
}

TEST_F(ReviewTest, HashStopsTheCurrentReviewAndRecordsWhatWasGraded) {
  // Verses 4, 3 and 2 are graded c, i, c, and verse 1 is broken off in mid-answer. It appears in
  // asked_ but not in the score, which is 2 of 3 graded and not 2 of 4.
  WriteCurrentFile({Verse(1), Verse(2), Verse(3), Verse(4)});
  Grades("cic");
  DrillScript("For God so#", "");
  verses::CurrentReview(settings, program, verse_table, miss_lists, score_summary);
  EXPECT_EQ(asked_, References({4, 3, 2, 1}));
  EXPECT_EQ(ReadFile("MONTHCUR"), TextFileBytes({".6666667"}));
  EXPECT_EQ(miss_lists.current_misses, std::vector<common::VerseRecord>{Verse(3)});
}

TEST_F(ReviewTest, HashInTheFirstVerseRecordsNothing) {
  WriteCurrentFile({Verse(1), Verse(2)});
  // With no verse graded there is no score to work out, so neither the month nor the year file may
  // come into being.
  DrillScript("#", "");
  verses::CurrentReview(settings, program, verse_table, miss_lists, score_summary);
  EXPECT_FALSE(Exists("MONTHCUR"));
  EXPECT_FALSE(Exists("YEARCUR"));
}

TEST_F(ReviewTest, EmptyReferencesAreSkippedAndAFullReviewIsRecordedOnce) {
  std::vector<common::VerseRecord> ten;
  for (int n = 1; n <= 10; ++n) ten.push_back(Verse(n));
  WriteCurrentFile(ten);
  Grades("cccccccccc");
  verses::CurrentReview(settings, program, verse_table, miss_lists, score_summary);
  EXPECT_EQ(asked_, References({10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(ReadFile("MONTHCUR"), TextFileBytes({"1"}));

  // The second review would otherwise add its references to the ten already noted.
  asked_.clear();
  common::VerseRecord no_reference = Verse(2);
  no_reference.reference.clear();
  WriteCurrentFile({Verse(1), no_reference, Verse(3)});
  // Two grades for three records: the one without a reference is passed over without a prompt, and
  // it does not count in the score, which is 1 / 2. A grade for it would be left over in the
  // script.
  Grades("ci");
  verses::CurrentReview(settings, program, verse_table, miss_lists, score_summary);
  EXPECT_EQ(asked_, References({3, 1}));
  // Each review adds one line after the earlier ones. A whole score is written without a point,
  // and a fraction without a leading zero.
  EXPECT_EQ(ReadFile("MONTHCUR"), TextFileBytes({"1", ".5"}));
}

TEST_F(ReviewTest, EmptyCurrentReviewDrillsNothing) {
  // The file holds just the end-of-file mark, so there are no records. No keys are queued, and the
  // 25 blank rows show that no drill or notice was left on the screen.
  WriteFile("CURFILE.DTA", "\x1a");
  verses::CurrentReview(settings, program, verse_table, miss_lists, score_summary);
  EXPECT_FALSE(Exists("MONTHCUR"));
  EXPECT_EQ(console::Rows(), std::vector<std::string>(25, ""));
}

// ---------------------------------------------------------------------------------------------
// Back review

TEST_F(ReviewTest, BackReviewDrillsTodaysSlice) {
  struct Case {
    const char* name;
    int records;
    // Numbers of the records written blank, counted from 1 like start.
    std::set<int> blank;
    int count;
    int start;
    std::vector<int> drilled;
  };
  // The review reads one record more than count, where the file has one, to make up for a blank.
  // With count 5, start 1 and record 1 blank, it reads 1 to 6 and drills 2 to 6. With no blank the
  // extra record is read but not asked.
  const std::vector<Case> cases = {
      {"a slice inside the file", 25, {}, 10, 11, Range(11, 20)},
      {"the slice ending at the last record", 25, {}, 10, 16, Range(16, 25)},
      {"a blank first record made up by the spare", 10, {1}, 5, 1, Range(2, 6)},
      {"just enough records", 10, {}, 10, 1, Range(1, 10)},
      {"a blank inside a slice of forty",
       45,
       {3},
       40,
       1,
       [] {
         std::vector<int> v = {1, 2};
         // Verses 1 and 2 and the 38 from 4 to 41 make up the forty.
         for (int n = 4; n <= 41; ++n) v.push_back(n);
         return v;
       }()},
      {"forty with no blank leaves the spare", 45, {}, 40, 2, Range(2, 41)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asked_.clear();
    // Scores are appended, so the line of the previous case has to go before this case can expect
    // a single "1".
    RemoveFile("MONTHBAK");
    WriteBackFile(c.records, c.blank);
    settings.back_review_count = c.count;
    settings.back_review_start = c.start;
    // One "c" for each verse expected; a slice of another length would no longer match the script.
    Grades(std::string(c.drilled.size(), 'c'));
    verses::BackReview(settings, program, verse_table, miss_lists, score_summary);
    EXPECT_EQ(asked_, References(c.drilled));
    EXPECT_EQ(ReadFile("MONTHBAK"), TextFileBytes({"1"}));
    EXPECT_EQ(settings.back_review_count, c.count);
    EXPECT_EQ(settings.back_review_start, c.start);
  }
  // A slice of forty reads its 41st record into the spare slot, and nothing else moves.
  EXPECT_EQ(verse_table[common::kSpareSlot].reference, "REF 42" + std::string(10, ' '));
}

// Both reviews hand the run's comparison to the drill: each grading screen counts its words.
TEST_F(ReviewTest, BothReviewsCompareWhenTheRunAsksForIt) {
  program.compare = true;
  std::vector<std::string> summaries;
  // Reads row 12 at the point where it is queued, so it must stand between F10, which brings up
  // the grading screen, and the grade, which leaves it. The callback holds references to locals,
  // which is sound because the review runs before the test returns.
  const auto summary = [&] { keys().Then([&] { summaries.push_back(console::RowText(12)); }); };
  WriteCurrentFile({Verse(1), Verse(2)});
  // Typed without the capital and the full stop of "The words of verse 2.", and still all 5 words
  // count.
  keys().Type("the words of verse 2").Press(FKey(10));
  summary();
  keys().Type("c").Press(FKey(10));
  summary();
  keys().Type("i");
  verses::CurrentReview(settings, program, verse_table, miss_lists, score_summary);

  WriteBackFile(5);
  // "verse" is typed second but stands fourth in the text, and it counts all the same: 2 of 5.
  keys().Type("The verse").Press(FKey(10));
  summary();
  keys().Type("c#");  // the second verse compares nothing
  verses::BackReview(settings, program, verse_table, miss_lists, score_summary);
  EXPECT_EQ(summaries, (std::vector<std::string>{"5 of 5 words", "0 of 5 words", "2 of 5 words"}));
}

TEST_F(ReviewTest, BackReviewShowsTheReferenceAndTopicAsStored) {
  WriteBackFile(3);
  settings.back_review_count = 2;
  keys().Then([] {
    EXPECT_EQ(console::RowText(4), At(12, "ENTER BELOW. PRESS \"F10\" WHEN YOU ARE FINISHED."));
    EXPECT_EQ(console::machine().screen().text.at(2, 15).fg, 11);
    EXPECT_EQ(console::machine().screen().text.at(2, 15).bg, 1);
  });
  keys().Press(FKey(10));
  keys().Then([] { EXPECT_EQ(console::RowText(1), TopRow(1)); });
  // The capital "C" is taken as a grade like the small one, so one miss and one correct give .5.
  keys().Type("i").Press(FKey(10)).Type("C");
  verses::BackReview(settings, program, verse_table, miss_lists, score_summary);
  EXPECT_EQ(ReadFile("MONTHBAK"), TextFileBytes({".5"}));
  ASSERT_EQ(miss_lists.back_misses.size(), 1u);
  EXPECT_EQ(miss_lists.back_misses[0].topic, "TOPIC 1" + std::string(9, ' '));
  EXPECT_TRUE(miss_lists.current_misses.empty());
}

TEST_F(ReviewTest, HashInTheFirstBackVerseRecordsNothing) {
  WriteBackFile(10);
  DrillScript("#", "");
  verses::BackReview(settings, program, verse_table, miss_lists, score_summary);
  EXPECT_FALSE(Exists("MONTHBAK"));
  EXPECT_FALSE(Exists("YEARBAK"));
  EXPECT_EQ(settings.back_review_count, 5);
}

TEST_F(ReviewTest, TooFewBackVersesShowsTheNotice) {
  // One record short of the count. Ten records for a count of ten are enough, as the slice test
  // shows.
  WriteBackFile(9);
  settings.back_review_count = 10;
  keys().Then([] {
    const std::vector<std::string> rows = console::Rows();
    EXPECT_EQ(rows[11],
              "Currently, there are not enough verses in the Back Review.  You may wait until");
    EXPECT_EQ(rows[12],
              "you have enough verses or you may change the number of verses you wish to review");
    EXPECT_EQ(rows[13], "by selecting no.7 on the main menu.");
    EXPECT_EQ(rows[14], "");
    EXPECT_EQ(rows[15],
              "If you have added enough verses during this running of the program, re-run the");
    EXPECT_EQ(rows[16], "program and it will now recognise that there are enough verses.");
    EXPECT_NE(rows[18].find("Press any key to continue"), std::string::npos);
    EXPECT_EQ(console::machine().screen().text.at(12, 1).fg, 15);
    EXPECT_EQ(console::machine().screen().text.at(12, 1).bg, 0);
    EXPECT_EQ(console::Columns(), 80);
  });
  keys().Type("x");
  verses::BackReview(settings, program, verse_table, miss_lists, score_summary);
  EXPECT_TRUE(asked_.empty());
  EXPECT_FALSE(Exists("MONTHBAK"));
}

// ---------------------------------------------------------------------------------------------
// Review of misses

TEST_F(ReviewTest, NoMissesShowsTheNoticeInTheMenuLayout) {
  struct Case {
    void (*function)(const common::Settings&, const common::ProgramValues&, common::VerseTable&,
                     common::MissLists&);
    int columns, margin;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {verses::ReviewCurrentMisses,
       80,
       20,
       {"YOU MUST ENTER THE CURRENT REVIEW", "(OPTION F2) AND MISS A VERSE FIRST",
        "BEFORE OPTION F5 CAN BE OF HELP!"}},
      {verses::ReviewBackMisses,
       40,
       1,
       {"YOU MUST ENTER THE BACK REVIEW", "(OPTION F3) AND MISS A VERSE FIRST",
        "BEFORE OPTION F6 CAN BE OF HELP!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    program.column_count = c.columns;
    program.left_margin = c.margin;
    // The counter runs on through both cases, so the single beep of the notice is measured from
    // its value here.
    const int beeps = keys().beeps;
    keys().Then([&] {
      EXPECT_EQ(console::Columns(), c.columns);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(console::RowText(12 + i), At(c.margin + 2, c.lines[i]));
      EXPECT_FALSE(console::machine().screen().text.cursor_visible);
      EXPECT_EQ(keys().beeps, beeps + 1);
    });
    keys().Type(" ");
    c.function(settings, program, verse_table, miss_lists);
    EXPECT_TRUE(keys().printer_lines.empty());
  }
}

// Far more misses than the verse table has slots: every one is shown, oldest first.
TEST_F(ReviewTest, ManyMissesAreAllShownOldestFirst) {
  for (int n = 1; n <= 45; ++n) miss_lists.current_misses.push_back(Verse(n));
  std::vector<std::string> shown;
  keys().Then([] {
    EXPECT_EQ(console::RowText(4), "");
    EXPECT_EQ(console::RowText(18), At(8, std::string(59, '*')));
    EXPECT_EQ(console::RowText(19),
              At(8, "*   After reviewing verse, please hit RETURN to proceed.  *"));
    EXPECT_EQ(console::RowText(20),
              At(8, "*         If you want the verse printed, hit \"P\".         *"));
    EXPECT_EQ(console::RowText(21), At(8, std::string(59, '*')));
    EXPECT_EQ(console::RowText(7), "The words of verse 1.");
    EXPECT_EQ(console::machine().screen().text.at(5, 1).fg, 14);
  });
  // Two refused keys account for the two beeps expected at the end. The verse stays, so the first
  // check in the loop below still finds verse 1.
  keys().Type("xq");  // not offered: beeps, the verse stays
  for (int n = 1; n <= 45; ++n) {
    keys().Then([&] { shown.push_back(console::RowText(5)); });
    keys().Type("\r");
  }
  verses::ReviewCurrentMisses(settings, program, verse_table, miss_lists);
  std::vector<std::string> expected;
  for (int n = 1; n <= 45; ++n) expected.push_back(TopRow(n));
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(keys().beeps, 2);
  // Showing the misses does not use them up; they can be reviewed again.
  EXPECT_EQ(miss_lists.current_misses.size(), 45u);
  EXPECT_TRUE(keys().printer_lines.empty());
}

// A later review adds its misses after the earlier ones, so the order shown is the order of
// missing, 2, 1, 3, and not that of the verse numbers.
TEST_F(ReviewTest, MissesOfTwoReviewsShowInOrder) {
  WriteCurrentFile({Verse(1), Verse(2)});
  Grades("ii");  // misses REF 2, then REF 1
  verses::CurrentReview(settings, program, verse_table, miss_lists, score_summary);
  WriteCurrentFile({Verse(3)});
  Grades("i");
  verses::CurrentReview(settings, program, verse_table, miss_lists, score_summary);
  std::vector<std::string> shown;
  for (int i = 0; i < 3; ++i) {
    keys().Then([&] { shown.push_back(console::RowText(5)); });
    keys().Type("\r");
  }
  verses::ReviewCurrentMisses(settings, program, verse_table, miss_lists);
  EXPECT_EQ(shown, (std::vector<std::string>{TopRow(2), TopRow(1), TopRow(3)}));
}

TEST_F(ReviewTest, PrintedMissesHaveTheHeadingOncePerRun) {
  miss_lists.back_misses = {Verse(1), Verse(2)};
  miss_lists.current_misses = {Verse(3)};
  // "P" prints the verse and also moves on, so no RETURN follows it: the next key, "\r", already
  // belongs to verse 2, which is passed without printing.
  keys().Type("P");
  keys().Then(
      [] { EXPECT_EQ(console::machine().screen().text.at(5, 1).fg, 15); });  // other_colour now
  keys().Type("\r");
  verses::ReviewBackMisses(settings, program, verse_table, miss_lists);
  keys().Type("p");
  verses::ReviewCurrentMisses(settings, program, verse_table, miss_lists);

  const std::vector<std::string>& lines = keys().printer_lines;
  // Stops the test here if lines are missing, since the checks below index the first four.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0],
            std::string(13, ' ') + " THIS IS A LISTING OF THE VERSES MISSED ON 03/5/1986.");
  EXPECT_EQ(lines[1],
            "   REMEMBER, MEMORIZE SCRIPTURE, DON'T COLLECT VERSE CARDS!  SEEK THE LORD.");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "");
  // Counted over the output of both calls: verses 1 and 3 were printed, under one heading. The
  // flag in miss_lists, which both reviews share, carries the fact that it was printed from the
  // first call to the second.
  int headings = 0, verses_printed = 0;
  for (const std::string& line : lines) {
    if (line.find("VERSES MISSED ON") != std::string::npos) ++headings;
    if (line.find("The words of verse") != std::string::npos) ++verses_printed;
  }
  EXPECT_EQ(headings, 1);
  EXPECT_EQ(verses_printed, 2);
  EXPECT_TRUE(miss_lists.missed_heading_printed);
}

}  // namespace
