// The promises about links, owners and locks on the real kernel: a removal inside a directory
// follows no link, a lock file is never followed and a reading run makes none, a lock excludes
// another process, a data file that is another user's link is refused, a hard link and a file's
// time of change.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/dos/disk.h"
#include "console/dos/files.h"
#include "console/dos/locks.h"
#include "console/env/posix_env.h"
#include "console/pc/errors.h"
#include "console/pc/machine.h"
#include "tests/support/failure_fixtures.h"

namespace console::dos {
namespace {

namespace fs = std::filesystem;

// A user that owns nothing on the machine: the "other user" of these tests (run as root).
constexpr uid_t kOtherUser = 12345;

// Put and Bytes work through the standard library rather than env_, so a test's set-up and its
// checks do not lean on the calls being tested. Both follow links, as plain streams do, and that
// is why contents are checked by the path of the target.
class PosixOwnFilesTest : public test_support::RealDataDirTest {
 protected:
  void Put(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A file that cannot be opened reads as an empty string, so expecting non-empty bytes also
  // proves that the file still exists.
  static std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // What a child process gets from the lock on `path` in `mode`: 0 or the errno.
  static int LockInChild(const std::string& path, env::Env::LockMode mode) {
    // The lock is tried from a real second process with an environment of its own. Waiting for it
    // to exit means any lock it got is gone before the caller's next step.
    const pid_t child = fork();
    if (child == 0) {
      env::PosixEnv env;
      env::Env::Handle handle;
      std::string holder;
      const int error = env.Lock(path, mode, handle, holder);
      // _exit ends the child without running the test framework's teardown or flushing buffers
      // copied from the parent. An EAGAIN whose holder is not this parent becomes 99, so a test
      // that expects EAGAIN checks the reported holder as well.
      _exit(error == EAGAIN && holder != "process " + std::to_string(getppid()) ? 99 : error);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal gives -1, which matches no errno and so fails every comparison.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(PosixOwnFilesTest, ARemovalInsideADirectoryFollowsNoLink) {
  const fs::path outside = dir_ / "outside";
  Put(outside / "THESIS.TXT", "years of work");
  Put(dir_ / "data/backups/20200102-000000/PREVDATA", "a backup");
  // Three places for a link: the removed directory itself, a subdirectory of a real one, and a
  // file in it.
  fs::create_directory_symlink(outside, dir_ / "data/backups/20200101-000000");
  fs::create_directory_symlink(outside, dir_ / "data/backups/20200102-000000/A");
  fs::create_symlink(outside / "THESIS.TXT", dir_ / "data/backups/20200102-000000/BV.DTA");
  const std::string data = (dir_ / "data").string();
  RemoveTree(*env_, data, "backups/20200101-000000");
  RemoveTree(*env_, data, "backups/20200102-000000");
  EXPECT_EQ(Bytes(outside / "THESIS.TXT"), "years of work");
  // The links themselves must be gone, not just skipped. The plain remove below also needs the
  // directory empty.
  EXPECT_TRUE(fs::is_empty(dir_ / "data/backups"));

  // A folder on the way that is a link is not entered.
  fs::remove(dir_ / "data/backups");
  fs::create_directory_symlink(outside, dir_ / "data/backups");
  // This file can be reached as backups/20200103-000000/PREVDATA through the link, so a removal
  // that entered backups would delete it.
  Put(outside / "20200103-000000/PREVDATA", "not ours");
  std::vector<env::Env::Entry> entries;
  EXPECT_EQ(env_->ListInside(data, "backups", entries), ENOTDIR);
  RemoveTree(*env_, data, "backups/20200103-000000");
  EXPECT_EQ(Bytes(outside / "20200103-000000/PREVDATA"), "not ours");
}

TEST_F(PosixOwnFilesTest, ALockFileIsNeverFollowedAndAReaderMakesNone) {
  const std::string lock = (dir_ / ".kolvandra.lock").string();
  env::Env::Handle handle = -1;
  std::string holder;
  EXPECT_EQ(env_->Lock(lock, env::Env::LockMode::kShared, handle, holder), ENOENT);
  EXPECT_FALSE(fs::exists(lock));

  // The link dangles on purpose: an open that followed it while creating would make the target,
  // which is checked for below.
  fs::create_symlink(dir_ / "made-by-the-lock", lock);
  EXPECT_EQ(env_->Lock(lock, env::Env::LockMode::kExclusive, handle, holder), ELOOP);
  EXPECT_EQ(env_->Lock(lock, env::Env::LockMode::kShared, handle, holder), ELOOP);
  EXPECT_FALSE(fs::exists(dir_ / "made-by-the-lock"));
  fs::remove(lock);
  // A FIFO is neither a link nor a regular file, and a plain open for one direction can wait for
  // the other end; the lock has to return an error instead.
  ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0);
  EXPECT_EQ(env_->Lock(lock, env::Env::LockMode::kExclusive, handle, holder), EINVAL);
}

TEST_F(PosixOwnFilesTest, ALockExcludesAnotherProcessAsItsModeSays) {
  const std::string lock = (dir_ / ".kolvandra.lock").string();
  // The file is made first because a shared lock makes none and would return ENOENT.
  Put(lock, "");
  env::Env::Handle handle = -1;
  std::string holder;
  ASSERT_EQ(env_->Lock(lock, env::Env::LockMode::kShared, handle, holder), 0);
  EXPECT_EQ(LockInChild(lock, env::Env::LockMode::kShared), 0);
  EXPECT_EQ(LockInChild(lock, env::Env::LockMode::kExclusive), EAGAIN);
  // The shared lock is given up before the exclusive one is taken, so the second half starts with
  // nothing held.
  env_->Unlock(handle);
  ASSERT_EQ(env_->Lock(lock, env::Env::LockMode::kExclusive, handle, holder), 0);
  EXPECT_EQ(LockInChild(lock, env::Env::LockMode::kShared), EAGAIN);
  EXPECT_EQ(LockInChild(lock, env::Env::LockMode::kExclusive), EAGAIN);
}

TEST_F(PosixOwnFilesTest, ADirectoryWhereNoLockFileCanBeMadeRefusesTheRun) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  // Another user may append to a data file here, but make no file: never an unlocked run.
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  Put(dir_ / "MONTHCUR", ".5\r\n\x1a");
  fs::permissions(dir_ / "MONTHCUR", fs::perms::all);
  const std::string expected = "cannot lock the data directory " + dir_.string() + ": " +
                               dir_.string() + "/.kolvandra.lock: Permission denied";
  // Dropping root cannot be taken back, so it happens in a child and the test process keeps its
  // rights for the other tests.
  const pid_t child = fork();
  if (child == 0) {
    // The group goes first: once the user is no longer root, the process may not change its group.
    if (setresgid(kOtherUser, kOtherUser, kOtherUser) != 0 ||
        setresuid(kOtherUser, kOtherUser, kOtherUser) != 0)
      _exit(2);
    // The fork copied the parent's disk state. Clearing the locks makes the child start with none
    // held, and the changes stay in the child.
    Disk& d = disk();
    d.locking = Disk::Locking::kExclusive;
    d.locks.clear();
    _exit(LockDirectory(dir_.string(), "the data directory " + dir_.string()) == expected ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Exit code 1 means another message and 2 a failed change of user; on Linux the printed raw
  // status shows them as 256 and 512.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(fs::exists(dir_ / ".kolvandra.lock"));
}

TEST_F(PosixOwnFilesTest, ADataFileThatIsAnotherUsersLinkIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  const fs::path system_file = dir_ / "etc/passwd";
  Put(system_file, "root:x:0:0::/root:/bin/sh\n");
  fs::create_symlink(system_file, dir_ / "CURFILE.DTA");
  // The user's own link to the user's own file is followed.
  EXPECT_TRUE(FileExists("CURFILE.DTA"));
  EXPECT_TRUE(failures_.empty());

  // lchown changes the owner of the link itself; chown would follow it and change the target.
  ASSERT_EQ(lchown((dir_ / "CURFILE.DTA").c_str(), kOtherUser, kOtherUser), 0);
  EXPECT_FALSE(FileExists("CURFILE.DTA"));
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_EQ(failures_[0].error, kBadFileName);
  EXPECT_EQ(failures_[0].detail,
            (dir_ / "CURFILE.DTA").string() + " is a symbolic link of user 12345");

  // Now the other way round: the link is root's again and its target belongs to the other user, so
  // the refusal must come from the target's owner.
  ASSERT_EQ(lchown((dir_ / "CURFILE.DTA").c_str(), 0, 0), 0);
  ASSERT_EQ(chown(system_file.c_str(), kOtherUser, kOtherUser), 0);
  failures_.clear();
  TextFile rewrite("CURFILE.DTA", TextFile::Mode::kOutput);
  EXPECT_FALSE(rewrite.IsOpen());
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_EQ(failures_[0].detail, (dir_ / "CURFILE.DTA").string() + " leads to " +
                                     system_file.string() + " of user 12345");
  // Opening for output could have emptied the file, so unchanged bytes show that the refusal came
  // before any truncation.
  EXPECT_EQ(Bytes(system_file), "root:x:0:0::/root:/bin/sh\n");
}

TEST_F(PosixOwnFilesTest, AHardLinkIsTheSameFileAndATimeOfChangeIsKept) {
  Put(dir_ / "a", "bytes");
  env::Env::Handle handle = -1;
  env::FileInfo opened;
  ASSERT_EQ(env_->Open((dir_ / "a").string(), env::Env::OpenMode::kUpdate, handle, &opened), 0);
  // The low digits are not zero, so a time kept in coarser steps fails the exact comparison below.
  constexpr std::int64_t kTime = 1700000000123456789;
  EXPECT_EQ(env_->SetModified(handle, kTime), 0);
  env_->Close(handle);
  ASSERT_EQ(env_->Link((dir_ / "a").string(), (dir_ / "b").string()), 0);
  env::FileInfo a, b;
  ASSERT_EQ(env_->Stat((dir_ / "a").string(), a), 0);
  ASSERT_EQ(env_->LinkStat((dir_ / "b").string(), b), 0);
  EXPECT_TRUE(SameFile(a, b));
  // opened was filled before the time was set and the second name made, so the match cannot depend
  // on either.
  EXPECT_TRUE(SameFile(a, opened));
  // The time was set through a handle on a and is read here through b, since both names share one
  // inode.
  EXPECT_EQ(b.modified, kTime);
  // An existing name is not replaced, even when it already is the same file.
  EXPECT_EQ(env_->Link((dir_ / "a").string(), (dir_ / "b").string()), EEXIST);
}

}  // namespace
}  // namespace console::dos
