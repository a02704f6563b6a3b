#include "console/pc/numbers.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "console/pc/errors.h"

namespace console {
namespace {

// A single value as the PC held it for output: 7 significant decimal digits.
struct Decimal {
  bool negative = false;
  std::string digits;  // 1 to 7 digits, no trailing zeros ("0" for zero)
  int exponent = 0;    // the value is 0.d1d2... x 10^(exponent + 1), i.e. d1 is at 10^exponent
};

// Conversion goes through std::to_chars / std::from_chars so that no locale can turn the point
// into a comma.
Decimal ToDecimal(float value) {
  Decimal d;
  if (std::isnan(value)) value = 0;
  if (std::isinf(value)) value = std::signbit(value) ? -FLT_MAX : FLT_MAX;
  if (value == 0) {
    d.digits = "0";
    return d;
  }
  d.negative = value < 0;
  char buffer[32];
  // "d.dddddde±xx": the exact binary value rounded to 7 significant digits.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(static_cast<double>(value)),
                              std::chars_format::scientific, 6);
  std::string text(buffer, result.ptr);
  std::size_t e = text.find('e');
  d.digits = text.substr(0, 1) + text.substr(2, e - 2);
  d.exponent = std::stoi(text.substr(e + 1));
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// The plain form without sign: "12.5", ".00625", "1000". No zero before the point.
std::string PlainDigits(const Decimal& d) {
  if (d.digits == "0") return "0";
  if (d.exponent < 0) return "." + std::string(-d.exponent - 1, '0') + d.digits;
  std::size_t whole = static_cast<std::size_t>(d.exponent) + 1;
  if (d.digits.size() <= whole) return d.digits + std::string(whole - d.digits.size(), '0');
  return d.digits.substr(0, whole) + "." + d.digits.substr(whole);
}

// "6.25E-03", "1E+07".
std::string ExponentDigits(const Decimal& d) {
  std::string text = d.digits.substr(0, 1);
  if (d.digits.size() > 1) text += "." + d.digits.substr(1);
  int e = d.exponent;
  text += e < 0 ? "E-" : "E+";
  e = std::abs(e);
  if (e < 10) text += '0';
  text += std::to_string(e);
  return text;
}

}  // namespace

double RoundHalfAway(double value) { return std::round(value); }

double RoundHalfUp(double value) {
  double whole = std::floor(value);
  // value - whole is exact, so 0.49999999999999994 is not taken for a half.
  return value - whole >= 0.5 ? whole + 1 : whole;
}

std::string PrintForm(float value) {
  Decimal d = ToDecimal(value);
  // The plain form holds 7 digits from 1E+06 down to .01; outside that range the exponent form
  // is shorter, and the PC switched to it there.
  bool plain = d.digits == "0" || (d.exponent >= -2 && d.exponent <= 6);
  std::string body = plain ? PlainDigits(d) : ExponentDigits(d);
  return (d.negative ? "-" : " ") + body + " ";
}

std::string PrintForm(long long value) {
  return (value < 0 ? "" : " ") + std::to_string(value) + " ";
}

std::string FileForm(float value) {
  Decimal d = ToDecimal(value);
  return (d.negative ? "-" : "") + PlainDigits(d);
}

std::string FileForm(long long value) { return std::to_string(value); }

std::string UsingForm(std::string_view mask, double value) {
  int decimals;
  if (mask == "###") {
    decimals = 0;
  } else if (mask == "###.#") {
    decimals = 1;
  } else {
    Fail(kIllegalFunctionCall, {}, "PRINT USING mask \"" + std::string(mask) + "\"");
    return {};
  }
  // The value as the PC held it, in single precision, rounded once to the mask's decimals,
  // halves away from zero. A single times 10 is exact in double precision, and so is rounding
  // it, so no digit beyond the first dropped one ever takes part.
  if (std::isnan(value)) value = 0;
  const float single = static_cast<float>(std::clamp(value, -double{FLT_MAX}, double{FLT_MAX}));
  const double scale = decimals == 0 ? 1 : 10;
  const double rounded = std::round(std::fabs(static_cast<double>(single)) * scale);
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 0);
  std::string text(buffer, result.ptr);
  if (decimals == 1) {
    if (text.size() < 2) text.insert(text.begin(), '0');
    text.insert(text.end() - 1, '.');
  }
  // A value that rounds to zero prints without its minus sign.
  if (single < 0 && rounded != 0) text.insert(text.begin(), '-');
  const std::size_t width = decimals == 0 ? 3 : 5;
  if (text.size() > width) return "%" + text;
  return std::string(width - text.size(), ' ') + text;
}

NumberScan ScanNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::string mantissa;
  int point_position = -1;  // digits before the point
  auto is_digit = [&](std::size_t k) {
    return k < text.size() && text[k] >= '0' && text[k] <= '9';
  };
  while (i < text.size()) {
    if (is_digit(i)) {
      mantissa += text[i];
    } else if (text[i] == '.' && point_position < 0) {
      point_position = static_cast<int>(mantissa.size());
    } else {
      break;
    }
    ++i;
  }
  if (mantissa.empty()) return {};
  if (point_position < 0) point_position = static_cast<int>(mantissa.size());
  // The exponent marker is taken with or without digits after it: "1E" is 1, as on the PC.
  long exponent = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    ++i;
    bool exponent_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      exponent_negative = text[i] == '-';
      ++i;
    }
    while (is_digit(i)) {
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (exponent_negative) exponent = -exponent;
  }
  NumberScan scan;
  scan.length = i;
  std::size_t first = mantissa.find_first_not_of('0');
  if (first == std::string::npos) return scan;  // zero
  // The magnitude is about 10^(point_position - first - 1 + exponent): decides overflow.
  long magnitude = point_position - static_cast<long>(first) - 1 + exponent;
  double value;
  if (magnitude > 39) {
    value = FLT_MAX;
  } else if (magnitude < -60) {
    value = 0;
  } else {
    long shift = static_cast<long>(mantissa.size()) - point_position;
    std::string clean = mantissa + "e" + std::to_string(exponent - shift);
    std::from_chars(clean.data(), clean.data() + clean.size(), value);
    if (value > FLT_MAX) value = FLT_MAX;
  }
  scan.value = negative ? -value : value;
  return scan;
}

double Val(std::string_view text) { return ScanNumber(text).value; }

}  // namespace console
