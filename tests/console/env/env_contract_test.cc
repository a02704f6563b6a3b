// The file-system interface's contract, one set of cases run over both implementations: the
// in-memory model the tests stand on and the kernel under PosixEnv, in a scratch directory of the
// real file system. A case that passes on one and fails on the other is a place where the model
// drifted from the kernel. What only one of them has (the model's faults and crashes, the
// kernel's device timeout) is tested beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "console/env/env.h"
#include "console/env/memory_env.h"
#include "console/env/posix_env.h"

namespace console::env {
namespace {

namespace fs = std::filesystem;

using Mode = Env::OpenMode;

// With no default label, a compiler can warn when a new mode is added but not named here. The "?"
// after the switch is returned only for a value outside the enumerators.
const char* Named(Mode mode) {
  switch (mode) {
    case Mode::kRead:
      return "kRead";
    case Mode::kReadWrite:
      return "kReadWrite";
    case Mode::kUpdate:
      return "kUpdate";
    case Mode::kCreateNew:
      return "kCreateNew";
    case Mode::kCreatePrivate:
      return "kCreatePrivate";
    case Mode::kAppend:
      return "kAppend";
  }
  return "?";
}

// One implementation with an empty scratch directory to work in, and the one thing the interface
// itself never makes: a symbolic link.
class Scratch {
 public:
  // Virtual because the fixture deletes the object through a unique_ptr<Scratch>. The cleanup of
  // the real directory and of the umask sits in a derived destructor, which would otherwise not
  // run.
  virtual ~Scratch() = default;
  virtual Env& env() = 0;
  virtual void MakeSymlink(const std::string& path, const std::string& target) = 0;
  const std::string& root() const { return root_; }

 protected:
  // Set by each derived constructor and unchanged afterwards. It carries no final slash, since the
  // fixture's Path() puts one between it and a name.
  std::string root_;
};

// Each object owns a MemoryEnv of its own, so the fixed root name cannot collide with that of
// another case: a new object is a new, empty file system.
class MemoryScratch : public Scratch {
 public:
  MemoryScratch() {
    root_ = "/scratch";
    env_.MakeDirectories(root_);
  }
  Env& env() override { return env_; }
  void MakeSymlink(const std::string& path, const std::string& target) override {
    env_.PutLink(path, target);
  }

 private:
  MemoryEnv env_;
};

// The permission bits of a new file depend on the umask: the model's are those of 022.
class PosixScratch : public Scratch {
 public:
  // umask() sets the new mask and returns the old one, which is kept for the destructor. The mask
  // belongs to the whole process, so two of these objects must not overlap: the second would save
  // 022 as the "old" mask.
  PosixScratch() : umask_(::umask(022)) {
    // mkdtemp() needs the six X's at the very end and overwrites them in place with a unique
    // suffix, hence a non-const string whose buffer is passed and which then holds the real name.
    std::string pattern = (fs::temp_directory_path() / "kolvandra-env-XXXXXX").string();
    // A fatal gtest assertion returns from the function it stands in, which a constructor does not
    // allow, so a failure here ends the process instead. No test could run without the directory
    // anyway.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
  }
  ~PosixScratch() override {
    // remove_all() deletes symbolic links themselves and does not go through them, so links that a
    // test left dangling, looping or pointing elsewhere do no harm here.
    fs::remove_all(root_);
    ::umask(umask_);
  }
  Env& env() override { return env_; }
  void MakeSymlink(const std::string& path, const std::string& target) override {
    // symlink() takes the target first and the link's own path second, the reverse of this method.
    // The target is stored as text and need not exist, which is how the tests get dangling links
    // and loops.
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
  }

 private:
  mode_t umask_;
  PosixEnv env_;
};

// The parameter of the suite. It holds a factory and not an object, so that every test, and every
// call of Fresh() within one, can build a new scratch directory.
struct Implementation {
  const char* name;
  std::unique_ptr<Scratch> (*make)();
};
// gtest finds this overload by argument-dependent lookup when it prints a test's parameter.
// Without it the report would show the raw bytes of the struct.
void PrintTo(const Implementation& implementation, std::ostream* out) {
  *out << implementation.name;
}

// Adding an implementation here runs every case over it. The name also becomes the suffix of the
// test names, so it must be unique and made of letters, digits or underscores. The lambdas capture
// nothing, which lets them convert to plain function pointers.
const Implementation kImplementations[] = {
    {"MemoryEnv", [] { return std::unique_ptr<Scratch>(new MemoryScratch); }},
    {"PosixEnv", [] { return std::unique_ptr<Scratch>(new PosixScratch); }},
};

// Shared set-up for the cases. The helpers take names relative to the scratch directory and reach
// the file system through env(), apart from Symlink, which goes through the Scratch object. A case
// therefore cannot tell which implementation it runs on.
class EnvContractTest : public ::testing::TestWithParam<Implementation> {
 protected:
  void SetUp() override { Fresh(); }

  // A new, empty scratch directory (for each case of a table that changes it).
  void Fresh() {
    // The old directory must go before the new one is made. Assigning directly would construct the
    // new PosixScratch first, which would save 022 as the mask, and the old one's destructor would
    // then put back the original umask under the new object, changing the bits of the files it
    // makes.
    scratch_.reset();
    scratch_ = GetParam().make();
  }
  Env& env() { return scratch_->env(); }
  // The pieces are joined as plain text and nothing is simplified, so "f/", "a/.." and
  // "inner/../x" reach the implementation exactly as a case wrote them. The empty name stands for
  // the root itself, without a final slash.
  std::string Path(const std::string& name) const {
    return name.empty() ? scratch_->root() : scratch_->root() + "/" + name;
  }
  std::string root() const { return scratch_->root(); }

  // Opening with kCreateNew makes a name that is already there a failure, so a mistake in a test's
  // set-up shows up. A failed ASSERT leaves only this helper, and the test itself goes on.
  void Put(const std::string& name, const std::string& bytes) {
    Env::Handle handle;
    ASSERT_EQ(env().Open(Path(name), Mode::kCreateNew, handle), 0) << name;
    ASSERT_EQ(env().WriteAt(handle, 0, bytes), 0) << name;
    env().Close(handle);
  }
  void Directory(const std::string& name) { ASSERT_EQ(env().MakeDirectory(Path(name)), 0) << name; }
  void Symlink(const std::string& name, const std::string& target) {
    scratch_->MakeSymlink(Path(name), target);
  }
  // The whole of a file, through a handle of its own.
  std::string Read(const std::string& name) {
    Env::Handle handle;
    // Gives a marker in place of a failure, so that a file that cannot be opened appears as a
    // readable difference in the comparison of the bytes or of the tree.
    if (env().Open(Path(name), Mode::kRead, handle) != 0) return "(cannot open)";
    std::int64_t size = 0;
    std::string bytes;
    EXPECT_EQ(env().Size(handle, size), 0);
    EXPECT_EQ(env().ReadAt(handle, 0, static_cast<std::size_t>(size), bytes), 0);
    env().Close(handle);
    return bytes;
  }
  // Follows links, so for a link it describes the target; LinkStat below describes the link
  // itself. A failed call is recorded as a test failure, and the FileInfo is returned all the
  // same.
  FileInfo Stat(const std::string& name) {
    FileInfo info;
    EXPECT_EQ(env().Stat(Path(name), info), 0) << name;
    return info;
  }
  FileInfo LinkStat(const std::string& name) {
    FileInfo info;
    EXPECT_EQ(env().LinkStat(Path(name), info), 0) << name;
    return info;
  }
  // Expects nothing itself: used where the missing file is the point, as in StatError("f") being
  // ENOENT.
  int StatError(const std::string& name) {
    FileInfo info;
    return env().Stat(Path(name), info);
  }

