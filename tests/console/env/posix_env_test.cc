// What PosixEnv has beyond the contract of the interface (env_contract_test.cc): a device or FIFO
// that takes nothing is never waited for long, and every call that changes or flushes the disk is
// traced.
#include "console/env/posix_env.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "console/env/end_signal.h"

namespace console::env {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh directory and its own PosixEnv. The descriptors in fds_ stay open until
// TearDown, because a FIFO only stays full, and only keeps its reader, while they are held.
class PosixEnvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kolvandra-posix-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so the string must be writable and
    // dir_ can be taken from it only afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    for (const int fd : fds_) ::close(fd);
    fs::remove_all(dir_);
  }
  // A FIFO that is open for reading and never read, its pipe already full.
  std::string FullFifo() {
    const std::string fifo = dir_ + "/fifo";
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reading end has to come first: a non-blocking open for reading succeeds without a
    // writer, while one for writing fails with ENXIO until somebody reads.
    fds_.push_back(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
    const int filler = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    fds_.push_back(filler);
    const std::string block(4096, 'f');
    // The filler does not block, so a full pipe makes write return -1 and ends the loop. On Linux
    // a block of 4096 bytes is written whole or not at all.
    while (::write(filler, block.data(), block.size()) > 0) {
    }
    return fifo;
  }

  std::string dir_;
  std::vector<int> fds_;
  PosixEnv env_;
};

TEST_F(PosixEnvTest, AFifoNobodyHasOpenIsNotWaitedFor) {
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Env::Handle handle;
  EXPECT_EQ(env_.Open(fifo, Env::OpenMode::kAppend, handle), ENXIO);
}

TEST_F(PosixEnvTest, AppendToAFifoThatTakesNothingTimesOutOrEndsAtAnEndSignal) {
  env_.device_timeout = std::chrono::milliseconds(50);
  Env::Handle handle;
  FileInfo info;
  ASSERT_EQ(env_.Open(FullFifo(), Env::OpenMode::kAppend, handle, &info), 0);
  EXPECT_EQ(info.kind, FileKind::kOther);
  EXPECT_EQ(env_.Append(handle, "line\n"), ETIMEDOUT);
  // The signal is noted before the append starts. With a timeout of one hour, only the signal can
  // explain a prompt return, and the result is EINTR instead of ETIMEDOUT.
  NoteEndSignal(SIGTERM);
  env_.device_timeout = std::chrono::hours(1);
  EXPECT_EQ(env_.Append(handle, "line\n"), EINTR);
  // The noted signal outlives env_, so it is cleared here; a later wait in the same process would
  // otherwise end at once.
  NoteEndSignal(0);
  env_.Close(handle);
}

TEST_F(PosixEnvTest, EveryCallThatChangesOrFlushesTheDiskIsTraced) {
  std::vector<std::string> calls;
  // Only the last part of each path is recorded, since the directory's name differs from run to
  // run. A rename or link is therefore seen under its new name: a to b gives "rename b".
  env_.trace = [&](std::string_view call, const std::string& path) {
    calls.push_back(std::string(call) + " " + fs::path(path).filename().string());
  };
  Env::Handle handle, reading;
  ASSERT_EQ(env_.Open(dir_ + "/a", Env::OpenMode::kCreateNew, handle), 0);
  ASSERT_EQ(env_.WriteAt(handle, 0, "x"), 0);
  ASSERT_EQ(env_.Truncate(handle, 0), 0);
  ASSERT_EQ(env_.SetMode(handle, 0600), 0);
  ASSERT_EQ(env_.SetModified(handle, 0), 0);
  ASSERT_EQ(env_.Sync(handle), 0);
  env_.Close(handle);
  ASSERT_EQ(env_.Open(dir_ + "/a", Env::OpenMode::kRead, reading), 0);  // reads are not traced
  env_.Close(reading);
  ASSERT_EQ(env_.Open(dir_ + "/a", Env::OpenMode::kAppend, handle), 0);
  ASSERT_EQ(env_.Append(handle, "y"), 0);
  env_.Close(handle);
  ASSERT_EQ(env_.Rename(dir_ + "/a", dir_ + "/b"), 0);
  ASSERT_EQ(env_.Link(dir_ + "/b", dir_ + "/c"), 0);
  ASSERT_EQ(env_.SyncDirectory(dir_), 0);
  ASSERT_EQ(env_.Remove(dir_ + "/b"), 0);
  ASSERT_EQ(env_.MakeDirectory(dir_ + "/d"), 0);
  ASSERT_EQ(env_.RemoveDirectory(dir_ + "/d"), 0);
  ASSERT_EQ(env_.MakeDirectory(dir_ + "/e"), 0);
  // RemoveInside takes a directory and a name within it. The directory e is traced as "rmdir e"
  // and the file c as "unlink c"; c is still there because removing b took away only one of the
  // file's two links.
  ASSERT_EQ(env_.RemoveInside(dir_, "e"), 0);
  ASSERT_EQ(env_.RemoveInside(dir_, "c"), 0);
  const std::string directory = fs::path(dir_).filename().string();
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "open a", "write a", "ftruncate a", "fchmod a", "futimens a", "fsync a",
                       "open a", "write a", "rename b", "link c", "fsync-dir " + directory,
                       "unlink b", "mkdir d", "rmdir d", "mkdir e", "rmdir e", "unlink c"}));
}

}  // namespace
}  // namespace console::env
