// One item of a PRINT, LPRINT or WRITE# statement.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace console {

// ---------------------------------------------------------------------------------------------
// Print items: PRINT a$; b; TAB(n); c, d; ...

struct Tab {
  int column;
};
// The comma separator: move to the start of the next 14-column zone.
struct Zone {};
inline constexpr Zone kZone{};
// The trailing semicolon: the print does not end the line.
struct Stay {};
inline constexpr Stay kStay{};
// PRINT USING mask; value — the masks "###" and "###.#".
struct Using {
  std::string_view mask;
  double value;
};

class PrintItem {
 public:
  enum class Kind { kText, kInteger, kSingle, kTab, kZone, kStay, kUsing };

  PrintItem(std::string_view text) : kind_(Kind::kText), text_(text) {}
  PrintItem(const char* text) : kind_(Kind::kText), text_(text) {}
  PrintItem(const std::string& text) : kind_(Kind::kText), text_(text) {}
  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                          !std::is_same_v<T, char>,
                                      int> = 0>
  PrintItem(T value) : kind_(Kind::kInteger), integer_(static_cast<long long>(value)) {}
  PrintItem(float value) : kind_(Kind::kSingle), single_(value) {}
  PrintItem(double) = delete;  // say float (single precision) or a whole number
  PrintItem(Tab tab) : kind_(Kind::kTab), integer_(tab.column) {}
  PrintItem(Zone) : kind_(Kind::kZone) {}
  PrintItem(Stay) : kind_(Kind::kStay) {}
  PrintItem(Using u) : kind_(Kind::kUsing), text_(u.mask), real_(u.value) {}

  Kind kind() const { return kind_; }
  std::string_view text() const { return text_; }  // text, or the mask of kUsing
  long long integer() const { return integer_; }   // kInteger value, or kTab column
  float single() const { return single_; }
  double real() const { return real_; }  // kUsing value

 private:
  Kind kind_;
  std::string_view text_;
  long long integer_ = 0;
  float single_ = 0;
  double real_ = 0;
};

}  // namespace console
