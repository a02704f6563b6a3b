/*
 * Keeps the machine's shared list of noted paths and tells whether another file or path is one of
 * them. A path counts only once a Note function has added it. Existing files are compared by
 * identity, not path text, so a link to a noted file still matches. A path with nothing there yet
 * is compared by the directory and name it would get.
 */
#include "console/pc/own_files.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "console/env/env.h"
#include "console/pc/cp437.h"
#include "console/pc/machine.h"

namespace console {
namespace {

// Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is the name.
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The entry of `directory` spelled as `name` in any ASCII case, or `name` itself.
std::string SpellingIn(env::Env& env, const std::string& directory, const std::string& name) {
  env::FileInfo info;
  if (env.LinkStat(directory + "/" + name, info) == 0) return name;
  std::vector<std::string> names;
  env.List(directory, names);
  for (const std::string& entry : names) {
    if (AsciiUpper(entry) == AsciiUpper(name)) return entry;
  }
  return name;
}

}  // namespace

void NoteOwnFile(const std::string& directory, const std::string& name) {
  std::vector<std::string>& own = machine().own_files();
  const std::string path = directory + "/" + name;
  if (std::find(own.begin(), own.end(), path) == own.end()) own.push_back(path);
}

void NoteLockFile(const std::string& path) { NoteOwnFile(env::DirectoryOf(path), NameOf(path)); }

std::string OwnFileOf(const env::FileInfo& target) {
  env::Env& env = machine().env();
  for (const std::string& own : machine().own_files()) {
    const std::string directory = env::DirectoryOf(own);
    // Looked up afresh on each call, as the file may have appeared in another case since it was
    // noted.
    std::string spelled = directory + "/" + SpellingIn(env, directory, NameOf(own));
    env::FileInfo info;
    if (env.Stat(spelled, info) == 0 && SameFile(info, target)) return spelled;
  }
  return "";
}

std::string OwnFileAt(const std::string& path, int* error) {
  env::Env& env = machine().env();
  int ignored = 0;
  int& failed = error ? *error : ignored;
  env::FileInfo target;
  failed = env.Stat(path, target);
  if (failed == 0) return OwnFileOf(target);
  if (failed != ENOENT) return "";
  // Nothing there yet: the place it would be made, where its links lead.
  std::string made;
  env::FileInfo directory;
  // Each step overwrites the ENOENT from above: the caller gets 0 once both succeed, else the
  // errno of the failing step.
  if ((failed = ResolveLink(env, path, made)) ||
      (failed = env.Stat(env::DirectoryOf(made), directory)))
    return "";
  for (const std::string& own : machine().own_files()) {
    env::FileInfo info;
    if (AsciiUpper(NameOf(own)) == AsciiUpper(NameOf(made)) &&
        env.Stat(env::DirectoryOf(own), info) == 0 && SameFile(info, directory))
      return own;
  }
  return "";
}

}  // namespace console
