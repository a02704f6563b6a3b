// The printer's sinks: the bytes they write to a file, a device and a command's pipe, and the
// errors a printer that fails reports.
#include "console/printer.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "console/errors.h"
#include "console/machine.h"
#include "gtest/gtest.h"

namespace console {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PrinterSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::signal(SIGPIPE, SIG_IGN);  // as the launcher does
    directory_ =
        fs::temp_directory_path() / ("kolvandra-printer-" + std::to_string(std::random_device{}()));
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    machine().data_directory = directory_.string();
    OnError([this](const Failure& failure) {
      failures_.push_back(failure);
      return resume_;
    });
  }
  void TearDown() override {
    OnError(nullptr);
    fs::remove_all(directory_);
  }

  std::vector<int> Errors() const {
    std::vector<int> errors;
    for (const auto& failure : failures_) errors.push_back(failure.error);
    return errors;
  }

  fs::path directory_;
  std::vector<Failure> failures_;
  Resume resume_ = Resume::kNext;
};

TEST_F(PrinterSinkTest, DefaultSinkAppendsUtf8GlyphsToPrinterTxt) {
  std::ofstream(directory_ / "PRINTER.TXT") << "earlier\n";
  auto sink = MakePrinterSink("");
  sink->Line("\x01 Verse \x1b\x7f");  // ☺, ← and ⌂: glyphs, never control codes
  sink->Line("\f");                   // the form feed alone keeps its byte
  sink->Line("");
  sink->Line("\f\f");  // not a form-feed line: two glyphs
  sink->Finish();
  EXPECT_EQ(Contents(directory_ / "PRINTER.TXT"),
            "earlier\n\u263A Verse \u2190\u2302\n\x0C\n\n\u2640\u2640\n");
  EXPECT_TRUE(failures_.empty());
}

TEST_F(PrinterSinkTest, DefaultSinkFollowsTheDataDirectory) {
  auto sink = MakePrinterSink("");
  fs::create_directories(directory_ / "other");
  machine().data_directory = (directory_ / "other").string();
  sink->Line("A");
  EXPECT_EQ(Contents(directory_ / "other" / "PRINTER.TXT"), "A\n");
}

TEST_F(PrinterSinkTest, PathSinkAppendsToThatFile) {
  const fs::path path = directory_ / "listing.txt";
  auto sink = MakePrinterSink(path.string());
  sink->Line("one");
  sink->Line("two");
  EXPECT_EQ(Contents(path), "one\ntwo\n");
  EXPECT_FALSE(fs::exists(directory_ / "PRINTER.TXT"));
}

TEST_F(PrinterSinkTest, PrinterThatCannotBeOpenedTimesOutAndTheLineIsLost) {
  const std::string path = (directory_ / "no-such-directory" / "out.txt").string();
  auto sink = MakePrinterSink(path);
  sink->Line("lost");
  ASSERT_EQ(Errors(), std::vector<int>{kDeviceTimeout});
  EXPECT_EQ(failures_[0].file, path);

  machine().data_directory = (directory_ / "gone").string();
  MakePrinterSink("")->Line("lost too");
  ASSERT_EQ(Errors(), (std::vector<int>{kDeviceTimeout, kDeviceTimeout}));
  EXPECT_EQ(failures_[1].file, "PRN");

  // A named pipe that nobody reads: the printer does not answer, and the program is not stuck.
  const std::string fifo = (directory_ / "fifo").string();
  ASSERT_EQ(std::system(("mkfifo '" + fifo + "'").c_str()), 0);
  MakePrinterSink(fifo)->Line("lost as well");
  EXPECT_EQ(Errors(), (std::vector<int>{kDeviceTimeout, kDeviceTimeout, kDeviceTimeout}));
}

TEST_F(PrinterSinkTest, RetryAfterTheCauseIsMendedWritesTheLine) {
  const fs::path path = directory_ / "later" / "out.txt";
  auto sink = MakePrinterSink(path.string());
  OnError([&](const Failure& failure) {
    failures_.push_back(failure);
    fs::create_directories(path.parent_path());
    return Resume::kRetry;
  });
  sink->Line("kept");
  EXPECT_EQ(Errors(), std::vector<int>{kDeviceTimeout});
  EXPECT_EQ(Contents(path), "kept\n");
}

TEST_F(PrinterSinkTest, FullDeviceIsOutOfPaper) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  MakePrinterSink("/dev/full")->Line("nowhere to go");
  ASSERT_EQ(Errors(), std::vector<int>{kOutOfPaper});
  EXPECT_EQ(failures_[0].file, "/dev/full");
}

TEST_F(PrinterSinkTest, PipeSinkRunsTheCommandPerFormFeedRun) {
  const fs::path out = directory_ / "piped.txt";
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
  // The shell's "not found" status; the sleep keeps the pipe open for the lines.
  auto sink = MakePrinterSink("|sleep 0.3; exit 127");
  sink->Line("line");
  sink->Line("\f");
  EXPECT_EQ(Errors(), std::vector<int>{kDeviceTimeout});
}

}  // namespace
}  // namespace console
