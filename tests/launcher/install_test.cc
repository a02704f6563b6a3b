// The data files installed with the program: where an installed binary finds them, whatever the
// prefix, and the first run's data directory made from them.
#include "launcher/install.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "console/env/env.h"
#include "console/env/memory_env.h"

namespace launcher {
namespace {

using namespace console;  // machine(), env::, dos:: as the console's own tests name them

constexpr const char* kPrevdata = "\"2026\",\"01\",\"01\",1,\"BACKREVW.DTA\",5,14,11,15,1\r\n\x1a";

void PutInstalledFiles(env::MemoryEnv& env, const std::string& directory) {
  env.Put(directory + "/PREVDATA", kPrevdata);
  env.Put(directory + "/CURFILE.DTA", "");
  env.Put(directory + "/BACKREVW.DTA", std::string(256, '\0'));
  env.Put(directory + "/HVR.DTA", std::string(512, 'h'));
  env.Put(directory + "/BV.DTA", "\"King James Version\"\r\n\x1a");
}

TEST(InstalledData, FoundBesideTheExecutableWhateverThePrefix) {
  struct Case {
    const char* name;
    std::vector<std::string> installed;  // directories that hold the files
    std::string executable;
    std::string configured;
    std::string found;
  };
  for (const Case& c : std::vector<Case>{
           // cmake --install --prefix P: P/bin/kolvandra finds P/share/kolvandra, not the
           // directory configured at build time.
           {"prefix",
            {"/opt/p/share/kolvandra", "/usr/local/share/kolvandra"},
            "/opt/p/bin/kolvandra",
            "/usr/local/share/kolvandra",
            "/opt/p/bin/../share/kolvandra"},
           {"configured when nothing is beside it",
            {"/usr/local/share/kolvandra"},
            "/somewhere/kolvandra",
            "/usr/local/share/kolvandra",
            "/usr/local/share/kolvandra"},
           {"the build tree's data folder",
            {"/src/build/data"},
            "/src/build/kolvandra",
            "/usr/local/share/kolvandra",
            "/src/build/data"},
           {"the share directory before the build tree's",
            {"/x/share/kolvandra", "/x/bin/data"},
            "/x/bin/kolvandra",
            "",
            "/x/bin/../share/kolvandra"},
           {"none", {}, "/opt/p/bin/kolvandra", "/usr/local/share/kolvandra", ""},
           {"an executable given without a directory", {"./data"}, "kolvandra", "", "./data"},
           {"no executable known",
            {"/usr/share/kolvandra"},
            "",
            "/usr/share/kolvandra",
            "/usr/share/kolvandra"},
       }) {
    env::MemoryEnv env;
    for (const std::string& directory : c.installed) PutInstalledFiles(env, directory);
    // The executable is there: "bin/.." is looked up as the system does, through bin.
    if (!c.executable.empty()) env.Put(c.executable, "");
    EXPECT_EQ(InstalledDataDirectory(env, c.executable, c.configured), c.found) << c.name;
  }
}

TEST(InstalledData, ADirectoryWithoutPrevdataIsPassedOver) {
  env::MemoryEnv env;
  env.MakeDirectories("/opt/p/share/kolvandra");
  env.Put("/opt/p/share/kolvandra/CURFILE.DTA", "");
  env.MakeDirectories("/opt/p/share/kolvandra/PREVDATA");  // not a file
  PutInstalledFiles(env, "/usr/share/kolvandra");
  EXPECT_EQ(InstalledDataDirectory(env, "/opt/p/bin/kolvandra", "/usr/share/kolvandra"),
            "/usr/share/kolvandra");
}

TEST(InstalledData, FirstRunFillsAMissingOrEmptyDirectoryWithTodayAsTheLastRun) {
  struct Case {
    const char* what;
    std::string directory;
    bool made;       // there, empty, before
    bool lock_file;  // and with the lock file of a data tool run on it
  };
  const Case cases[] = {
      {"a first run", "/home/u/.local/share/kolvandra", false, false},
      {"an empty directory", "/home/u/verses", true, false},
      {"an empty directory with a lock file", "/home/u/verses", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    env::MemoryEnv env;
    PutInstalledFiles(env, "/usr/share/kolvandra");
    if (c.made) env.MakeDirectories(c.directory);
    if (c.lock_file) env.Put(c.directory + "/.kolvandra.lock", "");
    std::string problem;
    ASSERT_TRUE(
        InstallDataDirectory(env, c.directory, "/usr/share/kolvandra", 2026, 12, 20, &problem))
        << problem;
    EXPECT_EQ(
        env.Names(c.directory),
        (std::vector<std::string>{"BACKREVW.DTA", "BV.DTA", "CURFILE.DTA", "HVR.DTA", "PREVDATA"}));
    EXPECT_EQ(env.Get(c.directory + "/PREVDATA"),
              "\"2026\",\"12\",\"20\",1,\"BACKREVW.DTA\",5,14,11,15,1\r\n\x1a");
    EXPECT_EQ(env.Get(c.directory + "/HVR.DTA"), std::string(512, 'h'));
    // Nothing half-made beside it.
    const std::string parent = env::DirectoryOf(c.directory);
    EXPECT_EQ(env.Names(parent), std::vector<std::string>{c.directory.substr(parent.size() + 1)});
  }
}

TEST(InstalledData, ANewDataDirectoryIsMissingOrEmpty) {
  env::MemoryEnv env;
  env.MakeDirectories("/d/empty");
  env.Put("/d/locked/.kolvandra.lock", "");  // left by a data tool run on the empty directory
  env.Put("/d/notes/notes.txt", "mine");
  env.Put("/d/hidden/.profile", "");
  env.Put("/d/file", "");
  struct Case {
    const char* directory;
    bool is_new;
  };
  for (const Case& c : {Case{"/d/missing", true}, Case{"/d/missing/below", true},
                        Case{"/d/empty", true}, Case{"/d/locked", true}, Case{"/d/notes", false},
                        Case{"/d/hidden", false}, Case{"/d/file", false}}) {
    EXPECT_EQ(IsNewDataDirectory(env, c.directory), c.is_new) << c.directory;
  }
}

// A first run clears what an interrupted one left half-made beside the directory, unless the
// process that made it is still running.
TEST(InstalledData, FirstRunClearsTheLeftoversOfAnInterruptedOne) {
  constexpr int kOwnProcess = 99;
  struct Case {
    std::vector<int> makers;  // of a leftover each
    std::vector<int> running;
    std::vector<std::string> names;  // in the parent directory then
  };
  const Case cases[] = {
      {{77, 88}, {88}, {".kolvandra-new-88-1", "kolvandra"}},
      // A process number comes again (a container's first process has the same one at every
      // start): a leftover that bears this process's number was left by an earlier one.
      {{kOwnProcess}, {}, {"kolvandra"}},
  };
  for (const Case& c : cases) {
    env::MemoryEnv env;
    env.SetProcessId(kOwnProcess);
    PutInstalledFiles(env, "/usr/share/kolvandra");
    for (const int maker : c.makers)
      env.Put("/home/u/.local/share/.kolvandra-new-" + std::to_string(maker) + "-1/PREVDATA",
              "torn");
    for (const int pid : c.running) env.SetProcessAlive(pid, true);
    std::string problem;
    ASSERT_TRUE(InstallDataDirectory(env, "/home/u/.local/share/kolvandra", "/usr/share/kolvandra",
                                     2026, 1, 2, &problem))
        << problem;
    EXPECT_EQ(env.Names("/home/u/.local/share"), c.names) << c.makers[0];
  }
}

TEST(InstalledData, FirstRunWithoutTheInstalledFilesMakesNothing) {
  env::MemoryEnv env;
  std::string problem;
  EXPECT_FALSE(InstallDataDirectory(env, "/h/k", "", 2026, 1, 2, &problem));
  EXPECT_EQ(problem, "the data files installed with the program are missing");
  EXPECT_FALSE(InstallDataDirectory(env, "/h/k", "/usr/share/kolvandra", 2026, 1, 2, &problem));
  EXPECT_EQ(problem,
            "the data files installed with the program are missing from /usr/share/kolvandra");
  EXPECT_FALSE(env.Exists("/h/k"));
}

TEST(InstalledData, FirstRunFailures) {
  struct Case {
    const char* what;
    const char* made;  // before: the parent /h, or /h/k itself, empty
    const char* call;  // the call that fails, with `error`, `times` times
    int error, times;
    const char* theirs;      // PREVDATA of the /h/k another first run made meanwhile
    std::string problem;     // "" when the run goes on
    const char* names;       // in /h then, space-separated
    const char* names_in_k;  // and in /h/k
  };
  const Case cases[] = {
      // A copy that fails leaves no directory, full or half-made.
      {"a copy that fails", "/h", "write", ENOSPC, 1, nullptr,
       "cannot fill the data directory /h/k", "", ""},
      // Another first run that made it meanwhile is no problem: its directory is used.
      {"another first run made it meanwhile", "/h", "rename", EEXIST, 1, "theirs", "", "k",
       "PREVDATA"},
      // An empty directory that cannot be replaced (a mount point) stays as it was.
      {"an empty directory that cannot be replaced", "/h/k", "rename", EBUSY, 2, nullptr,
       "cannot fill the data directory /h/k", "k", ""},
  };
  auto names = [](const std::vector<std::string>& list) {
    std::string joined;
    for (const std::string& name : list) joined += (joined.empty() ? "" : " ") + name;
    return joined;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    env::MemoryEnv env;
    PutInstalledFiles(env, "/usr/share/kolvandra");
    env.MakeDirectories(c.made);
    env.FailNext(c.call, c.error, c.times);
    if (c.theirs != nullptr) env.Put("/h/k/PREVDATA", c.theirs);
    std::string problem;
    EXPECT_EQ(InstallDataDirectory(env, "/h/k", "/usr/share/kolvandra", 2026, 1, 2, &problem),
              c.problem.empty());
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(names(env.Names("/h")), c.names);
    EXPECT_EQ(names(env.Names("/h/k")), c.names_in_k);
    if (c.theirs != nullptr) {
      EXPECT_EQ(env.Get("/h/k/PREVDATA"), c.theirs);
    }
  }
}

}  // namespace
}  // namespace launcher
