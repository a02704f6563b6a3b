// The PC clock's date and the equipment byte.
#include <string>
#include <vector>

#include "console/pc/console.h"
#include "console/pc/machine.h"
#include "gtest/gtest.h"

namespace console {
namespace {

// Valid dates run from 01-01-1980 to 12-31-2099 and must be written exactly as MM-DD-YYYY. 2000 is
// a leap year because 400 divides it; 2100 would not be one, and lies past the range as well.
TEST(ClockTest, SetDateTakesOnlyRealDatesOfThePcClock) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"02-29-2024", true},  {"02-29-2026", false},  {"02-28-2026", true},  {"02-29-2000", true},
      {"02-29-2100", false}, {"13-01-2026", false},  {"00-10-2026", false}, {"04-31-2026", false},
      {"04-30-2026", true},  {"12-00-2026", false},  {"1-1-2026", false},   {"01-01-26", false},
      {"12-31-2099", true},  {"01-01-2100", false},  {"01-01-1980", true},  {"12-31-1979", false},
      {"01/01/2026", false}, {"01-01-2026 ", false}, {"0a-01-2026", false}, {"", false},
      {"+1-01-2026", false},
  };
  std::vector<Failure> failures;
  OnError([&](const Failure& failure) { failures.push_back(failure); });
  for (const Case& c : cases) {
    // Every case starts from the same known date, so a refused text can be shown to have left the
    // clock as it was.
    machine().SetDate("06-15-2025");
    failures.clear();
    SetDate(c.text);
    if (c.valid) {
      EXPECT_TRUE(failures.empty()) << c.text;
      EXPECT_EQ(Date(), c.text);
    } else {
      ASSERT_EQ(failures.size(), 1u) << c.text;
      EXPECT_EQ(failures[0].error, kIllegalFunctionCall) << c.text;
      EXPECT_NE(failures[0].detail.find(c.text), std::string::npos) << failures[0].detail;
      EXPECT_EQ(Date(), "06-15-2025") << c.text;
    }
  }
  // The handler holds a reference to the local vector and must be gone before that vector is.
  OnError(nullptr);
}

// Two different values show that the byte is read from the machine and is not a constant. The last
// call puts back 0x30 for whatever runs next in this process.
TEST(ClockTest, EquipmentByteIsTheMachines) {
  machine().SetEquipmentByte(0x30);
  EXPECT_EQ(EquipmentByte(), 0x30);
  machine().SetEquipmentByte(0x00);
  EXPECT_EQ(EquipmentByte(), 0x00);
  machine().SetEquipmentByte(0x30);
}

}  // namespace
}  // namespace console
