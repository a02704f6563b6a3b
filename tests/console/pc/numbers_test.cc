/*
 * Checks the conversions between numbers and text: rounding, the forms for files, for printing and
 * for masks, and the scan that reads a number back. Most tests walk a table of inputs and expected
 * results and name the input when a row fails. The conversions are called directly, with no screen
 * or keyboard set up. The exception is the refused mask, which reports through the error handler;
 * that handler is shared state, so its test installs one and removes it again.
 */
#include "console/pc/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "console/pc/errors.h"

namespace console {
namespace {

// The two roundings part just at negative halves: -2.5 goes to -3 away from zero and to -2
// upwards, and -0.5 goes to -1 or 0.
TEST(Rounding, HalfAwayAndHalfUp) {
  struct Case {
    double value, away, up;
  };
  // The value just below one half guards against rounding by adding 0.5 and taking the floor: in
  // double arithmetic that sum is already 1, which would give 1 where 0 is right.
  for (const Case& c : std::vector<Case>{{2.5, 3, 3},
                                         {-2.5, -3, -2},
                                         {4.5, 5, 5},
                                         {12.5, 13, 13},
                                         {-0.5, -1, 0},
                                         {2.4999, 2, 2},
                                         {0.49999999999999994, 0, 0},
                                         {-7, -7, -7}}) {
    EXPECT_EQ(RoundHalfAway(c.value), c.away) << c.value;
    EXPECT_EQ(RoundHalfUp(c.value), c.up) << c.value;
  }
}

// The file form has no blanks, no exponent and no zero before the point, and a negative zero loses
// its sign.
TEST(FileForm, SingleValues) {
  struct Case {
    float value;
    const char* form;
  };
  // Seven significant digits are kept and the places after them filled with zeros, so 12345678
  // becomes 12345680. Cutting to seven also hides float noise: .7f is written as .7. Very large
  // and very small values are still written out in full, as 1e-8 shows.
  for (const Case& c : std::vector<Case>{{2.f / 3, ".6666667"},
                                         {.00625f, ".00625"},
                                         {1, "1"},
                                         {0, "0"},
                                         {-0.f, "0"},
                                         {.7f, ".7"},
                                         {.025f, ".025"},
                                         {14, "14"},
                                         {2.6f, "2.6"},
                                         {-5, "-5"},
                                         {.1f, ".1"},
                                         {(.4f + .7f + .4f) / 3, ".5"},
                                         {7.f / 10, ".7"},
                                         {1.f / 40, ".025"},
                                         {-.25f, "-.25"},
                                         {1234567.f, "1234567"},
                                         {12345678.f, "12345680"},
                                         {1e10f, "10000000000"},
                                         {1e-8f, ".00000001"},
                                         {100.5f, "100.5"}}) {
    EXPECT_EQ(FileForm(c.value), c.form) << c.value;
  }
}

// The LL suffix passes a long long, where the table above passes floats.
TEST(FileForm, WholeNumbers) {
  EXPECT_EQ(FileForm(5LL), "5");
  EXPECT_EQ(FileForm(-5LL), "-5");
  EXPECT_EQ(FileForm(0LL), "0");
}

// The printed form puts a blank or a minus sign in front and a blank behind, so neighbouring
// numbers stay apart.
TEST(PrintForm, SingleValues) {
  struct Case {
    float value;
    const char* form;
  };
  // 9999999 still fits in seven digits; 1e7 does not and turns to an exponent, written with a sign
  // and at least two digits. Small values can switch as well: .01 stays plain but .00625 becomes
  // 6.25E-03, where the file form keeps .00625.
  for (const Case& c : std::vector<Case>{{.5f, " .5 "},
                                         {12.5f, " 12.5 "},
                                         {-.25f, "-.25 "},
                                         {0, " 0 "},
                                         {2.f / 3, " .6666667 "},
                                         {.01f, " .01 "},
                                         {9999999.f, " 9999999 "},
                                         {1e7f, " 1E+07 "},
                                         {-1.5e7f, "-1.5E+07 "},
                                         {.00625f, " 6.25E-03 "},
                                         {3.4028235e38f, " 3.402823E+38 "},
                                         {1e-20f, " 1E-20 "},
                                         {-5, "-5 "}}) {
    EXPECT_EQ(PrintForm(c.value), c.form) << c.value;
  }
}

TEST(PrintForm, WholeNumbers) {
  EXPECT_EQ(PrintForm(5LL), " 5 ");
  EXPECT_EQ(PrintForm(-5LL), "-5 ");
  EXPECT_EQ(PrintForm(0LL), " 0 ");
  EXPECT_EQ(PrintForm(1060LL), " 1060 ");
}

// The result is right-aligned to the width of the mask, with halves rounded away from zero. A
// value too wide for the mask is printed whole behind a percent sign, never cut.
TEST(UsingForm, Masks) {
  struct Case {
    const char* mask;
    double value;
    const char* form;
  };
  // The width is judged after rounding: 999.5 becomes 1000, four characters for a mask of three,
  // and so gets the percent sign. A minus sign takes a place too, so -123 overflows where 100
  // fits. -0.4 rounds to zero and drops its sign.
  for (const Case& c : std::vector<Case>{{"###", 0, "  0"},
                                         {"###", 66.666, " 67"},
                                         {"###", 100, "100"},
                                         {"###", 12.5, " 13"},
                                         {"###", -2.5, " -3"},
                                         {"###", 999.5, "%1000"},
                                         {"###", 1234, "%1234"},
                                         {"###", -123, "%-123"},
                                         {"###", -0.4, "  0"},
                                         {"###.#", 0, "  0.0"},
                                         {"###.#", 200.f / 3, " 66.7"},
                                         {"###.#", 12.5, " 12.5"},
                                         {"###.#", 12.25, " 12.3"},
                                         {"###.#", 100, "100.0"},
                                         {"###.#", 0.04, "  0.0"},
                                         {"###.#", 0.05, "  0.1"},
                                         {"###.#", -5.25, " -5.3"},
                                         {"###.#", 999.96, "%1000.0"},
                                         {"###.#", -100, "%-100.0"},
                                         // Rounded once, not first to two decimals and then
                                         // again: 19.0476 is 19.0, never 19.1.
                                         {"###.#", 100.0f * (1.3333333f / 7), " 19.0"},
                                         {"###.#", 100.0f * .12346f, " 12.3"},
                                         {"###.#", 100.0f * .00049f, "  0.0"},
                                         {"###.#", 100.0f * .125f, " 12.5"},
                                         {"###.#", 100.0f * (2.0f / 3), " 66.7"},
                                         {"###.#", 100.0f * 1.0f, "100.0"},
                                         {"###", 100.0f * .12346f, " 12"},
                                         {"###", 14.49999f, " 14"}}) {
    EXPECT_EQ(UsingForm(c.mask, c.value), c.form) << c.mask << " " << c.value;
  }
}

// A mask other than the two in the table reports an error and, when the handler returns, gives an
// empty string.
TEST(UsingForm, OtherMaskIsIllegalFunctionCall) {
  std::vector<int> errors;
  OnError([&](const Failure& f) { errors.push_back(f.error); });
  EXPECT_EQ(UsingForm("##.##", 1), "");
  EXPECT_EQ(errors, std::vector<int>{kIllegalFunctionCall});
  // The handler holds a reference to the local vector, so it must be gone before the test returns.
  OnError(nullptr);
}

// The scan takes the longest number at the start of the text and ignores what follows. D works as
// an exponent letter like E, but words such as "inf" and prefixes such as "&H" are not numbers.
TEST(ScanNumber, PcSyntax) {
  struct Case {
    const char* text;
    double value;
    // Counts the characters used, leading blanks included, so "  12abc" gives 4. It is 0 when no
    // digit was found, which is what tells "abc" from "000", as both have the value 0.
    std::size_t length;
  };
  // An exponent letter without digits is still used up: "1E" gives 1 with length 2. Values beyond
  // the float range stop at FLT_MAX with their sign kept, even when the exponent itself would
  // overflow a 32-bit integer, and tiny ones become 0.
  for (const Case& c : std::vector<Case>{{"12", 12, 2},
                                         {"  12abc", 12, 4},
                                         {"1e3", 1000, 3},
                                         {"1D3", 1000, 3},
                                         {"-1.5E-2x", -0.015, 7},
                                         {"+.5", 0.5, 3},
                                         {".6666667", 0.6666667, 8},
                                         {"1.2.3", 1.2, 3},
                                         {"5.", 5, 2},
                                         {"1E", 1, 2},
                                         {"inf", 0, 0},
                                         {"nan", 0, 0},
                                         {"&H10", 0, 0},
                                         {"0x10", 0, 1},
                                         {"", 0, 0},
                                         {"   ", 0, 0},
                                         {"-", 0, 0},
                                         {".", 0, 0},
                                         {"abc", 0, 0},
                                         {"000", 0, 3},
                                         {"1e39", FLT_MAX, 4},
                                         {"-1e99999999999", -FLT_MAX, 14},
                                         {"1e-99999", 0, 8}}) {
    NumberScan scan = ScanNumber(c.text);
    EXPECT_DOUBLE_EQ(scan.value, c.value) << c.text;
    EXPECT_EQ(scan.length, c.length) << c.text;
  }
  // Val gives the value without the length, so "x7" cannot be told from a real zero.
  EXPECT_DOUBLE_EQ(Val("  7 days"), 7);
  EXPECT_DOUBLE_EQ(Val("x7"), 0);
}

// The range limit belongs to the finished value, not to the digits before the exponent. Sixty ones
// alone are about 1.1e59, far above FLT_MAX, yet e-59 brings them back to 1.11; limiting too early
// would spoil both results.
TEST(ScanNumber, ManyDigitsKeepTheirValue) {
  EXPECT_DOUBLE_EQ(Val("0.000000000000000000000000000000000000000000000000000000000001e60"), 1);
  EXPECT_DOUBLE_EQ(Val(std::string(60, '1') + "e-59"), 1.1111111111111111);
}

}  // namespace
}  // namespace console
