// PREVDATA read and written, the measuring of the back review file and the rotation.
#include "common/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program.h"
#include "console/pc/console.h"
#include "tests/support/program_fixture.h"

namespace common {
namespace {

using test_support::kKeysToMenu;
using test_support::TextFileBytes;

class SettingsTest : public test_support::ProgramTest {};

TEST_F(SettingsTest, WrittenFileHasTheExactBytes) {
  // Month, day and start are the old ones here. The line written takes these three from program
  // instead, as 05, 09 and 21; the other seven items come from settings.
  settings = {"1987", "04", "30", 1, "B:BACKREVW.DTA", 20, 14, 11, 15, 1};
  program.today_month = "05";
  program.today_day = "09";
  program.back_review_next_start = 21;
  WriteSettings(settings, program);
  // Strings are quoted and numbers bare, on one line ended by CR LF; 0x1A is the end-of-file mark
  // of DOS text files.
  EXPECT_EQ(data().Read("PREVDATA"),
            "\"1987\",\"05\",\"09\",21,\"B:BACKREVW.DTA\",20,14,11,15,1\r\n\x1A");
}

TEST_F(SettingsTest, ReadingWhatWasWrittenGivesTheSameValues) {
  settings = {"2031", "", "", 7, "D:BACKREVW.DTA", 40, 2.5f, .75f, 15, 4.5f};
  program.today_month = "12";
  program.today_day = "01";
  program.back_review_next_start = 16777216;
  WriteSettings(settings, program);
  const Settings written = settings;
  settings = {};
  ReadSettings(settings);
  EXPECT_EQ(settings.working_year, "2031");
  EXPECT_EQ(settings.last_month, "12");
  EXPECT_EQ(settings.last_day, "01");
  EXPECT_EQ(settings.back_review_start, 16777216);
  EXPECT_EQ(settings.back_review_file, written.back_review_file);
  EXPECT_EQ(settings.back_review_count, 40);
  EXPECT_EQ(settings.current_colour, 2.5f);
  EXPECT_EQ(settings.back_colour, .75f);
  EXPECT_EQ(settings.other_colour, 15);
  EXPECT_EQ(settings.background_colour, 4.5f);
}

TEST_F(SettingsTest, FileWithoutDataLeavesTheFieldsAsTheyWere) {
  // No bytes at all and the end mark alone both count as no data, and the cleared values must
  // survive the read.
  for (const std::string bytes : {"", "\x1A"}) {
    data().Write("PREVDATA", bytes);
    settings = {};
    ReadSettings(settings);
    EXPECT_EQ(settings.back_review_file, "");
    EXPECT_EQ(settings.back_review_count, 0);
  }
}

TEST(RotationTest, StartGoesBackToOneNearTheEndOfTheFile) {
  struct Case {
    std::int64_t last, start;
    int count;
    std::int64_t today, next;
  };
  Settings settings;
  ProgramValues program;
  // The file holds last + 1 records, and a start is kept only if its whole group fits. With last
  // 99 and count 20, start 81 covers 81 to 100 and stays, while 82 would need record 101 and goes
  // back to 1. The next start is today's start plus the count, so it may lie past the end (81 + 20
  // = 101) until the next rotation tests it. An empty file, last -1, gives 1 as well.
  const std::vector<Case> cases = {
      {99, 81, 20, 81, 101}, {99, 101, 20, 1, 21}, {99, 82, 20, 1, 21},
      {-1, 1, 1, 1, 2},      {-1, 1, 40, 1, 41},   {-1, 5, 3, 1, 4},
      {10, 9, 3, 9, 12},     {10, 10, 3, 1, 4},    {0, 1, 5, 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.last) + " " + std::to_string(c.start) + " " +
                 std::to_string(c.count));
    program.back_review_last = c.last;
    settings.back_review_start = c.start;
    settings.back_review_count = c.count;
    RotateBackReview(settings, program);
    EXPECT_EQ(settings.back_review_start, c.today);
    EXPECT_EQ(program.back_review_next_start, c.next);
  }
}

// Deliberate: a start below 1 names no record, and the back review and the printout would stop
// on it (error 63) at every run until the rotation climbed back; no screen can change it.
TEST(RotationTest, AStartBelowOneStartsAtTheFirstRecord) {
  Settings settings;
  ProgramValues program;
  // A low start passes the test against the end of the file, since -7 + 5 is far below 99, so it
  // needs a check of its own. The next start is then counted from 1: 1 + 5 = 6.
  for (const std::int64_t start : {0, -7, -16777216}) {
    SCOPED_TRACE(start);
    program.back_review_last = 99;
    settings.back_review_start = start;
    settings.back_review_count = 5;
    RotateBackReview(settings, program);
    EXPECT_EQ(settings.back_review_start, 1);
    EXPECT_EQ(program.back_review_next_start, 6);
  }
}

TEST_F(SettingsTest, BackReviewLastIsTheLengthInRecordsLessOneRoundedHalfAway) {
  struct Case {
    std::size_t bytes;
    std::int64_t last;
  };
  // The length is divided by 256 and 1 is taken off before rounding, and that order matters: 128
  // bytes give 0.5 - 1 = -0.5, which rounds to -1, while rounding 0.5 first would end at 0. For
  // 384 bytes, 1.5 - 1 = 0.5 rounds to 1.
  const std::vector<Case> cases = {
      {0, -1}, {128, -1}, {127, -1}, {256, 0}, {384, 1}, {100 * 256, 99}, {100 * 256 - 1, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    data().Write("BACKREVW.DTA", std::string(c.bytes, 'x'));
    NewRun().Type(kKeysToMenu);
    RunProgram();
    EXPECT_EQ(program.back_review_last, c.last);
    // Measuring must neither fill up a partial last record nor cut it off.
    EXPECT_EQ(data().Read("BACKREVW.DTA").size(), c.bytes);
  }
}

TEST_F(SettingsTest, MissingBackReviewFileIsCreatedEmpty) {
  data().Remove("BACKREVW.DTA");
  keys().Type(kKeysToMenu);
  RunProgram();
  EXPECT_EQ(data().Read("BACKREVW.DTA"), "");
  EXPECT_EQ(program.back_review_last, -1);
  EXPECT_EQ(settings.back_review_start, 1);
}

TEST_F(SettingsTest, BackReviewFileOnADriveIsMeasuredThere) {
  // A directory named B in the test's data stands for drive B. Ten records of 256 bytes make the
  // last index 9.
  data().MakeDirectory("B");
  data().Write("B/BACKREVW.DTA", std::string(10 * 256, 'x'));
  data().Write("PREVDATA",
               TextFileBytes({"\"2026\",\"01\",\"01\",1,\"B:BACKREVW.DTA\",5,14,11,15,1"}));
  keys().Type(kKeysToMenu);
  RunProgram();
  EXPECT_EQ(program.back_review_last, 9);
}

TEST(WithLastRunDate, AFirstRunsPrevdataCarriesToday) {
  // Just the first three items are replaced, quoted and with month and day padded to two digits;
  // the rest, with or without the 0x1A mark, is kept byte for byte.
  EXPECT_EQ(WithLastRunDate("\"2026\",\"01\",\"01\",1,\"BACKREVW.DTA\",5,14,11,15,1\r\n\x1a", 2026,
                            12, 20),
            "\"2026\",\"12\",\"20\",1,\"BACKREVW.DTA\",5,14,11,15,1\r\n\x1a");
  EXPECT_EQ(WithLastRunDate("\"1990\",\"\",\"\",7,\"B:X.DTA\"\r\n", 2027, 3, 5),
            "\"2027\",\"03\",\"05\",7,\"B:X.DTA\"\r\n");
  EXPECT_EQ(WithLastRunDate("1990,3,4,1\r\n", 2027, 3, 5), "\"2027\",\"03\",\"05\",1\r\n");
  // Not three items: left as it is.
  EXPECT_EQ(WithLastRunDate("\"2026\",\"01\"\r\n", 2026, 12, 20), "\"2026\",\"01\"\r\n");
  EXPECT_EQ(WithLastRunDate("", 2026, 12, 20), "");
}

}  // namespace
}  // namespace common
