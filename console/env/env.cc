#include "console/env/env.h"

namespace console {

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
