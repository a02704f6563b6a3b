// The data directory as a run opens it: the lock that keeps a second copy off it, the backup
// before anything is written, the leftovers cleared after it; and the standard-error line that
// shows every byte read from a file as visible text.
#include "console/launcher/data_directory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "console/dos/text_file.h"
#include "console/env/memory_env.h"
#include "console/pc/cp437.h"
#include "console/pc/errors.h"
#include "console/pc/machine.h"
#include "tests/support/headless.h"
#include "tests/support/program_fixture.h"

namespace console {
namespace {

// Runs LockDataDirectory and OpenDataDirectory on the in-memory file system, then checks
// BackupName, VisibleText and ReportLine on plain values. SetUp points the machine at the test's
// directory, and a test places files, lock holders or failures through env() before it makes the
// call. The backups handed to OpenDataDirectory are plain functions with no fixture to reach, so
// two of them report through the global backup_saw, which a test clears before it counts on it. An
// empty optional from OpenDataDirectory lets the run go on; a number ends it.
class DataDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override { machine().data_directory = data_.path(); }
  MemoryEnv& env() { return TestMemoryEnv(); }

  test_support::DataDir data_;
};

TEST_F(DataDirectoryTest, ASecondCopyIsRefusedNamingTheHolder) {
  Env::Handle first = -1;
  EXPECT_EQ(LockDataDirectory(env(), "/data", first), "");
  EXPECT_TRUE(env().Exists("/data/.kolvandra.lock"));

  // Process 0 means no holder: this frees the lock just taken, so that the next line can give it
  // to process 4711.
  env().HoldLock("/data/.kolvandra.lock", 0);
  env().HoldLock("/data/.kolvandra.lock", 4711);
  Env::Handle second = -1;
  EXPECT_EQ(LockDataDirectory(env(), "/data", second),
            "the data directory /data is in use by process 4711");
  EXPECT_EQ(second, -1);
  // Released when its holder ends, however it ends.
  env().HoldLock("/data/.kolvandra.lock", 0);
  EXPECT_EQ(LockDataDirectory(env(), "/data", second), "");
}

TEST_F(DataDirectoryTest, LockFailures) {
  struct Case {
    const char* name;
    int error;
    // Decides between the two EACCES cases: without a lock file the run may go on, with one it is
    // refused.
    bool lock_file_exists;
    // The expected result; an empty one lets the run go on although no lock was taken.
    std::string line;
  };
  for (const Case& c : std::vector<Case>{
           // Nothing can be written there, so nothing this run does can undo another's work:
           // the program's own message says what is wrong.
           {"read-only file system", EROFS, true, ""},
           {"no lock file can be made", EACCES, false, ""},
           {"missing directory", ENOENT, false, ""},
           // Another user's lock file, whose copy may be running.
           {"a lock file this user cannot open", EACCES, true,
            "cannot lock the data directory /data: /data/.kolvandra.lock: Permission denied"},
           {"input/output error", EIO, false,
            "cannot lock the data directory /data: /data/.kolvandra.lock: Input/output error"},
       }) {
    // Each case starts afresh, or the lock file put there for the first would still be present in
    // the second, which needs it missing.
    UseTestEnv(nullptr);
    NewTestMachine();
    env().MakeDirectories("/data");
    if (c.lock_file_exists) env().Put("/data/.kolvandra.lock", "");
    env().FailNext("lock", c.error);
    Env::Handle handle = -1;
    EXPECT_EQ(LockDataDirectory(env(), "/data", handle), c.line) << c.name;
  }
}

// The steps the test's backup saw.
std::vector<std::string> backup_saw;

// Adds three entries a call, so a backup made twice would show as six. "locked" goes by the lock
// file's presence alone.
bool RecordingBackup(const std::string& name, std::string* /*problem*/) {
  MemoryEnv& env = TestMemoryEnv();
  backup_saw.push_back(name);
  backup_saw.push_back(env.Exists("/data/.kolvandra.lock") ? "locked" : "unlocked");
  backup_saw.push_back(env.Exists("/data/.kolvandra-tmp-PREVDATA.77.1") ? "leftover there"
                                                                        : "leftover cleared");
  return true;
}

bool FailingBackup(const std::string& /*name*/, std::string* problem) {
  *problem = "backups: No space left on device";
  // False marks the failure; the text in `problem` ends up behind "no backup made: " on standard
  // error.
  return false;
}

TEST_F(DataDirectoryTest, TheBackupComesAfterTheLockAndBeforeAnythingIsCleared) {
  // The name carries the process number 77, which is not marked as running here, so the file
  // counts as a leftover.
  env().Put("/data/.kolvandra-tmp-PREVDATA.77.1", "left by a crash");
  backup_saw.clear();
  std::ostringstream err;
  Env::Handle lock = -1;
  EXPECT_EQ(OpenDataDirectory(true, &RecordingBackup, "20260102-030405", lock, err), std::nullopt);
  EXPECT_EQ(backup_saw, (std::vector<std::string>{"20260102-030405", "locked", "leftover there"}));
  // The backup still saw this file, so it was cleared after the backup returned.
  EXPECT_FALSE(env().Exists("/data/.kolvandra-tmp-PREVDATA.77.1"));
  EXPECT_EQ(err.str(), "");
}

bool BackupSeeingTheMonthFile(const std::string& /*name*/, std::string* /*problem*/) {
  MemoryEnv& env = TestMemoryEnv();
  backup_saw.push_back(env.Exists("/data/.kolvandra-journal") ? "journal there" : "journal gone");
  // "missing" keeps a file that is gone apart from one that is empty.
  backup_saw.push_back(env.Get("/data/MONTHCUR").value_or("missing"));
  return true;
}

// An append that a power loss left in the journal (it reached the disk; the journal's removal did
// not) is undone by the next run that writes, once it holds the lock and before its backup.
TEST_F(DataDirectoryTest, AnOperationACrashCutShortIsUndoneBeforeTheBackup) {
  // The line reaches the disk when `file` is destroyed at the end of the lambda, so one call makes
  // the whole journalled append.
  auto append = [] {
    TextFile file("MONTHCUR", TextFile::Mode::kAppend);
    file.Write(1);
  };
  env().Put("/data/MONTHCUR", ".5\r\n\x1A");
  env().ResetCalls();
  // A trial run, made only to learn which call removes the journal.
  append();
  std::uint64_t removal = 0;
  for (std::size_t n = 0; n < env().Calls().size(); ++n) {
    // Calls count from 1 and the vector from 0: a removal at index 4 is call 5. The last removal
    // wins.
    if (env().Calls()[n].op == "remove") removal = n + 1;
  }
  // The same starting bytes make the second append repeat the same calls, so the number found
  // still fits.
  env().Put("/data/MONTHCUR", ".5\r\n\x1A");
  env().ResetCalls();
  // Stopping at the removal leaves both the appended line and the journal that undoes it.
  env().CrashAt(removal);
  append();
  env().Restart();
  ASSERT_TRUE(env().Exists("/data/.kolvandra-journal"));

  backup_saw.clear();
  std::ostringstream err;
  Env::Handle lock = -1;
  EXPECT_EQ(OpenDataDirectory(false, &BackupSeeingTheMonthFile, "20260102-030405", lock, err),
            std::nullopt);
  EXPECT_TRUE(env().Exists("/data/.kolvandra-journal")) << "a reading tool changes nothing";
  // The reading run took the lock too; it is given up here as if that run had ended.
  env().Unlock(lock);
  EXPECT_EQ(OpenDataDirectory(true, &BackupSeeingTheMonthFile, "20260102-030405", lock, err),
            std::nullopt);
  // Two entries, not four: the reading run made no backup. The month's file is back to .5 alone,
  // without the appended 1.
  EXPECT_EQ(backup_saw, (std::vector<std::string>{"journal gone", ".5\r\n\x1A"}));
  EXPECT_EQ(err.str(), "");
}

TEST_F(DataDirectoryTest, AReadingToolMakesNoBackupAndClearsNothing) {
  env().Put("/data/.kolvandra-tmp-PREVDATA.77.1", "left by a crash");
  backup_saw.clear();
  std::ostringstream err;
  Env::Handle lock = -1;
  EXPECT_EQ(OpenDataDirectory(false, &RecordingBackup, "20260102-030405", lock, err), std::nullopt);
  EXPECT_TRUE(backup_saw.empty());
  EXPECT_TRUE(env().Exists("/data/.kolvandra-tmp-PREVDATA.77.1"));
  // Even a run that only reads takes the lock.
  EXPECT_TRUE(env().Exists("/data/.kolvandra.lock"));
}

TEST_F(DataDirectoryTest, AFailedBackupIsSaidAndTheRunGoesOn) {
  std::ostringstream err;
  Env::Handle lock = -1;
  EXPECT_EQ(OpenDataDirectory(true, &FailingBackup, "20260102-030405", lock, err), std::nullopt);
  EXPECT_EQ(err.str(), "kolvandra: no backup made: backups: No space left on device\n");
}

TEST_F(DataDirectoryTest, ADirectoryInUseEndsTheRunBeforeTheBackup) {
  env().HoldLock("/data/.kolvandra.lock", 4711);
  backup_saw.clear();
  std::ostringstream err;
  Env::Handle lock = -1;
  // The result 1 ends the run, and the recorder stays empty because the lock is tried first.
  EXPECT_EQ(OpenDataDirectory(true, &RecordingBackup, "20260102-030405", lock, err), 1);
  EXPECT_EQ(err.str(), "kolvandra: the data directory /data is in use by process 4711\n");
  EXPECT_TRUE(backup_saw.empty());
}

TEST(BackupName, IsTheTimeOfTheStart) {
  std::tm time{};
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 0 give 202601.
  time.tm_year = 2026 - 1900;
  time.tm_mon = 0;
  time.tm_mday = 2;
  time.tm_hour = 3;
  time.tm_min = 4;
  time.tm_sec = 5;
  EXPECT_EQ(BackupName(time), "20260102-030405");
}

TEST(StandardErrorLine, MendedEveryByteFromAFileIsVisibleText) {
  struct Case {
    // A std::string, since one case holds a zero byte that would end a C string after "a".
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
    // Bytes from space to ~ stay as they are; others become \x and two capital hex digits, byte by
    // byte, so the two bytes of a UTF-8 letter give two escapes.
    EXPECT_EQ(VisibleText(c.bytes), c.shown);
  }
  std::ostringstream err;
  // Only the message is escaped: the closing line feed is added afterwards, or it would show as
  // \x0A.
  ReportLine(err, "B:\x1b]2;X\x07: bad file name");
  EXPECT_EQ(err.str(), "kolvandra: B:\\x1B]2;X\\x07: bad file name\n");
}

}  // namespace
}  // namespace console
