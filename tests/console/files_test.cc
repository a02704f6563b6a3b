/*
 * Exercises the text files, record files, existence checks and deletion of the console against a
 * real temporary directory, comparing the bytes, names and mode bits left on disk. The fixture
 * points the machine's data directory there and installs an error handler, so a failing call shows
 * up as an entry in a list of failures and then carries on as the test chooses. System failures
 * are staged by injecting an errno for one kind of operation before the call that should meet it.
 * A replaced text file takes its name only when it is closed, so the tests close or destroy a file
 * before they look at its result.
 */
#include "console/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "console/file_faults.h"
#include "console/file_system.h"
#include "console/pc/errors.h"
#include "console/pc/machine.h"

namespace console {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A fresh data directory for each test, and a handler that records every failure and gives up
// (or does what `decide` says).
class FilesTest : public ::testing::Test {
 protected:
  // Leaves the machine pointing at an empty directory with no drive folders in it. A test that
  // uses a drive letter has to make that folder itself or name one through the environment.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kolvandra-files-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so it needs the string's own buffer,
    // and the directory is read from the same string afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    saved_directory_ = machine().data_directory;
    machine().data_directory = dir_.string();
    // A drive variable set in the shell that runs the tests would send that drive elsewhere. With
    // the variables gone, B: means the folder B under the data directory.
    for (const char* drive : {"A", "B", "C", "D"}) {
      unsetenv(("KOLVANDRA_DRIVE_"s + drive).c_str());
    }
    // The failure is recorded before the decision is taken, so a retried operation leaves one
    // entry for each failed attempt, and a handler that throws still leaves its entry.
    OnError([this](const Failure& failure) {
      failures_.push_back(failure);
      return decide_ ? decide_(failure) : Resume::kNext;
    });
  }
  // The handler holds a pointer to this fixture, so it is taken out before the fixture goes.
  // Faults no call has used up are dropped too, or they would strike the next test.
  void TearDown() override {
    OnError(nullptr);
    ClearFileFaults();
    machine().data_directory = saved_directory_;
    for (const char* drive : {"A", "B", "C", "D"}) {
      unsetenv(("KOLVANDRA_DRIVE_"s + drive).c_str());
    }
    fs::remove_all(dir_);
  }

