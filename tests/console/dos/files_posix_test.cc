// The file layer on the real file system: symbolic links, permission bits, the mode of new
// files, and the order of the calls behind a rewrite.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/dos/files.h"
#include "console/env/posix_env.h"
#include "console/pc/errors.h"
#include "console/pc/machine.h"
#include "tests/console/dos/record_bytes.h"
#include "tests/support/failure_fixtures.h"
#include "tests/support/headless.h"

namespace console::dos {
namespace {

namespace fs = std::filesystem;

// A fresh data directory on the real file system for each test, and a handler that records every
// failure and gives up (or does what `decide_` says).
class PosixFilesTest : public test_support::RealDataDirTest {
 protected:
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string Bytes(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  void Link(const std::string& name, const std::string& target) {
    fs::create_symlink(target, dir_ / name);
  }
  unsigned ModeOf(const std::string& name) {
    return static_cast<unsigned>(fs::status(dir_ / name).permissions());
  }
  // Every temporary file under the data directory, sub-directories included.
  std::vector<std::string> Temporaries() {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      std::string name = entry.path().filename().string();
      if (name.starts_with(".kolvandra-tmp-")) found.push_back(fs::relative(entry, dir_).string());
    }
    return found;
  }
};

// A user's symbolic link to a data file stays a link: the file it leads to is rewritten.
TEST_F(PosixFilesTest, RewriteThroughASymbolicLinkReplacesTheFileItLeadsTo) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, link target
    std::string file;                                        // where the links lead
    bool exists;
  };
  fs::create_directories(dir_ / "sub");
  fs::create_directories(dir_ / "elsewhere");
  for (const Case& c : std::vector<Case>{
           {"a link beside its file", {{"PREVDATA", "prev.real"}}, "prev.real", true},
           {"a relative link into a sub-directory", {{"PREVDATA", "sub/prev"}}, "sub/prev", true},
           {"an absolute link",
            {{"PREVDATA", (dir_ / "elsewhere/p").string()}},
            "elsewhere/p",
            true},
           {"a chain whose second link counts from its own directory",
            {{"PREVDATA", "sub/hop"}, {"sub/hop", "final"}},
            "sub/final",
            true},
           {"a dangling link", {{"PREVDATA", "sub/new"}}, "sub/new", false}}) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, target] : c.links) Link(name, target);
    if (c.exists) Put(c.file, "\"old\"\r\n\x1A");

    TextFile file("PREVDATA", TextFile::Mode::kOutput);
    file.Write("new");
    // The new file is written beside the one it replaces, so that a rename can put it there.
    std::vector<std::string> beside = Temporaries();
    ASSERT_EQ(beside.size(), 1u);
    EXPECT_EQ(fs::path(beside[0]).parent_path(), fs::path(c.file).parent_path());
    file.Close();

    for (const auto& [name, target] : c.links) {
      ASSERT_TRUE(fs::is_symlink(dir_ / name)) << name;
      EXPECT_EQ(fs::read_symlink(dir_ / name), target) << name;
    }
    EXPECT_FALSE(fs::is_symlink(dir_ / c.file));
    EXPECT_EQ(Bytes(c.file), "\"new\"\r\n\x1A");
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
    TextFile in("PREVDATA", TextFile::Mode::kInput);
    EXPECT_EQ(in.ReadText(), "new");
    EXPECT_TRUE(failures_.empty());
    for (const auto& [name, target] : c.links) fs::remove(dir_ / name);
    fs::remove(dir_ / c.file);
  }
}

