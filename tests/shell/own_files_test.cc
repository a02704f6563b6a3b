// The program writes only its own files as its own, in directories it has locked: a printer file
// that is a data file, a data file that is another user's link, a drive another copy holds; and
// the messages of failures the error handler meets itself or that Quit meets.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "common/locations.h"
#include "console/dos/disk.h"
#include "console/env/memory_env.h"
#include "console/pc/machine.h"
#include "console/pc/printer_sinks.h"
#include "records/history_files.h"
#include "shell/error_trap.h"
#include "tests/support/headless.h"
#include "tests/support/program_fixture.h"

namespace {

using test_support::kKeysToMenu;

class OwnFilesTest : public test_support::ProgramTest {
 protected:
  console::env::MemoryEnv& env() { return data().env(); }
};

TEST_F(OwnFilesTest, APrinterFileThatIsADataFileIsRefused) {
  // Printed lines appended to the back review would be read as verses; to a history file, as
  // text after its end mark that --check never sees.
  env().MakeDirectories("/home");
  env().PutLink("/home/printout", "/data/BACKREVW.DTA");
  for (const std::string target :
       {"/data/BACKREVW.DTA", "/data/monthcur", "/home/printout", "/data/../data/PREVDATA"}) {
    SCOPED_TRACE(target);
    NewRun();
    data().Write("MONTHCUR", test_support::TextFileBytes({".5"}));
    const std::string back_review = data().Read("BACKREVW.DTA");
    console::machine().printer().sink = console::MakePrinterSink(target);
    keys().Type(kKeysToMenu).Press(console::FKey(8)).Type("1");
    const console::ProgramEnd end = RunProgram();
    keys().DropUnread();  // refused at start-up, before the printout
    EXPECT_EQ(end.status, 1);
    EXPECT_NE(end.message.find("bad file name; " + target + " is the program's own file /data/"),
              std::string::npos)
        << end.message;
    EXPECT_NE(end.message.find("(error 64 at location 1000)"), std::string::npos) << end.message;
    EXPECT_EQ(data().Read("BACKREVW.DTA"), back_review);
    EXPECT_EQ(data().Read("MONTHCUR"), test_support::TextFileBytes({".5"}));
  }
  // A file of the user's own beside them is printed to.
  NewRun();
  console::machine().printer().sink = console::MakePrinterSink("/data/PRINTOUT.TXT");
  keys().Type(kKeysToMenu).Press(console::FKey(12)).Press(console::FKey(10));
  EXPECT_EQ(RunProgram().status, 0);
  EXPECT_TRUE(data().Exists("PRINTOUT.TXT"));
}

TEST_F(OwnFilesTest, AScreenImageIsNeverSavedUnderADataFilesName) {
  // The back review kept as screen01.png: an image under SCREEN01.PNG would be another spelling
  // of it, the one the file layer takes once the first is gone.
  data().Write("PREVDATA", test_support::TextFileBytes(
                               {"\"2026\",\"01\",\"01\",1,\"screen01.png\",5,14,11,15,1"}));
  keys().Type(kKeysToMenu).Press(console::FKey(4)).Press(console::FKey(12));
  const console::ProgramEnd end = RunProgram();
  EXPECT_EQ(end.status, 1);
  EXPECT_NE(end.message.find("SCREEN01.PNG: bad file name; /data/SCREEN01.PNG would be the "
                             "program's own file /data/screen01.png"),
            std::string::npos)
      << end.message;
  EXPECT_FALSE(data().Exists("SCREEN01.PNG"));
}

TEST_F(OwnFilesTest, ADataFileThatIsAnotherUsersLinkIsRefusedAtStartUp) {
  struct Case {
    const char* what;
    std::uint32_t link_owner, target_owner;
    std::string detail;  // "" when the link is followed
  };
  env().Put("/etc/passwd", "root:x:0:0::/root:/bin/sh\n");
  for (const Case& c : {
           Case{"the user's own link to the user's own file", 0, 0, ""},
           Case{"a link another user made", 12345, 0,
                "/data/CURFILE.DTA is a symbolic link of user 12345"},
           Case{"the user's link to another user's file", 0, 12345,
                "/data/CURFILE.DTA leads to /etc/passwd of user 12345"},
       }) {
    SCOPED_TRACE(c.what);
    NewRun();
    env().PutLink("/data/CURFILE.DTA", "/etc/passwd");
    env().SetOwner("/data/CURFILE.DTA", c.link_owner);
    env().SetOwner("/etc/passwd", c.target_owner);
    // Refused before the first key is read; a link that is followed reaches the menu.
    if (c.detail.empty()) keys().Type(kKeysToMenu).Press(console::FKey(10));
    const console::ProgramEnd end = RunProgram();
    if (c.detail.empty()) {
      EXPECT_EQ(end.status, 0) << end.message;
      continue;
    }
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.message,
              "CURFILE.DTA: bad file name; " + c.detail + " (error 64 at location 1000)");
    EXPECT_EQ(console::RowText(1).substr(0, 17), " 1000          64");
  }
  EXPECT_EQ(*env().Get("/etc/passwd"), "root:x:0:0::/root:/bin/sh\n");
}

TEST_F(OwnFilesTest, TheDriveF7MovesTheBackReviewToIsLockedBeforeItIsWritten) {
  // Another copy, on another data directory, uses this drive.
  data().MakeDirectory("B");
  env().Put("/data/B/.kolvandra.lock", "");
  env().HoldLock("/data/B/.kolvandra.lock", 4711);
  console::dos::disk().locking = console::dos::Disk::Locking::kExclusive;
  keys()
      .Type(kKeysToMenu)
      .Press(console::FKey(7))
      .Type("Y2026\rB5\r\r")
      .Press(console::FKey(9))
      .Type("LOVE\rvq");
  const console::ProgramEnd end = RunProgram();
  EXPECT_EQ(end.status, 1);
  EXPECT_NE(end.message.find("B:BACKREVW.DTA: device unavailable; the directory of drive B: "
                             "/data/B is in use by process 4711"),
            std::string::npos)
      << end.message;
  EXPECT_EQ(env().Names("/data/B"), std::vector<std::string>{".kolvandra.lock"});

  // Free, it is locked at its first use, and stays so for the run.
  env().HoldLock("/data/B/.kolvandra.lock", 0);
  NewRun();
  console::dos::disk().locking = console::dos::Disk::Locking::kExclusive;
  keys().Type(kKeysToMenu).Press(console::FKey(7)).Type("Y2026\rB5\r\r").Then([this] {
    env().SetProcessId(4711);
    std::string holder;
    console::env::Env::Handle other = -1;
    EXPECT_EQ(
        env().Lock("/data/B/.kolvandra.lock", console::env::Env::LockMode::kShared, other, holder),
        EAGAIN);
    env().SetProcessId(4242);
  });
  keys().Press(console::FKey(10));
  EXPECT_EQ(RunProgram().status, 0);
}

TEST_F(OwnFilesTest, APrinterCommandThatFailsAtF10IsReportedAtQuit) {
  // The print-screen key's 25 lines end no page: the command is closed by F10, and fails then.
  console::machine().printer().sink = console::MakePrinterSink("|cat >/dev/null; exit 3");
  keys().Type(kKeysToMenu).Press(console::FKey(12)).Press(console::FKey(10));
  const console::ProgramEnd end = RunProgram();
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message,
            "|cat >/dev/null; exit 3: device fault; cat >/dev/null; exit 3: ended with status 3 "
            "(error 25 at location 1300)");
  EXPECT_EQ(console::RowText(1), " 1300          25");
}

}  // namespace
