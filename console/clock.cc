// The PC's clock and equipment byte, as the machine model holds them.
//
// The date is read once from the system at start-up (by the launcher) and is then the program's
// own: setting it never touches the operating system's clock.
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/errors.h"
#include "console/machine.h"

namespace console {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int TwoDigits(std::string_view text, std::size_t at) {
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// A date the PC clock can hold: exactly MM-DD-YYYY, a real calendar day, 1980 to 2099.
bool IsClockDate(std::string_view text) {
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return false;
  for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (!IsDigit(text[i])) return false;
  int month = TwoDigits(text, 0), day = TwoDigits(text, 3);
  int year = TwoDigits(text, 6) * 100 + TwoDigits(text, 8);
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int days = kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  return day <= days;
}

}  // namespace

std::string Date() { return machine().date; }

void SetDate(std::string_view date) {
  if (!IsClockDate(date)) {
    Fail(kIllegalFunctionCall, {}, "impossible date \"" + std::string(date) + "\"");
    return;
  }
  machine().date = std::string(date);
}

int EquipmentByte() { return machine().equipment_byte; }

}  // namespace console
