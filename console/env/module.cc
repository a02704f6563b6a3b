#include "console/env/module.h"

#include <dlfcn.h>

namespace console::env {

void* ModuleFunction(const std::string& path, const char* name, std::string* error) {
  // Every symbol bound at once, so that a module missing a library fails here, and its symbols
  // kept to itself.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = ::dlerror();
    *error = why != nullptr ? why : path + ": cannot be loaded";
    return nullptr;
  }
  void* function = ::dlsym(module, name);
  if (function == nullptr) *error = path + " has no " + name;
  return function;
}

}  // namespace console::env
