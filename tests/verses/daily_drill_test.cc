// The daily drill through the whole program: F2 and F3 at the main menu, then F5.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/verse_record.h"
#include "common/verse_table.h"
#include "console/pc/console.h"
#include "records/history_files.h"
#include "tests/support/program_fixture.h"
#include "verses/review_misses.h"

namespace {

using console::FKey;
using test_support::Verse;

class DailyDrillTest : public test_support::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // What a fresh start of the program holds.
    miss_lists.current_misses.clear();
    miss_lists.back_misses.clear();
    miss_lists.missed_heading_printed = false;
  }
  // Notes the reference the drill asks for, then ends the typing with F10 and grades.
  void Drill(char grade) {
    keys().Then([this] { asked_.push_back(console::RowText(2).substr(44)); });
    keys().Press(FKey(10)).Type(std::string(1, grade));
  }
  std::vector<std::string> asked_;
};

TEST_F(DailyDrillTest, CurrentReviewThenItsMisses) {
  std::string current;
  for (int line = 1; line <= 10; ++line) {
    const common::VerseRecord verse = line <= 3 ? Verse(line) : common::VerseRecord{};
    current += "\"" + verse.topic + "\",\"" + verse.reference + "\",\"" + verse.text + "\"\r\n";
  }
  data().Write("CURFILE.DTA", current + '\x1a');
  keys().Type(test_support::kKeysToMenu).Press(FKey(2));
  Drill('c');
  Drill('i');
  keys().Type("For God#");  // stopped in the third verse: two graded are recorded
  keys().Press(FKey(5));
  std::string shown;
  keys().Then([&] { shown = console::RowText(5); }).Type("\r").Press(FKey(10));
  const console::ProgramEnd end = RunProgram();
  EXPECT_EQ(end.status, 0) << end.message;
  EXPECT_EQ(asked_, (std::vector<std::string>{"REF 3", "REF 2"}));
  EXPECT_EQ(data().Read("MONTHCUR"), test_support::TextFileBytes({".5"}));
  EXPECT_EQ(shown.substr(0, 7), "TOPIC 2");
  EXPECT_EQ(data().Read("CURFILE.DTA"), current + '\x1a');  // the review changes no verse file
}

TEST_F(DailyDrillTest, BackReviewDrillsTodaysSlice) {
  std::string back;
  for (int n = 1; n <= 25; ++n) back += common::ToRecordBytes(Verse(n));
  data().Write("BACKREVW.DTA", back);
  data().Write("PREVDATA", test_support::TextFileBytes(
                               {"\"2026\",\"01\",\"01\",11,\"BACKREVW.DTA\",10,14,11,15,1"}));
  keys().Type(test_support::kKeysToMenu).Press(FKey(3));
  for (int n = 11; n <= 20; ++n) Drill(n == 15 ? 'i' : 'c');
  keys().Press(FKey(10));
  const console::ProgramEnd end = RunProgram();
  EXPECT_EQ(end.status, 0) << end.message;
  std::vector<std::string> expected;
  for (int n = 11; n <= 20; ++n) expected.push_back("REF " + std::to_string(n));
  EXPECT_EQ(asked_, expected);
  EXPECT_EQ(data().Read("MONTHBAK"), test_support::TextFileBytes({".9"}));
  EXPECT_EQ(
      data().Read("PREVDATA"),
      test_support::TextFileBytes({"\"2026\",\"01\",\"02\",21,\"BACKREVW.DTA\",10,14,11,15,1"}));
  ASSERT_EQ(miss_lists.back_misses.size(), 1u);
  EXPECT_EQ(miss_lists.back_misses[0].reference, "REF 15" + std::string(10, ' '));
}

}  // namespace
