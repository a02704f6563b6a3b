// The PC's clock and equipment byte.
//
// The date is read once from the system at start-up (by the launcher) and is then the program's
// own: setting it never touches the operating system's clock.
#pragma once

#include <string>
#include <string_view>

namespace console {

// The years the PC clock holds.
inline constexpr int kFirstClockYear = 1980, kLastClockYear = 2099;
// Whether `text` is exactly MM-DD-YYYY, a real calendar day in a year the clock holds.
bool IsClockDate(std::string_view text);
// Whether `year` is four digits naming a year the clock holds.
bool IsClockYear(std::string_view year);
// DATE$: "MM-DD-YYYY". A system date the PC clock cannot hold is error 5.
std::string Date();
// DATE$ = "MM-DD-YYYY"; an impossible date is error 5.
void SetDate(std::string_view date);
// PEEK(&H410).
int EquipmentByte();

}  // namespace console
