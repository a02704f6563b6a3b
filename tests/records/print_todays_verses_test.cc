// Printing today's verses: the menu and its keys, the listings, the slice of the back review
// file and its edges.
#include "records/print_todays_verses.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "common/program.h"
#include "common/verse_display.h"
#include "common/verse_record.h"
#include "console/pc/console.h"
#include "console/pc/machine.h"
#include "tests/support/drill_fixture.h"
#include "tests/support/headless.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/program_fixture.h"

namespace records {
namespace {

using Lines = std::vector<std::string>;
using test_support::Verse;

constexpr const char* kDate = "03-05-1986";

Lines Heading(const std::string& title) {
  return {"**** THIS IS A LISTING OF THE " + title + " ON " + std::string(kDate) + " ****", "", ""};
}

// The printed block of a verse: topic, reference from column 49, an empty line, the text
// lines, and the dashed line after a text of two or three lines.
Lines Block(const common::VerseRecord& verse) {
  Lines lines{verse.topic + std::string(48 - verse.topic.size(), ' ') + verse.reference, ""};
  for (const std::string& line : common::BreakVerseLines(verse.text)) lines.push_back(line);
  if (lines.size() > 3) lines.push_back(std::string(79, '-'));
  return lines;
}

void Append(Lines& lines, const Lines& more) {
  lines.insert(lines.end(), more.begin(), more.end());
}

class PrintTodaysTest : public test_support::DrillFixture {
 protected:
  void SetUp() override {
    DrillFixture::SetUp();
    console::machine().SetDate(kDate);
  }

  // Runs the menu with the keys given, then F10; the function must return.
  void RunMenu(std::initializer_list<console::Key> keys_pressed) {
    for (const console::Key& key : keys_pressed) keys().Press(key);
    keys().Press(console::FKey(10));
    ASSERT_EQ(
        test_support::RunToEnd([&] { PrintTodaysVerses(settings, program, verse_table); }).status,
        -1);
  }

