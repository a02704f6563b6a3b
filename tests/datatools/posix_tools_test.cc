// The backups and --export on the real file system: pruning never follows a link out of the data
// directory, a file unchanged since the newest backup is a hard link to it, an export onto a link
// writes where it leads, one onto a pipe into the pipe, and one onto a data file is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "datatools/backups.h"
#include "datatools/export_verses.h"
#include "tests/datatools/tool_fixture.h"
#include "tests/support/failure_fixtures.h"
#include "tests/support/program_fixture.h"

namespace datatools {
namespace {

namespace fs = std::filesystem;

// Links and inode numbers decide the results here, so each test starts from the installed files
// written into dir_ and builds its own links beside or inside it.
class PosixToolsTest : public test_support::RealDataDirTest {
 protected:
  void SetUp() override {
    RealDataDirTest::SetUp();
    for (const auto& [name, bytes] : test_support::InstalledFiles()) Put(dir_ / name, bytes);
    // Written long ago: a backup made now finds them unchanged at its next start.
    for (const auto& entry : fs::directory_iterator(dir_))
      fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
  // Creates missing parent folders, so a test can name a file in a folder that does not exist yet.
  // An existing file is emptied and rewritten in place, which keeps its inode.
  static void Put(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A missing file reads as an empty string, so a comparison with known text fails when the file
  // was deleted as well as when it was changed.
  static std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static ino_t Inode(const fs::path& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_ino;
  }
  // A failed ASSERT_TRUE returns from this helper only: the pruning is skipped, but the calling
  // test goes on.
  void BackUpAndPrune(const std::string& name) {
    std::string problem;
    const std::optional<std::string> made = MakeBackup(console::TestEnv(), name, &problem);
    ASSERT_TRUE(made) << problem;
    PruneBackups(console::TestEnv(), *made);
  }
};

TEST_F(PosixToolsTest, PruningFollowsNoLinkOutOfTheDataDirectory) {
  // A sibling of dir_, named after it. It lies outside the data directory, so the test removes it
  // itself at the end.
  const fs::path outside = dir_.parent_path() / (dir_.filename().string() + "-outside");
  Put(outside / "THESIS.TXT", "years of work");
  fs::create_directories(dir_ / "backups");
  // The link bears a backup's name with a date before all those made below, so pruning by age
  // meets it first.
  fs::create_directory_symlink(outside, dir_ / "backups/20200101-000000");
  // Days 10 to 17 make eight backups, 20260110-120000 to 20260117-120000, one more than the seven
  // expected to remain.
  for (int day = 10; day < 18; ++day) BackUpAndPrune("202601" + std::to_string(day) + "-120000");
  EXPECT_EQ(Bytes(outside / "THESIS.TXT"), "years of work");
  EXPECT_EQ(Backups(console::TestEnv()).size(), 7u);

  // A backups folder that is a link is neither filled nor emptied.
  fs::remove_all(dir_ / "backups");
  // The remove_all above deletes a link inside the folder without entering it, so THESIS.TXT is
  // still there for the second half.
  fs::create_directory_symlink(outside, dir_ / "backups");
  Put(outside / "20200102-000000/PREVDATA", "not ours");
  std::string problem;
  EXPECT_FALSE(MakeBackup(console::TestEnv(), "20260201-120000", &problem));
  PruneBackups(console::TestEnv(), "");
  EXPECT_EQ(Bytes(outside / "20200102-000000/PREVDATA"), "not ours");
  EXPECT_EQ(Bytes(outside / "THESIS.TXT"), "years of work");
  fs::remove_all(outside);
}

TEST_F(PosixToolsTest, AnUnchangedFileIsAHardLinkToTheNewestBackup) {
  std::string problem;
  ASSERT_TRUE(MakeBackup(console::TestEnv(), "20260102-030405", &problem)) << problem;
  Put(dir_ / "PREVDATA", Bytes(dir_ / "PREVDATA") + " ");  // changed
  ASSERT_TRUE(MakeBackup(console::TestEnv(), "20260103-030405", &problem)) << problem;
  const fs::path first = dir_ / "backups/20260102-030405",
                 second = dir_ / "backups/20260103-030405";
  EXPECT_EQ(Inode(first / "BACKREVW.DTA"), Inode(second / "BACKREVW.DTA"));
  EXPECT_EQ(Inode(first / "HVR.DTA"), Inode(second / "HVR.DTA"));
  EXPECT_NE(Inode(first / "PREVDATA"), Inode(second / "PREVDATA"));
  // A backup must not share its inode with the live file: Put rewrites in place and would change
  // the backup too.
  EXPECT_NE(Inode(dir_ / "BACKREVW.DTA"), Inode(second / "BACKREVW.DTA"));
  EXPECT_EQ(Bytes(second / "PREVDATA"), Bytes(dir_ / "PREVDATA"));
  EXPECT_EQ(Bytes(second / "BACKREVW.DTA"), Bytes(dir_ / "BACKREVW.DTA"));
}

TEST_F(PosixToolsTest, AnExportOntoALinkWritesWhereItLeadsAndOntoADataFileNothing) {
  fs::create_directories(dir_ / "out");
  // The relative target is resolved from the link's own folder, so it means out/verses.tsv, which
  // does not exist until the export creates it.
  fs::create_symlink("verses.tsv", dir_ / "out/link.tsv");
  ToolRun run = RunTool(&ExportVerses, (dir_ / "out/link.tsv").string());
  EXPECT_EQ(run.status, 0) << run.err;
  // Renaming a finished file over the given path would have replaced the link with a plain file.
  EXPECT_TRUE(fs::is_symlink(dir_ / "out/link.tsv"));
  EXPECT_TRUE(Bytes(dir_ / "out/verses.tsv").starts_with("topic\treference\ttext\treview\n"));

  const std::string back_review = Bytes(dir_ / "BACKREVW.DTA");
  fs::create_symlink(dir_ / "BACKREVW.DTA", dir_ / "out/back.tsv");
  run = RunTool(&ExportVerses, (dir_ / "out/back.tsv").string());
  EXPECT_EQ(run.status, 1);
  // The message gives both the path as typed and the data file that it leads to.
  EXPECT_EQ(run.err, "kolvandra: " + (dir_ / "out/back.tsv").string() +
                         ": is the program's own file " + (dir_ / "BACKREVW.DTA").string() +
                         ": nothing written\n");
  EXPECT_EQ(Bytes(dir_ / "BACKREVW.DTA"), back_review);
}

// A process substitution's /dev/fd/N (and /dev/stdout on a pipe) is a link of the system's that
// names no file: the pipe it stands for is written straight through, and holds the verses alone,
// as standard output does.
TEST_F(PosixToolsTest, AnExportOntoAPipeWritesIntoIt) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const std::string target = "/dev/fd/" + std::to_string(pipe_ends[1]);
  const ToolRun run = RunTool(&ExportVerses, target);
  close(pipe_ends[1]);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  std::string piped;
  char bytes[4096];
  for (ssize_t n; (n = read(pipe_ends[0], bytes, sizeof bytes)) > 0;)
    piped.append(bytes, static_cast<std::size_t>(n));
  close(pipe_ends[0]);
  EXPECT_EQ(piped, "topic\treference\ttext\treview\n");
}

}  // namespace
}  // namespace datatools
