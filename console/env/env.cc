#include "console/env/env.h"

#include <charconv>

namespace console {

bool MakerHasEnded(Env& env, std::string_view digits) {
  int pid = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, pid);
  if (error != std::errc{} || stop != end || pid <= 0) return true;
  return pid == env.ProcessId() || !env.ProcessAlive(pid);
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string TemporaryPath(Env& env, const std::string& directory, std::string_view name,
                          unsigned serial) {
  return directory + "/" + std::string(kTemporaryPrefix) + std::string(name) + "." +
         std::to_string(env.ProcessId()) + "." + std::to_string(serial);
}

void RemoveTree(Env& env, const std::string& directory) {
  std::vector<std::string> names;
  env.List(directory, names);
  for (const std::string& name : names) {
    const std::string child = directory + "/" + name;
    if (env.Remove(child) == EISDIR) RemoveTree(env, child);
  }
  env.RemoveDirectory(directory);
}

int ReadWholeFile(Env& env, const std::string& path, std::string& bytes) {
  bytes.clear();
  Env::Handle handle;
  if (const int error = env.Open(path, Env::OpenMode::kRead, handle)) return error;
  int error = 0;
  for (std::string chunk;;) {
    if ((error = env.ReadAt(handle, static_cast<std::int64_t>(bytes.size()), 65536, chunk))) break;
    if (chunk.empty()) break;
    bytes += chunk;
  }
  env.Close(handle);
  return error;
}

}  // namespace console
