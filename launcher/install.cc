#include "launcher/install.h"

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <vector>

#include "common/settings.h"
#include "console/dos/locks.h"

namespace launcher {

namespace env = console::env;
namespace {

constexpr std::string_view kInstallPrefix = ".kolvandra-new-";

bool HoldsPrevdata(env::Env& env, const std::string& directory) {
  env::FileInfo info;
  return env.Stat(directory + "/" + std::string(common::kSettingsFile), info) == 0 &&
         info.kind == env::FileKind::kRegular;
}

int WriteWhole(env::Env& env, const std::string& path, std::string_view bytes) {
  env::Env::Handle handle;
  if (const int error = env.Open(path, env::Env::OpenMode::kCreateNew, handle)) return error;
  int error = env.WriteAt(handle, 0, bytes);
  if (!error) error = env.Sync(handle);
  env.Close(handle);
  return error;
}

// Makes `path` and the directories above it that are missing, each flushed from the directory
// it is made in, so that a power loss cannot take what is later saved inside.
void MakeDirectories(env::Env& env, const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string directory = path.substr(0, slash);
    if (env.MakeDirectory(directory) == 0) env.SyncDirectory(env::DirectoryOf(directory));
    if (slash == std::string::npos) return;
  }
}

// The process in the name of a first run's directory (".kolvandra-new-PID-N").
std::string_view ProcessOfInstall(std::string_view name) {
  name.remove_prefix(kInstallPrefix.size());
  return name.substr(0, name.find('-'));
}

// A first run ended by a crash left its half-made directory beside the target: cleared, unless
// its process is still making it.
void ClearLeftoverInstalls(env::Env& env, const std::string& parent) {
  std::vector<std::string> names;
  if (env.List(parent, names) != 0) return;
  for (const std::string& name : names) {
    if (!name.starts_with(kInstallPrefix)) continue;
    if (!MakerHasEnded(env, ProcessOfInstall(name))) continue;
    RemoveTree(env, parent, name);
  }
}

// Where a symbolic link (or a chain of them) leads: a directory named through a link is made
// there, never in the link's place.
// A link that cannot be followed to its end is made as far as it leads.
std::string WhereLinkLeads(env::Env& env, const std::string& path) {
  std::string leads;
  env::ResolveLink(env, path, leads);
  return leads;
}

}  // namespace

bool IsNewDataDirectory(env::Env& env, const std::string& directory) {
  env::FileInfo info;
  const int state = env.Stat(directory, info);
  if (state == ENOENT) return true;
  if (state != 0 || info.kind != env::FileKind::kDirectory) return false;
  std::vector<std::string> names;
  if (env.List(directory, names) != 0) return false;
  for (const std::string& name : names) {
    if (name != console::dos::kLockFileName) return false;
  }
  return true;
}

std::string InstalledDataDirectory(env::Env& env, const std::string& executable,
                                   const std::string& configured) {
  const std::string beside = env::DirectoryOf(executable);
  for (const std::string& directory :
       {beside + "/../share/kolvandra", configured, beside + "/data"}) {
    if (!directory.empty() && HoldsPrevdata(env, directory)) return directory;
  }
  return "";
}

bool InstallDataDirectory(env::Env& env, const std::string& named, const std::string& source,
                          int year, int month, int day, std::string* problem) {
  const std::string target = WhereLinkLeads(env, named);
  env::FileInfo prevdata;
  const int looked = source.empty()
                         ? ENOENT
                         : env.Stat(source + "/" + std::string(common::kSettingsFile), prevdata);
  if (looked != 0 && looked != ENOENT) {
    *problem = "the data files installed with the program cannot be read in " + source + ": " +
               env.ErrorText(looked);
    return false;
  }
  if (looked == ENOENT || prevdata.kind != env::FileKind::kRegular) {
    *problem = "the data files installed with the program are missing";
    if (!source.empty()) *problem += " from " + source;
    return false;
  }
  const std::string parent = env::DirectoryOf(target);
  MakeDirectories(env, parent);
  ClearLeftoverInstalls(env, parent);
  const std::string temporary =
      parent + "/" + std::string(kInstallPrefix) + std::to_string(env.ProcessId()) + "-1";
  if (env.MakeDirectory(temporary) != 0) {
    *problem = "cannot make the data directory " + target;
    return false;
  }
  std::vector<std::string> names;
  bool ok = env.List(source, names) == 0;
  for (const std::string& name : names) {
    // A file that cannot be looked at fails the install: a data directory without it would fail
    // every start.
    env::FileInfo info;
    ok = ok && env.Stat(source + "/" + name, info) == 0;
    if (!ok || info.kind != env::FileKind::kRegular) continue;
    std::string bytes;
    ok = ReadWholeFile(env, source + "/" + name, bytes) == 0;
    if (ok && name == common::kSettingsFile)
      bytes = common::WithLastRunDate(bytes, year, month, day);
    ok = ok && WriteWhole(env, temporary + "/" + name, bytes) == 0;
  }
  ok = ok && env.SyncDirectory(temporary) == 0;
  if (ok) {
    // An empty directory is replaced whole. The lock file an earlier run left in it is no
    // content: it goes only while the directory holds nothing else.
    const auto replace = [&] { return env.Rename(temporary, target) == 0; };
    if (replace() ||
        (IsNewDataDirectory(env, target) &&
         env.Remove(target + "/" + std::string(console::dos::kLockFileName)) == 0 && replace())) {
      env.SyncDirectory(parent);
      return true;
    }
    // Another first run may have made it meanwhile: use that one.
    ok = HoldsPrevdata(env, target);
  }
  RemoveTree(env, parent, temporary.substr(parent.size() + 1));
  if (!ok) *problem = "cannot fill the data directory " + target;
  return ok;
}

}  // namespace launcher