// The kernel cuts a write short where it reaches the process's file size limit, as a full disk
// does where the space ends: it writes what fits, and the next write fails (EFBIG, a device
// error here). An append cut short so is undone at once, on the real file.
TEST_F(PosixFilesTest, AnAppendTheKernelCutsShortIsUndoneAtOnce) {
  std::string month;
  while (month.size() < 4090) month += ".5\r\n";
  month += '\x1A';
  Put("MONTHCUR", month);
  const std::string back(16 * 256, 'r');
  Put("BACKREVW.DTA", back);
  struct sigaction ignore = {}, old_action = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old_action);
  rlimit old_limit = {};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  auto limit = [&](rlim_t bytes) {
    const rlimit cut = {bytes, old_limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cut), 0);
  };
  limit(month.size() + 3);  // three bytes of ".6666667\r\n" fit where the end mark stood
  {
    TextFile file("MONTHCUR", TextFile::Mode::kAppend);
    file.Write(2.f / 3);
  }
  limit(back.size() + 100);
  RecordFile("BACKREVW.DTA").Put(17, std::string(256, 'v'));
  setrlimit(RLIMIT_FSIZE, &old_limit);
  sigaction(SIGXFSZ, &old_action, nullptr);
  EXPECT_EQ(Bytes("MONTHCUR"), month);
  EXPECT_EQ(Bytes("BACKREVW.DTA"), back);
  EXPECT_EQ(Errors(), (std::vector<int>{kDeviceIoError, kDeviceIoError}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"BACKREVW.DTA", "MONTHCUR"}));
}

TEST_F(PosixFilesTest, LinksThatNeverEndAreADeviceError) {
  // The system follows 40 links in a row and no more.
  Put("target", "\"old\"\r\n\x1A");
  for (int i = 0; i < 41; ++i) Link("L" + std::to_string(i), "L" + std::to_string(i + 1));
  Link("L41", "target");
  {
    TextFile file("L2",
                  TextFile::Mode::kOutput);  // L2 to L41: 40 links
    file.Write("new");
    file.Close();
    EXPECT_EQ(Bytes("target"), "\"new\"\r\n\x1A");
    EXPECT_TRUE(failures_.empty());
  }
  Link("SELF", "SELF");
  Link("PING", "PONG");
  Link("PONG", "PING");
  for (const char* name : {"L1", "SELF", "PING"}) {
    SCOPED_TRACE(name);
    failures_.clear();
    TextFile file(name, TextFile::Mode::kOutput);
    file.Write("lost");
    file.Close();
    EXPECT_EQ(Errors(), (std::vector<int>{kDeviceIoError, kBadFileNumber}));
    EXPECT_EQ(failures_[0].detail, "Too many levels of symbolic links");
    EXPECT_TRUE(fs::is_symlink(dir_ / name));
  }
  EXPECT_EQ(Bytes("target"), "\"new\"\r\n\x1A");
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

// Appends and record files are written in place; deleting leaves the link for the file made
// again.
TEST_F(PosixFilesTest, AppendsRecordFilesAndDeletionFollowLinks) {
  fs::create_directories(dir_ / "keep");
  Put("keep/monthcur", ".5\r\n\x1A");
  Link("MONTHCUR", "keep/monthcur");
  Link("YEARCUR", "keep/yearcur");  // dangling
  Put("keep/back", Record('a'));
  Link("BACKREVW.DTA", "keep/back");
  Link("NEW.DTA", "keep/new");  // dangling
  for (const char* name : {"MONTHCUR", "YEARCUR"}) {
    TextFile file(name, TextFile::Mode::kAppend);
    file.Write(.25f);
    file.Close();
  }
  for (const char* name : {"BACKREVW.DTA", "NEW.DTA"}) {
    RecordFile file(name);
    file.Put(2, Record('b'));
    file.Close();
  }
  EXPECT_EQ(Bytes("keep/monthcur"), ".5\r\n.25\r\n\x1A");
  EXPECT_EQ(Bytes("keep/yearcur"), ".25\r\n\x1A");
  EXPECT_EQ(Bytes("keep/back"), Record('a') + Record('b'));
  EXPECT_EQ(Bytes("keep/new"), Record('\0') + Record('b'));

  // The month's file goes and is begun again where the link leads.
  EXPECT_TRUE(FileExists("MONTHCUR"));
  Kill("MONTHCUR");
  EXPECT_FALSE(fs::exists(dir_ / "keep/monthcur"));
  EXPECT_FALSE(FileExists("MONTHCUR"));
  {
    TextFile file("MONTHCUR", TextFile::Mode::kAppend);
    file.Write(1.f);
  }
  EXPECT_EQ(Bytes("keep/monthcur"), "1\r\n\x1A");
  Kill("MONTHCUR");
  Kill("MONTHCUR");  // the link leads nowhere now
  EXPECT_EQ(Errors(), std::vector<int>{kFileNotFound});

  for (const char* name : {"MONTHCUR", "YEARCUR", "BACKREVW.DTA", "NEW.DTA"}) {
    EXPECT_TRUE(fs::is_symlink(dir_ / name)) << name;
  }
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"BACKREVW.DTA", "MONTHCUR", "NEW.DTA", "YEARCUR", "keep"}));
}

