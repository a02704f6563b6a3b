/*
 * Answers path questions and does small multi-step file jobs through the Env it is handed, so the
 * same code runs over a disk or an in-memory tree. It keeps no state of its own. ResolveLink leans
 * on DirectoryOf to place relative link targets, and RemoveTree empties a directory before it
 * removes the directory itself.
 */
#include "console/env/env.h"

#include <cerrno>
#include <charconv>

namespace console::env {

bool MakerHasEnded(Env& env, std::string_view digits) {
  int pid = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, pid);
  // "12x" stops before the end and "0" is not positive, so both count as ended without asking the
  // system.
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

void RemoveTree(Env& env, const std::string& root, const std::string& relative) {
  std::vector<Env::Entry> entries;
  // A listing that fails, as for a plain file, is passed over: the removal below is still tried.
  if (env.ListInside(root, relative, entries) == 0) {
    for (const Env::Entry& entry : entries) {
      const std::string child = relative + "/" + entry.name;
      if (entry.kind == FileKind::kDirectory) {
        RemoveTree(env, root, child);
      } else {
        env.RemoveInside(root, child);
      }
    }
  }
  env.RemoveInside(root, relative);
}

int ResolveLink(Env& env, const std::string& path, std::string& resolved) {
  constexpr int kMaxLinks = 40;
  resolved = path;
  for (int links = 0;; ++links) {
    std::string target;
    const int error = env.ReadLink(resolved, target);
    if (error == EINVAL || error == ENOENT) return 0;  // not a link, or nothing there yet
    if (error != 0) return error;
    if (links == kMaxLinks) return ELOOP;
    // A link /a/b to "c" becomes /a/c, one to "/c" becomes /c.
    resolved = target.starts_with('/') ? target : DirectoryOf(resolved) + "/" + target;
  }
}

int ReadWholeFile(Env& env, const std::string& path, std::string& bytes) {
  bytes.clear();
  Env::Handle handle;
  if (const int error = env.Open(path, Env::OpenMode::kRead, handle)) return error;
  int error = 0;
  for (std::string chunk;;) {
    if ((error = env.ReadAt(handle, static_cast<std::int64_t>(bytes.size()), 65536, chunk))) break;
    // An empty chunk, not a short one, marks the end of the file.
    if (chunk.empty()) break;
    bytes += chunk;
  }
  env.Close(handle);
  return error;
}

}  // namespace console::env
