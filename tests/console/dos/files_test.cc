// The DOS file layer over the in-memory file system: names, drives, the bytes of text and
// record files, failures and their numbers.
#include "console/dos/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "console/dos/disk.h"
#include "console/dos/journal.h"
#include "console/env/memory_env.h"
#include "console/pc/errors.h"
#include "console/pc/machine.h"
#include "tests/console/dos/record_bytes.h"
#include "tests/support/failure_fixtures.h"
#include "tests/support/headless.h"
#include "tests/support/program_fixture.h"

namespace console::dos {
namespace {

// The data directory /data of the test's in-memory file system, and a handler that records every
// failure and gives up (or does what `decide_` says).
class FilesTest : public test_support::FailureLogTest {
 protected:
  void SetUp() override {
    machine().SetDataDirectory(data_.path());
    FailureLogTest::SetUp();
  }

  static env::MemoryEnv& env() { return TestMemoryEnv(); }
  // The bytes of a file, "" when it is missing.
  std::string Bytes(const std::string& name) { return env().Get(data_.PathOf(name)).value_or(""); }

  test_support::DataDir data_;
};

TEST_F(FilesTest, NameRule) {
  data_.MakeDirectory("B");
  struct Case {
    std::string name;
    bool good;
  };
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
    FileExists(c.name);
    EXPECT_EQ(Errors(), c.good ? std::vector<int>{} : std::vector<int>{kBadFileName}) << c.name;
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

  data_.MakeDirectory("C");
  data_.Write("C/X.DTA", "1\r\n\x1A");
  EXPECT_TRUE(FileExists("C:X.DTA"));
  EXPECT_TRUE(FileExists("c:X.DTA"));
  EXPECT_FALSE(FileExists("X.DTA"));  // a drive's file is in no other folder

  // The environment names a drive's directory anywhere.
  env().Put("/elsewhere/Y", "\x1A");
  console::dos::disk().drive_directories[3] = "/elsewhere";
  EXPECT_TRUE(FileExists("D:Y"));
  EXPECT_EQ(Errors(), std::vector<int>{kDiskNotReady});
}

TEST_F(FilesTest, WriteGivesTheExactLines) {
  data_.Write("PREVDATA", std::string(500, 'x'));
  TextFile file("PREVDATA", TextFile::Mode::kOutput);
  file.Write("1987", "05", 81, "B:BACKREVW.DTA", 20, 14.f, 2.6f);
  file.Write("a, b", "", -5, 2.f / 3);
  file.Write(.00625f);
  file.Close();
  EXPECT_EQ(Bytes("PREVDATA"),
            "\"1987\",\"05\",81,\"B:BACKREVW.DTA\",20,14,2.6\r\n"
            "\"a, b\",\"\",-5,.6666667\r\n"
            ".00625\r\n\x1A");
  EXPECT_EQ(data_.Names(), std::vector<std::string>{"PREVDATA"});
  EXPECT_TRUE(failures_.empty());
}

TEST_F(FilesTest, OutputWithNoLinesHoldsTheEndMark) {
  { TextFile file("MONTHCUR", TextFile::Mode::kOutput); }  // closed by its destructor
  EXPECT_EQ(Bytes("MONTHCUR"), "\x1A");
}

TEST_F(FilesTest, AppendContinuesAtTheEndMarkOfTheLastBlock) {
  struct Case {
    const char* what;
    std::string before, after;
  };
  std::string mark_early = std::string(50, 'a') + "\x1A" + std::string(249, 'b');  // 300 bytes
  std::string mark_late = std::string(260, 'a') + "\x1A" + std::string(39, 'b');   // 300 bytes
  std::string block_end = std::string(127, 'a') + "\x1A";                          // 128 bytes
  std::string second_block = std::string(130, 'a') + "\x1A" + std::string(125, 'b');
  // The line end before the mark lies (partly) in the block before the mark's.
  std::string line_end_before_block = std::string(126, 'a') + "\r\n\x1A";   // mark at 128
  std::string line_end_across_blocks = std::string(127, 'a') + "\r\n\x1A";  // mark at 129
  std::string line_across_blocks = std::string(128, 'a') + "b\x1A";         // mark at 129
  for (const Case& c : std::vector<Case>{
           {"one entry", ".5\r\n\x1A", ".5\r\n.7\r\n\x1A"},
           {"only the mark", "\x1A", ".7\r\n\x1A"},
           {"empty", "", ".7\r\n\x1A"},
           {"no mark", ".5\r\n", ".5\r\n.7\r\n\x1A"},
           // A last line without its CR LF is ended first, or the new line would join it.
           {"mark outside the last block", mark_early, mark_early + "\r\n.7\r\n\x1A"},
           {"mark in the last block", mark_late, std::string(260, 'a') + "\r\n.7\r\n\x1A"},
           {"mark at the block's end", block_end, std::string(127, 'a') + "\r\n.7\r\n\x1A"},
           {"mark in the second block", second_block, std::string(130, 'a') + "\r\n.7\r\n\x1A"},
           {"line end just before the mark's block", line_end_before_block,
            std::string(126, 'a') + "\r\n.7\r\n\x1A"},
           {"line end across two blocks", line_end_across_blocks,
            std::string(127, 'a') + "\r\n.7\r\n\x1A"},
           {"line across two blocks", line_across_blocks,
            std::string(128, 'a') + "b\r\n.7\r\n\x1A"},
           {"an entry torn from its line end", ".5\r\n1", ".5\r\n1\r\n.7\r\n\x1A"},
           {"an end mark torn off", ".5\r\n", ".5\r\n.7\r\n\x1A"},
           {"a line end torn in two", ".5\r", ".5\r\r\n.7\r\n\x1A"}}) {
    data_.Write("MONTHCUR", c.before);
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

TEST_F(FilesTest, ReadsItemsAsThePcDid) {
  data_.Write("BV.DTA",
              "  \"King James, 1611\" junk ,  plain text  ,12abc\r\n"
              "1e3\rinf\n&H10,-2.5\r\n"
              "\"\",\"\",\"\"\r\n"
              "last\x1A\"never\"\r\n");
  TextFile file("BV.DTA", TextFile::Mode::kInput);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.ReadText(), "King James, 1611");
  EXPECT_EQ(file.ReadText(), "plain text");
  EXPECT_EQ(file.ReadNumber(), 12);
  EXPECT_EQ(file.ReadNumber(), 1000);
  EXPECT_EQ(file.ReadNumber(), 0);  // inf
  EXPECT_EQ(file.ReadNumber(), 0);  // &H10
  EXPECT_EQ(file.ReadNumber(), -2.5);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(file.ReadText(), "");
  EXPECT_FALSE(file.Eof());
  EXPECT_EQ(file.ReadText(), "last");
  EXPECT_TRUE(file.Eof());
  EXPECT_TRUE(failures_.empty());
  EXPECT_EQ(file.ReadText(), "");
  ASSERT_EQ(Errors(), std::vector<int>{kInputPastEnd});
  EXPECT_EQ(failures_[0].file, "BV.DTA");
}

TEST_F(FilesTest, EndOfFile) {
  struct Case {
    std::string bytes;
    bool eof;
  };
  for (const Case& c : std::vector<Case>{{"", true},
                                         {"\x1A", true},
                                         {"\x1A"
                                          "1\r\n",
                                          true},
                                         {"1", false},
                                         {" ", false}}) {
    data_.Write("F", c.bytes);
    TextFile file("F", TextFile::Mode::kInput);
    EXPECT_EQ(file.Eof(), c.eof) << c.bytes;
  }
}

TEST_F(FilesTest, WrittenItemsReadBack) {
  {
    TextFile out("CURFILE.DTA", TextFile::Mode::kOutput);
    out.Write("Faith", "Heb 11:1 KJV", "Now faith is, the substance, of things");
    out.Write("", "", "");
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
  file.ReadText();  // a file that could not be opened stays closed
  EXPECT_EQ(Errors(), (std::vector<int>{kFileNotFound, kBadFileNumber}));
  EXPECT_EQ(failures_[0].file, "PREVDATA");
  EXPECT_EQ(failures_[0].detail, "");
}

TEST_F(FilesTest, FailedReplacementKeepsTheOldFile) {
  struct Case {
    std::string op;
    int errno_value;
    int error;
  };
  for (const Case& c : std::vector<Case>{{"write", ENOSPC, kDiskFull},
                                         {"write", EDQUOT, kDiskFull},
                                         {"write", EROFS, kWriteProtected},
                                         {"write", EIO, kDeviceIoError},
                                         {"sync", EIO, kDeviceIoError},
                                         {"rename", EIO, kDeviceIoError},
                                         {"rename", EACCES, kWriteProtected},
                                         {"open", EROFS, kWriteProtected},
                                         {"open", EPERM, kWriteProtected},
                                         {"open", ENOSPC, kDiskFull},
                                         {"open", ENOMEDIUM, kDiskNotReady},
                                         {"open", EBADMSG, kDeviceIoError}}) {
    data_.Write("PREVDATA", "old\r\n\x1A");
    failures_.clear();
    env().FailNext(c.op, c.errno_value);
    TextFile file("PREVDATA", TextFile::Mode::kOutput);
    file.Write("new");
    file.Write("lines");
    file.Close();
    // A file that could not be opened stays closed: its writes are refused as well.
    std::vector<int> expected = {c.error};
    if (c.op == "open") expected = {c.error, kBadFileNumber, kBadFileNumber};
    EXPECT_EQ(Errors(), expected) << c.errno_value;
    EXPECT_EQ(Bytes("PREVDATA"), "old\r\n\x1A") << c.errno_value;
    EXPECT_EQ(data_.Names(), std::vector<std::string>{"PREVDATA"}) << c.errno_value;
    env().ClearFaults();
  }
}

TEST_F(FilesTest, ProgramEndingMidWriteKeepsTheOldFile) {
  data_.Write("PREVDATA", "old\r\n\x1A");
  data_.Write("MONTHCUR", ".5\r\n\x1A");
  decide_ = [](const Failure&) { EndProgram(1, "stop"); };
  try {
    TextFile history("MONTHCUR", TextFile::Mode::kAppend);
    history.Write(.25f);
    TextFile file("PREVDATA", TextFile::Mode::kOutput);
    file.Write("new");
    env().FailNext("write", EIO);
    file.Write("more");
    FAIL() << "the handler ends the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 1);
  }
  EXPECT_EQ(Bytes("PREVDATA"), "old\r\n\x1A");
  // An append not yet made is dropped: the file holds what it held before.
  EXPECT_EQ(Bytes("MONTHCUR"), ".5\r\n\x1A");
  EXPECT_EQ(data_.Names(), (std::vector<std::string>{"MONTHCUR", "PREVDATA"}));
}

// The call number of the first `op` on `path` that `run` makes, counted from 1.
std::uint64_t CallOf(const std::function<void()>& run, const std::string& op,
                     const std::string& path) {
  TestMemoryEnv().ResetCalls();
  TestMemoryEnv().ClearFaults();
  run();
  const auto& calls = TestMemoryEnv().Calls();
  for (std::size_t n = 0; n < calls.size(); ++n) {
    if (calls[n].op == op && calls[n].path == path) return n + 1;
  }
  ADD_FAILURE() << "no " << op << " of " << path;
  return 0;
}

// A full disk writes what fits: an append cut short after any part of it is undone before the
// handler hears of the failure, so that the file keeps its end mark and no cut-off score or
// record is ever read as one.
TEST_F(FilesTest, AnAppendCutShortByAFullDiskIsUndoneBeforeTheHandlerHearsOfIt) {
  const std::string month = ".5\r\n\x1A", back = std::string(256, 'r');
  const std::vector<std::pair<std::string, std::function<void()>>> appends = {
      {"MONTHCUR",
       [] {
         TextFile file("MONTHCUR", TextFile::Mode::kAppend);
         file.Write(2.f / 3);
       }},
      {"BACKREVW.DTA", [] { RecordFile("BACKREVW.DTA").Put(2, std::string(256, 'v')); }},
  };
  for (const auto& [name, append] : appends) {
    const std::string old = name == "MONTHCUR" ? month : back;
    data_.Write(name, old);
    const std::uint64_t write = CallOf(append, "write", data_.PathOf(name));
    const std::size_t size = name == "MONTHCUR" ? std::string(".6666667\r\n\x1A").size() : 256;
    for (std::size_t written : {std::size_t{1}, size / 2, size - 1}) {
      data_.Write(name, old);
      std::string seen_by_handler;
      decide_ = [&, name = name](const Failure&) { seen_by_handler = Bytes(name); };
      env().ResetCalls();
      env().ClearFaults();
      env().ShortWriteAt(write, written);
      append();
      EXPECT_EQ(seen_by_handler, old) << name << " cut after " << written << " bytes";
      EXPECT_EQ(Bytes(name), old) << name << " cut after " << written << " bytes";
      EXPECT_FALSE(env().Exists(data_.PathOf(".kolvandra-journal")));
    }
  }
  EXPECT_EQ(Errors(), std::vector<int>(6, kDiskFull));
}

const std::vector<std::string> kMonthFile = {"MONTHCUR"};

// A power loss after an append reached the disk but before its journal was gone for good: the
// next start undoes the append, and a journal cut short in its last record undoes the records
// before it only.
TEST_F(FilesTest, AStartUndoesTheOperationACrashCutShort) {
  const std::string month = ".5\r\n\x1A";
  data_.Write("MONTHCUR", month);
  auto append = [] {
    TextFile file("MONTHCUR", TextFile::Mode::kAppend);
    file.Write(1);
  };
  const std::uint64_t removal = CallOf(append, "remove", data_.PathOf(".kolvandra-journal"));
  data_.Write("MONTHCUR", month);
  env().ResetCalls();
  env().CrashAt(removal);
  append();
  env().Restart();
  EXPECT_EQ(Bytes("MONTHCUR"), ".5\r\n1\r\n\x1A");
  const std::string journal = Bytes(".kolvandra-journal");
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(RecoverJournal(kMonthFile).line, "");
  EXPECT_EQ(Bytes("MONTHCUR"), month);
  EXPECT_FALSE(env().Exists(data_.PathOf(".kolvandra-journal")));

  // Torn in its record: the change it was to undo had not begun.
  data_.Write("MONTHCUR", ".5\r\n1\r\n\x1A");
  data_.Write(".kolvandra-journal", journal.substr(0, journal.size() - 3));
  EXPECT_EQ(RecoverJournal(kMonthFile).line,
            "/data/.kolvandra-journal: its last record was cut short as it was written (its "
            "change was never made); the 0 changes before it were undone");
  EXPECT_EQ(Bytes("MONTHCUR"), ".5\r\n1\r\n\x1A");
  EXPECT_FALSE(env().Exists(data_.PathOf(".kolvandra-journal")));

  // What cannot be undone now stays in the journal for the next start.
  data_.Write(".kolvandra-journal", journal);
  env().FailNext("truncate", EROFS);
  EXPECT_EQ(RecoverJournal(kMonthFile).line,
            "cannot undo the operation cut short that /data/.kolvandra-journal holds: "
            "/data/MONTHCUR: Read-only file system");
  EXPECT_EQ(Bytes(".kolvandra-journal"), journal);
  EXPECT_EQ(RecoverJournal(kMonthFile).line, "");
  EXPECT_EQ(Bytes("MONTHCUR"), month);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(FilesTest, ReadingWithoutPermissionIsAnIoError) {
  data_.Write("BV.DTA", "\x1A");
  env().FailNext("open", EACCES);
  TextFile file("BV.DTA", TextFile::Mode::kInput);
  EXPECT_EQ(Errors(), std::vector<int>{kDeviceIoError});
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(FilesTest, DirectoryInPlaceOfAFile) {
  data_.MakeDirectory("PREVDATA");
  {
    TextFile in("PREVDATA", TextFile::Mode::kInput);
    EXPECT_FALSE(in.IsOpen());
  }
  TextFile out("PREVDATA", TextFile::Mode::kOutput);
  out.Write(1);
  out.Close();
  // The output is refused at its opening, so its line finds no open file.
  EXPECT_EQ(Errors(), (std::vector<int>{kDeviceIoError, kDeviceIoError, kBadFileNumber}));
  // Refused before it is opened, naming what is there.
  EXPECT_EQ(failures_[0].detail, "/data/PREVDATA is not a regular file");
  EXPECT_EQ(env().Names("/data/PREVDATA"), std::vector<std::string>{});
  EXPECT_EQ(data_.Names(), std::vector<std::string>{"PREVDATA"});
}

TEST_F(FilesTest, LeftoverTemporariesAreCleared) {
  data_.MakeDirectory("B");
  data_.Write(".kolvandra-tmp-PREVDATA.12.1", "half");
  data_.Write("B/.kolvandra-tmp-X.3.4", "half");
  data_.Write("PREVDATA", "\x1A");
  data_.Write(".hidden", "");
  ClearLeftoverTemporaries();
  EXPECT_EQ(data_.Names(), (std::vector<std::string>{".hidden", "B", "PREVDATA"}));
  EXPECT_EQ(env().Names("/data/B"), std::vector<std::string>{});
}

TEST_F(FilesTest, TemporaryOfAProgramStillRunningIsLeftToIt) {
  // Another copy writing CURFILE.DTA this moment: its temporary file is its own.
  env().SetProcessAlive(77, true);
  data_.Write(".kolvandra-tmp-CURFILE.DTA.77.3", "being written");
  data_.Write(".kolvandra-tmp-CURFILE.DTA.78.3", "left by a crash");
  data_.Write(".kolvandra-tmp-PREVDATA.4242.1", "this process's own, from before");
  ClearLeftoverTemporaries();
  EXPECT_EQ(data_.Names(), std::vector<std::string>{".kolvandra-tmp-CURFILE.DTA.77.3"});
}

TEST_F(FilesTest, KillDeletesAndReportsAMissingFile) {
  data_.Write("MONTHCUR", "\x1A");
  Kill("MONTHCUR");
  EXPECT_FALSE(FileExists("MONTHCUR"));
  EXPECT_TRUE(failures_.empty());
  Kill("MONTHCUR");
  EXPECT_EQ(Errors(), std::vector<int>{kFileNotFound});
  data_.Write("YEARCUR", "\x1A");
  env().FailNext("remove", EROFS);
  Kill("YEARCUR");
  EXPECT_EQ(Errors(), (std::vector<int>{kFileNotFound, kWriteProtected}));
  EXPECT_TRUE(FileExists("YEARCUR"));
}

TEST_F(FilesTest, RecordFiles) {
  RecordFile file("BACKREVW.DTA");
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(Bytes("BACKREVW.DTA"), "");  // created empty
  EXPECT_EQ(file.Length(), 0);
  EXPECT_EQ(file.Get(1), Record('\0'));
  file.Put(1, Record('a'));
  file.Put(2, Record('b'));
  file.Put(3, "short");
  EXPECT_EQ(file.Length(), 768);
  EXPECT_EQ(file.Get(2), Record('b'));
  EXPECT_EQ(file.Get(3), "short" + std::string(kRecordSize - 5, '\0'));
  EXPECT_EQ(file.Get(4), Record('\0'));
  EXPECT_TRUE(failures_.empty());
  EXPECT_EQ(file.Get(0), Record('\0'));
  file.Put(-1, Record('x'));
  EXPECT_EQ(Errors(), (std::vector<int>{kBadRecordNumber, kBadRecordNumber}));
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
  for (int i = 0; i < 100; ++i) bytes += Record(static_cast<char>('0' + i % 10));
  data_.Write("HVR.DTA", bytes + "tail");
  RecordFile reader("HVR.DTA");
  EXPECT_EQ(reader.Get(1), Record('0'));
  EXPECT_EQ(reader.Get(99), Record('8'));
  EXPECT_EQ(reader.Get(101), "tail" + std::string(kRecordSize - 4, '\0'));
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
  data_.Write("HVR.DTA", Record('h'));
  env().FailNext("open", EROFS);
  RecordFile file("HVR.DTA");
  ASSERT_TRUE(file.IsOpen());
  EXPECT_TRUE(failures_.empty());
  EXPECT_EQ(file.Get(1), Record('h'));
  file.Put(2, Record('x'));
  EXPECT_EQ(Errors(), std::vector<int>{kWriteProtected});
  EXPECT_EQ(file.Length(), kRecordSize);

  // Missing and not creatable: write protected, and the file stays closed.
  env().FailNext("open", EROFS);
  RecordFile missing("B.DTA");
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(Errors().back(), kWriteProtected);
}

TEST_F(FilesTest, RecordFileFailuresNameTheFile) {
  data_.MakeDirectory("B");
  RecordFile file("B:BACKREVW.DTA");
  env().FailNext("write", ENOSPC);
  file.Put(1, Record('a'));
  ASSERT_EQ(Errors(), std::vector<int>{kDiskFull});
  EXPECT_EQ(failures_[0].file, "B:BACKREVW.DTA");
  EXPECT_EQ(file.Length(), 0);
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
  auto quoted = [](const std::string& name) { return "\"" + name + "\"\r\n\x1A"; };
  auto contents = [this] {
    std::map<std::string, std::string> files;
    for (const std::string& name : data_.Names()) {
      if (name != "B") files[name] = Bytes(name);
    }
    for (const std::string& name : env().Names("/data/B")) files["B/" + name] = Bytes("B/" + name);
    return files;
  };
  for (const char* op : {"read", "write", "append", "record", "kill", "exists"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(op) + " " + c.name);
      env().Delete("/data");
      data_.MakeDirectory("B");
      for (const std::string& name : c.present) data_.Write(name, quoted(name));
      failures_.clear();
      std::map<std::string, std::string> expected = contents();
      const bool exists = expected.contains(c.file);
      std::vector<int> errors;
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
        bytes = bytes.substr(0, bytes.find('\x1A')) + ".5\r\n\x1A";
      } else if (what == "record") {
        RecordFile file(c.name);
        file.Put(1, Record('r'));
        file.Close();
        expected[c.file] = Record('r');
      } else if (what == "kill") {
        Kill(c.name);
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
}  // namespace console::dos