  // Replaces a file's bytes without going through the code under test. Binary mode keeps \r\n and
  // the end mark as given; the name may contain a sub-directory, which must exist already.
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  // A missing file gives the same empty string as an empty one, so a test that must tell them
  // apart also looks at the names or at IsOpen.
  std::string Bytes(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Lists the top level only, hidden files and sub-directories included, so a temporary left
  // behind there breaks a comparison. Sorting is needed because directory iteration has no fixed
  // order.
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
  // Follows symbolic links: for a link this is the mode of the file it leads to.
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
  // The error numbers in the order they were reported, so one comparison checks which failures
  // came, how many and in what sequence.
  std::vector<int> Errors() {
    std::vector<int> errors;
    for (const Failure& f : failures_) errors.push_back(f.error);
    return errors;
  }

  fs::path dir_;
  std::string saved_directory_;
  std::vector<Failure> failures_;
  // Left empty, every failure is answered with kNext. A test sets it to retry, to repair the
  // cause, or to end the program.
  std::function<Resume(const Failure&)> decide_;
};

TEST_F(FilesTest, NameRule) {
  // Without this folder the good names on drive B would report kDiskNotReady instead of passing.
  fs::create_directory(dir_ / "B");
  struct Case {
    std::string name;
    bool good;
  };
  // The limits are eight characters and three for the extension: ABCDEFGH.TXT fills both and
  // passes, while ABC.TOOL is one over. E: and Z: count as bad names, not as drives that are not
  // ready.
  for (const Case& c : std::vector<Case>{{"PREVDATA", true},
                                         {"B:BACKREVW.DTA", true},
                                         {"b:BACKREVW.DTA", true},
                                         {"ABCDEFGH.TXT", true},
                                         {"X", true},
                                         {"E:X", false},
                                         {"Z:X", false},
                                         {"../x", false},
                                         {"/etc/passwd", false},
                                         {"A\\B", false},
                                         {"TOOLONGNAME", false},
                                         {"ABC.TOOL", false},
                                         {"A.B.C", false},
                                         {"A B", false},
                                         {"A\x01", false},
                                         {"A\x7f", false},
                                         {"", false},
                                         {".X", false},
                                         {"X.", false},
                                         {"..", false},
                                         {"B:", false},
                                         {"A:B:C", false}}) {
    failures_.clear();
    // The result is ignored because none of these files exists. A good name gives false without a
    // failure, so only the recorded error tells good from bad.
    FileExists(c.name);
    EXPECT_EQ(Errors(), c.good ? std::vector<int>{} : std::vector<int>{kBadFileName}) << c.name;
    // The guard keeps failures_[0] from being read when the expectation above has already failed
    // with an empty list.
    if (!c.good && !failures_.empty()) {
      EXPECT_EQ(failures_[0].file, c.name);
    }
  }
}

TEST_F(FilesTest, DriveDirectories) {
  // A drive without its folder is not ready.
  EXPECT_FALSE(FileExists("C:X.DTA"));
  EXPECT_EQ(Errors(), std::vector<int>{kDiskNotReady});
  EXPECT_EQ(failures_[0].file, "C:X.DTA");

  fs::create_directory(dir_ / "C");
  Put("C/X.DTA", "1\r\n\x1A");
  EXPECT_TRUE(FileExists("C:X.DTA"));
  EXPECT_TRUE(FileExists("c:X.DTA"));
  EXPECT_FALSE(FileExists("X.DTA"));  // a drive's file is in no other folder

  // The environment names a drive's directory anywhere.
  fs::create_directory(dir_ / "elsewhere");
  Put("elsewhere/Y", "\x1A");
  // No folder D exists in the data directory, so finding D:Y can only come from the variable. It
  // is set after the fixture's setup and still counts at the next lookup.
  setenv("KOLVANDRA_DRIVE_D", (dir_ / "elsewhere").c_str(), 1);
  EXPECT_TRUE(FileExists("D:Y"));
  // Still the single failure from the start: looking for X.DTA where it is absent gives false and
  // reports nothing.
  EXPECT_EQ(Errors(), std::vector<int>{kDiskNotReady});
}

TEST_F(FilesTest, WriteGivesTheExactLines) {
  // The old contents are longer than the new ones, so a tail left from them would show in the
  // comparison.
  Put("PREVDATA", std::string(500, 'x'));
  TextFile file("PREVDATA", TextFile::Mode::kOutput);
  // Each Write makes one line. Text goes in quotes, numbers stand bare: 14.f becomes 14, and 2.f /
  // 3 becomes .6666667, with seven digits and no zero before the point. The end mark \x1A comes
  // once, after the last line.
  file.Write("1987", "05", 81, "B:BACKREVW.DTA", 20, 14.f, 2.6f);
  file.Write("a, b", "", -5, 2.f / 3);
  file.Write(.00625f);
  file.Close();
  EXPECT_EQ(Bytes("PREVDATA"),
            "\"1987\",\"05\",81,\"B:BACKREVW.DTA\",20,14,2.6\r\n"
            "\"a, b\",\"\",-5,.6666667\r\n"
            ".00625\r\n\x1A");
  EXPECT_EQ(Names(), std::vector<std::string>{"PREVDATA"});
  EXPECT_TRUE(failures_.empty());
}

TEST_F(FilesTest, OutputWithNoLinesHoldsTheEndMark) {
  { TextFile file("MONTHCUR", TextFile::Mode::kOutput); }  // closed by its destructor
  EXPECT_EQ(Bytes("MONTHCUR"), "\x1A");
}

// Only the last block of 128 bytes is searched for the end mark. Found there, the mark and what
// follows it are cut off before the new line goes in; a mark further forward is ordinary data and
// stays.
TEST_F(FilesTest, AppendContinuesAtTheEndMarkOfTheLastBlock) {
  struct Case {
    const char* what;
    std::string before, after;
  };
  // The last block of 300 bytes starts at 256. The mark at offset 50 lies before it, so the file
  // is kept whole and the new line starts at 300.
  std::string mark_early = std::string(50, 'a') + "\x1A" + std::string(249, 'b');  // 300 bytes
  // Here the mark is at offset 260, inside the block that starts at 256, so the file is cut to 260
  // bytes and the 39 bytes after the mark are lost.
  std::string mark_late = std::string(260, 'a') + "\x1A" + std::string(39, 'b');   // 300 bytes
  // A size that is an exact multiple of 128 is the edge case: the last block is bytes 0 to 127,
  // not an empty one starting at 128, so the mark at 127 is found.
  std::string block_end = std::string(127, 'a') + "\x1A";                          // 128 bytes
  // Two full blocks, 130 + 1 + 125 = 256 bytes, with the mark at offset 130 in the second one,
  // which starts at 128.
  std::string second_block = std::string(130, 'a') + "\x1A" + std::string(125, 'b');
  for (const Case& c : std::vector<Case>{
           {"one entry", ".5\r\n\x1A", ".5\r\n.7\r\n\x1A"},
           {"only the mark", "\x1A", ".7\r\n\x1A"},
           {"empty", "", ".7\r\n\x1A"},
           {"no mark", ".5\r\n", ".5\r\n.7\r\n\x1A"},
           {"mark outside the last block", mark_early, mark_early + ".7\r\n\x1A"},
           {"mark in the last block", mark_late, std::string(260, 'a') + ".7\r\n\x1A"},
           {"mark at the block's end", block_end, std::string(127, 'a') + ".7\r\n\x1A"},
           {"mark in the second block", second_block, std::string(130, 'a') + ".7\r\n\x1A"}}) {
    Put("MONTHCUR", c.before);
    TextFile file("MONTHCUR", TextFile::Mode::kAppend);
    file.Write(.7f);
    file.Close();
    EXPECT_EQ(Bytes("MONTHCUR"), c.after) << c.what;
  }
  // A missing file is created.
  TextFile file("YEARCUR", TextFile::Mode::kAppend);
  file.Write(1.f);
  file.Close();
  EXPECT_EQ(Bytes("YEARCUR"), "1\r\n\x1A");
  EXPECT_TRUE(failures_.empty());
}

// Items end at a comma, at \r, at \n or at the end mark. The single \r after 1e3 and the single \n
// after inf each end an item just as the pair \r\n does.
TEST_F(FilesTest, ReadsItemsAsThePcDid) {
  Put("BV.DTA",
      "  \"King James, 1611\" junk ,  plain text  ,12abc\r\n"
      "1e3\rinf\n&H10,-2.5\r\n"
      "\"\",\"\",\"\"\r\n"
      "last\x1A\"never\"\r\n");
  TextFile file("BV.DTA", TextFile::Mode::kInput);
  ASSERT_TRUE(file.IsOpen());
  // Quotes protect the comma inside them, and the stray word between the closing quote and the
  // next comma is dropped. The unquoted item after it loses the spaces on both sides.
  EXPECT_EQ(file.ReadText(), "King James, 1611");
  EXPECT_EQ(file.ReadText(), "plain text");
  // A number is read as far as it makes sense: 12abc gives 12. Text that does not start as a plain
  // decimal number gives 0 and no failure.
  EXPECT_EQ(file.ReadNumber(), 12);
  EXPECT_EQ(file.ReadNumber(), 1000);
  EXPECT_EQ(file.ReadNumber(), 0);  // inf
  EXPECT_EQ(file.ReadNumber(), 0);  // &H10
  EXPECT_EQ(file.ReadNumber(), -2.5);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(file.ReadText(), "");
  EXPECT_FALSE(file.Eof());
  EXPECT_EQ(file.ReadText(), "last");
  // Bytes remain after the mark, but the mark ends the file, so the quoted word behind it can
  // never be read.
  EXPECT_TRUE(file.Eof());
  EXPECT_TRUE(failures_.empty());
  // Reading past the end still returns an empty text, the same value as a real empty item; only
  // the reported failure tells the two apart.
  EXPECT_EQ(file.ReadText(), "");
  ASSERT_EQ(Errors(), std::vector<int>{kInputPastEnd});
  EXPECT_EQ(failures_[0].file, "BV.DTA");
}

TEST_F(FilesTest, EndOfFile) {
  struct Case {
    std::string bytes;
    bool eof;
  };
  // Eof looks at the next byte and not at whether an item follows, so a lone space is not the end.
  // The literal with the mark and the 1 is split because \x1A1 would be read as one longer escape.
  for (const Case& c : std::vector<Case>{{"", true},
                                         {"\x1A", true},
                                         {"\x1A"
                                          "1\r\n",
                                          true},
                                         {"1", false},
                                         {" ", false}}) {
    Put("F", c.bytes);
    TextFile file("F", TextFile::Mode::kInput);
    EXPECT_EQ(file.Eof(), c.eof) << c.bytes;
  }
}

TEST_F(FilesTest, WrittenItemsReadBack) {
  {
    TextFile out("CURFILE.DTA", TextFile::Mode::kOutput);
    out.Write("Faith", "Heb 11:1 KJV", "Now faith is, the substance, of things");
    out.Write("", "", "");
    // Closing comes before the file is opened for reading, since the lines are not under the
    // file's own name until then.
    out.Close();
  }
  TextFile in("CURFILE.DTA", TextFile::Mode::kInput);
  EXPECT_EQ(in.ReadText(), "Faith");
  EXPECT_EQ(in.ReadText(), "Heb 11:1 KJV");
  EXPECT_EQ(in.ReadText(), "Now faith is, the substance, of things");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(in.ReadText(), "");
  EXPECT_TRUE(in.Eof());
}

TEST_F(FilesTest, MissingInputFile) {
  TextFile file("PREVDATA", TextFile::Mode::kInput);
  EXPECT_FALSE(file.IsOpen());
  // The failed constructor leaves an object that can still be called: the read reports
  // kBadFileNumber as a second failure.
  file.ReadText();  // a file that could not be opened stays closed
  EXPECT_EQ(Errors(), (std::vector<int>{kFileNotFound, kBadFileNumber}));
  EXPECT_EQ(failures_[0].file, "PREVDATA");
  EXPECT_EQ(failures_[0].detail, "");
}

TEST_F(FilesTest, RetryAfterTheHandlerMadeTheFile) {
  // The handler runs inside the constructor of the file being opened and itself writes a file of
  // that name. Other errors get kNext, because retrying a failure it has not repaired could go on
  // without end.
  decide_ = [this](const Failure& f) {
    if (f.error != kFileNotFound) return Resume::kNext;
    TextFile make(f.file, TextFile::Mode::kOutput);
    make.Close();
    return Resume::kRetry;
  };
  TextFile file("MONTHBAK", TextFile::Mode::kInput);
  EXPECT_TRUE(file.IsOpen());
  EXPECT_TRUE(file.Eof());
  // One entry: the second attempt found the file the handler had made, so the constructor finished
  // with an open file.
  EXPECT_EQ(Errors(), std::vector<int>{kFileNotFound});
  EXPECT_EQ(Bytes("MONTHBAK"), "\x1A");
}

TEST_F(FilesTest, FailedReplacementKeepsTheOldFile) {
  struct Case {
    FileOp op;
    int errno_value;
    int error;
  };
  // Several errno values share one PC error: a full disk and a used-up quota are both kDiskFull,
  // and EACCES, EPERM and EROFS are all kWriteProtected here. EBADMSG, like EIO, ends up as
  // kDeviceIoError.
  for (const Case& c : std::vector<Case>{{FileOp::kWrite, ENOSPC, kDiskFull},
                                         {FileOp::kWrite, EDQUOT, kDiskFull},
                                         {FileOp::kWrite, EROFS, kWriteProtected},
                                         {FileOp::kWrite, EIO, kDeviceIoError},
                                         {FileOp::kRename, EIO, kDeviceIoError},
                                         {FileOp::kRename, EACCES, kWriteProtected},
                                         {FileOp::kOpen, EROFS, kWriteProtected},
                                         {FileOp::kOpen, EPERM, kWriteProtected},
                                         {FileOp::kOpen, ENOSPC, kDiskFull},
                                         {FileOp::kOpen, EBADMSG, kDeviceIoError}}) {
    Put("PREVDATA", "old\r\n\x1A");
    failures_.clear();
    // Injected before the constructor, because the open faults have to strike there. Write faults
    // strike in the first Write and rename faults when the file is closed.
    InjectFileFault(c.op, c.errno_value);
    TextFile file("PREVDATA", TextFile::Mode::kOutput);
    file.Write("new");
    file.Write("lines");
    file.Close();
    // A file that could not be opened stays closed: its writes are refused as well.
    std::vector<int> expected = {c.error};
    if (c.op == FileOp::kOpen) expected = {c.error, kBadFileNumber, kBadFileNumber};
    EXPECT_EQ(Errors(), expected) << c.errno_value;
    EXPECT_EQ(Bytes("PREVDATA"), "old\r\n\x1A") << c.errno_value;
    // Only the old file is left, so the temporary one was removed as well.
    EXPECT_EQ(Names(), std::vector<std::string>{"PREVDATA"}) << c.errno_value;
    ClearFileFaults();
  }
}

TEST_F(FilesTest, RetriedWriteCompletesTheFile) {
  decide_ = [](const Failure&) { return Resume::kRetry; };
  // The fault strikes twice, so the first attempt and the first retry fail and the third attempt
  // goes through. The line then appears once in the file, not once for each attempt.
  InjectFileFault(FileOp::kWrite, ENOSPC, 2);
  TextFile file("PREVDATA", TextFile::Mode::kOutput);
  file.Write(1, 2);
  file.Close();
  EXPECT_EQ(Errors(), (std::vector<int>{kDiskFull, kDiskFull}));
  EXPECT_EQ(Bytes("PREVDATA"), "1,2\r\n\x1A");
}

TEST_F(FilesTest, ProgramEndingMidWriteKeepsTheOldFile) {
  Put("PREVDATA", "old\r\n\x1A");
  Put("MONTHCUR", ".5\r\n\x1A");
  // The return type has to be written out: EndProgram does not return, and a lambda deduced as
  // void could not be stored in decide_.
  decide_ = [](const Failure&) -> Resume { EndProgram(1, "stop"); };
  try {
    TextFile history("MONTHCUR", TextFile::Mode::kAppend);
    history.Write(.25f);
    TextFile file("PREVDATA", TextFile::Mode::kOutput);
    file.Write("new");
    // Injected after the first line, so the failure comes with the replacement half written.
    // EndProgram throws ProgramEnd, and unwinding destroys both files; the destructor must not put
    // the unfinished replacement in place, though it does complete a file in normal use.
    InjectFileFault(FileOp::kWrite, EIO);
    file.Write("more");
    FAIL() << "the handler ends the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 1);
  }
  EXPECT_EQ(Bytes("PREVDATA"), "old\r\n\x1A");
  // What an append wrote stays, and the file keeps an end mark.
  EXPECT_EQ(Bytes("MONTHCUR"), ".5\r\n.25\r\n\x1A");
  EXPECT_EQ(Names(), (std::vector<std::string>{"MONTHCUR", "PREVDATA"}));
}

// The same EACCES that means kWriteProtected when a file is being replaced is a kDeviceIoError
// when it is opened for reading, where write protection would make no sense.
TEST_F(FilesTest, ReadingWithoutPermissionIsAnIoError) {
  Put("BV.DTA", "\x1A");
  InjectFileFault(FileOp::kOpen, EACCES);
  TextFile file("BV.DTA", TextFile::Mode::kInput);
  EXPECT_EQ(Errors(), std::vector<int>{kDeviceIoError});
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(FilesTest, DirectoryInPlaceOfAFile) {
  fs::create_directory(dir_ / "PREVDATA");
  {
    TextFile in("PREVDATA", TextFile::Mode::kInput);
    EXPECT_FALSE(in.IsOpen());
  }
  TextFile out("PREVDATA", TextFile::Mode::kOutput);
  out.Write(1);
  out.Close();
  // One failure for each of the two files. Had opening for output failed, the Write would have
  // added kBadFileNumber, so the directory is only met after that, when the new file should take
  // its place.
  EXPECT_EQ(Errors(), (std::vector<int>{kDeviceIoError, kDeviceIoError}));
  // The system's words go with an error that the PC's number only roughly names.
  EXPECT_EQ(failures_[0].detail, "Is a directory");
  EXPECT_TRUE(fs::is_directory(dir_ / "PREVDATA"));
  EXPECT_EQ(Names(), std::vector<std::string>{"PREVDATA"});
}

TEST_F(FilesTest, LeftoverTemporariesAreCleared) {
  fs::create_directory(dir_ / "B");
  // Leftovers are known by the start of their name, so .hidden stays. The folder of a drive is
  // cleared as well as the data directory itself.
  Put(".kolvandra-tmp-PREVDATA.12.1", "half");
  Put("B/.kolvandra-tmp-X.3.4", "half");
  Put("PREVDATA", "\x1A");
  Put(".hidden", "");
  ClearLeftoverTemporaries();
  EXPECT_EQ(Names(), (std::vector<std::string>{".hidden", "B", "PREVDATA"}));
  EXPECT_TRUE(fs::is_empty(dir_ / "B"));
}

TEST_F(FilesTest, KillDeletesAndReportsAMissingFile) {
  Put("MONTHCUR", "\x1A");
  Kill("MONTHCUR");
  EXPECT_FALSE(FileExists("MONTHCUR"));
  EXPECT_TRUE(failures_.empty());
  Kill("MONTHCUR");
  EXPECT_EQ(Errors(), std::vector<int>{kFileNotFound});
  Put("YEARCUR", "\x1A");
  // A refused deletion is reported by its cause and the file stays, which the last check confirms.
  InjectFileFault(FileOp::kDelete, EROFS);
  Kill("YEARCUR");
  EXPECT_EQ(Errors(), (std::vector<int>{kFileNotFound, kWriteProtected}));
  EXPECT_TRUE(FileExists("YEARCUR"));
}

// One full record of a single repeated byte, so that a misplaced or partly written record shows up
// in a comparison.
std::string Record(char fill) { return std::string(kRecordSize, fill); }

TEST_F(FilesTest, RecordFiles) {
  RecordFile file("BACKREVW.DTA");
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(Bytes("BACKREVW.DTA"), "");  // created empty
  EXPECT_EQ(file.Length(), 0);
  // Reading beyond the end is no failure: it gives a full record of zeros.
  EXPECT_EQ(file.Get(1), Record('\0'));
  file.Put(1, Record('a'));
  file.Put(2, Record('b'));
  // A short record is filled up with zeros to kRecordSize. Length counts bytes, so three records
  // make 3 * 256 = 768.
  file.Put(3, "short");
  EXPECT_EQ(file.Length(), 768);
  EXPECT_EQ(file.Get(2), Record('b'));
  EXPECT_EQ(file.Get(3), "short" + std::string(kRecordSize - 5, '\0'));
  EXPECT_EQ(file.Get(4), Record('\0'));
  EXPECT_TRUE(failures_.empty());
  // Records are numbered from 1. Zero and negative numbers are refused, and Get still returns a
  // full record of zeros, so callers cannot tell the refusal from the returned bytes.
  EXPECT_EQ(file.Get(0), Record('\0'));
  file.Put(-1, Record('x'));
  EXPECT_EQ(Errors(), (std::vector<int>{kBadRecordNumber, kBadRecordNumber}));
  // The file held three records, so 4 and 5 come into being as zeros and the length becomes 6 *
  // 256 = 1536 bytes.
  file.Put(6, Record('f'));  // extends the file, with zeros between
  EXPECT_EQ(file.Length(), 6 * kRecordSize);
  EXPECT_EQ(file.Get(5), Record('\0'));
  file.Close();
  EXPECT_EQ(Bytes("BACKREVW.DTA"), Record('a') + Record('b') + "short" +
                                       std::string(kRecordSize - 5 + 2 * kRecordSize, '\0') +
                                       Record('f'));
  file.Get(1);
  EXPECT_EQ(Errors().back(), kBadFileNumber);
}

TEST_F(FilesTest, RecordReadsSeeEveryWrite) {
  std::string bytes;
  // Record n holds the digit (n - 1) % 10, so record 99 is filled with 8 and record 2 with 1. The
  // four bytes added after the hundredth record make a partial record 101, which is read with
  // zeros after them.
  for (int i = 0; i < 100; ++i) bytes += Record(static_cast<char>('0' + i % 10));
  Put("HVR.DTA", bytes + "tail");
  RecordFile reader("HVR.DTA");
  EXPECT_EQ(reader.Get(1), Record('0'));
  EXPECT_EQ(reader.Get(99), Record('8'));
  EXPECT_EQ(reader.Get(101), "tail" + std::string(kRecordSize - 4, '\0'));
  // Going back to record 2 reads near the records written next, so a stale block kept from this
  // read would give the old 2 and 3 there.
  EXPECT_EQ(reader.Get(2), Record('1'));
  // A write through the same or another handle is never hidden by a block read before it.
  reader.Put(3, Record('x'));
  EXPECT_EQ(reader.Get(3), Record('x'));
  {
    RecordFile writer("HVR.DTA");
    writer.Put(4, Record('y'));
  }
  EXPECT_EQ(reader.Get(4), Record('y'));
  EXPECT_TRUE(failures_.empty());
}

TEST_F(FilesTest, RecordFileThatCannotBeWrittenIsReadOnly) {
  Put("HVR.DTA", Record('h'));
  // The open for writing fails, and the file is then opened for reading only without a report. The
  // failure comes at the first Put.
  InjectFileFault(FileOp::kOpen, EROFS);
  RecordFile file("HVR.DTA");
  ASSERT_TRUE(file.IsOpen());
  EXPECT_TRUE(failures_.empty());
  EXPECT_EQ(file.Get(1), Record('h'));
  file.Put(2, Record('x'));
  EXPECT_EQ(Errors(), std::vector<int>{kWriteProtected});
  EXPECT_EQ(file.Length(), kRecordSize);

  // Missing and not creatable: write protected, and the file stays closed.
  InjectFileFault(FileOp::kOpen, EROFS);
  RecordFile missing("B.DTA");
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(Errors().back(), kWriteProtected);
}

TEST_F(FilesTest, RecordFileFailuresNameTheFile) {
  fs::create_directory(dir_ / "B");
  RecordFile file("B:BACKREVW.DTA");
  InjectFileFault(FileOp::kWrite, ENOSPC);
  file.Put(1, Record('a'));
  ASSERT_EQ(Errors(), std::vector<int>{kDiskFull});
  // The failure carries the name as the program wrote it, drive letter included, and not the path
  // on disk.
  EXPECT_EQ(failures_[0].file, "B:BACKREVW.DTA");
  EXPECT_EQ(file.Length(), 0);
}

// A user's symbolic link to a data file stays a link: the file it leads to is rewritten.
TEST_F(FilesTest, RewriteThroughASymbolicLinkReplacesTheFileItLeadsTo) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, link target
    std::string file;                                        // where the links lead
    bool exists;
  };
  fs::create_directories(dir_ / "sub");
  fs::create_directories(dir_ / "elsewhere");
  // A relative target counts from the directory of the link that holds it: in the chain, sub/hop
  // points to final, which means sub/final and not a file in the data directory.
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
    // The links are made before the file, which is written by its own path. In the dangling case
    // it is not written at all, and the output has to create it.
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
    // Removing a link leaves its target alone, so the file is removed separately. Both must go, as
    // the next case makes a link of the same name and that fails if one exists.
    for (const auto& [name, target] : c.links) fs::remove(dir_ / name);
    fs::remove(dir_ / c.file);
  }
}

