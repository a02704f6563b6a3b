// The in-memory file system's power losses, its call log and its hook at a call: what the
// reliability loops stand on.
#include "console/env/memory_env.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace console::env {
namespace {

// A file written (not synced) and then renamed over another, its directory not flushed: the
// state a rewrite has reached just before its last two steps.
class MemoryEnvCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.Put("/d/OLD", "old");
    env_.ResetCalls();
  }
  // Writes `bytes` to /d/NEW (synced or not), then renames it over /d/OLD.
  void WriteAndRename(const std::string& bytes, bool sync) {
    Env::Handle handle;
    ASSERT_EQ(env_.Open("/d/NEW", Env::OpenMode::kCreateNew, handle), 0);
    ASSERT_EQ(env_.WriteAt(handle, 0, bytes), 0);
    if (sync) {
      ASSERT_EQ(env_.Sync(handle), 0);
    }
    env_.Close(handle);
    ASSERT_EQ(env_.Rename("/d/NEW", "/d/OLD"), 0);
  }
  MemoryEnv env_;
};

TEST_F(MemoryEnvCrashTest, APowerLossKeepsOnlySyncedDataAndSyncedNames) {
  WriteAndRename("new", /*sync=*/true);
  env_.PowerLoss();
  EXPECT_EQ(env_.Get("/d/OLD"), "old");  // the rename never reached the disk
  EXPECT_FALSE(env_.Exists("/d/NEW"));

  WriteAndRename("new", /*sync=*/true);
  ASSERT_EQ(env_.SyncDirectory("/d"), 0);
  env_.PowerLoss();
  EXPECT_EQ(env_.Get("/d/OLD"), "new");
}

TEST_F(MemoryEnvCrashTest, KeepingEveryNameShowsARenameBeforeItsDataReachedTheDisk) {
  env_.CrashAt(4, 0,
               MemoryEnv::NamesKept::kAll);  // the rename: open, write, sync, rename
  WriteAndRename("new", /*sync=*/true);
  env_.Restart();
  EXPECT_EQ(env_.Get("/d/OLD"), "new");

  env_.ResetCalls();
  env_.CrashAt(3, 0,
               MemoryEnv::NamesKept::kAll);  // open, write, rename: never synced
  WriteAndRename("newer", /*sync=*/false);
  env_.Restart();
  EXPECT_EQ(env_.Get("/d/OLD"), "");  // the name survived, the data did not
}

TEST_F(MemoryEnvCrashTest, AWriteInFlightIsTornAfterItsFirstBytes) {
  Env::Handle handle;
  ASSERT_EQ(env_.Open("/d/OLD", Env::OpenMode::kUpdate, handle), 0);
  env_.CrashAt(3);  // open, write (synced), write torn
  ASSERT_EQ(env_.WriteAt(handle, 3, "+1"), 0);
  ASSERT_EQ(env_.Sync(handle), 0);
  ASSERT_EQ(env_.WriteAt(handle, 5, "+23"), 0);
  env_.Close(handle);
  EXPECT_EQ(env_.Get("/d/OLD"), "old+1+23");  // the run goes on unaware
  env_.ResetCalls();
  ASSERT_EQ(env_.Open("/d/OLD", Env::OpenMode::kUpdate, handle), 0);
  env_.CrashAt(2, 2);
  ASSERT_EQ(env_.WriteAt(handle, 0, "OLD"), 0);
  env_.Restart();
  EXPECT_EQ(env_.Get("/d/OLD"), "OLd+1");  // the synced bytes, two of the torn write on them
}

TEST(MemoryEnvCalls, TheLogCountsWrittenBytesAndTheHookRunsOnceAsItsCallBegins) {
  MemoryEnv env;
  env.MakeDirectories("/d");
  std::vector<std::size_t> seen;
  env.AtCall(2, [&] { seen.push_back(env.CallCount()); });
  Env::Handle handle;
  ASSERT_EQ(env.Open("/d/F", Env::OpenMode::kAppend, handle), 0);
  env.FailCall(2, EIO);  // the hook runs before the call's fault
  EXPECT_EQ(env.Append(handle, "abc"), EIO);
  ASSERT_EQ(env.Append(handle, "de"), 0);
  env.Close(handle);
  EXPECT_EQ(seen, std::vector<std::size_t>{2});
  ASSERT_EQ(env.Calls().size(), 3u);
  EXPECT_EQ(env.Calls()[0].bytes, 0u);
  EXPECT_EQ(env.Calls()[1].op, "append");
  EXPECT_EQ(env.Calls()[1].bytes, 3u);
  EXPECT_EQ(env.Calls()[2].bytes, 2u);
  EXPECT_EQ(env.Get("/d/F"), "de");
}

TEST(MemoryEnvFaults, TheNthCallOfAKindFailsOnceOrFromThenOn) {
  struct Case {
    bool onwards;
    std::vector<int> results;  // of five appends, with a sync between each two
  };
  for (const Case& c :
       {Case{false, {0, 0, ENOSPC, 0, 0}}, Case{true, {0, 0, ENOSPC, ENOSPC, ENOSPC}}}) {
    MemoryEnv env;
    env.MakeDirectories("/d");
    Env::Handle handle;
    ASSERT_EQ(env.Open("/d/F", Env::OpenMode::kAppend, handle), 0);
    env.FailNthOf("append", 3, ENOSPC, c.onwards);
    std::vector<int> results;
    for (int i = 0; i < 5; ++i) {
      results.push_back(env.Append(handle, "x"));
      EXPECT_EQ(env.Sync(handle), 0);  // a call of another kind is not counted
    }
    EXPECT_EQ(results, c.results) << c.onwards;
  }
}

// As on the system: a file opened to be written only cannot be read through that handle.
TEST(MemoryEnvModes, AFileOpenedForWritingOnlyCannotBeRead) {
  MemoryEnv env;
  env.MakeDirectories("/d");
  for (const Env::OpenMode mode : {Env::OpenMode::kCreateNew, Env::OpenMode::kAppend}) {
    env.Delete("/d/F");
    Env::Handle handle;
    ASSERT_EQ(env.Open("/d/F", mode, handle), 0);
    ASSERT_EQ(env.Append(handle, "bytes"), 0);
    std::string out;
    EXPECT_EQ(env.ReadAt(handle, 0, 5, out), EBADF);
    env.Close(handle);
  }
}

}  // namespace
}  // namespace console::env
