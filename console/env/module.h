// Shared modules of the program's own, loaded when a command needs one: the code of a module is
// mapped, with every library it needs, only by a run that asks for it.
#pragma once

#include <string>

namespace console::env {

// The address of the function `name` of the module at `path`, which is loaded (once: a module
// stays for the rest of the process); null, with `error` saying why, when it cannot be loaded or
// has no such function.
void* ModuleFunction(const std::string& path, const char* name, std::string* error);

}  // namespace console::env
