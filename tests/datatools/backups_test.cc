// The backups made at each start: what one holds, the rotation that keeps seven, and a backup
// that is whole or absent.
#include "datatools/backups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "console/dos/disk.h"
#include "console/pc/keyboard.h"
#include "datatools/check_data.h"
#include "tests/datatools/tool_fixture.h"
#include "tests/support/program_fixture.h"

namespace datatools {
namespace {

using test_support::TextFileBytes;

class BackupsTest : public test_support::ProgramTest {
 protected:
  // A start as the launcher makes it (launcher/data_directory.h): the backup; then the program
  // to its main menu and F10, and the oldest backups removed once the menu was reached.
  void Start(const std::string& backup_name, const std::string& date, int status = 0) {
    console::Headless& run = NewRun();
    SetDate(date);
    std::string problem;
    const std::optional<std::string> made = MakeBackup(console::TestEnv(), backup_name, &problem);
    EXPECT_EQ(problem, "");
    // A start that fails ends on its settings, before the main menu.
    if (status == 0) {
      run.Type(test_support::kKeysToMenu).Press(console::FKey(10));
    } else {
      run.Type(test_support::kKeysToSettings);
    }
    EXPECT_EQ(RunProgram().status, status);
    if (this->run.menu_reached && made) PruneBackups(console::TestEnv(), *made);
  }

  // A backup as a run that started soundly leaves it: made, then the oldest removed.
  void BackUpAndPrune(const std::string& name) {
    std::string problem;
    const std::optional<std::string> made = MakeBackup(console::TestEnv(), name, &problem);
    ASSERT_TRUE(made) << problem;
    PruneBackups(console::TestEnv(), *made);
  }

