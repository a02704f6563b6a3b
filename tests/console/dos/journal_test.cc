// The journal as a start finds it: read as untrusted input, it may name the program's own files
// only, in the directory it is found in, and whatever it cannot be trusted with refuses the run
// and touches nothing.
#include "console/dos/journal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/dos/disk.h"
#include "console/dos/files.h"
#include "console/env/memory_env.h"
#include "console/pc/errors.h"
#include "console/pc/machine.h"
#include "tests/support/failure_fixtures.h"
#include "tests/support/headless.h"
#include "tests/support/program_fixture.h"

namespace console::dos {
namespace {

const std::vector<std::string> kOwn = {"PREVDATA", "CURFILE.DTA", "BACKREVW.DTA",
                                       "HVR.DTA",  "BV.DTA",      "MONTHCUR",
                                       "MONTHBAK", "YEARCUR",     "YEARBAK"};
const std::string kTitle = "kolvandra journal 2: undone by the next start\n";
const std::string kUndone = ": nothing undone, every file left as it is";

// A record as the journal holds it, for journals written by hand.
struct Written {
  char kind;
  std::string name;
  std::int64_t length;
  std::int64_t offset;
  std::string bytes;
  std::uint64_t place = 0, device = 0, inode = 0;
};

Written Cut(const std::string& name, std::int64_t length, std::int64_t offset,
            const std::string& bytes) {
  return {'C', name, length, offset, bytes};
}
Written Restore(const std::string& name, const std::string& bytes) {
  return {'R', name, 0, 0, bytes};
}
Written Remove(const std::string& name) { return {'M', name, 0, 0, ""}; }

std::string Encode(const Written& r) {
  std::string head = std::string(1, r.kind) + " " + std::to_string(r.length) + " " +
                     std::to_string(r.offset) + " " + std::to_string(r.place) + " " +
                     std::to_string(r.device) + " " + std::to_string(r.inode) + " " +
                     std::to_string(r.name.size()) + " " + std::to_string(r.bytes.size());
  std::uint64_t hash = 14695981039346656037ull;
  for (const std::string& part : {head, r.name, r.bytes}) {
    for (unsigned char c : part) hash = (hash ^ c) * 1099511628211ull;
  }
  return head + " " + std::to_string(hash) + "\n" + r.name + r.bytes + "\n";
}

std::string JournalOf(const std::vector<Written>& records) {
  std::string journal = kTitle;
  for (const Written& record : records) journal += Encode(record);
  return journal;
}

class JournalTest : public test_support::FailureLogTest {
 protected:
  void SetUp() override {
    machine().SetDataDirectory(data_.path());
    FailureLogTest::SetUp();
    data_.Write("MONTHCUR", ".5\r\n\x1A");
    data_.Write("BV.DTA", "\"KJV\"\r\n\x1A");
    env().Put("/outside/x", "not the program's");
  }

  static env::MemoryEnv& env() { return TestMemoryEnv(); }
  std::string Bytes(const std::string& name) { return env().Get(data_.PathOf(name)).value_or(""); }

  // Every file of the file system, for telling that nothing changed.
  std::map<std::string, std::optional<std::string>> Snapshot() {
    std::map<std::string, std::optional<std::string>> files;
    for (const std::string& directory : {data_.path(), std::string("/outside")}) {
      for (const std::string& name : env().Names(directory))
        files[directory + "/" + name] = env().Get(directory + "/" + name);
    }
    return files;
  }

  // A start on the journal `journal`: refused with `why` after the journal's path, every file as
  // it was; --check's look at it says the same.
  void ExpectRefused(const std::string& journal, const std::string& why) {
    data_.Write(".kolvandra-journal", journal);
    const auto before = Snapshot();
    const Recovery recovery = RecoverJournal(kOwn);
    EXPECT_TRUE(recovery.refused);
    EXPECT_EQ(recovery.line, "/data/.kolvandra-journal: " + why + kUndone +
                                 " (remove the journal to start without undoing the operation "
                                 "it holds)");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(InspectJournal(kOwn), why);
  }

