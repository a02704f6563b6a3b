// The printer's sinks: the bytes they write to a file, a device and a command's pipe, and the
// errors a printer that fails reports.
#include "console/pc/printer_sinks.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "console/env/end_signal.h"
#include "console/env/posix_env.h"
#include "console/pc/errors.h"
#include "console/pc/machine.h"
#include "gtest/gtest.h"
#include "tests/support/failure_fixtures.h"
#include "tests/support/headless.h"

namespace console {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PrinterSinkTest : public test_support::RealDataDirTest {
 protected:
  void SetUp() override {
    std::signal(SIGPIPE, SIG_IGN);  // as the launcher does
    RealDataDirTest::SetUp();       // the sinks write to real files and devices
  }

  // Waits until a command the sink started has ended, without waiting for it in the sink's place.
  static void AwaitCommandEnd() {
    siginfo_t info{};
    while (waitid(P_ALL, 0, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
  }

  // The process id a command wrote into `fifo`, read from it.
  static pid_t CommandPid(const std::string& fifo) {
    std::ifstream in(fifo);
    pid_t pid = -1;
    in >> pid;
    return pid;
  }

  // Waits until the pipe a command reads from is full: whoever writes it has to wait for room.
  // Never longer than a minute, so that a sink that stops writing cannot hang the test.
  static void AwaitFullPipe(pid_t pid) {
    // Another writing end of the same pipe, to ask whether it has room.
    const int pipe =
        open(("/proc/" + std::to_string(pid) + "/fd/0").c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(pipe, 0) << "the command's pipe cannot be opened";
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    pollfd room{pipe, POLLOUT, 0};
    while (poll(&room, 1, 0) == 1 && std::chrono::steady_clock::now() < limit) poll(nullptr, 0, 1);
    close(pipe);
    EXPECT_EQ(room.revents & POLLOUT, 0) << "the sink stopped writing before the pipe was full";
  }

  // Lines enough to fill any pipe: a printer that takes nothing is found out.
  static void PrintPages(PrinterSink& sink) {
    for (int i = 0; i < 2000; ++i) sink.Line(std::string(79, 'x'));
  }
};

TEST_F(PrinterSinkTest, CommandThatTakesNothingTimesOutAndIsStopped) {
  struct Case {
    const char* command;
    const char* detail;
  };
  const std::string stopped = (dir_ / "stopped").string();
  for (const Case& c : {Case{"sleep 30", "took nothing for 100 ms (stopped)"},
                        Case{"exec 0<&-; sleep 30", "took nothing for 100 ms (stopped)"},
                        Case{"cat >/dev/null; sleep 30", "did not end within 100 ms (stopped)"}}) {
    SCOPED_TRACE(c.command);
    failures_.clear();
    const auto start = std::chrono::steady_clock::now();
    auto sink = MakePrinterSink(std::string("|") + c.command, std::chrono::milliseconds(100));
    if (std::string_view(c.command).starts_with("cat")) {
      sink->Line("read, but the command does not end");
      sink->Finish();
    } else {
      PrintPages(*sink);
    }
    ASSERT_FALSE(failures_.empty());
    EXPECT_EQ(failures_[0].error, kDeviceTimeout);
    EXPECT_EQ(failures_[0].detail, std::string(c.command) + ": " + c.detail);
    // Never stuck: the command was stopped well before its sleep ends.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  }
}

TEST_F(PrinterSinkTest, EndSignalCutsAPrinterWaitShort) {
  // The command takes nothing and names itself through a FIFO; the signal is noted once its
  // pipe is full, when the sink is waiting for room.
  const std::string fifo = (dir_ / "pid").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto sink = MakePrinterSink("|echo $$ >'" + fifo + "'; exec sleep 30");
  std::thread signaller([&fifo] {
    AwaitFullPipe(CommandPid(fifo));
    console::env::NoteEndSignal(SIGTERM);
  });
  int status = 0;
  try {
    PrintPages(*sink);
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  signaller.join();
  EXPECT_EQ(status, 128 + SIGTERM);
  EXPECT_TRUE(failures_.empty());
  // The end of the run does not wait for the command either.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(sink->Finish(), ProgramEnd);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  console::env::NoteEndSignal(0);
}

TEST_F(PrinterSinkTest, FifoThatIsNeverReadTimesOut) {
  env_->device_timeout = std::chrono::milliseconds(100);
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(std::system(("mkfifo '" + fifo + "'").c_str()), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // open, and never read
  ASSERT_GE(reader, 0);
  const int filler = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  while (write(filler, std::string(4096, 'f').data(), 4096) > 0) {
  }
  auto sink = MakePrinterSink(fifo);
  sink->Line("waits, then is lost");
  close(filler);
  close(reader);
  ASSERT_FALSE(failures_.empty());
  EXPECT_EQ(failures_[0].error, kDeviceTimeout);
  EXPECT_EQ(failures_[0].detail, fifo + ": takes nothing");
}

TEST_F(PrinterSinkTest, DefaultSinkAppendsUtf8GlyphsToPrinterTxt) {
  std::ofstream(dir_ / "PRINTER.TXT") << "earlier\n";
  auto sink = MakePrinterSink("");
  sink->Line("\x01 Verse \x1b\x7f");  // ☺, ← and ⌂: glyphs, never control codes
  sink->Line("\f");                   // the form feed alone keeps its byte
  sink->Line("");
  sink->Line("\f\f");  // not a form-feed line: two glyphs
  sink->Finish();
  EXPECT_EQ(Contents(dir_ / "PRINTER.TXT"),
            "earlier\n\u263A Verse \u2190\u2302\n\x0C\n\n\u2640\u2640\n");
  EXPECT_TRUE(failures_.empty());
}

TEST_F(PrinterSinkTest, DefaultSinkFollowsTheDataDirectory) {
  auto sink = MakePrinterSink("");
  fs::create_directories(dir_ / "other");
  machine().SetDataDirectory((dir_ / "other").string());
  sink->Line("A");
  EXPECT_EQ(Contents(dir_ / "other" / "PRINTER.TXT"), "A\n");
}

TEST_F(PrinterSinkTest, PathSinkAppendsToThatFile) {
  const fs::path path = dir_ / "listing.txt";
  auto sink = MakePrinterSink(path.string());
  sink->Line("one");
  sink->Line("two");
  EXPECT_EQ(Contents(path), "one\ntwo\n");
  EXPECT_FALSE(fs::exists(dir_ / "PRINTER.TXT"));
}

TEST_F(PrinterSinkTest, PrinterThatCannotBeOpenedTimesOutAndTheLineIsLost) {
  const std::string path = (dir_ / "no-such-directory" / "out.txt").string();
  auto sink = MakePrinterSink(path);
  sink->Line("lost");
  ASSERT_EQ(Errors(), std::vector<int>{kDeviceTimeout});
  EXPECT_EQ(failures_[0].file, path);

  machine().SetDataDirectory((dir_ / "gone").string());
  MakePrinterSink("")->Line("lost too");
  ASSERT_EQ(Errors(), (std::vector<int>{kDeviceTimeout, kDeviceTimeout}));
  EXPECT_EQ(failures_[1].file, "PRN");

  // A named pipe that nobody reads: the printer does not answer, and the program is not stuck.
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(std::system(("mkfifo '" + fifo + "'").c_str()), 0);
  MakePrinterSink(fifo)->Line("lost as well");
  EXPECT_EQ(Errors(), (std::vector<int>{kDeviceTimeout, kDeviceTimeout, kDeviceTimeout}));
}

TEST_F(PrinterSinkTest, FullDeviceIsOutOfPaper) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  MakePrinterSink("/dev/full")->Line("nowhere to go");
  ASSERT_EQ(Errors(), std::vector<int>{kOutOfPaper});
  EXPECT_EQ(failures_[0].file, "/dev/full");
}

TEST_F(PrinterSinkTest, PipeSinkRunsTheCommandPerFormFeedRun) {
  const fs::path out = dir_ / "piped.txt";
  auto sink = MakePrinterSink("|cat >> '" + out.string() + "'");
  sink->Line("page \x01");
  sink->Line("\f");  // closes the pipe: the command has finished writing
  EXPECT_EQ(Contents(out), "page \u263A\n\x0C\n");
  sink->Line("second run");
  sink->Finish();
  EXPECT_EQ(Contents(out), "page \u263A\n\x0C\nsecond run\n");
  EXPECT_TRUE(failures_.empty());
}

TEST_F(PrinterSinkTest, ClosedPipeIsADeviceFault) {
  auto sink = MakePrinterSink("|true");
  // More than a pipe holds: the write is still going on when the command has gone.
  sink->Line(std::string(1 << 20, 'x'));
  ASSERT_EQ(Errors(), std::vector<int>{kDeviceFault});
  EXPECT_EQ(failures_[0].file, "|true");
  sink->Finish();
}

TEST_F(PrinterSinkTest, CommandThatCannotRunTimesOutAtTheFormFeed) {
  // The shell's "not found" status once the command has read the lines, so that every line
  // reaches its pipe.
  auto sink = MakePrinterSink("|read line; read form_feed; exit 127");
  sink->Line("line");
  sink->Line("\f");
  EXPECT_EQ(Errors(), std::vector<int>{kDeviceTimeout});
}

// Whether a command has ended before a write or only after its pipe is closed must not change
// what is reported: each kind of command gives the same error in every run, and a command that
// works receives every line. Mended: a command the shell cannot find was now and then a device
// fault that ended the program, and a command that failed lost the lines without a word.
TEST_F(PrinterSinkTest, CommandOutcomeIsTheSameInEveryRun) {
  const fs::path script = dir_ / "not-executable";
  std::ofstream(script) << "echo never\n";
  fs::permissions(script, fs::perms::owner_read | fs::perms::owner_write);
  const fs::path out = dir_ / "out.txt";
  struct Case {
    std::string command;
    int error;  // 0: none
    std::string detail;
  };
  const Case cases[] = {
      {"no_such_command", kDeviceTimeout,
       "no_such_command: cannot be started (status 127), saying \"sh: 1: no_such_command: not "
       "found\""},
      {"'" + script.string() + "'", kDeviceTimeout,
       "'" + script.string() + "': cannot be started (status 126), saying \"sh: 1: " +
           script.string() + ": Permission denied\""},
      {"cat >/dev/null; exit 3", kDeviceFault, "cat >/dev/null; exit 3: ended with status 3"},
      {"head -c 1 >/dev/null", kDeviceFault, "head -c 1 >/dev/null: closed its input early"},
      {"cat >'" + out.string() + "'", 0, ""},
  };
  // One line, a few, and two lines that together are more than a pipe holds, so that writes
  // wait for the command.
  struct Shape {
    int count;
    std::size_t length;
  };
  for (const Shape& shape : {Shape{1, 20}, Shape{7, 20}, Shape{2, 40'000}}) {
    std::vector<std::string> lines;
    std::string expected;
    for (int n = 1; n <= shape.count; ++n) {
      lines.push_back(std::to_string(n) + std::string(shape.length, 'x'));
      expected += lines.back() + "\n";
    }
    for (const Case& c : cases) {
      for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(c.command + ", " + std::to_string(shape.count) + " lines, run " +
                     std::to_string(run));
        failures_.clear();
        fs::remove(out);
        auto sink = MakePrinterSink("|" + c.command);
        for (const std::string& line : lines) sink->Line(line);
        sink->Finish();
        if (c.error == 0) {
          ASSERT_TRUE(failures_.empty()) << FailureLine(failures_[0]);
          ASSERT_EQ(Contents(out), expected);
          continue;
        }
        ASSERT_FALSE(failures_.empty());
        for (const Failure& failure : failures_) {
          ASSERT_EQ(failure.error, c.error) << FailureLine(failure);
          ASSERT_EQ(failure.file, "|" + c.command);
          ASSERT_EQ(failure.detail, c.detail);
        }
      }
    }
  }
}

TEST_F(PrinterSinkTest, CommandFoundEndedIsReportedAtTheNextLineAndStartedAfresh) {
  // Each command takes the first line before it ends, so it is certain to end after that write.
  struct Case {
    const char* command;
    int error;
    const char* detail;
  };
  const Case cases[] = {
      {"read line; no_such_command", kDeviceTimeout,
       "read line; no_such_command: cannot be started (status 127), saying \"sh: 1: "
       "no_such_command: not found\""},
      {"read line; exit 3", kDeviceFault, "read line; exit 3: ended with status 3"},
      {"read line", kDeviceFault, "read line: closed its input early"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    failures_.clear();
    auto sink = MakePrinterSink(std::string("|") + c.command);
    for (int job = 1; job <= 2; ++job) {
      sink->Line("starts the command");
      ASSERT_EQ(failures_.size(), static_cast<std::size_t>(job - 1));
      AwaitCommandEnd();
      sink->Line("finds it ended");  // reported here, and lost
      ASSERT_EQ(failures_.size(), static_cast<std::size_t>(job));
      EXPECT_EQ(failures_.back().error, c.error);
      EXPECT_EQ(failures_.back().detail, c.detail);
    }
    // The second job's command was a new one: the first had been waited for.
    sink->Finish();  // nothing is running any more
    EXPECT_EQ(failures_.size(), 2u);
  }
}

// What a failing command writes on its standard error never reaches the screen: its last line
// is part of the report.
TEST_F(PrinterSinkTest, TheLastLineACommandSaysIsPartOfItsFault) {
  struct Case {
    std::string command;
    std::string said;  // "" for nothing said
  };
  const Case cases[] = {
      {"cat >/dev/null; echo 'lp: Error - no default destination' >&2; exit 1",
       "lp: Error - no default destination"},
      {"cat >/dev/null; printf 'first\\nlast  \\n\\n' >&2; exit 1", "last"},
      {"cat >/dev/null; echo 'no line end' | tr -d '\\n' >&2; exit 1", "no line end"},
      // More than a pipe holds, said while it still reads: it is not kept waiting.
      {"(head -c 300000 /dev/zero | tr '\\0' x; echo) >&2; cat >/dev/null; echo done >&2; exit 1",
       "done"},
      {"cat >/dev/null; exit 1", ""},
  };
  const fs::path own = dir_ / "own-stderr";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    failures_.clear();
    // The program's own standard error (the terminal) is watched for anything of the command's.
    const int saved = dup(2);
    const int file = open(own.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, 2);
    auto sink = MakePrinterSink("|" + c.command);
    sink->Line("a line");
    sink->Finish();
    dup2(saved, 2);
    close(saved);
    close(file);
    EXPECT_EQ(Contents(own), "");
    ASSERT_EQ(Errors(), std::vector<int>{kDeviceFault});
    EXPECT_EQ(failures_[0].detail, c.command + ": ended with status 1" +
                                       (c.said.empty() ? "" : ", saying \"" + c.said + "\""));
  }
}

TEST_F(PrinterSinkTest, LinesLostToAPrinterThatCannotBeStartedAreCounted) {
  struct Case {
    std::string target;
    int lost;
    std::string reason;
  };
  const Case cases[] = {
      {"|no_such_command", 7,
       "no_such_command: cannot be started (status 127), saying \"sh: 1: no_such_command: not "
       "found\""},
      {"|sleep 0.2; exit 126", 7, "sleep 0.2; exit 126: cannot be started (status 126)"},
      {(dir_ / "no-such-directory" / "out.txt").string(), 7,
       (dir_ / "no-such-directory" / "out.txt").string() + ": No such file or directory"},
      {"|cat >/dev/null", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    failures_.clear();
    auto sink = MakePrinterSink(c.target);
    for (const char* line : {"one", "two", "\f", "three", "four", "five", "\f"}) sink->Line(line);
    sink->Finish();
    EXPECT_EQ(sink->lost_lines(), c.lost);
    EXPECT_EQ(sink->lost_reason(), c.reason);
  }
}

TEST_F(PrinterSinkTest, FailingCommandIsADeviceFaultWhenItsPipeIsClosed) {
  const fs::path out = dir_ / "out.txt";
  auto sink = MakePrinterSink("|cat >>'" + out.string() + "'; exit 3");
  sink->Line("page one");
  sink->Line("\f");  // closes the pipe: the command ends, and fails
  ASSERT_EQ(Errors(), std::vector<int>{kDeviceFault});
  EXPECT_EQ(failures_[0].detail, "cat >>'" + out.string() + "'; exit 3: ended with status 3");
  sink->Line("page two");
  EXPECT_EQ(Errors(), std::vector<int>{kDeviceFault});
  sink->Finish();  // the end of the run closes the second job's pipe
  EXPECT_EQ(Errors(), (std::vector<int>{kDeviceFault, kDeviceFault}));
  EXPECT_EQ(Contents(out), "page one\n\x0C\npage two\n");
}

TEST_F(PrinterSinkTest, FailureWhenThePipeIsClosedCanEndTheProgram) {
  OnError([](const Failure& failure) { EndProgram(1, FailureLine(failure)); });
  auto sink = MakePrinterSink("|cat >/dev/null; exit 3");
  sink->Line("a line");
  try {
    sink->Finish();
    FAIL() << "the failure did not end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.message,
              "|cat >/dev/null; exit 3: device fault; cat >/dev/null; exit 3: ended with status 3 "
              "(error 25 at location " +
                  std::to_string(Location()) + ")");
  }
  sink->Finish();  // already closed: nothing more to report
}

}  // namespace
}  // namespace console
