// The data files installed with the program: where an installed binary finds them, whatever the
// prefix, and the first run's data directory made from them.
#include "launcher/install.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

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

TEST(InstalledData, FirstRunFillsTheDirectoryWithTodayAsTheLastRun) {
  env::MemoryEnv env;
  PutInstalledFiles(env, "/usr/share/kolvandra");
  std::string problem;
  ASSERT_TRUE(InstallDataDirectory(env, "/home/u/.local/share/kolvandra", "/usr/share/kolvandra",
                                   2026, 12, 20, &problem))
      << problem;
  EXPECT_EQ(
      env.Names("/home/u/.local/share/kolvandra"),
      (std::vector<std::string>{"BACKREVW.DTA", "BV.DTA", "CURFILE.DTA", "HVR.DTA", "PREVDATA"}));
  EXPECT_EQ(env.Get("/home/u/.local/share/kolvandra/PREVDATA"),
            "\"2026\",\"12\",\"20\",1,\"BACKREVW.DTA\",5,14,11,15,1\r\n\x1a");
  EXPECT_EQ(env.Get("/home/u/.local/share/kolvandra/HVR.DTA"), std::string(512, 'h'));
  // Nothing half-made beside it.
  EXPECT_EQ(env.Names("/home/u/.local/share"), std::vector<std::string>{"kolvandra"});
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

TEST(InstalledData, AnEmptyDirectoryIsFilledAsOnTheFirstRun) {
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "with a lock file" : "empty");
    env::MemoryEnv env;
    PutInstalledFiles(env, "/usr/share/kolvandra");
    env.MakeDirectories("/home/u/verses");
    if (locked) env.Put("/home/u/verses/.kolvandra.lock", "");
    std::string problem;
    ASSERT_TRUE(
        InstallDataDirectory(env, "/home/u/verses", "/usr/share/kolvandra", 2026, 12, 21, &problem))
        << problem;
    EXPECT_EQ(
        env.Names("/home/u/verses"),
        (std::vector<std::string>{"BACKREVW.DTA", "BV.DTA", "CURFILE.DTA", "HVR.DTA", "PREVDATA"}));
    EXPECT_EQ(env.Get("/home/u/verses/PREVDATA"),
              "\"2026\",\"12\",\"21\",1,\"BACKREVW.DTA\",5,14,11,15,1\r\n\x1a");
    EXPECT_EQ(env.Names("/home/u"), std::vector<std::string>{"verses"});
  }
}

TEST(InstalledData, FirstRunClearsTheLeftoversOfAnInterruptedOne) {
  env::MemoryEnv env;
  PutInstalledFiles(env, "/usr/share/kolvandra");
  env.Put("/home/u/.local/share/.kolvandra-new-77-1/PREVDATA", "torn");
  env.Put("/home/u/.local/share/.kolvandra-new-88-1/PREVDATA", "being made");
  env.SetProcessAlive(88, true);
  std::string problem;
  ASSERT_TRUE(InstallDataDirectory(env, "/home/u/.local/share/kolvandra", "/usr/share/kolvandra",
                                   2026, 1, 2, &problem));
  EXPECT_EQ(env.Names("/home/u/.local/share"),
            (std::vector<std::string>{".kolvandra-new-88-1", "kolvandra"}));
}

// A process number comes again (a container's first process has the same one at every start):
// a first run's leftover that bears this process's number was left by an earlier one.
TEST(InstalledData, FirstRunClearsALeftoverNamedAfterItsOwnProcessNumber) {
  env::MemoryEnv env;
  PutInstalledFiles(env, "/usr/share/kolvandra");
  env.Put("/home/u/.local/share/.kolvandra-new-" + std::to_string(env.ProcessId()) + "-1/PREVDATA",
          "torn");
  std::string problem;
  ASSERT_TRUE(InstallDataDirectory(env, "/home/u/.local/share/kolvandra", "/usr/share/kolvandra",
                                   2026, 1, 2, &problem))
      << problem;
  EXPECT_EQ(env.Names("/home/u/.local/share"), std::vector<std::string>{"kolvandra"});
}

TEST(InstalledData, FirstRunFailures) {
  {
    env::MemoryEnv env;
    std::string problem;
    EXPECT_FALSE(InstallDataDirectory(env, "/h/k", "", 2026, 1, 2, &problem));
    EXPECT_EQ(problem, "the data files installed with the program are missing");
    EXPECT_FALSE(InstallDataDirectory(env, "/h/k", "/usr/share/kolvandra", 2026, 1, 2, &problem));
    EXPECT_EQ(problem,
              "the data files installed with the program are missing from /usr/share/kolvandra");
    EXPECT_FALSE(env.Exists("/h/k"));
  }
  {
    // A copy that fails leaves no directory, full or half-made.
    env::MemoryEnv env;
    PutInstalledFiles(env, "/usr/share/kolvandra");
    env.MakeDirectories("/h");
    env.FailNext("write", ENOSPC, 1);
    std::string problem;
    EXPECT_FALSE(InstallDataDirectory(env, "/h/k", "/usr/share/kolvandra", 2026, 1, 2, &problem));
    EXPECT_EQ(problem, "cannot fill the data directory /h/k");
    EXPECT_TRUE(env.Names("/h").empty());
  }
  {
    // Another first run that made it meanwhile is no problem: its directory is used.
    env::MemoryEnv env;
    PutInstalledFiles(env, "/usr/share/kolvandra");
    env.MakeDirectories("/h");
    env.FailNext("rename", EEXIST, 1);
    env.Put("/h/k/PREVDATA", "theirs");
    std::string problem;
    EXPECT_TRUE(InstallDataDirectory(env, "/h/k", "/usr/share/kolvandra", 2026, 1, 2, &problem));
    EXPECT_EQ(env.Names("/h"), std::vector<std::string>{"k"});
    EXPECT_EQ(env.Get("/h/k/PREVDATA"), "theirs");
  }
  {
    // An empty directory that cannot be replaced (a mount point) stays as it was.
    env::MemoryEnv env;
    PutInstalledFiles(env, "/usr/share/kolvandra");
    env.MakeDirectories("/h/k");
    env.FailNext("rename", EBUSY, 2);
    std::string problem;
    EXPECT_FALSE(InstallDataDirectory(env, "/h/k", "/usr/share/kolvandra", 2026, 1, 2, &problem));
    EXPECT_EQ(problem, "cannot fill the data directory /h/k");
    EXPECT_EQ(env.Names("/h"), std::vector<std::string>{"k"});
    EXPECT_TRUE(env.Names("/h/k").empty());
  }
}

}  // namespace
}  // namespace launcher
