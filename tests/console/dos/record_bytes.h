// A record of the record files as the tests write and expect it.
#pragma once

#include <string>

#include "console/dos/record_file.h"

namespace console::dos {

// One record of `fill` bytes.
inline std::string Record(char fill) { return std::string(kRecordSize, fill); }

}  // namespace console::dos