TEST_F(FilesTest, LinksThatNeverEndAreADeviceError) {
  // The system follows 40 links in a row and no more.
  Put("target", "\"old\"\r\n\x1A");
  // Each link leads to the next and L41 to the file, so starting at L1 takes 41 links, one more
  // than the limit, while L2 takes exactly 40.
  for (int i = 0; i < 41; ++i) Link("L" + std::to_string(i), "L" + std::to_string(i + 1));
  Link("L41", "target");
  {
    TextFile file("L2", TextFile::Mode::kOutput);  // L2 to L41: 40 links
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
    // The opening fails, so the Write is refused too and no temporary is made. The links are left
    // as they were.
    EXPECT_EQ(Errors(), (std::vector<int>{kDeviceIoError, kBadFileNumber}));
    EXPECT_EQ(failures_[0].detail, "Too many levels of symbolic links");
    EXPECT_TRUE(fs::is_symlink(dir_ / name));
  }
  EXPECT_EQ(Bytes("target"), "\"new\"\r\n\x1A");
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

// Appends and record files are written in place; deleting leaves the link for the file made
// again.
TEST_F(FilesTest, AppendsRecordFilesAndDeletionFollowLinks) {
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
    // Writing record 2 shows that the existing file is changed in place: its record 1 stays. The
    // file made through the dangling link gets zeros for record 1.
    file.Put(2, Record('b'));
    file.Close();
  }
  EXPECT_EQ(Bytes("keep/monthcur"), ".5\r\n.25\r\n\x1A");
  EXPECT_EQ(Bytes("keep/yearcur"), ".25\r\n\x1A");
  EXPECT_EQ(Bytes("keep/back"), Record('a') + Record('b'));
  EXPECT_EQ(Bytes("keep/new"), Record('\0') + Record('b'));

  // The month's file goes and is begun again where the link leads.
  EXPECT_TRUE(FileExists("MONTHCUR"));
  // Deletion acts on the file at the end of the link. An existence check follows the link too, so
  // a link left without its file counts as a missing file.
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
  // The order is by byte, which puts keep after the names in capitals.
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"BACKREVW.DTA", "MONTHCUR", "NEW.DTA", "YEARCUR", "keep"}));
}

