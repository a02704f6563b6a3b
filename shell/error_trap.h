// The program-wide error handler.
#pragma once

#include <string>

#include "console/pc/errors.h"

namespace shell {

inline constexpr const char* kOverlayMissing =
    "KOLVANDRA overlay file not found.  Program aborted.";
inline constexpr const char* kDiskWriteProtected = "Disk write protected.  Program aborted.";
inline constexpr const char* kDiskFull = "Disk full.  Program aborted.";

// Installed at start-up for every failure of the run. Skips printer output that timed out, and
// ends the program otherwise: with a message for a missing file, a write-protected or a full
// disk, or with the location and error numbers.
void ErrorTrap(const console::Failure& failure);

}  // namespace shell