  // Everything below the scratch directory, each directory's names in order and each entry one
  // string: "name=bytes" for a file, "name/" for a directory, "name->target" for a symbolic link.
  std::vector<std::string> Tree() {
    std::vector<std::string> tree;
    AddTree("", tree);
    return tree;
  }

  std::unique_ptr<Scratch> scratch_;

 private:
  void AddTree(const std::string& relative, std::vector<std::string>& tree) {
    std::vector<Env::Entry> entries;
    // ListInside follows no link below the root and gives each entry's kind. A link to a directory
    // is therefore listed as a link and not descended into, so a loop of links cannot make this
    // recursion endless.
    ASSERT_EQ(env().ListInside(root(), relative, entries), 0) << relative;
    // The order of a listing is up to the file system. Sorting each directory makes two trees
    // comparable as vectors, with a directory's contents directly after the directory's own entry.
    std::sort(entries.begin(), entries.end(),
              [](const Env::Entry& a, const Env::Entry& b) { return a.name < b.name; });
    for (const Env::Entry& entry : entries) {
      const std::string name = relative.empty() ? entry.name : relative + "/" + entry.name;
      std::string target;
      switch (entry.kind) {
        case FileKind::kDirectory:
          tree.push_back(name + "/");
          AddTree(name, tree);
          break;
        case FileKind::kLink:
          EXPECT_EQ(env().ReadLink(Path(name), target), 0) << name;
          tree.push_back(name + "->" + target);
          break;
        case FileKind::kRegular:
          tree.push_back(name + "=" + Read(name));
          break;
        default:
          // An entry of some other kind still gets a place in the tree, so it breaks the
          // comparison instead of going unnoticed.
          tree.push_back(name + "?");
      }
    }
  }
};

// The generator puts the implementation's name at the end of each test name in place of an index,
// so a failure says at once which of the two broke the contract.
INSTANTIATE_TEST_SUITE_P(Both, EnvContractTest, ::testing::ValuesIn(kImplementations),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Opening files

TEST_P(EnvContractTest, EachOpenModeMakesReadsAndWritesAsItPromises) {
  // When opened is not 0 there is no handle to use, so the read and write columns are not looked
  // at and their zeros mean nothing. A null after means that no file may exist at the end.
  struct Case {
    Mode mode;
    bool existing;  // "old" is there before
    int opened;     // what Open gives
    int read;       // what reading through the handle gives
    int write;      // writing "XY" at 0 (appending it for kAppend)
    const char* after;
    std::uint32_t file_mode;  // of the file then (umask 022)
  };
  // The file is "old" and the write is "XY". Written at 0 it replaces two bytes and leaves the
  // third, giving "XYd"; appended it gives "oldXY". The handle modes kCreateNew and kAppend cannot
  // read, so they give EBADF, as writing does on kRead.
  const Case cases[] = {
      {Mode::kRead, false, ENOENT, 0, 0, nullptr, 0},
      {Mode::kRead, true, 0, 0, EBADF, "old", 0644},
      {Mode::kReadWrite, false, 0, 0, 0, "XY", 0644},
      {Mode::kReadWrite, true, 0, 0, 0, "XYd", 0644},  // never emptied
      {Mode::kUpdate, false, ENOENT, 0, 0, nullptr, 0},
      {Mode::kUpdate, true, 0, 0, 0, "XYd", 0644},
      {Mode::kCreateNew, false, 0, EBADF, 0, "XY", 0644},
      {Mode::kCreateNew, true, EEXIST, 0, 0, "old", 0644},
      {Mode::kCreatePrivate, false, 0, 0, 0, "XY", 0600},
      {Mode::kCreatePrivate, true, EEXIST, 0, 0, "old", 0644},
      {Mode::kAppend, false, 0, EBADF, 0, "XY", 0644},
      {Mode::kAppend, true, 0, EBADF, 0, "oldXY", 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << Named(c.mode) << (c.existing ? " on a file" : " on nothing"));
    Fresh();
    if (c.existing) Put("f", "old");
    Env::Handle handle;
    FileInfo info;
    ASSERT_EQ(env().Open(Path("f"), c.mode, handle, &info), c.opened);
    if (c.opened == 0) {
      EXPECT_EQ(info.kind, FileKind::kRegular);
      // The info Open fills in describes the file as it was opened, before the write below: 3
      // bytes for "old", 0 for a file just made.
      EXPECT_EQ(info.size, c.existing ? 3 : 0);
      EXPECT_EQ(info.mode, c.existing ? 0644u : c.file_mode);
      std::string bytes;
      EXPECT_EQ(env().ReadAt(handle, 0, 10, bytes), c.read);
      // Reading a new, empty file succeeds with no bytes, while a read the mode does not allow
      // fails and must leave no bytes either.
      EXPECT_EQ(bytes, c.read == 0 && c.existing ? "old" : "");
      EXPECT_EQ(
          c.mode == Mode::kAppend ? env().Append(handle, "XY") : env().WriteAt(handle, 0, "XY"),
          c.write);
      env().Close(handle);
    }
    if (c.after == nullptr) {
      EXPECT_EQ(StatError("f"), ENOENT);
    } else {
      EXPECT_EQ(Read("f"), c.after);
      EXPECT_EQ(Stat("f").mode, c.file_mode);
    }
  }
}

TEST_P(EnvContractTest, ADirectoryOpensForReadingOnlyAndReadsNothing) {
  Directory("d");
  Env::Handle handle;
  FileInfo info;
  ASSERT_EQ(env().Open(Path("d"), Mode::kRead, handle, &info), 0);
  EXPECT_EQ(info.kind, FileKind::kDirectory);
  std::string bytes;
  // The directory opens, yet its bytes cannot be read: the refusal comes from the read and not
  // from Open.
  EXPECT_EQ(env().ReadAt(handle, 0, 10, bytes), EISDIR);
  env().Close(handle);
  for (const Mode mode : {Mode::kReadWrite, Mode::kUpdate, Mode::kAppend})
    EXPECT_EQ(env().Open(Path("d"), mode, handle), EISDIR) << Named(mode);
  // For the two modes that insist on a new file the name being taken comes first: EEXIST and not
  // EISDIR.
  for (const Mode mode : {Mode::kCreateNew, Mode::kCreatePrivate})
    EXPECT_EQ(env().Open(Path("d"), mode, handle), EEXIST) << Named(mode);
}

TEST_P(EnvContractTest, OpenFollowsALinkButANewFileIsNeverMadeThroughOne) {
  Put("f", "bytes");
  Symlink("to-f", "f");
  Symlink("dangling", "made");
  // A second dangling link is needed because opening the first one below makes its target, after
  // which it dangles no more.
  Symlink("dangling-too", "never");
  Env::Handle handle;
  FileInfo info;
  ASSERT_EQ(env().Open(Path("to-f"), Mode::kRead, handle, &info), 0);
  // The same inode shows that the info describes the file the link leads to and not the link.
  EXPECT_EQ(info.inode, Stat("f").inode);
  env().Close(handle);
  EXPECT_EQ(Read("to-f"), "bytes");
  // Any other open makes what a dangling link names.
  ASSERT_EQ(env().Open(Path("dangling"), Mode::kReadWrite, handle), 0);
  env().Close(handle);
  // LinkStat and not Stat: it would report a link here, so this proves a real file was made under
  // the target's name.
  EXPECT_EQ(LinkStat("made").kind, FileKind::kRegular);
  for (const Mode mode : {Mode::kCreateNew, Mode::kCreatePrivate}) {
    // A link counts as a taken name, wherever it leads. For "dangling-too" this holds although its
    // target is missing, and the check on "never" afterwards shows that nothing was made there.
    EXPECT_EQ(env().Open(Path("to-f"), mode, handle), EEXIST);
    EXPECT_EQ(env().Open(Path("dangling-too"), mode, handle), EEXIST);
  }
  EXPECT_EQ(StatError("never"), ENOENT);
  EXPECT_EQ(Read("f"), "bytes");
}

TEST_P(EnvContractTest, OpenNoFollowOpensAFileButNeverALinkAtTheEnd) {
  Put("f", "bytes");
  Symlink("to-f", "f");
  Symlink("dangling", "made");
  Env::Handle handle;
  FileInfo info;
  ASSERT_EQ(env().OpenNoFollow(Path("f"), Mode::kUpdate, handle, &info), 0);
  EXPECT_EQ(info.kind, FileKind::kRegular);
  env().Close(handle);
  for (const Mode mode : {Mode::kRead, Mode::kReadWrite, Mode::kUpdate, Mode::kAppend}) {
    // The error is ELOOP whether the target exists or not, so a caller can tell "a link is in the
    // way" from a missing file, which is ENOENT.
    EXPECT_EQ(env().OpenNoFollow(Path("to-f"), mode, handle), ELOOP);
    EXPECT_EQ(env().OpenNoFollow(Path("dangling"), mode, handle), ELOOP);
  }
  // The modes that insist on a new file give EEXIST here, just as they do through Open: the taken
  // name is reported before the link is.
  for (const Mode mode : {Mode::kCreateNew, Mode::kCreatePrivate})
    EXPECT_EQ(env().OpenNoFollow(Path("dangling"), mode, handle), EEXIST);
  EXPECT_EQ(StatError("made"), ENOENT);
  // A missing name is made as Open makes it.
  ASSERT_EQ(env().OpenNoFollow(Path("new"), Mode::kReadWrite, handle), 0);
  env().Close(handle);
  EXPECT_EQ(LinkStat("new").kind, FileKind::kRegular);
  EXPECT_EQ(Read("f"), "bytes");
}

TEST_P(EnvContractTest, OpenInAMissingDirectoryBelowAFileOrWithAFinalSlash) {
  Put("f", "");
  Env::Handle handle;
  for (const Mode mode : {Mode::kRead, Mode::kReadWrite, Mode::kCreateNew, Mode::kAppend}) {
    SCOPED_TRACE(testing::Message() << Named(mode));
    EXPECT_EQ(env().Open(Path("nowhere/x"), mode, handle), ENOENT);
    EXPECT_EQ(env().Open(Path("f/x"), mode, handle), ENOTDIR);
    // A name with a final slash is a directory's: nothing is made there, nor opened to write.
    EXPECT_EQ(env().Open(Path("f/"), mode, handle), mode == Mode::kRead ? ENOTDIR : EISDIR);
    EXPECT_EQ(env().Open(Path("new/"), mode, handle), mode == Mode::kRead ? ENOENT : EISDIR);
    // The walk already fails at "f", a file in the middle of the path, so the final slash does not
    // come into play and the error is the same for reading and writing.
    EXPECT_EQ(env().Open(Path("f/x/"), mode, handle), ENOTDIR);
  }
  // None of the failed opens above may leave anything behind, neither "new" nor something below
  // "f".
  EXPECT_EQ(Tree(), std::vector<std::string>{"f="});
}

// --- Reading and writing

TEST_P(EnvContractTest, ReadsEndAtTheEndAndWritesBeyondItLeaveZeros) {
  Put("f", "abc");
  Env::Handle handle;
  ASSERT_EQ(env().Open(Path("f"), Mode::kUpdate, handle), 0);
  std::string bytes;
  EXPECT_EQ(env().ReadAt(handle, 1, 10, bytes), 0);
  EXPECT_EQ(bytes, "bc");
  // Offset 3 is exactly the end of "abc" and 100 lies far beyond it. Both succeed with nothing
  // read, and the "bc" of the earlier read must be cleared from the string.
  for (const std::int64_t offset : {3, 100}) {
    EXPECT_EQ(env().ReadAt(handle, offset, 4, bytes), 0);
    EXPECT_EQ(bytes, "") << offset;
  }
  // The file has 3 bytes and the write starts at 6, so bytes 3 to 5 become zeros and the size is 6
  // + 1 = 7.
  EXPECT_EQ(env().WriteAt(handle, 6, "x"), 0);
  std::int64_t size = 0;
  EXPECT_EQ(env().Size(handle, size), 0);
  EXPECT_EQ(size, 7);
  EXPECT_EQ(env().ReadAt(handle, 0, 10, bytes), 0);
  // The length is given because a string built from the literal alone would stop at the first zero
  // byte, after "abc".
  EXPECT_EQ(bytes, std::string("abc\0\0\0x", 7));
  // Nothing written is nothing: the file does not grow.
  EXPECT_EQ(env().WriteAt(handle, 20, ""), 0);
  // The empty write at offset 20 succeeded, but unlike the one-byte write at 6 it must not stretch
  // the file to its offset.
  EXPECT_EQ(env().Size(handle, size), 0);
  EXPECT_EQ(size, 7);
  EXPECT_EQ(env().ReadAt(handle, -1, 4, bytes), EINVAL);
  EXPECT_EQ(env().WriteAt(handle, -1, "x"), EINVAL);
  env().Close(handle);
  EXPECT_EQ(Stat("f").size, 7);
}

TEST_P(EnvContractTest, TruncateShortensOrGrowsWithZeros) {
  Put("f", "abcdef");
  Env::Handle handle;
  ASSERT_EQ(env().Open(Path("f"), Mode::kUpdate, handle), 0);
  EXPECT_EQ(env().Truncate(handle, 2), 0);
  EXPECT_EQ(Read("f"), "ab");
  // Growing from 2 to 5 adds three zeros. The "cdef" cut off before must not come back.
  EXPECT_EQ(env().Truncate(handle, 5), 0);
  EXPECT_EQ(Read("f"), std::string("ab\0\0\0", 5));
  EXPECT_EQ(env().Truncate(handle, -1), EINVAL);
  env().Close(handle);
  ASSERT_EQ(env().Open(Path("f"), Mode::kRead, handle), 0);
  // Truncate on a handle opened for reading gives EINVAL, while WriteAt on such a handle gives
  // EBADF.
  EXPECT_EQ(env().Truncate(handle, 0), EINVAL);  // not open for writing
  env().Close(handle);
  EXPECT_EQ(Stat("f").size, 5);
}

TEST_P(EnvContractTest, AppendGoesToTheEndWhateverWasWrittenMeanwhile) {
  Env::Handle append, update, read;
  ASSERT_EQ(env().Open(Path("f"), Mode::kAppend, append), 0);
  ASSERT_EQ(env().Open(Path("f"), Mode::kUpdate, update), 0);
  EXPECT_EQ(env().Append(append, "a"), 0);
  // The file holds "a", so a write at 3 leaves two zeros between and makes it 4 bytes long. The
  // next append must go to offset 4, the end as it is then, and not to 1, where this handle's last
  // append ended. That gives the 6 bytes expected below.
  EXPECT_EQ(env().WriteAt(update, 3, "b"), 0);
  EXPECT_EQ(env().Append(append, "cd"), 0);
  EXPECT_EQ(env().Append(append, ""), 0);
  env().Close(append);
  env().Close(update);
  EXPECT_EQ(Read("f"), std::string("a\0\0bcd", 6));
  ASSERT_EQ(env().Open(Path("f"), Mode::kRead, read), 0);
  // The handle is open, only not for appending, and the error is the same EBADF that a closed
  // handle gives.
  EXPECT_EQ(env().Append(read, "x"), EBADF);
  env().Close(read);
}

TEST_P(EnvContractTest, AHandleOutlivesItsNameAndFollowsItsFile) {
  Put("f", "abc");
  Env::Handle handle;
  ASSERT_EQ(env().Open(Path("f"), Mode::kUpdate, handle), 0);
  // The handle belongs to the file and not to the name it was opened by: the write after this must
  // arrive in "g" and must not bring "f" back.
  ASSERT_EQ(env().Rename(Path("f"), Path("g")), 0);
  EXPECT_EQ(env().WriteAt(handle, 3, "d"), 0);
  EXPECT_EQ(Read("g"), "abcd");
  ASSERT_EQ(env().Remove(Path("g")), 0);
  // The file has no name left, but its bytes live on while the handle is open: "abcd" from before
  // plus "e" makes the 5 bytes read back below.
  EXPECT_EQ(env().WriteAt(handle, 4, "e"), 0);
  std::string bytes;
  EXPECT_EQ(env().ReadAt(handle, 0, 10, bytes), 0);
  EXPECT_EQ(bytes, "abcde");
  std::int64_t size = 0;
  EXPECT_EQ(env().Size(handle, size), 0);
  EXPECT_EQ(size, 5);
  env().Close(handle);
  // Writing through the handle must not have given the removed file a name again.
  EXPECT_EQ(Tree(), std::vector<std::string>{});
}

TEST_P(EnvContractTest, EveryCallOnAClosedHandleIsEBADF) {
  Env::Handle handle;
  ASSERT_EQ(env().Open(Path("f"), Mode::kReadWrite, handle), 0);
  // Close leaves the Handle object in a state that can still be passed around. Each call below
  // must recognise it and refuse, and must not act on the file.
  env().Close(handle);
  std::string bytes;
  std::int64_t size = 0;
  EXPECT_EQ(env().ReadAt(handle, 0, 1, bytes), EBADF);
  EXPECT_EQ(env().WriteAt(handle, 0, "x"), EBADF);
  EXPECT_EQ(env().Append(handle, "x"), EBADF);
  EXPECT_EQ(env().Size(handle, size), EBADF);
  EXPECT_EQ(env().Truncate(handle, 0), EBADF);
  EXPECT_EQ(env().Sync(handle), EBADF);
  EXPECT_EQ(env().SetMode(handle, 0600), EBADF);
  EXPECT_EQ(env().SetModified(handle, 0), EBADF);
  // The file made by the open is still there and still empty, so the refused writes had no effect.
  EXPECT_EQ(Read("f"), "");
}

TEST_P(EnvContractTest, SyncFlushesAnOpenFileOrADirectory) {
  Put("f", "x");
  Directory("d");
  for (const Mode mode : {Mode::kRead, Mode::kUpdate}) {
    Env::Handle handle;
    ASSERT_EQ(env().Open(Path("f"), mode, handle), 0);
    // Flushing needs no right to write: a handle opened for reading will do.
    EXPECT_EQ(env().Sync(handle), 0);
    env().Close(handle);
  }
  // A directory is flushed by its path and without a handle. The root and a directory below it
  // both work, while a file's path is ENOTDIR.
  EXPECT_EQ(env().SyncDirectory(root()), 0);
  EXPECT_EQ(env().SyncDirectory(Path("d")), 0);
  EXPECT_EQ(env().SyncDirectory(Path("missing")), ENOENT);
  EXPECT_EQ(env().SyncDirectory(Path("f")), ENOTDIR);
}

// --- Permission bits, owner and time

TEST_P(EnvContractTest, NewFilesTakeTheUsualBitsAndSetModeChangesThem) {
  Env::Handle handle;
  std::string holder;
  ASSERT_EQ(env().Open(Path("plain"), Mode::kCreateNew, handle), 0);
  env().Close(handle);
  ASSERT_EQ(env().Open(Path("private"), Mode::kCreatePrivate, handle), 0);
  env().Close(handle);
  // An exclusive lock makes its file when it is missing, and the file stays after Unlock, which is
  // why its bits can be looked at below.
  ASSERT_EQ(env().Lock(Path("lock"), Env::LockMode::kExclusive, handle, holder), 0);
  env().Unlock(handle);
  Directory("d");
  // A plain file asks for 0666 and a directory for 0777; less the umask of 022 that leaves 0644
  // and 0755. The private file's 0600 has no bits for the umask to take away.
  EXPECT_EQ(Stat("plain").mode, 0644u);
  EXPECT_EQ(Stat("private").mode, 0600u);
  EXPECT_EQ(Stat("lock").mode, 0644u);
  EXPECT_EQ(Stat("d").mode, 0755u);
  EXPECT_EQ(Stat("plain").owner, env().UserId());

  ASSERT_EQ(env().Open(Path("plain"), Mode::kRead, handle), 0);
  // The handle was opened for reading only. Changing the bits depends on owning the file and not
  // on how it was opened.
  EXPECT_EQ(env().SetMode(handle, 0640), 0);
  EXPECT_EQ(Stat("plain").mode, 0640u);
  // A whole st_mode, file type included, may be passed in: of S_IFREG | 0751 only 0751 is stored.
  EXPECT_EQ(env().SetMode(handle, S_IFREG | 0751), 0);  // the bits alone are taken
  env().Close(handle);
  FileInfo info;
  ASSERT_EQ(env().Open(Path("plain"), Mode::kRead, handle, &info), 0);
  env().Close(handle);
  EXPECT_EQ(info.mode, 0751u);
}

TEST_P(EnvContractTest, SetModifiedSetsTheTimeOfTheLastChangeAndAWriteMovesIt) {
  // The value has digits down to the last place, so an implementation that rounded the time would
  // fail the exact comparison below.
  constexpr std::int64_t kWhen = 1234567890123456789;
  Env::Handle handle;
  ASSERT_EQ(env().Open(Path("f"), Mode::kReadWrite, handle), 0);
  EXPECT_EQ(env().SetModified(handle, kWhen), 0);
  EXPECT_EQ(Stat("f").modified, kWhen);
  EXPECT_EQ(env().WriteAt(handle, 0, "x"), 0);
  env().Close(handle);
  // The time of the write is not known to the test, so all it can ask is that the value set before
  // is gone.
  EXPECT_NE(Stat("f").modified, kWhen);
}

// --- Names

enum class Op { kRename, kRemove, kMakeDirectory, kRemoveDirectory, kLink, kRemoveInside };

// What changed from one tree to another: "-entry" for each one gone, then "+entry" for each new.
std::string Changes(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  std::string changes;
  // The first pass takes the entries of before that after lacks and marks them '-'; the second
  // swaps the two and marks '+'. From {"a=A"} to {"c=A"} this gives "-a=A +c=A".
  for (const auto& [from, to, sign] : {std::tuple{&before, &after, '-'}, {&after, &before, '+'}}) {
    for (const std::string& entry : *from) {
      // Whole entries are compared, bytes and link targets included, so a file whose contents
      // change appears twice: "b=B" turning into "b=A" gives "-b=B +b=A".
      if (std::find(to->begin(), to->end(), entry) != to->end()) continue;
      changes += (changes.empty() ? "" : " ") + std::string(1, sign) + entry;
    }
  }
  return changes;
}

TEST_P(EnvContractTest, EachOperationOnNamesChangesWhatItPromisesOrNothing) {
  // One call and what it must do. A call that fails expects an empty changes, which is the promise
  // that a failure leaves the tree as it was.
  struct Case {
    Op op;
    const char* path;  // inside the scratch directory
    const char* to;    // Rename's and Link's second path
    int error;
    const char* changes;  // to the tree (see Changes)
  };
  // The entries in changes follow the order of the tree, all those gone before all those new.
  // Renaming "full" onto "empty" gives "-full/ -full/x=X +empty/x=X": "empty/" is in both trees
  // and so is not listed, although it is now the other directory.
  const Case cases[] = {
      {Op::kRename, "a", "c", 0, "-a=A +c=A"},
      {Op::kRename, "a", "b", 0, "-a=A -b=B +b=A"},
      {Op::kRename, "a", "a", 0, ""},
      {Op::kRename, "b", "b2", 0, ""},  // two names of one file: both stay
      {Op::kRename, "full", "full", 0, ""},
      {Op::kRename, "a", "empty", EISDIR, ""},
      {Op::kRename, "full", "a", ENOTDIR, ""},
      {Op::kRename, "full", "empty", 0, "-full/ -full/x=X +empty/x=X"},
      {Op::kRename, "empty", "full", ENOTEMPTY, ""},
      {Op::kRename, "full", "full/inner", EINVAL, ""},
      {Op::kRename, "missing", "c", ENOENT, ""},
      {Op::kRename, "a", "nowhere/a", ENOENT, ""},
      {Op::kRename, "a", "b/a", ENOTDIR, ""},
      {Op::kRename, "ln", "ln2", 0, "-ln->full +ln2->full"},  // the link itself
      {Op::kRename, "b", "gone", 0, "-b=B -gone->nothing +gone=B"},
      {Op::kRename, "a", "ln/a", 0, "-a=A +full/a=A"},
      {Op::kRemove, "a", "", 0, "-a=A"},
      {Op::kRemove, "b2", "", 0, "-b2=B"},
      {Op::kRemove, "ln", "", 0, "-ln->full"},
      {Op::kRemove, "gone", "", 0, "-gone->nothing"},
      {Op::kRemove, "ln/x", "", 0, "-full/x=X"},
      {Op::kRemove, "missing", "", ENOENT, ""},
      {Op::kRemove, "empty", "", EISDIR, ""},
      {Op::kRemove, "a/x", "", ENOTDIR, ""},
      {Op::kMakeDirectory, "new", "", 0, "+new/"},
      {Op::kMakeDirectory, "ln/new", "", 0, "+full/new/"},
      {Op::kMakeDirectory, "empty", "", EEXIST, ""},
      {Op::kMakeDirectory, "a", "", EEXIST, ""},
      {Op::kMakeDirectory, "gone", "", EEXIST, ""},
      {Op::kMakeDirectory, "nowhere/new", "", ENOENT, ""},
      {Op::kMakeDirectory, "a/new", "", ENOTDIR, ""},
      {Op::kRemoveDirectory, "empty", "", 0, "-empty/"},
      {Op::kRemoveDirectory, "full", "", ENOTEMPTY, ""},
      {Op::kRemoveDirectory, "missing", "", ENOENT, ""},
      {Op::kRemoveDirectory, "a", "", ENOTDIR, ""},
      {Op::kRemoveDirectory, "ln", "", ENOTDIR, ""},
      {Op::kLink, "a", "c", 0, "+c=A"},
      {Op::kLink, "ln", "ln2", 0, "+ln2->full"},  // a second name of the link, not followed
      {Op::kLink, "a", "b", EEXIST, ""},
      {Op::kLink, "a", "gone", EEXIST, ""},
      {Op::kLink, "a", "empty", EEXIST, ""},
      {Op::kLink, "missing", "c", ENOENT, ""},
      {Op::kLink, "a", "nowhere/c", ENOENT, ""},
      {Op::kLink, "empty", "c", EPERM, ""},
      // No link below the scratch directory followed.
      {Op::kRemoveInside, "a", "", 0, "-a=A"},
      {Op::kRemoveInside, "ln", "", 0, "-ln->full"},
      {Op::kRemoveInside, "gone", "", 0, "-gone->nothing"},
      {Op::kRemoveInside, "empty", "", 0, "-empty/"},
      {Op::kRemoveInside, "full/x", "", 0, "-full/x=X"},
      {Op::kRemoveInside, "full", "", ENOTEMPTY, ""},
      {Op::kRemoveInside, "missing", "", ENOENT, ""},
      {Op::kRemoveInside, "ln/x", "", ENOTDIR, ""},
      {Op::kRemoveInside, "a/x", "", ENOTDIR, ""},
      {Op::kRemoveInside, "", "", EINVAL, ""},
      {Op::kRemoveInside, "full/..", "", EINVAL, ""},
      {Op::kRemoveInside, "empty/.", "", EINVAL, ""},
      {Op::kRemoveInside, "empty/", "", EINVAL, ""},
  };
  // Indexed by the value of Op, so the names must stay in the order of its enumerators.
  const char* const kOps[] = {"Rename",          "Remove", "MakeDirectory",
                              "RemoveDirectory", "Link",   "RemoveInside"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(kOps[static_cast<int>(c.op)]) + " " + c.path + " " + c.to);
    // Two files (b2 a second name of b), an empty directory and a full one, a dangling link and
    // a link to a directory.
    Fresh();
    Put("a", "A");
    Put("b", "B");
    // A second name and not a copy: this is what makes renaming "b" to "b2" a case of two names of
    // one file, where nothing may change.
    ASSERT_EQ(env().Link(Path("b"), Path("b2")), 0);
    Directory("empty");
    Directory("full");
    Put("full/x", "X");
    Symlink("gone", "nothing");
    Symlink("ln", "full");
    const std::vector<std::string> before = Tree();
    // Checks the starting point first. If the set-up itself went wrong on one implementation, the
    // test stops here and does not blame the operation.
    ASSERT_EQ(before, (std::vector<std::string>{"a=A", "b=B", "b2=B", "empty/", "full/", "full/x=X",
                                                "gone->nothing", "ln->full"}));
    const std::string path = Path(c.path), to = Path(c.to);
    // Neither success nor an errno value, so an Op without a branch in the switch cannot pass by
    // accident.
    int error = -1;
    switch (c.op) {
      case Op::kRename:
        error = env().Rename(path, to);
        break;
      case Op::kRemove:
        error = env().Remove(path);
        break;
      case Op::kMakeDirectory:
        error = env().MakeDirectory(path);
        break;
      case Op::kRemoveDirectory:
        error = env().RemoveDirectory(path);
        break;
      case Op::kLink:
        error = env().Link(path, to);
        break;
      case Op::kRemoveInside:
        // The root and the path below it are handed over separately, and c.path goes in as
        // written. Joined by Path() the two would be one string, and the rule that no link is
        // followed below the root could not be applied.
        error = env().RemoveInside(root(), c.path);
        break;
    }
    EXPECT_EQ(error, c.error);
    // Compared after failures too, so an operation that reports an error but did half its work is
    // caught.
    EXPECT_EQ(Changes(before, Tree()), c.changes);
  }
}

TEST_P(EnvContractTest, TwoNamesOfOneFileShareItsBytesUntilBothAreGone) {
  Put("a", "one");
  ASSERT_EQ(env().Link(Path("a"), Path("b")), 0);
  EXPECT_EQ(Stat("a").inode, Stat("b").inode);
  EXPECT_TRUE(SameFile(Stat("a"), Stat("b")));
  Env::Handle handle;
  // Written through one name and read through the other: a link that was really a copy would still
  // show "one" under "a".
  ASSERT_EQ(env().Open(Path("b"), Mode::kAppend, handle), 0);
  EXPECT_EQ(env().Append(handle, " two"), 0);
  env().Close(handle);
  EXPECT_EQ(Read("a"), "one two");
  ASSERT_EQ(env().Remove(Path("a")), 0);
  EXPECT_EQ(Read("b"), "one two");
}

TEST_P(EnvContractTest, StatFollowsLinksAndLinkStatLooksAtTheLastOne) {
  Put("a", "A");
  Directory("full");
  Directory("full/inner");
  Put("full/x", "X");
  Symlink("ln", "full");
  Symlink("inner", "full/inner");
  Symlink("to-a", "a");
  // The target counts from the directory that holds the link, so "../a" climbs out of "full" to
  // the scratch directory's "a". Counted from the scratch directory it would miss.
  Symlink("full/up", "../a");
  Symlink("absolute", Path("a"));
  Symlink("gone", "nothing");
  Symlink("loop1", "loop2");
  Symlink("loop2", "loop1");
  struct Case {
    const char* path;
    int stat;
    FileKind kind;  // what Stat sees
    int link_stat;
    FileKind link_kind;  // what LinkStat sees
  };
  constexpr FileKind kRegular = FileKind::kRegular, kDirectory = FileKind::kDirectory,
                     kLink = FileKind::kLink, kMissing = FileKind::kMissing;
  // In "inner/../x" the link leads to full/inner, ".." climbs to full, and the file found is
  // full/x. Simplifying the text first would turn the path into "x", which does not exist, so an
  // implementation must walk the path step by step.
  const Case cases[] = {
      {"a", 0, kRegular, 0, kRegular},
      {"full", 0, kDirectory, 0, kDirectory},
      {"ln", 0, kDirectory, 0, kLink},
      {"ln/x", 0, kRegular, 0, kRegular},  // a link before the last component is followed
      {"to-a", 0, kRegular, 0, kLink},
      {"full/up", 0, kRegular, 0, kLink},  // relative to the link's own directory
      {"absolute", 0, kRegular, 0, kLink},
      {"inner/../x", 0, kRegular, 0, kRegular},  // ".." after a link climbs from its target
      {"gone", ENOENT, kMissing, 0, kLink},
      {"loop1", ELOOP, kMissing, 0, kLink},
      {"loop1/x", ELOOP, kMissing, ELOOP, kMissing},
      {"missing", ENOENT, kMissing, ENOENT, kMissing},
      {"nowhere/x", ENOENT, kMissing, ENOENT, kMissing},
      {"a/x", ENOTDIR, kMissing, ENOTDIR, kMissing},
      {"a/..", ENOTDIR, kMissing, ENOTDIR, kMissing},
      {"a/", ENOTDIR, kMissing, ENOTDIR, kMissing},  // a final slash names a directory
      {"ln/", 0, kDirectory, 0, kDirectory},         // and follows the link
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FileInfo info;
    EXPECT_EQ(env().Stat(Path(c.path), info), c.stat);
    // The kind is checked after a failure as well: it must be kMissing, so a caller that looks at
    // the kind alone is not misled.
    EXPECT_EQ(info.kind, c.kind);
    EXPECT_EQ(env().LinkStat(Path(c.path), info), c.link_stat);
    EXPECT_EQ(info.kind, c.link_kind);
  }
  // What a link leads to is that file; the link itself is a file of its own, as long as its
  // target's text, with every permission bit.
  EXPECT_TRUE(SameFile(Stat("to-a"), Stat("a")));
  EXPECT_TRUE(SameFile(Stat("ln/x"), Stat("full/x")));
  // The link has an identity of its own, different from that of the file it leads to.
  EXPECT_FALSE(SameFile(LinkStat("to-a"), Stat("a")));
  // The length of the target's text "a". It is the same number as the size of the file, so the
  // absolute link on the next line is what tells the two apart.
  EXPECT_EQ(LinkStat("to-a").size, 1);
  EXPECT_EQ(LinkStat("absolute").size, static_cast<std::int64_t>(Path("a").size()));
  EXPECT_EQ(LinkStat("gone").mode, 0777u);
  EXPECT_EQ(Stat("to-a").size, 1);
  EXPECT_EQ(Stat("a").device, Stat("full").device);
}

TEST_P(EnvContractTest, ReadLinkGivesTheTargetAsWritten) {
  Put("a", "A");
  Directory("d");
  // The detour through "d/.." is there to show that the target comes back as written and is not
  // simplified to "a".
  Symlink("ln", "d/../a");
  Symlink("absolute", Path("a"));
  Symlink("gone", "nothing");
  Symlink("to-d", "d");
  struct Case {
    const char* path;
    int error;
    std::string target;
  };
  // In "to-d/" the final slash makes the path follow the link to the directory, and a directory
  // has no target to read: EINVAL, the same as for "d".
  const Case cases[] = {
      {"ln", 0, "d/../a"},     {"absolute", 0, Path("a")}, {"gone", 0, "nothing"},
      {"a", EINVAL, ""},       {"d", EINVAL, ""},          {"to-d/", EINVAL, ""},
      {"missing", ENOENT, ""}, {"a/x", ENOTDIR, ""},
  };
  for (const Case& c : cases) {
    // Filled beforehand, so the comparison with "" on a failure shows that the call clears what
    // was in the string.
    std::string target = "left";
    EXPECT_EQ(env().ReadLink(Path(c.path), target), c.error) << c.path;
    EXPECT_EQ(target, c.target) << c.path;
  }
}

TEST_P(EnvContractTest, ListGivesTheNamesOfADirectoryFollowingLinks) {
  Put("a", "");
  Directory("d");
  Directory("empty");
  Put("d/x", "");
  Directory("d/y");
  Symlink("d/z", "nothing");
  Symlink("to-d", "d");
  Symlink("gone", "nothing");
  Symlink("loop", "loop");
  struct Case {
    const char* path;
    int error;
    std::vector<std::string> names;
  };
  // "." and ".." are not among the names. A link that dangles or loops is an ordinary name in its
  // parent's listing; it is an error only when it is itself the path to list.
  const Case cases[] = {
      {"", 0, {"a", "d", "empty", "gone", "loop", "to-d"}},
      {"d", 0, {"x", "y", "z"}},
      {"to-d", 0, {"x", "y", "z"}},
      {"empty", 0, {}},
      {"a", ENOTDIR, {}},
      {"missing", ENOENT, {}},
      {"gone", ENOENT, {}},
      {"loop", ELOOP, {}},
  };
  for (const Case& c : cases) {
    // The old entry must be gone after every call, failed ones included: names are replaced and
    // not added to.
    std::vector<std::string> names = {"left"};
    EXPECT_EQ(env().List(Path(c.path), names), c.error) << c.path;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.names) << c.path;
  }
}

// --- Inside a directory, following no link

TEST_P(EnvContractTest, ListInsideFollowsTheRootButNoLinkBelowIt) {
  Put("a", "");
  Directory("d");
  Put("d/x", "");
  Directory("d/y");
  Symlink("d/z", "nothing");
  Symlink("to-d", "d");
  struct Case {
    // The root and the rest are separate because they follow different rules: links are followed
    // in the root and nowhere in relative.
    std::string root;
    const char* relative;
    int error;
    std::vector<std::string> entries;  // name:kind (f a file, d a directory, l a link)
  };
  // The same link "to-d" lists its directory when given as the root and is ENOTDIR when given as
  // relative. A ".." in relative is refused with EINVAL, although "d/.." would only lead back to
  // the root.
  const Case cases[] = {
      {root(), "", 0, {"a:f", "d:d", "to-d:l"}},
      {root(), "d", 0, {"x:f", "y:d", "z:l"}},
      {root(), "d/y", 0, {}},
      {Path("to-d"), "", 0, {"x:f", "y:d", "z:l"}},  // the root is followed as usual
      {root(), "to-d", ENOTDIR, {}},
      {root(), "to-d/y", ENOTDIR, {}},
      {root(), "a", ENOTDIR, {}},
      {root(), "missing", ENOENT, {}},
      {root(), "d/..", EINVAL, {}},
      {Path("missing"), "", ENOENT, {}},
      {Path("a"), "", ENOTDIR, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root + " " + c.relative);
    std::vector<Env::Entry> entries = {{"left", FileKind::kRegular}};
    EXPECT_EQ(env().ListInside(c.root, c.relative, entries), c.error);
    std::vector<std::string> seen;
    for (const Env::Entry& entry : entries) {
      // No expected entry contains '?', so an entry of another kind fails the comparison.
      const char kind = entry.kind == FileKind::kRegular     ? 'f'
                        : entry.kind == FileKind::kDirectory ? 'd'
                        : entry.kind == FileKind::kLink      ? 'l'
                                                             : '?';
      seen.push_back(entry.name + ":" + kind);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, c.entries);
  }
}

TEST_P(EnvContractTest, OpenInsideNeverFollowsALinkBelowTheRoot) {
  Put("a", "A");
  Directory("d");
  Put("d/x", "X");
  Symlink("to-a", "a");
  Symlink("to-d", "d");
  Symlink("gone", "nothing");
  struct Case {
    const char* relative;
    Mode mode;
    int error;
  };
  // The error tells where the link stands. As the last component it is ELOOP, or EEXIST for the
  // modes that insist on a new file; before the last it is ENOTDIR, the same as a file there. An
  // empty path or one with ".." is EINVAL. All rows run over one tree, so the files made by
  // earlier rows stay.
  const Case cases[] = {
      {"a", Mode::kRead, 0},
      {"d/x", Mode::kUpdate, 0},
      {"d", Mode::kRead, 0},
      {"new", Mode::kReadWrite, 0},
      {"d/private", Mode::kCreatePrivate, 0},
      {"to-a", Mode::kRead, ELOOP},
      {"to-a", Mode::kReadWrite, ELOOP},
      {"gone", Mode::kReadWrite, ELOOP},
      {"gone", Mode::kAppend, ELOOP},
      {"to-a", Mode::kCreateNew, EEXIST},
      {"gone", Mode::kCreatePrivate, EEXIST},
      {"to-d/x", Mode::kRead, ENOTDIR},
      {"a/x", Mode::kRead, ENOTDIR},
      {"missing", Mode::kRead, ENOENT},
      {"", Mode::kRead, EINVAL},
      {"..", Mode::kRead, EINVAL},
      {"d/..", Mode::kRead, EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.relative << " " << Named(c.mode));
    Env::Handle handle;
    FileInfo info;
    EXPECT_EQ(env().OpenInside(root(), c.relative, c.mode, handle, &info), c.error);
    if (c.error == 0) {
      // Stat follows links, but the rows that succeed have none in their path, so both describe
      // the very file that was opened.
      EXPECT_TRUE(SameFile(info, Stat(c.relative)));
      env().Close(handle);
    }
  }
  EXPECT_EQ(Stat("d/private").mode, 0600u);
  EXPECT_EQ(StatError("nothing"), ENOENT);  // never made through the dangling link
  EXPECT_EQ(Read("a"), "A");
}

TEST_P(EnvContractTest, RemoveTreeRemovesALinkButNeverWhatItLeadsTo) {
  Directory("outside");
  Put("outside/keep", "K");
  Directory("tree");
  Directory("tree/sub");
  Put("tree/sub/f", "F");
  // One link leaves the tree by a relative path and the other, a level deeper, by an absolute one.
  // Following either would delete "outside/keep".
  Symlink("tree/out", "../outside");
  Symlink("tree/sub/out", Path("outside"));
  RemoveTree(env(), root(), "tree");
  // The tree is gone with its own top directory, while the directory that both links named still
  // has its file.
  EXPECT_EQ(Tree(), (std::vector<std::string>{"outside/", "outside/keep=K"}));
}

TEST_P(EnvContractTest, ResolveLinkFollowsAChainOfLinksToItsEnd) {
  Put("a", "");
  Directory("d");
  Symlink("d/up", "../a");
  Symlink("to-up", "d/up");
  Symlink("gone", "nothing");
  Symlink("loop", "loop");
  struct Case {
    const char* path;
    int error;
    std::string resolved;
  };
  // "to-up" leads to "d/up", whose target "../a" is then joined to the directory "d", giving
  // "d/../a". The result is joined text and is not simplified. A chain that ends at a missing name
  // is no error, so "gone" and "missing" resolve to paths where nothing exists yet.
  const Case cases[] = {
      {"a", 0, Path("a")},
      {"to-up", 0, Path("d/../a")},  // each relative target from its own
                                     // link's directory
      {"gone", 0, Path("nothing")},
      {"missing", 0, Path("missing")},
      {"loop", ELOOP, Path("loop")},
  };
  for (const Case& c : cases) {
    std::string resolved;
    EXPECT_EQ(ResolveLink(env(), Path(c.path), resolved), c.error) << c.path;
    EXPECT_EQ(resolved, c.resolved) << c.path;
  }
}

// --- Locks

TEST_P(EnvContractTest, ALockFileIsARegularFileNeverFollowed) {
  Put("a", "A");
  Directory("d");
  Symlink("to-a", "a");
  Symlink("gone", "nothing");
  struct Case {
    const char* path;
    Env::LockMode mode;
    int error;
  };
  constexpr Env::LockMode kExclusive = Env::LockMode::kExclusive, kShared = Env::LockMode::kShared;
  // All rows share one tree, so their order counts: the shared lock on "new" must come while the
  // file is missing, and the exclusive one, which makes it, comes last. A directory is refused in
  // both modes, but with different errors.
  const Case cases[] = {
      {"a", kExclusive, 0},
      {"a", kShared, 0},
      {"new", kShared, ENOENT},  // a shared lock makes nothing
      {"to-a", kExclusive, ELOOP},
      {"to-a", kShared, ELOOP},
      {"gone", kExclusive, ELOOP},
      {"gone", kShared, ELOOP},
      {"d", kShared, EINVAL},
      {"d", kExclusive, EISDIR},
      {"nowhere/lock", kExclusive, ENOENT},
      {"a/lock", kExclusive, ENOTDIR},
      {"new", kExclusive, 0},  // made, empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << (c.mode == kShared ? " shared" : " exclusive"));
    Env::Handle handle;
    std::string holder;
    FileInfo info;
    EXPECT_EQ(env().Lock(Path(c.path), c.mode, handle, holder, &info), c.error);
    // No other process holds these locks, so there is no holder to report, neither on success nor
    // on a failure of the path.
    EXPECT_EQ(holder, "");
    if (c.error == 0) {
      EXPECT_EQ(info.kind, FileKind::kRegular);
      EXPECT_TRUE(SameFile(info, Stat(c.path)));
      env().Unlock(handle);
    }
  }
  // The exclusive lock on "gone" must not have made the link's target, and locking and unlocking
  // must leave the bytes of "a" as they were.
  EXPECT_EQ(StatError("nothing"), ENOENT);
  EXPECT_EQ(Read("a"), "A");
  EXPECT_EQ(Read("new"), "");
}

TEST_P(EnvContractTest, AProcessIsNeverExcludedByItsOwnLock) {
  Env::Handle exclusive, shared;
  std::string holder;
  ASSERT_EQ(env().Lock(Path("lock"), Env::LockMode::kExclusive, exclusive, holder), 0);
  // Granted while this same process still holds the exclusive lock through another handle. The
  // lock therefore keeps other processes out, and code within one process cannot rely on it to
  // exclude itself.
  EXPECT_EQ(env().Lock(Path("lock"), Env::LockMode::kShared, shared, holder), 0);
  env().Unlock(shared);
  env().Unlock(exclusive);
  // A shared lock makes no file, so this works only because the exclusive lock above made it and
  // Unlock left it there.
  ASSERT_EQ(env().Lock(Path("lock"), Env::LockMode::kShared, shared, holder), 0);
  env().Unlock(shared);
}

// --- The process

TEST_P(EnvContractTest, ThisProcessIsAliveAndHasTheSystemsWordsForAnError) {
  EXPECT_TRUE(env().ProcessAlive(env().ProcessId()));
  // To the system's kill(), 0 means the caller's own process group and -1 every process it may
  // signal. Neither is the number of one process, so neither may count as alive.
  EXPECT_FALSE(env().ProcessAlive(0));
  EXPECT_FALSE(env().ProcessAlive(-1));
  // The exact words are compared, so the model has to give the same text for an error as the
  // system does.
  EXPECT_EQ(env().ErrorText(ENOSPC), "No space left on device");
  EXPECT_EQ(env().ErrorText(ENOENT), "No such file or directory");
}

}  // namespace
}  // namespace console::env
