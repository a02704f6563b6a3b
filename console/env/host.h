// What the launcher asks of the host besides its files: the environment, the clock, the current
// directory.
#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace console::env {

// The environment variable `name`, or nothing when it is unset or empty.
std::optional<std::string> Variable(const char* name);

// `path` made absolute against the current directory and normalised ("a/../b" is "b"), without
// a closing slash; `path` itself when the current directory cannot be read.
std::string AbsolutePath(const std::string& path);

// The local date and time now, as the system clock and time zone give it.
std::tm LocalTimeNow();

}  // namespace console::env
