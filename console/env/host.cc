/*
 * Reads environment variables, absolute paths and the local time through the C and C++ libraries,
 * keeping no state.
 */
#include "console/env/host.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace console::env {

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error).lexically_normal();
  if (error) return path;
  std::string text = absolute.string();
  // The root "/" keeps its slash; "/a/b/" becomes "/a/b".
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::tm LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  // localtime_r fills the caller's own struct, where localtime would share a static one.
  localtime_r(&now, &today);
  return today;
}

}  // namespace console::env
