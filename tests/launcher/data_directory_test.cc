// The data directory as a run opens it: the lock that keeps a second copy off it, the backup
// before anything is written, the leftovers cleared after it; and the standard-error line that
// shows every byte read from a file as visible text.
#include "launcher/data_directory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/dos/disk.h"
#include "console/dos/locks.h"
#include "console/dos/text_file.h"
#include "console/env/memory_env.h"
#include "console/pc/cp437.h"
#include "console/pc/errors.h"
#include "console/pc/machine.h"
#include "tests/support/headless.h"
#include "tests/support/program_fixture.h"

namespace launcher {
namespace {

using namespace console;  // machine(), env::, dos:: as the console's own tests name them

class DataDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override { machine().SetDataDirectory(data_.path()); }
  env::MemoryEnv& env() { return TestMemoryEnv(); }

  test_support::DataDir data_;
};

// The lock as a run that writes takes it, on a fresh machine: "" or the reason it is refused.
std::string LockAsWriter(const std::string& directory,
                         dos::Disk::Locking locking = dos::Disk::Locking::kExclusive) {
  console::dos::disk().locking = locking;
  console::dos::disk().locks.clear();
  return dos::LockDirectory(directory, "the data directory " + directory);
}

TEST_F(DataDirectoryTest, ASecondCopyIsRefusedNamingTheHolder) {
  EXPECT_EQ(LockAsWriter("/data"), "");
  EXPECT_TRUE(env().Exists("/data/.kolvandra.lock"));
  // Held once: asking again, under another name of the directory, opens nothing.
  env().MakeDirectories("/other");
  env().PutLink("/other/data", "/data");
  env().ResetCalls();
  EXPECT_EQ(dos::LockDirectory("/other/data", "the data directory /other/data"), "");
  EXPECT_EQ(console::dos::disk().locks.size(), 1u);
  for (const env::MemoryEnv::Call& call : env().Calls()) EXPECT_NE(call.op, "lock");

  env().HoldLock("/data/.kolvandra.lock", 0);
  env().HoldLock("/data/.kolvandra.lock", 4711);
  EXPECT_EQ(LockAsWriter("/data"), "the data directory /data is in use by process 4711");
  EXPECT_TRUE(console::dos::disk().locks.empty());
  // Released when its holder ends, however it ends.
  env().HoldLock("/data/.kolvandra.lock", 0);
  EXPECT_EQ(LockAsWriter("/data"), "");
}

TEST_F(DataDirectoryTest, ALockThatCannotBeTakenRefusesTheRun) {
  struct Case {
    const char* name;
    int error;
    bool lock_file_exists;
    std::string line;
  };
  for (const Case& c : std::vector<Case>{
           // Nothing can be written there: the program's own message says what is wrong.
           {"read-only file system", EROFS, false, ""},
           {"missing directory", ENOENT, false, ""},
           // A directory this user cannot make the lock file in may still hold data files it
           // can write: never an unlocked run.
           {"no lock file can be made", EACCES, false,
            "cannot lock the data directory /data: /data/.kolvandra.lock: Permission denied"},
           {"a lock file this user cannot open", EACCES, true,
            "cannot lock the data directory /data: /data/.kolvandra.lock: Permission denied"},
           {"input/output error", EIO, false,
            "cannot lock the data directory /data: /data/.kolvandra.lock: Input/output error"},
       }) {
    UseTestEnv(nullptr);
    NewTestMachine();
    env().MakeDirectories("/data");
    if (c.lock_file_exists) env().Put("/data/.kolvandra.lock", "");
    env().FailNext("lock", c.error);
    EXPECT_EQ(LockAsWriter("/data"), c.line) << c.name;
  }
}

TEST_F(DataDirectoryTest, ALockFileThatIsALinkIsRefusedAndNothingIsMade) {
  env().PutLink("/data/.kolvandra.lock", "/etc/made-by-the-lock");
  EXPECT_EQ(LockAsWriter("/data"),
            "cannot lock the data directory /data: /data/.kolvandra.lock: is a symbolic link");
  EXPECT_EQ(LockAsWriter("/data", dos::Disk::Locking::kShared),
            "cannot lock the data directory /data: /data/.kolvandra.lock: is a symbolic link");
  EXPECT_FALSE(env().Exists("/etc/made-by-the-lock"));
}

TEST_F(DataDirectoryTest, AReadingRunTakesASharedLockAndMakesNoFile) {
  // No lock file: none is made.
  EXPECT_EQ(LockAsWriter("/data", dos::Disk::Locking::kShared), "");
  EXPECT_FALSE(env().Exists("/data/.kolvandra.lock"));
  // Beside another reader it reads; beside a writer it is refused, as a writer is beside it.
  env().Put("/data/.kolvandra.lock", "");
  env().HoldLock("/data/.kolvandra.lock", 4711, env::Env::LockMode::kShared);
  EXPECT_EQ(LockAsWriter("/data", dos::Disk::Locking::kShared), "");
  EXPECT_EQ(LockAsWriter("/data"), "the data directory /data is in use by process 4711");
  env().HoldLock("/data/.kolvandra.lock", 0);
  env().HoldLock("/data/.kolvandra.lock", 4711);
  EXPECT_EQ(LockAsWriter("/data", dos::Disk::Locking::kShared),
            "the data directory /data is in use by process 4711");
}

// A run opening the data directory as the launcher does: the lock, then for a run that writes
// the recovery, the backup and the leftovers cleared; the exit status when it must end there.
std::optional<int> Open(bool writes, std::ostream& err) {
  if (const std::string refused = LockDataDirectory(writes); !refused.empty()) {
    ReportLine(err, refused);
    return 1;
  }
  if (!writes) return std::nullopt;
  return PrepareToWrite(TestEnv(), "20260102-030405", err);
}

// The number of the first call on `path` (or below it) of operation `op`, 0 when there is none.
std::size_t FirstCall(const std::string& op, const std::string& path) {
  const auto& calls = TestMemoryEnv().Calls();
  for (std::size_t n = 0; n < calls.size(); ++n) {
    if (calls[n].op == op && calls[n].path.starts_with(path)) return n + 1;
  }
  return 0;
}

TEST_F(DataDirectoryTest, TheBackupComesAfterTheLockAndBeforeAnythingIsCleared) {
  data_.Write("MONTHCUR", ".5\r\n\x1A");
  env().Put("/data/.kolvandra-tmp-PREVDATA.77.1", "left by a crash");
  env().ResetCalls();
  std::ostringstream err;
  EXPECT_EQ(Open(true, err), std::nullopt);
  const std::size_t lock = FirstCall("lock", "/data/.kolvandra.lock");
  const std::size_t backup = FirstCall("mkdir", "/data/backups");
  const std::size_t cleared = FirstCall("remove", "/data/.kolvandra-tmp-PREVDATA.77.1");
  EXPECT_TRUE(lock > 0 && lock < backup && backup < cleared)
      << lock << " " << backup << " " << cleared;
  EXPECT_EQ(env().Get("/data/backups/20260102-030405/MONTHCUR"), ".5\r\n\x1A");
  EXPECT_FALSE(env().Exists("/data/.kolvandra-tmp-PREVDATA.77.1"));
  EXPECT_EQ(err.str(), "");
}

// An append that a power loss left in the journal (it reached the disk; the journal's removal did
// not) is undone by the next run that writes, once it holds the lock and before its backup.
TEST_F(DataDirectoryTest, AnOperationACrashCutShortIsUndoneBeforeTheBackup) {
  auto append = [] {
    dos::TextFile file("MONTHCUR", dos::TextFile::Mode::kAppend);
    file.Write(1);
  };
  env().Put("/data/MONTHCUR", ".5\r\n\x1A");
  env().ResetCalls();
  append();
  std::uint64_t removal = 0;
  for (std::size_t n = 0; n < env().Calls().size(); ++n) {
    if (env().Calls()[n].op == "remove") removal = n + 1;
  }
  env().Put("/data/MONTHCUR", ".5\r\n\x1A");
  env().ResetCalls();
  env().CrashAt(removal);
  append();
  env().Restart();
  ASSERT_TRUE(env().Exists("/data/.kolvandra-journal"));

  std::ostringstream err;
  EXPECT_EQ(Open(false, err), std::nullopt);
  EXPECT_TRUE(env().Exists("/data/.kolvandra-journal")) << "a reading tool changes nothing";
  console::dos::disk().locks.clear();
  EXPECT_EQ(Open(true, err), std::nullopt);
  EXPECT_FALSE(env().Exists("/data/.kolvandra-journal"));
  EXPECT_EQ(env().Get("/data/backups/20260102-030405/MONTHCUR"), ".5\r\n\x1A");
  EXPECT_EQ(err.str(), "");
}

TEST_F(DataDirectoryTest, LeftoversAreClearedOnlyInDirectoriesTheRunLocked) {
  // Drive C: is another data directory's, which this run does not use and has not locked.
  env().Put("/shared-c/.kolvandra-tmp-BACKREVW.DTA.77.1", "another copy's, maybe");
  console::dos::disk().drive_directories[2] = "/shared-c";
  env().Put("/data/.kolvandra-tmp-PREVDATA.77.1", "left by a crash");
  std::ostringstream err;
  EXPECT_EQ(Open(true, err), std::nullopt);
  EXPECT_FALSE(env().Exists("/data/.kolvandra-tmp-PREVDATA.77.1"));
  EXPECT_TRUE(env().Exists("/shared-c/.kolvandra-tmp-BACKREVW.DTA.77.1"));
}

TEST_F(DataDirectoryTest, AReadingToolMakesNoBackupAndClearsNothing) {
  data_.Write("MONTHCUR", ".5\r\n\x1A");
  env().Put("/data/.kolvandra-tmp-PREVDATA.77.1", "left by a crash");
  std::ostringstream err;
  EXPECT_EQ(Open(false, err), std::nullopt);
  EXPECT_FALSE(env().Exists("/data/backups"));
  EXPECT_TRUE(env().Exists("/data/.kolvandra-tmp-PREVDATA.77.1"));
  EXPECT_FALSE(env().Exists("/data/.kolvandra.lock"));
}

TEST_F(DataDirectoryTest, AFailedBackupIsSaidAndTheRunGoesOn) {
  data_.Write("MONTHCUR", ".5\r\n\x1A");
  env().FailNext("mkdir", ENOSPC);
  std::ostringstream err;
  EXPECT_EQ(Open(true, err), std::nullopt);
  EXPECT_EQ(err.str(),
            "kolvandra: no backup made: backups/20260102-030405: No space left on device\n");
}

TEST_F(DataDirectoryTest, ADirectoryInUseEndsTheRunBeforeTheBackup) {
  data_.Write("MONTHCUR", ".5\r\n\x1A");
  env().HoldLock("/data/.kolvandra.lock", 4711);
  std::ostringstream err;
  EXPECT_EQ(Open(true, err), 1);
  EXPECT_EQ(err.str(), "kolvandra: the data directory /data is in use by process 4711\n");
  EXPECT_FALSE(env().Exists("/data/backups"));
}

TEST_F(DataDirectoryTest, TheDriveOfTheBackReviewIsLockedBeforeTheBackup) {
  data_.Write("PREVDATA", "\"2026\",\"01\",\"01\",1,\"b:backrevw.dta\",5,14,11,15,1\r\n\x1A");
  // Two data directories share drive B: a copy on the other one holds it.
  env().MakeDirectories("/shared-b");
  console::dos::disk().drive_directories[1] = "/shared-b";
  env().Put("/shared-b/.kolvandra.lock", "");
  env().HoldLock("/shared-b/.kolvandra.lock", 4711);
  std::ostringstream err;
  EXPECT_EQ(Open(true, err), 1);
  EXPECT_EQ(err.str(),
            "kolvandra: the directory of drive B: /shared-b is in use by process 4711\n");
  EXPECT_FALSE(env().Exists("/data/backups"));

  // Free, it is locked with the data directory, each in a lock file of its own.
  env().HoldLock("/shared-b/.kolvandra.lock", 0);
  NewTestMachine();
  machine().SetDataDirectory(data_.path());
  console::dos::disk().drive_directories[1] = "/shared-b";
  std::ostringstream again;
  EXPECT_EQ(Open(true, again), std::nullopt);
  EXPECT_EQ(console::dos::disk().locks.size(), 2u);
  env().SetProcessId(4711);
  std::string holder;
  env::Env::Handle other = -1;
  EXPECT_EQ(env().Lock("/shared-b/.kolvandra.lock", env::Env::LockMode::kExclusive, other, holder),
            EAGAIN);
  EXPECT_EQ(holder, "process 4242");
}

TEST(BackupName, IsTheTimeOfTheStart) {
  std::tm time{};
  time.tm_year = 2026 - 1900;
  time.tm_mon = 0;
  time.tm_mday = 2;
  time.tm_hour = 3;
  time.tm_min = 4;
  time.tm_sec = 5;
  EXPECT_EQ(BackupName(time), "20260102-030405");
}

TEST(StandardErrorLine, EveryByteFromAFileIsVisibleText) {
  struct Case {
    std::string bytes;
    std::string shown;
  };
  for (const Case& c : std::vector<Case>{
           {"PREVDATA: input past end of file", "PREVDATA: input past end of file"},
           {"\x1b]2;PWNED\x07", "\\x1B]2;PWNED\\x07"},
           {"last day \"\x1b[2J\" is too large", "last day \"\\x1B[2J\" is too large"},
           {std::string("a\0b", 3), "a\\x00b"},
           {"\r\n\t\x7f", "\\x0D\\x0A\\x09\\x7F"},
           {"caf\xc3\xa9 \x82", "caf\\xC3\\xA9 \\x82"},
           {" ~", " ~"},
       }) {
    EXPECT_EQ(VisibleText(c.bytes), c.shown);
  }
  std::ostringstream err;
  ReportLine(err, "B:\x1b]2;X\x07: bad file name");
  EXPECT_EQ(err.str(), "kolvandra: B:\\x1B]2;X\\x07: bad file name\n");
}

}  // namespace
}  // namespace launcher
