// The user's home directory as the system's user database records it.
#pragma once

#include <optional>
#include <string>

namespace console::env {

// The home directory of the user this process runs as, from the password database (as other
// tools find it when HOME is unset), or nothing when the user has no entry or the entry names no
// absolute directory.
std::optional<std::string> PasswordHomeDirectory();

}  // namespace console::env
