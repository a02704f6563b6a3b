// The PC's numbers, any bytes: ScanNumber and Val over any text; PrintForm, FileForm and
// UsingForm of any single, whole-number and double value.
//
// The reader takes exactly the PC's syntax and spells the value a decimal reader gives (held at
// the single-precision limit); every printed form is read back by it as the value it was made
// from, to its 7 digits; the file form has no blank, exponent or zero before the point; a
// PRINT USING field is 3 or 5 columns or the PC's "%" overflow.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/pc/console.h"
#include "tests/fuzz/harness.h"

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The length of the number at the start of `text` by the PC's syntax, and its spelling for a
// decimal reader ("" when none starts there).
std::size_t ReferenceScan(std::string_view text, std::string& spelling) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) spelling += text[i++];
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    if (Digit(text[i])) {
      digits = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
    spelling += text[i];
  }
  if (!digits) {
    spelling.clear();
    return 0;
  }
  if (i < text.size() && text[i] != 0 && std::strchr("EeDd", text[i]) != nullptr) {
    ++i;
    std::string exponent = "e";
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponent += text[i++];
    std::size_t first = i;
    while (i < text.size() && Digit(text[i])) ++i;
    // Very long exponents say "beyond any limit" to both readers alike.
    std::string exponent_digits(text.substr(first, i - first));
    exponent_digits.erase(0,
                          std::min(exponent_digits.find_first_not_of('0'), exponent_digits.size()));
    if (exponent_digits.size() > 7) exponent_digits = "9999999";
    if (!exponent_digits.empty()) spelling += exponent + exponent_digits;
  }
  return i;
}

void CheckScan(std::string_view text) {
  const console::NumberScan scan = console::ScanNumber(text);
  std::string spelling;
  const std::size_t length = ReferenceScan(text, spelling);
  if (scan.length != length) fuzz::Fault("the number read is not as long as the PC reads it", text);
  fuzz::Require(console::Val(text) == scan.value, "Val is not the number read");
  fuzz::Require(std::isfinite(scan.value) && std::fabs(scan.value) <= FLT_MAX,
                "a number read is beyond the single-precision range");
  if (length == 0) {
    fuzz::Require(scan.value == 0, "no number read, yet a value");
    return;
  }
  const double reference = std::strtod(spelling.c_str(), nullptr);
  const double magnitude = std::fabs(reference);
  if (magnitude >= FLT_MAX) {
    fuzz::Require(std::fabs(scan.value) == FLT_MAX, "a number beyond the range is not held at it");
  } else if (magnitude < 1e-37) {
    fuzz::Require(std::fabs(scan.value) < 1e-37, "a tiny number is read as a large one");
  } else if (std::fabs(scan.value - reference) > 1e-12 * magnitude) {
    fuzz::Fault("a number is read as another value", spelling);
  }
}

// `form` (without the blanks of PRINT) reads back as `value` to 7 digits.
void CheckReadsBack(std::string_view form, float value) {
  const console::NumberScan scan = console::ScanNumber(form);
  if (scan.length != form.size()) fuzz::Fault("a printed number does not read back whole", form);
  const double expected = std::isnan(value)   ? 0.0
                          : std::isinf(value) ? std::copysign(FLT_MAX, value)
                                              : static_cast<double>(value);
  const double tolerance = 5.000001e-7 * std::fabs(expected) + 1e-45;
  if (std::fabs(scan.value - expected) > tolerance)
    fuzz::Fault("a printed number reads back as another value", form);
}

void CheckSingle(float value) {
  const std::string print = console::PrintForm(value);
  fuzz::Require(print.size() >= 3 && (print[0] == ' ' || print[0] == '-') && print.back() == ' ',
                "PRINT's form is not a sign, the digits and a blank");
  std::string body = print.substr(print[0] == ' ' ? 1 : 0);
  body.pop_back();
  CheckReadsBack(body, value);

  const std::string file = console::FileForm(value);
  fuzz::Require(!file.empty() && file.find_first_of(" Ee+") == std::string::npos,
                "the file form has a blank or an exponent");
  fuzz::Require(file.rfind("0.", 0) != 0 && file.rfind("-0.", 0) != 0,
                "the file form has a zero before the point");
  std::size_t significant = 0;
  const std::size_t first = file.find_first_of("123456789");
  if (first != std::string::npos) {
    const std::size_t last = file.find_last_of("123456789");
    for (std::size_t i = first; i <= last; ++i) significant += Digit(file[i]);
  }
  fuzz::Require(significant <= 7, "the file form has more than 7 significant digits");
  CheckReadsBack(file, value);
}

void CheckWhole(long long value) {
  fuzz::Require(console::FileForm(value) == std::to_string(value), "a whole number's file form");
  fuzz::Require(console::PrintForm(value) == (value < 0 ? "" : " ") + std::to_string(value) + " ",
                "a whole number's PRINT form");
}

void CheckUsing(double value, bool tenths) {
  const std::string text = console::UsingForm(tenths ? "###.#" : "###", value);
  const std::size_t width = tenths ? 5 : 3;
  if (text[0] != '%') {
    fuzz::Require(text.size() == width, "a PRINT USING field is not as wide as its mask");
  } else {
    fuzz::Require(text.size() > width + 1, "a PRINT USING overflow that would have fitted");
  }
  const std::string digits = text.substr(text.find_first_not_of(" %"));
  const console::NumberScan scan = console::ScanNumber(digits);
  fuzz::Require(scan.length == digits.size(), "a PRINT USING field is not a number");
  // The value in single precision, rounded once to the mask's decimals, halves away from zero.
  const double single =
      std::isnan(value) ? 0 : static_cast<float>(std::fmax(-FLT_MAX, std::fmin(FLT_MAX, value)));
  const double scale = tenths ? 10 : 1;
  const double expected = std::round(single * scale) / scale;
  if (std::fabs(scan.value - expected) > 1e-9 * std::fabs(expected) + 1e-9)
    fuzz::Fault("a PRINT USING field shows another value", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckScan(text);
  for (std::size_t at = 0; at < size; ++at) {
    if (Digit(text[at]) || text[at] == '.') CheckScan(text.substr(at > 0 ? at - 1 : 0));
    if (at > 64) break;
  }

  float single;
  long long whole;
  double real;
  for (std::size_t at = 0; at + 8 <= size && at < 64; at += 8) {
    std::memcpy(&single, data + at, sizeof single);
    std::memcpy(&whole, data + at, sizeof whole);
    std::memcpy(&real, data + at, sizeof real);
    CheckSingle(single);
    CheckWhole(whole);
    CheckUsing(real, false);
    CheckUsing(real, true);
    CheckUsing(single, true);
  }
  // Scores and colours as the program prints them: small values, exactly.
  if (size >= 2) {
    const float score = static_cast<float>(data[0] % 11) / static_cast<float>(data[1] % 10 + 1);
    CheckSingle(score);
    CheckUsing(100.0f * score, false);
  }

  // A mask the PC does not know ends the program when no handler is installed.
  static auto env = fuzz::InstalledEnv();
  static fuzz::Process process(*env);
  console::OnError(nullptr);
  const std::optional<console::ProgramEnd> end =
      fuzz::Ending([&] { console::UsingForm(text.substr(0, 6), 1.5); });
  const bool known = text.substr(0, 6) == "###" || text.substr(0, 6) == "###.#";
  if (known == end.has_value())
    fuzz::Fault("a PRINT USING mask is taken or refused wrongly", text.substr(0, 6));
  if (end && end->status != 1) fuzz::Fault("an unknown mask does not end with status 1");
  return 0;
}
