// Rows of the text screen as the tests expect them (see RowText in headless.h).
#pragma once

#include <string>

namespace test_support {

// `n` blanks.
inline std::string Spaces(int n) { return std::string(n, ' '); }

// The row holding `text` from `column` on, blanks before it.
inline std::string At(int column, const std::string& text) {
  return std::string(column - 1, ' ') + text;
}

}  // namespace test_support