  std::string BackupPath(const std::string& name, const std::string& file) {
    return data().PathOf("backups/" + name + "/" + file);
  }
};

TEST_F(BackupsTest, NineStartsLeaveSevenTheNewestHoldingTheFilesBeforeTheLastStart) {
  std::vector<std::string> names;
  std::vector<std::pair<std::string, std::string>> before_last;
  for (int start = 1; start <= 9; ++start) {
    const std::string day = (start + 1 < 10 ? "0" : "") + std::to_string(start + 1);
    names.push_back("202601" + day + "-0700" + day);
    if (start == 9) before_last = Snapshot(data());
    Start(names.back(), "01-" + day + "-2026");
  }
  EXPECT_EQ(Backups(console::TestEnv()), std::vector<std::string>(names.begin() + 2, names.end()));
  EXPECT_EQ(data().env().Names(data().PathOf("backups")),
            std::vector<std::string>(names.begin() + 2, names.end()));

  // The newest holds every data file as it was before the last start; the lock file is none.
  std::vector<std::pair<std::string, std::string>> saved;
  for (const std::string& file : data().env().Names(data().PathOf("backups/" + names.back())))
    saved.emplace_back(file, *data().env().Get(BackupPath(names.back(), file)));
  std::erase_if(before_last, [](const auto& file) { return file.first == ".kolvandra.lock"; });
  EXPECT_EQ(saved, before_last);
  EXPECT_EQ(saved.front().first, "BACKREVW.DTA");
  // And the last start then went on to write PREVDATA afresh.
  EXPECT_NE(data().Read("PREVDATA"), *data().env().Get(BackupPath(names.back(), "PREVDATA")));

  // Beside the backups the data files are still sound.
  EXPECT_EQ(RunTool(&CheckData).out, "all data files are sound\n");
}

TEST_F(BackupsTest, TheBackReviewOnItsDriveIsKeptInTheFolderOfItsLetter) {
  data().Write("PREVDATA",
               TextFileBytes({"\"2026\",\"01\",\"01\",1,\"b:backrevw.dta\",5,14,11,15,1"}));
  data().env().Put("/drive-b/BACKREVW.DTA", "on drive b");
  console::dos::disk().drive_directories[1] = "/drive-b";
  data().Write("MONTHCUR", TextFileBytes({".5"}));
  std::string problem;
  ASSERT_TRUE(MakeBackup(console::TestEnv(), "20260102-030405", &problem)) << problem;
  EXPECT_EQ(data().env().Names(data().PathOf("backups/20260102-030405")),
            (std::vector<std::string>{"B", "BACKREVW.DTA", "BV.DTA", "CURFILE.DTA", "HVR.DTA",
                                      "MONTHCUR", "PREVDATA"}));
  EXPECT_EQ(data().env().Get(BackupPath("20260102-030405", "B/BACKREVW.DTA")), "on drive b");
  EXPECT_EQ(data().env().Get(BackupPath("20260102-030405", "BACKREVW.DTA")), kBlankRecord);
  EXPECT_EQ(data().env().Get(BackupPath("20260102-030405", "MONTHCUR")), TextFileBytes({".5"}));
}

TEST_F(BackupsTest, HugeTextFileIsLeftOutAndARecordFileCopiedWhole) {
  // A history file of 2 MB is damaged, not scores: copied at every start it would cost a copy
  // of its size each time. The back review file of the same size is copied, a block at a time.
  const std::string huge_history(2 << 20, '\0');
  std::string back_review;
  for (int n = 0; n < 8192; ++n) back_review += std::string(256, static_cast<char>('a' + n % 26));
  data().Write("MONTHBAK", huge_history);
  data().Write("BACKREVW.DTA", back_review + "tail");
  std::string problem;
  ASSERT_TRUE(MakeBackup(console::TestEnv(), "20260102-030405", &problem));
  EXPECT_EQ(problem,
            "MONTHBAK is 2097152 bytes, far more than the program writes: left out of the backup");
  EXPECT_FALSE(data().env().Exists(BackupPath("20260102-030405", "MONTHBAK")));
  EXPECT_EQ(data().env().Get(BackupPath("20260102-030405", "BACKREVW.DTA")), back_review + "tail");
}

TEST_F(BackupsTest, ALargeBackReviewOnADriveUnderItsOwnNameIsCopied) {
  // A back review file is records, whatever its name and drive: one over 1 MB on B: is copied
  // whole, not taken for a damaged text file and left out.
  data().Write("PREVDATA",
               TextFileBytes({"\"2026\",\"01\",\"01\",1,\"b:verses.dta\",5,14,11,15,1"}));
  const std::string back_review(8192 * 256 + 100, 'v');
  data().env().Put("/drive-b/VERSES.DTA", back_review);
  console::dos::disk().drive_directories[1] = "/drive-b";
  std::string problem;
  ASSERT_TRUE(MakeBackup(console::TestEnv(), "20260102-030405", &problem));
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(data().env().Get(BackupPath("20260102-030405", "B/VERSES.DTA")) == back_review);
}

TEST_F(BackupsTest, TwoStartsInOneSecond) {
  std::string problem;
  ASSERT_TRUE(MakeBackup(console::TestEnv(), "20260102-030405", &problem));
  data().Write("CURFILE.DTA", "second");
  ASSERT_TRUE(MakeBackup(console::TestEnv(), "20260102-030405", &problem));
  ASSERT_TRUE(MakeBackup(console::TestEnv(), "20260102-030406", &problem));
  EXPECT_EQ(Backups(console::TestEnv()),
            (std::vector<std::string>{"20260102-030405", "20260102-030405-2", "20260102-030406"}));
  EXPECT_EQ(data().env().Get(BackupPath("20260102-030405-2", "CURFILE.DTA")), "second");
}

TEST_F(BackupsTest, ManyStartsInOneSecondKeepTheNewestSeven) {
  std::string problem;
  for (int start = 1; start <= 12; ++start) {
    data().Write("MONTHCUR", TextFileBytes({"." + std::to_string(start)}));
    BackUpAndPrune("20260102-030405");
  }
  EXPECT_EQ(Backups(console::TestEnv()),
            (std::vector<std::string>{"20260102-030405-6", "20260102-030405-7", "20260102-030405-8",
                                      "20260102-030405-9", "20260102-030405-10",
                                      "20260102-030405-11", "20260102-030405-12"}));
  EXPECT_EQ(data().env().Get(BackupPath("20260102-030405-12", "MONTHCUR")), TextFileBytes({".12"}));
}

TEST_F(BackupsTest, ABackupMadeAfterTheClockWentBackStays) {
  for (int day = 10; day < 17; ++day) BackUpAndPrune("202601" + std::to_string(day) + "-120000");
  BackUpAndPrune("20260101-120000");
  EXPECT_EQ(Backups(console::TestEnv()),
            (std::vector<std::string>{"20260101-120000", "20260111-120000", "20260112-120000",
                                      "20260113-120000", "20260114-120000", "20260115-120000",
                                      "20260116-120000"}));
}

TEST_F(BackupsTest, OnlyBackupsAreRotated) {
  data().Write("backups/mine/NOTES.TXT", "kept");
  data().Write("backups/.kolvandra-backup-77/PREVDATA", "half-made by a start that ended");
  data().Write("backups/.kolvandra-backup-88/PREVDATA", "being made by a live process");
  data().env().SetProcessAlive(88, true);
  for (int second = 10; second < 20; ++second)
    BackUpAndPrune("20260102-0304" + std::to_string(second));
  EXPECT_EQ(data().env().Names(data().PathOf("backups")),
            (std::vector<std::string>{".kolvandra-backup-88", "20260102-030413", "20260102-030414",
                                      "20260102-030415", "20260102-030416", "20260102-030417",
                                      "20260102-030418", "20260102-030419", "mine"}));
}

TEST_F(BackupsTest, AFailedBackupLeavesNothingAndTheOlderOnesStay) {
  std::string problem;
  ASSERT_TRUE(MakeBackup(console::TestEnv(), "20260102-030405", &problem));
  for (const char* op : {"write", "sync", "link", "mkdir", "rename", "syncdir"}) {
    data().Write("CURFILE.DTA", op);  // copied, the rest linked
    data().env().FailNext(op, ENOSPC);
    EXPECT_FALSE(MakeBackup(console::TestEnv(), "20260103-030405", &problem)) << op;
    EXPECT_EQ(problem, "backups/20260103-030405: No space left on device") << op;
    EXPECT_EQ(data().env().Names(data().PathOf("backups")),
              std::vector<std::string>{"20260102-030405"})
        << op;
  }
}

TEST_F(BackupsTest, AnUnreadableDataFileMakesNoBackup) {
  data().Remove("CURFILE.DTA");
  data().MakeDirectory("CURFILE.DTA");
  std::string problem;
  EXPECT_FALSE(MakeBackup(console::TestEnv(), "20260102-030405", &problem));
  EXPECT_EQ(problem, "CURFILE.DTA: device i/o error; /data/CURFILE.DTA is not a regular file");
  EXPECT_FALSE(data().Exists("backups"));
}

TEST_F(BackupsTest, ADirectoryWithoutDataFilesGetsNone) {
  for (const std::string& name : data().Names()) data().Remove(name);
  std::string problem;
  EXPECT_TRUE(MakeBackup(console::TestEnv(), "20260102-030405", &problem));
  EXPECT_TRUE(data().Names().empty());
}

TEST_F(BackupsTest, AStartWhoseBackupFailsSaysSoAndGoesOn) {
  data().env().FailNext("mkdir", EROFS);
  std::string problem;
  EXPECT_EQ(MakeBackup(console::TestEnv(), "20260102-030405", &problem), std::nullopt);
  EXPECT_EQ(problem, "backups/20260102-030405: Read-only file system");
  keys().Type(test_support::kKeysToMenu).Press(console::FKey(10));
  EXPECT_EQ(RunProgram().status, 0);
}

TEST_F(BackupsTest, AStartThatFailsPushesOutNoBackup) {
  for (int day = 10; day < 17; ++day) BackUpAndPrune("202601" + std::to_string(day) + "-120000");
  const std::vector<std::string> good = Backups(console::TestEnv());
  // Seven starts that end on a damaged PREVDATA before the main menu.
  data().Write("PREVDATA", TextFileBytes({"\"2026\",\"01\",\"01\",1,\"BACKREVW.DTA\",5,14,11,15"}));
  for (int start = 0; start < 7; ++start)
    Start("20260120-12000" + std::to_string(start), "01-20-2026", 1);
  std::vector<std::string> now = Backups(console::TestEnv());
  EXPECT_TRUE(std::includes(now.begin(), now.end(), good.begin(), good.end()));
  EXPECT_EQ(now.size(), 14u);
  // The next start that reaches the main menu keeps the newest seven, its own among them.
  data().Write("PREVDATA", TextFileBytes({std::string(test_support::kDefaultPrevdataLine)}));
  Start("20260121-120000", "01-02-2026");
  now = Backups(console::TestEnv());
  EXPECT_EQ(now.size(), 7u);
  EXPECT_EQ(now.back(), "20260121-120000");
}

TEST_F(BackupsTest, PruningFollowsNoSymbolicLink) {
  console::env::MemoryEnv& env = data().env();
  env.Put("/home/user/important/THESIS.TXT", "years of work");
  env.Put("/home/user/notes", "kept");
  env.MakeDirectories("/data/backups/20200102-000000");
  env.PutLink("/data/backups/20200101-000000", "/home/user/important");
  env.PutLink("/data/backups/20200102-000000/A", "/home/user/important");
  env.PutLink("/data/backups/20200102-000000/PREVDATA", "/home/user/notes");
  for (int day = 10; day < 18; ++day) BackUpAndPrune("202601" + std::to_string(day) + "-120000");
  EXPECT_EQ(env.Get("/home/user/important/THESIS.TXT"), "years of work");
  EXPECT_EQ(env.Get("/home/user/notes"), "kept");
  EXPECT_EQ(Backups(console::TestEnv()).size(), 7u);
  EXPECT_FALSE(env.Exists("/data/backups/20200102-000000"));  // a real one: gone, links and all

  // A backups folder that is a link to elsewhere is neither filled nor emptied.
  env.Put("/elsewhere/20200101-000000/PREVDATA", "not a backup of ours");
  RemoveTree(env, "/data", "backups");
  env.PutLink("/data/backups", "/elsewhere");
  std::string problem;
  EXPECT_FALSE(MakeBackup(console::TestEnv(), "20260201-120000", &problem));
  EXPECT_EQ(problem, "backups is not a folder of the data directory");
  PruneBackups(console::TestEnv(), "");
  EXPECT_EQ(env.Names("/elsewhere"), std::vector<std::string>{"20200101-000000"});
  EXPECT_EQ(env.Get("/elsewhere/20200101-000000/PREVDATA"), "not a backup of ours");
}

TEST_F(BackupsTest, AFileUnchangedSinceTheNewestBackupIsLinkedToIt) {
  std::string problem;
  ASSERT_TRUE(MakeBackup(console::TestEnv(), "20260102-030405", &problem));
  data().Write("MONTHCUR", TextFileBytes({".5"}));
  ASSERT_TRUE(MakeBackup(console::TestEnv(), "20260103-030405", &problem));
  console::env::MemoryEnv& env = data().env();
  EXPECT_TRUE(env.SameFile(BackupPath("20260102-030405", "BACKREVW.DTA"),
                           BackupPath("20260103-030405", "BACKREVW.DTA")));
  // The live files are never linked: the program appends to them in place.
  EXPECT_FALSE(
      env.SameFile(data().PathOf("BACKREVW.DTA"), BackupPath("20260103-030405", "BACKREVW.DTA")));
  EXPECT_FALSE(env.Exists(BackupPath("20260102-030405", "MONTHCUR")));
  EXPECT_EQ(env.Get(BackupPath("20260103-030405", "MONTHCUR")), TextFileBytes({".5"}));

  // A file changed since, with the same length, is copied; so is every one where links are
  // refused.
  data().Write("MONTHCUR", TextFileBytes({".6"}));
  env.FailNext("link", EXDEV, 100);
  ASSERT_TRUE(MakeBackup(console::TestEnv(), "20260104-030405", &problem)) << problem;
  EXPECT_EQ(env.Get(BackupPath("20260104-030405", "MONTHCUR")), TextFileBytes({".6"}));
  EXPECT_FALSE(env.SameFile(BackupPath("20260103-030405", "BACKREVW.DTA"),
                            BackupPath("20260104-030405", "BACKREVW.DTA")));
  EXPECT_EQ(env.Get(BackupPath("20260104-030405", "BACKREVW.DTA")), data().Read("BACKREVW.DTA"));
}

}  // namespace
}  // namespace datatools