// Sets the umask for one test and puts the old one back.
class Umask {
 public:
  explicit Umask(mode_t mask) : saved_(umask(mask)) {}
  ~Umask() { umask(saved_); }

 private:
  mode_t saved_;
};

TEST_F(PosixFilesTest, RewrittenFileKeepsItsPermissionBits) {
  Umask mask(022);
  fs::create_directories(dir_ / "sub");
  Link("CURFILE.DTA", "sub/cur");
  for (unsigned mode : {0600u, 0640u, 0604u, 0751u, 0666u}) {
    SCOPED_TRACE(mode);
    for (const char* file : {"PREVDATA", "sub/cur"}) {
      Put(file, "\"old\"\r\n\x1A");
      fs::permissions(dir_ / file, static_cast<fs::perms>(mode));
    }
    for (const char* name : {"PREVDATA", "CURFILE.DTA"}) {
      TextFile file(name, TextFile::Mode::kOutput);
      file.Write("new");
      file.Close();
    }
    EXPECT_EQ(Bytes("PREVDATA"), "\"new\"\r\n\x1A");
    EXPECT_EQ(ModeOf("PREVDATA"), mode);
    EXPECT_EQ(Bytes("sub/cur"), "\"new\"\r\n\x1A");
    EXPECT_EQ(ModeOf("sub/cur"), mode);
    // Appends and record files are written in place and keep their bits too.
    {
      TextFile file("PREVDATA", TextFile::Mode::kAppend);
      file.Write(1);
    }
    { RecordFile("PREVDATA").Put(3, Record('r')); }
    EXPECT_EQ(ModeOf("PREVDATA"), mode);
  }
  EXPECT_TRUE(failures_.empty());
}

