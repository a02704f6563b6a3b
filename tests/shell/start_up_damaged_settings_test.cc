// PREVDATA damaged in the ways the fuzzing of start-up found: each ends through the error handler
// with a standard-error line that names the file at fault.
#include <gtest/gtest.h>

#include <string>

#include "console/pc/errors.h"
#include "tests/support/program_fixture.h"

namespace {

class DamagedSettingsTest : public test_support::ProgramTest {};

TEST_F(DamagedSettingsTest, NoBackReviewNameEndsWithALineNamingPrevdata) {
  for (const std::string& prevdata :
       {std::string(""), std::string("\x1A"),
        test_support::TextFileBytes({"\"2026\",\"01\",\"01\",1,\"\",5,14,11,15,1"})}) {
    SCOPED_TRACE(prevdata);
    const console::ProgramEnd end = FailWithPrevdataBytes(prevdata);
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.message,
              "PREVDATA: bad file name; no back review file named (error 64 at location 1070)");
  }
}

// Mended: a double quote is no character of a DOS name. An unquoted name holding one passed the
// check, the file was made, and PREVDATA written back with the name in quotes read as another name
// at the next start, which then ended on it.
TEST_F(DamagedSettingsTest, BackReviewNameWithADoubleQuoteIsABadFileName) {
  const std::string prevdata =
      test_support::TextFileBytes({"\"2026\",\"01\",\"01\",1,AB9.\"3,5,14,11,15,1"});
  const console::ProgramEnd end = FailWithPrevdataBytes(prevdata);
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message, "AB9.\"3: bad file name (error 64 at location 1070)");
  EXPECT_EQ(data().Read("PREVDATA"), prevdata);
  EXPECT_FALSE(data().Exists("AB9.\"3"));
}

}  // namespace
