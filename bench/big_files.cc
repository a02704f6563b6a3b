// Huge data files: a 3 GB PREVDATA, CURFILE.DTA and MONTHCUR each, read by the real start-up (or
// F2) on the real file system. Each must end within a second, its peak memory as for a small file:
// text files are read as far as the items go, never whole.
//
//   build/kolvandra_big_files [DIRECTORY]   (default: a new directory under /tmp)
//
// The files are sparse (their bytes are zeros), so making them costs no disk. Each case runs in a
// process of its own, so that its peak memory (VmHWM) is its own.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "console/env/posix_env.h"
#include "console/pc/clock.h"
#include "console/pc/keyboard.h"
#include "shell/error_trap.h"
#include "shell/start_up.h"
#include "tests/support/headless.h"
#include "tests/support/program_fixture.h"
#include "verses/current_review.h"

namespace {

namespace fs = std::filesystem;

constexpr off_t kHuge = 3LL << 30;

long PeakKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
  }
  return 0;
}

void MakeHuge(const fs::path& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ftruncate(fd, kHuge) != 0) std::perror(path.c_str());
  close(fd);
}

// Runs the whole program from the title screens with `keys`, in a child process; prints how it
// ended, how long it took and its peak memory.
void Case(
    const char* what, const fs::path& directory, const std::string& keys,
    const std::function<void()> program = [] { shell::StartUp(); }) {
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    console::UseTestEnv(std::make_unique<console::env::PosixEnv>());
    console::Headless& headless = console::UseHeadless();
    console::SetDataDirectory(directory.string());
    console::SetDate(test_support::kDefaultDate);
    headless.Type(keys);
    const auto start = std::chrono::steady_clock::now();
    std::string how = "returned";
    try {
      program();
    } catch (const console::ProgramEnd& end) {
      how =
          "status " + std::to_string(end.status) + (end.message.empty() ? "" : ": ") + end.message;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-12s %7.3f s  peak %6ld kB  %s\n", what, seconds, PeakKilobytes(), how.c_str());
    std::fflush(stdout);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
}

void CopyInstalled(const fs::path& to) {
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(KOLVANDRA_DATA_BUILD_DIR))
    fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::overwrite_existing);
  std::ofstream(to / "PREVDATA", std::ios::binary)
      << test_support::TextFileBytes({std::string(test_support::kDefaultPrevdataLine)});
  for (const char* name : {"MONTHCUR", "MONTHBAK", "YEARCUR", "YEARBAK"})
    std::ofstream(to / name, std::ios::binary) << "\x1a";
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path root =
      argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "kolvandra-big-files";
  // A small data directory first, for the memory a normal start takes.
  CopyInstalled(root / "small");
  Case("small", root / "small", std::string(test_support::kKeysToMenu));
  for (const char* name : {"PREVDATA", "MONTHCUR"}) {
    CopyInstalled(root / name);
    MakeHuge(root / name / name);
    Case(name, root / name, std::string(test_support::kKeysToMenu));
  }
  CopyInstalled(root / "CURFILE.DTA");
  MakeHuge(root / "CURFILE.DTA" / "CURFILE.DTA");
  Case("CURFILE.DTA", root / "CURFILE.DTA", "", [] {
    console::OnError(&shell::ErrorTrap);
    shell::RunState run;
    verses::CurrentReview(run.settings, run.program, run.verse_table, run.miss_lists,
                          run.score_summary);
  });
  fs::remove_all(root);
  return 0;
}