TEST_F(PosixFilesTest, NewFileGetsTheUsualModeUnderTheUmask) {
  fs::create_directories(dir_ / "sub");
  for (mode_t mask : {022, 077, 002, 027}) {
    SCOPED_TRACE(mask);
    Umask set(mask);
    Link("LINKED", "sub/linked");  // dangling
    {
      TextFile file("PREVDATA", TextFile::Mode::kOutput);
      file.Write(1);
      TextFile linked("LINKED", TextFile::Mode::kOutput);
      linked.Write(1);
      TextFile append("MONTHCUR", TextFile::Mode::kAppend);
      append.Write(1);
      RecordFile record("BACKREVW.DTA");
    }
    for (const char* name : {"PREVDATA", "sub/linked", "MONTHCUR", "BACKREVW.DTA"}) {
      EXPECT_EQ(ModeOf(name), 0666u & ~mask) << name;
      fs::remove(dir_ / name);
    }
    fs::remove(dir_ / "LINKED");
  }
  EXPECT_TRUE(failures_.empty());
}

}  // namespace
}  // namespace console::dos
namespace console::dos {
namespace {

// Every call that changes or flushes the disk, as "call name", in the order they were made.
class CallOrderTest : public PosixFilesTest {
 protected:
  void SetUp() override {
    PosixFilesTest::SetUp();
    env_->trace = [this](std::string_view call, const std::string& path) {
      std::string name = fs::path(path).filename().string();
      if (name.starts_with(".kolvandra-tmp-")) name = "temporary";
      if (path == dir_.string()) name = "directory";
      calls_.push_back(std::string(call) + " " + name);
    };
  }
  std::vector<std::string> calls_;
};

// A rewrite is whole or not at all only if the new bytes are on the disk before the rename puts
// them in place, and the rename is on the disk before the program goes on.
TEST_F(CallOrderTest, ARewriteFlushesTheNewFileThenRenamesThenFlushesTheDirectory) {
  Put("PREVDATA", "\"old\"\r\n\x1A");
  TextFile file("PREVDATA", TextFile::Mode::kOutput);
  file.Write("new");
  file.Close();
  EXPECT_EQ(calls_, (std::vector<std::string>{
                        "open temporary", "fchmod temporary", "write temporary", "write temporary",
                        "fsync temporary", "rename PREVDATA", "fsync-dir directory"}));
  EXPECT_EQ(Bytes("PREVDATA"), "\"new\"\r\n\x1A");
}

// An append is undone after a crash unless it was flushed whole: what undoes it is in the journal,
// flushed with its name, before the file changes, and the journal goes once the file is flushed.
TEST_F(CallOrderTest, AnAppendAndARecordWriteAreJournalledAndFlushedWhenClosed) {
  Put("MONTHCUR", ".5\r\n\x1A");
  const std::vector<std::string> journal = {"open .kolvandra-journal", "write .kolvandra-journal",
                                            "fsync .kolvandra-journal", "fsync-dir directory"};
  const std::vector<std::string> journal_gone = {"unlink .kolvandra-journal",
                                                 "fsync-dir directory"};
  auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  {
    TextFile file("MONTHCUR", TextFile::Mode::kAppend);
    file.Write(1);
  }
  // The new lines and the end mark in one write.
  EXPECT_EQ(calls_, join({{"open MONTHCUR"},
                          journal,
                          {"write MONTHCUR", "ftruncate MONTHCUR", "fsync MONTHCUR"},
                          journal_gone}));
  calls_.clear();
  {
    RecordFile file("BACKREVW.DTA");
    file.Put(1, Record('v'));
  }
  // A file the program makes is flushed from its directory before anything is put in it.
  EXPECT_EQ(calls_, join({{"open BACKREVW.DTA", "fsync-dir directory"},
                          journal,
                          {"write BACKREVW.DTA", "fsync BACKREVW.DTA"},
                          journal_gone}));
  EXPECT_FALSE(fs::exists(dir_ / ".kolvandra-journal"));
}

}  // namespace
}  // namespace console::dos
namespace console::dos {
namespace {

// A FIFO is never opened and waited on, nor a device read to its end: refused at once.
TEST_F(PosixFilesTest, DataFileThatIsNotARegularFileIsRefusedAtOnce) {
  ASSERT_EQ(std::system(("mkfifo '" + (dir_ / "PREVDATA").string() + "'").c_str()), 0);
  Link("CURFILE.DTA", "/dev/zero");
  fs::create_directory(dir_ / "MONTHCUR");
  for (const char* name : {"PREVDATA", "CURFILE.DTA", "MONTHCUR"}) {
    SCOPED_TRACE(name);
    failures_.clear();
    TextFile in(name, TextFile::Mode::kInput);
    EXPECT_FALSE(in.IsOpen());
    TextFile append(name, TextFile::Mode::kAppend);
    EXPECT_FALSE(append.IsOpen());
    RecordFile record(name);
    EXPECT_FALSE(record.IsOpen());
    EXPECT_EQ(Errors(), (std::vector<int>{kDeviceIoError, kDeviceIoError, kDeviceIoError}));
    EXPECT_NE(failures_[0].detail.find("is not a regular file"), std::string::npos);
  }
}

}  // namespace
}  // namespace console::dos