// Sets the umask for one test and puts the old one back.
class Umask {
 public:
  // umask sets the new mask and returns the old one in a single call. The mask belongs to the
  // whole process, so it would carry over into later tests if it were not restored.
  explicit Umask(mode_t mask) : saved_(umask(mask)) {}
  ~Umask() { umask(saved_); }

 private:
  mode_t saved_;
};

TEST_F(FilesTest, RewrittenFileKeepsItsPermissionBits) {
  // With this mask a newly made file could not have mode 0666, only 0644. Finding 0666 afterwards
  // shows that the old file's bits were copied onto its replacement and not left to creation.
  Umask mask(022);
  fs::create_directories(dir_ / "sub");
  Link("CURFILE.DTA", "sub/cur");
  // The owner can read and write in all of these modes, so the next round can write the files
  // again. A failing case is traced in decimal: 0600 appears as 384.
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

TEST_F(FilesTest, NewFileGetsTheUsualModeUnderTheUmask) {
  fs::create_directories(dir_ / "sub");
  for (mode_t mask : {022, 077, 002, 027}) {
    SCOPED_TRACE(mask);
    Umask set(mask);
    // Made again in each round, since a link that outlived its round would make this call fail.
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
      // The files have been closed by the end of the block above, so they stand under their own
      // names. Mask 022 gives 0644, 077 gives 0600, 002 gives 0664 and 027 gives 0640.
      EXPECT_EQ(ModeOf(name), 0666u & ~mask) << name;
      fs::remove(dir_ / name);
    }
    fs::remove(dir_ / "LINKED");
  }
  EXPECT_TRUE(failures_.empty());
}

