// The word search's text folding, shared with its tests.
#pragma once

#include <string>

namespace params {

// Letters a to z become A to Z, in place; every other byte (digits, punctuation, blanks, codes
// of 123 and above, NUL) stays as it is.
void FoldToCapitals(std::string& text);

}  // namespace params
