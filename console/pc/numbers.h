// Numbers as the PC held, printed and read them.
//
// Single-precision values are `float`; whole-number values are `long long` (callers check the
// range of their own fields). Texts are bytes of code page 437.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace console {

// Rounding to a whole number. Half away from zero: 2.5 -> 3, -2.5 -> -3, 4.5 -> 5.
double RoundHalfAway(double value);
// Halves upwards: 2.5 -> 3, -2.5 -> -2, 12.5 -> 13.
double RoundHalfUp(double value);

// A number as PRINT shows it: a blank for the sign (or "-"), the shortest form with at most 7
// significant digits and no zero before the point, then a blank. " 5 ", "-5 ", " .6666667 ".
// Values of 1E+07 and above, or below .01 in magnitude, take the exponent form " 1E+07 ".
std::string PrintForm(float value);
std::string PrintForm(long long value);

// A number as WRITE# puts it in a file: no blanks, no zero before the point, at most 7
// significant digits, trailing zeros dropped, never an exponent. ".6666667", "-5", ".00625", "0".
std::string FileForm(float value);
std::string FileForm(long long value);

// PRINT USING with the masks "###" and "###.#": the value taken in single precision, rounded once
// to the mask's decimals (halves away from zero) and right-aligned in 3 or 5 columns, a 0 before
// the point for values below 1 ("  0.0"). A value too wide for the mask prints as the PC did: "%"
// followed by the number ("%1234").
std::string UsingForm(std::string_view mask, double value);

// Reads a number by the PC's syntax from the start of `text`: leading blanks, an optional sign,
// digits with at most one point, an optional exponent (E or D, optional sign, digits). Never
// "inf", "nan" or hexadecimal. `length` is the number of bytes taken (0 when no number starts
// there; the value is then 0). Values beyond the single-precision range are held at its limit.
struct NumberScan {
  double value = 0;
  std::size_t length = 0;
};
NumberScan ScanNumber(std::string_view text);

// VAL: the number that the leading characters of `text` spell; none gives 0.
double Val(std::string_view text);

}  // namespace console
