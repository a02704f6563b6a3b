// The printer's sinks: a file or device that every line is appended to, or a command's pipe.
//
// Lines are written as the UTF-8 glyphs of their CP437 bytes, so no data byte reaches a printer
// or a terminal viewing the output as a control code; only a form-feed line keeps its byte 12.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "console/errors.h"
#include "console/machine.h"
#include "console/printer.h"

extern char** environ;

namespace console {
namespace {

bool IsFormFeed(std::string_view bytes) { return bytes == "\f"; }

std::string Encode(std::string_view bytes) {
  if (IsFormFeed(bytes)) return "\f\n";
  std::string out = Cp437ToUtf8(bytes);
  out += '\n';
  return out;
}

// The printer's error for a failed write: out of paper when the medium is full.
int WriteError(int errno_value) {
  return errno_value == ENOSPC || errno_value == EDQUOT ? kOutOfPaper : kDeviceFault;
}

// Writes all of `data` to `fd`, dropping what was written from its front. Returns 0 or errno.
int WriteAll(int fd, std::string& data) {
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.erase(0, static_cast<std::size_t>(n));
  }
  return 0;
}

// Appends each line to a file or device, opened for that line alone: the output is on disk as
// soon as the line is printed, and a file removed meanwhile is simply made again.
class FileSink : public PrinterSink {
 public:
  // An empty `path` is PRINTER.TXT in the data directory, reported as the device PRN.
  explicit FileSink(std::string_view path) : path_(path) {}

  void Line(std::string_view bytes) override {
    std::string pending = Encode(bytes);
    const std::string path = path_.empty() ? machine().data_directory + "/PRINTER.TXT" : path_;
    const std::string name = path_.empty() ? "PRN" : path_;
    for (;;) {
      // Opened without waiting: a device or named pipe nobody reads from does not answer.
      int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                    0644);
      if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      if (fd < 0) {
        if (Fail(kDeviceTimeout, name, path + ": " + std::strerror(errno)) == Resume::kNext) return;
        continue;
      }
      int error = WriteAll(fd, pending);
      if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
      if (error == 0) return;
      if (Fail(WriteError(error), name, path + ": " + std::strerror(error)) == Resume::kNext)
        return;
    }
  }

 private:
  std::string path_;
};

// Pipes the lines to a command run through /bin/sh. The command starts at the first line of a
// print job and its pipe is closed after each form feed, so that a spooler such as lp receives
// one job per page run. The command's output is discarded: it would land on the full screen.
class PipeSink : public PrinterSink {
 public:
  explicit PipeSink(std::string_view target) : target_(target), command_(target.substr(1)) {}
  ~PipeSink() override { Close(); }

  void Line(std::string_view bytes) override {
    std::string pending = Encode(bytes);
    for (;;) {
      if (fd_ < 0 && !Start()) {
        if (Fail(kDeviceTimeout, target_,
                 "cannot start " + command_ + ": " + std::strerror(errno)) == Resume::kNext)
          return;
        continue;
      }
      int error = WriteAll(fd_, pending);
      if (error == 0) break;
      Close();  // a broken pipe is not written again; the next line starts the command anew
      if (Fail(WriteError(error), target_, command_ + ": " + std::strerror(error)) == Resume::kNext)
        return;
    }
    if (IsFormFeed(bytes)) {
      int status = Close();
      // The shell's status for a command it could not find or run: the printer never answered.
      if (WIFEXITED(status) && (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127))
        Fail(kDeviceTimeout, target_, "cannot run " + command_);
    }
  }

  void Finish() override { Close(); }

 private:
  bool Start() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_init(&attributes);
    // SIGPIPE is ignored in this program; the command gets the usual signal behaviour back.
    sigset_t defaults, mask;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigemptyset(&mask);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &mask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const char* argv[] = {"sh", "-c", command_.c_str(), nullptr};
    int result = posix_spawn(&pid_, "/bin/sh", &actions, &attributes,
                             const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(fds[0]);
    if (result != 0) {
      close(fds[1]);
      errno = result;
      return false;
    }
    fd_ = fds[1];
    return true;
  }

  // Closes the pipe and waits for the command; returns its wait status (0 when none ran).
  int Close() {
    if (fd_ < 0) return 0;
    close(fd_);
    fd_ = -1;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  }

  std::string target_;
  std::string command_;
  int fd_ = -1;
  pid_t pid_ = -1;
};

}  // namespace

std::unique_ptr<PrinterSink> MakePrinterSink(std::string_view target) {
  if (!target.empty() && target.front() == '|') return std::make_unique<PipeSink>(target);
  return std::make_unique<FileSink>(target);
}

}  // namespace console