  test_support::DataDir data_;
};

// Each record below once made the start write where it said: outside the data directory, a file
// that is not the program's, or a file grown to a terabyte. Each is refused now (deliberately:
// the journal is as easy to plant as any file of the directory), and nothing is written.
TEST_F(JournalTest, ARecordOutsideTheProgramsOwnFilesIsRefusedAndTouchesNothing) {
  struct Case {
    Written record;
    std::string why;
  };
  const std::vector<Case> cases = {
      {Restore("../outside/x", "planted"),
       "record 1 names ../outside/x, which is not one of the program's own files"},
      {Cut("/outside/x", 0, 0, ""),
       "record 1 names /outside/x, which is not one of the program's own files"},
      {Remove("NOTES.TXT"),
       "record 1 names NOTES.TXT, which is not one of the program's own files"},
      {Restore("C:MONTHCUR", "planted"),
       "record 1 names C:MONTHCUR, which is not one of the program's own files"},
      {Cut("MONTHCUR", 1000000000000, 0, ""),
       "record 1 would grow MONTHCUR from 5 to 1000000000000 bytes: undoing a change never does"},
      {Cut("MONTHCUR", 2, 1, "planted"),
       "record 1 puts bytes back past the length it cuts MONTHCUR to"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record.name);
    ExpectRefused(JournalOf({c.record}), c.why);
  }
  EXPECT_TRUE(Errors().empty());
}

TEST_F(JournalTest, ARecordOfAnotherUsersFileIsRefused) {
  env().SetUserId(1000);
  env().SetOwner(data_.PathOf("MONTHCUR"), 7);
  ExpectRefused(JournalOf({Cut("MONTHCUR", 4, 4, "\x1A")}),
                "record 1 names /data/MONTHCUR, which is not a regular file of the user running "
                "the program");
}

// A journal of the program's files undoes in the directory it is found in, keeping the modes
// the files have, and makes no file the operation did not change: no mode bits are ever taken
// from the journal.
TEST_F(JournalTest, TheOwnFilesAreUndoneInPlaceWithTheirOwnModes) {
  env().Put(data_.PathOf("BV.DTA"), "\"changed\"\r\n\x1A", 0640);
  data_.Write("MONTHCUR", ".5\r\n1\r\n\x1A");
  data_.Write(".kolvandra-journal",
              JournalOf({Cut("MONTHCUR", 5, 4, "\x1A"), Restore("bv.dta", "\"KJV\"\r\n\x1A"),
                         Cut("YEARCUR", 0, 0, ""),  // made by the operation, gone with it
                         Remove("YEARBAK")}));
  const Recovery recovery = RecoverJournal(kOwn);
  EXPECT_FALSE(recovery.refused);
  EXPECT_EQ(recovery.line, "");
  EXPECT_EQ(Bytes("MONTHCUR"), ".5\r\n\x1A");
  EXPECT_EQ(Bytes("BV.DTA"), "\"KJV\"\r\n\x1A");
  env::FileInfo info;
  ASSERT_EQ(env().Stat(data_.PathOf("BV.DTA"), info), 0);
  EXPECT_EQ(info.mode, 0640u);
  EXPECT_FALSE(env().Exists(data_.PathOf("YEARCUR")));
  EXPECT_FALSE(env().Exists(data_.PathOf(".kolvandra-journal")));
  EXPECT_EQ(env().Get("/outside/x"), "not the program's");
}

TEST_F(JournalTest, AJournalThatCannotBeReadIsRefused) {
  const std::string record = Encode(Cut("MONTHCUR", 4, 4, "\x1A"));
  std::string damaged = record;
  damaged[damaged.size() - 3] ^= 1;  // a byte of its name: its checksum fails
  Written nowhere = Remove("MONTHCUR");
  nowhere.place = 2;
  struct Case {
    std::string what, journal, why;
  };
  const std::vector<Case> cases = {
      {"garbage",
       "\x7F"
       "ELF and more",
       "it is not a journal this version of the program writes"},
      {"another version's",
       "kolvandra journal 1: undone by the next start\nC 4 4 8 1 123\n/d/MONTHCUR\x1A\n",
       "it is not a journal this version of the program writes"},
      {"a damaged record before a whole one", kTitle + damaged + record, "record 1 is damaged"},
      {"a head that is no head", kTitle + "C 4 4 x\nMONTHCUR\n", "record 1 is damaged"},
      {"a name longer than any path", JournalOf({Remove(std::string(5000, 'A'))}),
       "record 1 is damaged"},
      {"a place it cannot be", JournalOf({nowhere}), "record 1 is damaged"},
      {"too large", kTitle + std::string(kLargestJournal, '\0'),
       "it holds 16777262 bytes, more than any journal of the program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRefused(c.journal, c.why);
  }
}

// A crash while the journal itself was written leaves its last record torn: that change was
// never begun, so the records before it are undone, and the start says so.
TEST_F(JournalTest, ATornLastRecordIsLeftOutAndSaid) {
  const std::string whole = Encode(Cut("MONTHCUR", 5, 4, "\x1A"));
  const std::string last = Encode(Restore("PREVDATA", "\"2026\"\r\n\x1A"));
  for (const std::string& torn :
       {last.substr(0, 3), last.substr(0, last.size() - 1), std::string(last.size(), '\0')}) {
    data_.Write("MONTHCUR", ".5\r\n1\r\n\x1A");
    data_.Write(".kolvandra-journal", kTitle + whole + torn);
    const Recovery recovery = RecoverJournal(kOwn);
    EXPECT_FALSE(recovery.refused);
    EXPECT_EQ(recovery.line,
              "/data/.kolvandra-journal: its last record was cut short as it was written (its "
              "change was never made); the 1 changes before it were undone");
    EXPECT_EQ(Bytes("MONTHCUR"), ".5\r\n\x1A");
    EXPECT_FALSE(env().Exists(data_.PathOf("PREVDATA")));
  }
  // Made and not yet written: nothing to undo, nothing to say.
  data_.Write(".kolvandra-journal", "");
  EXPECT_EQ(RecoverJournal(kOwn).line, "");
  EXPECT_FALSE(env().Exists(data_.PathOf(".kolvandra-journal")));
}

TEST_F(JournalTest, AJournalThatIsNoRegularFileOfTheUserIsRefused) {
  env().PutLink(data_.PathOf(".kolvandra-journal"), "/outside/x");
  const auto before = Snapshot();
  Recovery recovery = RecoverJournal(kOwn);
  EXPECT_TRUE(recovery.refused);
  EXPECT_NE(recovery.line.find(": it is a symbolic link" + kUndone), std::string::npos);
  EXPECT_EQ(Snapshot(), before);

  env().Delete(data_.PathOf(".kolvandra-journal"));
  data_.MakeDirectory(".kolvandra-journal");
  recovery = RecoverJournal(kOwn);
  EXPECT_TRUE(recovery.refused);
  EXPECT_NE(recovery.line.find(": it is not a regular file" + kUndone), std::string::npos);

  env().Delete(data_.PathOf(".kolvandra-journal"));
  env().SetUserId(1000);
  data_.Write(".kolvandra-journal", JournalOf({Remove("YEARBAK")}));
  env().SetOwner(data_.PathOf(".kolvandra-journal"), 7);
  recovery = RecoverJournal(kOwn);
  EXPECT_TRUE(recovery.refused);
  EXPECT_NE(recovery.line.find(": it belongs to user 7" + kUndone), std::string::npos);
}

// The journal an operation writes is new, the user's alone, and never made through a link put
// in its place: the change is then not made.
TEST_F(JournalTest, TheJournalIsMadeNewAndPrivate) {
  env().PutLink(data_.PathOf(".kolvandra-journal"), "/outside/x");
  {
    TextFile file("MONTHCUR", TextFile::Mode::kAppend);
    file.Write(1);
  }
  EXPECT_EQ(Errors(), std::vector<int>{kDeviceIoError});
  EXPECT_EQ(Bytes("MONTHCUR"), ".5\r\n\x1A");
  EXPECT_EQ(env().Get("/outside/x"), "not the program's");

  env().Delete(data_.PathOf(".kolvandra-journal"));
  Journal operation;
  {
    TextFile file("MONTHCUR", TextFile::Mode::kAppend);
    file.Write(1);
  }
  env::FileInfo info;
  ASSERT_EQ(env().Stat(data_.PathOf(".kolvandra-journal"), info), 0);
  EXPECT_EQ(info.mode, 0600u);
  operation.Commit();
  EXPECT_EQ(Bytes("MONTHCUR"), ".5\r\n1\r\n\x1A");
  EXPECT_FALSE(env().Exists(data_.PathOf(".kolvandra-journal")));
}

class MovedJournalTest : public JournalTest {
 protected:
  // Runs `change` (an operation of its own) with a power loss as its journal goes, and starts
  // again from there: `path` holds what the change wrote, and the journal is left.
  void CrashedChange(const std::string& path, const std::function<void()>& change) {
    const std::optional<std::string> before = env().Get(path);
    const std::string journal = DataDirectory() + "/.kolvandra-journal";
    env().ResetCalls();
    change();
    std::uint64_t removal = 0;
    for (std::size_t n = 0; n < env().Calls().size(); ++n) {
      if (env().Calls()[n].op == "remove" && env().Calls()[n].path == journal) removal = n + 1;
    }
    ASSERT_GT(removal, 0u);
    if (before) env().Put(path, *before);
    env().ResetCalls();
    env().CrashAt(removal);
    change();
    env().Restart();
    ASSERT_TRUE(env().Exists(journal));
  }
  void CopyTree(const std::string& from, const std::string& to) {
    env().MakeDirectories(to);
    for (const std::string& name : env().Names(from)) {
      if (env::FileInfo info;
          env().Stat(from + "/" + name, info) == 0 && info.kind == env::FileKind::kDirectory) {
        CopyTree(from + "/" + name, to + "/" + name);
      } else {
        env().Put(to + "/" + name, *env().Get(from + "/" + name));
      }
    }
  }
};

// Deliberate: the journal names files, not paths, so that a data directory moved (mv) or copied
// (cp -a) after a crash is undone in place, on its own files, and never on the original's.
TEST_F(MovedJournalTest, ADirectoryMovedOrCopiedAfterACrashIsUndoneOnItsOwnFiles) {
  CrashedChange("/data/MONTHCUR", [] {
    TextFile file("MONTHCUR", TextFile::Mode::kAppend);
    file.Write(1);
  });
  ASSERT_EQ(Bytes("MONTHCUR"), ".5\r\n1\r\n\x1A");
  ASSERT_EQ(env().Rename("/data", "/moved"), 0);
  machine().SetDataDirectory("/moved");
  EXPECT_EQ(RecoverJournal(kOwn).line, "");
  EXPECT_EQ(env().Get("/moved/MONTHCUR"), ".5\r\n\x1A");
  EXPECT_FALSE(env().Exists("/moved/.kolvandra-journal"));

  // Copied: the copy is undone, the original keeps its journal for its own next start.
  env().Put("/moved/B/BACKREVW.DTA", "");
  const std::string record = std::string("1") + std::string(255, '\0');
  CrashedChange("/moved/B/BACKREVW.DTA", [&] {
    RecordFile file("B:BACKREVW.DTA");
    file.Put(1, record);
  });
  CopyTree("/moved", "/copy");
  machine().SetDataDirectory("/copy");
  EXPECT_EQ(RecoverJournal({"PREVDATA", "B:BACKREVW.DTA"}).line, "");
  EXPECT_EQ(env().Get("/copy/B/BACKREVW.DTA"), "");
  EXPECT_EQ(env().Get("/moved/B/BACKREVW.DTA"), record);
  EXPECT_TRUE(env().Exists("/moved/.kolvandra-journal"));
  EXPECT_TRUE(Errors().empty());
}

// A drive directory elsewhere is the same directory after a move only: a journal written for
// another one is refused rather than applied to the files there.
TEST_F(MovedJournalTest, ADriveDirectoryThatIsNoLongerTheSameIsRefused) {
  env().Put("/floppy/BACKREVW.DTA", "");
  console::dos::disk().drive_directories[0] = "/floppy";
  CrashedChange("/floppy/BACKREVW.DTA", [] {
    RecordFile file("A:BACKREVW.DTA");
    file.Put(1, "1");
  });
  env().Put("/other-floppy/BACKREVW.DTA", "");
  console::dos::disk().drive_directories[0] = "/other-floppy";
  const Recovery recovery = RecoverJournal({"A:BACKREVW.DTA"});
  EXPECT_TRUE(recovery.refused);
  EXPECT_NE(recovery.line.find("record 1 names A:BACKREVW.DTA, but drive A: is not the "
                               "directory it names"),
            std::string::npos);
  EXPECT_EQ(env().Get("/other-floppy/BACKREVW.DTA"), "");
  console::dos::disk().drive_directories[0] = "/floppy";
  EXPECT_EQ(RecoverJournal({"A:BACKREVW.DTA"}).line, "");
  EXPECT_EQ(env().Get("/floppy/BACKREVW.DTA"), "");
}

}  // namespace
}  // namespace console::dos
