// The PC's clock and equipment byte, as the machine model holds them.
//
// The date is read once from the system at start-up (by the launcher) and is then the program's
// own: setting it never touches the operating system's clock.
#include "console/pc/clock.h"

#include <chrono>
#include <string>
#include <string_view>

#include "console/pc/console.h"
#include "console/pc/errors.h"
#include "console/pc/machine.h"

namespace console {

bool IsClockDate(std::string_view text) {
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return false;
  for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  auto number = [&](std::size_t at, std::size_t digits) {
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const int year = number(6, 4);
  const std::chrono::year_month_day date{std::chrono::year{year},
                                         std::chrono::month{static_cast<unsigned>(number(0, 2))},
                                         std::chrono::day{static_cast<unsigned>(number(3, 2))}};
  return year >= kFirstClockYear && year <= kLastClockYear && date.ok();
}

bool IsClockYear(std::string_view year) { return IsClockDate("01-01-" + std::string(year)); }

std::string Date() {
  const std::string& date = machine().date();
  // The system's own clock may lie outside what the PC clock holds: such a date is never
  // offered as today's.
  if (!IsClockDate(date)) {
    Fail(kIllegalFunctionCall, "system clock",
         "the year " + (date.size() > 6 ? date.substr(6) : date) + " is not from " +
             std::to_string(kFirstClockYear) + " to " + std::to_string(kLastClockYear));
  }
  return date;
}

void SetDate(std::string_view date) {
  if (!IsClockDate(date)) {
    Fail(kIllegalFunctionCall, {}, "impossible date \"" + std::string(date) + "\"");
    return;
  }
  machine().SetDate(std::string(date));
}

int EquipmentByte() { return machine().equipment_byte(); }

}  // namespace console
