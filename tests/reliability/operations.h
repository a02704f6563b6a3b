// The table of operations that write, for the reliability loops: each with the files before it,
// the keys that lead to it and run it, and the promises that hold across its files.
#pragma once

#include <string>
#include <vector>

#include "tests/reliability/loops.h"

namespace reliability {

const std::vector<Operation>& Operations();
std::vector<std::string> OperationNames();
const Operation& OperationNamed(const std::string& name);

}  // namespace reliability