  static common::VerseRecord CurrentVerse(int n) { return Verse(n); }
  // Record n of the back review file as it reads back: its fields padded to full width.
  static common::VerseRecord BackVerse(int n) {
    return common::FromRecordBytes(common::ToRecordBytes(Verse(n)));
  }
  static Lines CurrentListing(std::initializer_list<int> slots_in_order) {
    Lines lines = Heading("CURRENT REVIEW");
    for (int n : slots_in_order) Append(lines, Block(CurrentVerse(n)));
    lines.push_back("\f");
    return lines;
  }
  static Lines BackListing(std::initializer_list<int> records) {
    Lines lines = Heading("BACK REVIEW");
    for (int n : records) Append(lines, Block(BackVerse(n)));
    lines.push_back("\f");
    return lines;
  }
};

TEST_F(PrintTodaysTest, MenuScreenAndItsFourKeys) {
  for (int columns : {80, 40}) {
    SCOPED_TRACE(columns);
    program.column_count = columns;
    program.left_margin = columns == 80 ? 20 : 1;
    const int margin = program.left_margin;
    settings.other_colour = 14;
    settings.background_colour = 2.5f;  // used as 3
    // The main menu's bindings, off, as the menu hands them to the function it runs.
    int started = 0;
    for (int n = 1; n <= 10; ++n) console::KeyBind(n, [&started, n] { started = n; });
    keys().beeps = 0;
    keys().Then([margin, columns] {
      EXPECT_EQ(console::Columns(), columns);
      std::vector<std::string> rows(25, "");
      rows[4] = std::string(4 + margin, ' ') + "PLEASE MAKE YOUR SELECTION";
      rows[9] = std::string(2 + margin, ' ') + "F1) PRINTOUT OF CURRENT REVIEW";
      rows[11] = std::string(2 + margin, ' ') + "F2) PRINTOUT OF TODAY'S BACK REVIEW";
      rows[13] = std::string(2 + margin, ' ') + "F3) PRINTOUT OF BOTH";
      rows[15] = std::string(2 + margin, ' ') + "F10) RETURN TO MAIN MENU";
      EXPECT_EQ(console::Rows(), rows);
      EXPECT_EQ(test_support::Fg(5, 5 + margin), 14);
      EXPECT_EQ(test_support::Bg(1, 1), 3);
      EXPECT_FALSE(console::machine().screen().text.cursor_visible);
      for (int n = 1; n <= 10; ++n) {
        const bool own = n <= 3 || n == 10;
        EXPECT_EQ(console::machine().keyboard().bindings[n].enabled, own) << "F" << n;
      }
    });
    // Keys other than the four are read and dropped without a sound.
    RunMenu({console::FKey(4), console::FKey(8), console::FKey(9), "x", "\r",
             console::Extended(console::kScanDown)});
    EXPECT_EQ(keys().beeps, 0);
    EXPECT_TRUE(keys().printer_lines.empty());
    EXPECT_EQ(started, 0);
    // No binding of the menu outlives it: its keys are off and bound as before.
    for (int n = 1; n <= 10; ++n) {
      EXPECT_FALSE(console::machine().keyboard().bindings[n].enabled) << n;
      console::machine().keyboard().bindings[n].function();
      EXPECT_EQ(started, n);
    }
  }
}

TEST_F(PrintTodaysTest, CurrentReviewOldestFirst) {
  std::vector<common::VerseRecord> ten;
  for (int n = 1; n <= 10; ++n) ten.push_back(CurrentVerse(n));
  WriteCurrentFile(ten);
  RunMenu({console::FKey(1)});
  EXPECT_EQ(keys().printer_lines, CurrentListing({10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));

  keys().printer_lines.clear();
  WriteCurrentFile({CurrentVerse(1), CurrentVerse(2), CurrentVerse(3)});
  RunMenu({console::FKey(1)});
  EXPECT_EQ(keys().printer_lines, CurrentListing({3, 2, 1}));

  keys().printer_lines.clear();
  WriteCurrentFile({});
  RunMenu({console::FKey(1)});
  EXPECT_EQ(keys().printer_lines, CurrentListing({}));
}

TEST_F(PrintTodaysTest, EachPrintoutDrawsTheMenuAgainAndRemembersNothing) {
  WriteCurrentFile({CurrentVerse(1)});
  keys()
      .Press(console::FKey(1))
      .Then([&] {
        // The menu again, in its own colours after the printing notice.
        EXPECT_EQ(console::RowText(5), std::string(24, ' ') + "PLEASE MAKE YOUR SELECTION");
        EXPECT_EQ(console::RowText(10), std::string(22, ' ') + "F1) PRINTOUT OF CURRENT REVIEW");
        EXPECT_EQ(test_support::Fg(5, 25), 15);
      })
      .Press(console::FKey(1));
  RunMenu({});
  Lines twice = CurrentListing({1});
  Append(twice, CurrentListing({1}));
  EXPECT_EQ(keys().printer_lines, twice);
}

TEST_F(PrintTodaysTest, BackReviewSlice) {
  struct Case {
    int records;
    std::int64_t start;
    int count;
    std::vector<int> printed;
    std::int64_t start_after;
  };
  const Case cases[] = {
      {20, 5, 3, {5, 6, 7, 8}, 5},
      {20, 19, 3, {19, 20}, 19},  // records 21 and 22 are past the end and print nothing
      {20, 20, 3, {1, 2, 3, 4}, 1},
      {20, 27, 3, {1, 2, 3, 4}, 1},
      {3, 1, 2, {1, 2, 3}, 1},  // the record after the slice is printed like the others
      {45, 3, 40, {}, 3},       // filled in below: records 3 to 43, the 41st from the spare slot
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.records << " records, start " << c.start);
    keys().printer_lines.clear();
    WriteBackFile(c.records);
    settings.back_review_start = c.start;
    settings.back_review_count = c.count;
    RunMenu({console::FKey(2)});
    Lines expected = Heading("BACK REVIEW");
    std::vector<int> printed = c.printed;
    if (c.count == 40)
      for (int n = 3; n <= 43; ++n) printed.push_back(n);
    for (int n : printed) Append(expected, Block(BackVerse(n)));
    expected.push_back("\f");
    EXPECT_EQ(keys().printer_lines, expected);
    EXPECT_EQ(settings.back_review_start, c.start_after);
  }
}

TEST_F(PrintTodaysTest, BlankRecordsInTheSlicePrintNothing) {
  WriteBackFile(10, {2, 3});
  settings.back_review_start = 1;
  settings.back_review_count = 3;
  RunMenu({console::FKey(2)});
  EXPECT_EQ(keys().printer_lines, BackListing({1, 4}));
}

TEST_F(PrintTodaysTest, ResetStartHoldsForTheRestOfTheRun) {
  WriteBackFile(20);
  settings.back_review_start = 20;
  settings.back_review_count = 3;
  RunMenu({console::FKey(2), console::FKey(2)});
  Lines twice = BackListing({1, 2, 3, 4});
  Append(twice, BackListing({1, 2, 3, 4}));
  EXPECT_EQ(keys().printer_lines, twice);
  // The back review of this run reads its slice from the same start.
  EXPECT_EQ(settings.back_review_start, 1);
}

TEST_F(PrintTodaysTest, SliceLargerThanTheFileGivesTheHeadingAlone) {
  WriteBackFile(4);
  settings.back_review_start = 1;
  settings.back_review_count = 5;
  RunMenu({console::FKey(2)});
  EXPECT_EQ(keys().printer_lines, Heading("BACK REVIEW"));
}

TEST_F(PrintTodaysTest, BothListingsOneAfterTheOther) {
  WriteCurrentFile({CurrentVerse(1), CurrentVerse(2)});
  WriteBackFile(20);
  settings.back_review_start = 5;
  settings.back_review_count = 3;
  // F3, then F1: the flag of F3 is cleared when the menu is drawn again.
  RunMenu({console::FKey(3), console::FKey(1)});
  Lines expected = CurrentListing({2, 1});
  Append(expected, BackListing({5, 6, 7, 8}));
  Append(expected, CurrentListing({2, 1}));
  EXPECT_EQ(keys().printer_lines, expected);
}

TEST_F(PrintTodaysTest, BothWhenTheBackListingStopsEarly) {
  WriteCurrentFile({CurrentVerse(1)});
  WriteBackFile(2);
  settings.back_review_start = 1;
  settings.back_review_count = 5;
  RunMenu({console::FKey(3)});
  Lines expected = CurrentListing({1});
  Append(expected, Heading("BACK REVIEW"));
  EXPECT_EQ(keys().printer_lines, expected);
}

TEST_F(PrintTodaysTest, MeasuringTheBackReviewHasALocationOfItsOwn) {
  // The back review file on a drive that is not ready: its failure is told apart from a failed
  // printer line of the listing.
  settings.back_review_file = "B:BACKREVW.DTA";
  std::vector<console::Failure> failures;
  console::OnError([&](const console::Failure& failure) { failures.push_back(failure); });
  RunMenu({console::FKey(2)});
  ASSERT_FALSE(failures.empty());
  EXPECT_EQ(failures[0].error, console::kDiskNotReady);
  EXPECT_EQ(failures[0].location, 3320);
}

class PrintTodaysProgramTest : public test_support::ProgramTest {};

TEST_F(PrintTodaysProgramTest, MainMenuWorksAgainAfterF10) {
  // The installed CURFILE.DTA is empty: a listing of the heading and the form feed.
  keys()
      .Type(test_support::kKeysToMenu)
      .Press(console::FKey(8))
      .Press(console::FKey(1))
      .Press(console::FKey(10))
      .Then([&] { EXPECT_EQ(console::RowText(3), "         * * * MAIN MENU * * *"); })
      .Press(console::FKey(10));
  EXPECT_EQ(RunProgram().status, 0);
  EXPECT_EQ(keys().printer_lines, (Lines{"**** THIS IS A LISTING OF THE CURRENT REVIEW ON " +
                                             std::string(test_support::kDefaultDate) + " ****",
                                         "", "", "\f"}));
}

}  // namespace
}  // namespace records