// On the PC "backrevw.dta" and BACKREVW.DTA are one name: every operation finds the file in any
// case of its letters, the exact spelling first, and a name that matches nothing is made as
// written.
TEST_F(FilesTest, NamesMatchFilesInAnyCase) {
  struct Case {
    std::vector<std::string> present;
    std::string name;  // as the program writes it
    std::string file;  // the file it means
  };
  // Case is ignored only within the directory the name refers to: a BACKREVW.DTA in the data
  // directory does not match B:backrevw.dta. Byte order puts capitals first, so BackRevw.Dta comes
  // before backrevw.dta.
  const std::vector<Case> cases = {
      {{"BACKREVW.DTA"}, "backrevw.dta", "BACKREVW.DTA"},
      {{"backrevw.dta"}, "BACKREVW.DTA", "backrevw.dta"},
      {{"PrevData"}, "PREVDATA", "PrevData"},
      {{"B/BACKREVW.DTA"}, "b:BackRevw.dta", "B/BACKREVW.DTA"},
      // The exact spelling wins; among others the first in byte order.
      {{"BackRevw.Dta", "BACKREVW.DTA"}, "BACKREVW.DTA", "BACKREVW.DTA"},
      {{"BackRevw.Dta", "BACKREVW.DTA"}, "BackRevw.Dta", "BackRevw.Dta"},
      {{"BackRevw.Dta", "backrevw.dta"}, "BACKREVW.DTA", "BackRevw.Dta"},
      // No file of the name in any case: made as written.
      {{}, "backrevw.dta", "backrevw.dta"},
      {{"BACKREVW", "BACKREVW.DT", "BACKREVW.DTAX"}, "backrevw.dta", "backrevw.dta"},
      {{"BACKREVW.DTA"}, "B:backrevw.dta", "B/backrevw.dta"},
      // Only the letters A to Z fold; '[' and '{' differ by the same bit, as do bytes past 127.
      {{"A[1]"}, "a{1}", "a{1}"},
      {{"\xC9.DTA"}, "\xE9.dta", "\xE9.dta"},
      {{"\xC9.DTA"}, "\xC9.dta", "\xC9.DTA"},
  };
  // Each file holds its own name as its one item, so reading it tells which of several similar
  // files was opened.
  auto quoted = [](const std::string& name) { return "\"" + name + "\"\r\n\x1A"; };
  // A snapshot of path and bytes for each regular file, sub-directories included. Comparing whole
  // snapshots catches a second file made under another spelling, or a change to a neighbour, as
  // well as a wrong result in the file itself.
  auto contents = [this] {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      if (!entry.is_regular_file()) continue;
      std::string name = fs::relative(entry, dir_).string();
      files[name] = Bytes(name);
    }
    return files;
  };
  for (const char* op : {"read", "write", "append", "record", "kill", "exists"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(op) + " " + c.name);
      for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry);
      fs::create_directory(dir_ / "B");
      for (const std::string& name : c.present) Put(name, quoted(name));
      failures_.clear();
      // Starts as the state before the operation and is edited below to what the operation should
      // leave. Whether the file exists is settled here, before an operation can create or delete
      // it.
      std::map<std::string, std::string> expected = contents();
      const bool exists = expected.contains(c.file);
      std::vector<int> errors;
      // As a string_view it is compared by its characters; comparing the const char* itself would
      // compare addresses.
      std::string_view what = op;
      if (what == "read") {
        TextFile file(c.name, TextFile::Mode::kInput);
        if (exists) {
          EXPECT_EQ(file.ReadText(), c.file);
        } else {
          errors = {kFileNotFound};
        }
      } else if (what == "write") {
        TextFile file(c.name, TextFile::Mode::kOutput);
        file.Write("new");
        file.Close();
        expected[c.file] = quoted("new");
      } else if (what == "append") {
        TextFile file(c.name, TextFile::Mode::kAppend);
        file.Write(.5f);
        file.Close();
        std::string& bytes = expected[c.file];
        // For a file that did not exist, the map entry starts empty, find gives npos and substr
        // gives an empty text, so the same line covers both cases.
        bytes = bytes.substr(0, bytes.find('\x1A')) + ".5\r\n\x1A";
      } else if (what == "record") {
        RecordFile file(c.name);
        file.Put(1, Record('r'));
        file.Close();
        // The old contents are shorter than one record, so writing record 1 covers them
        // completely.
        expected[c.file] = Record('r');
      } else if (what == "kill") {
        Kill(c.name);
        // erase returns 0 when the snapshot had no such file, which is just when Kill must report
        // kFileNotFound.
        if (!expected.erase(c.file)) errors = {kFileNotFound};
      } else {
        EXPECT_EQ(FileExists(c.name), exists);
      }
      EXPECT_EQ(Errors(), errors);
      EXPECT_EQ(contents(), expected);
    }
  }
}

}  // namespace
}  // namespace console
