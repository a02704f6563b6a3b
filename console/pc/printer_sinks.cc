// The printer's sinks: a file or device that every line is appended to, or a command's pipe.
//
// Lines are written as the UTF-8 glyphs of their CP437 bytes, so no data byte reaches a printer
// or a terminal viewing the output as a control code; only a form-feed line keeps its byte 12.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/pc/cp437.h"
#include "console/pc/errors.h"
#include "console/pc/machine.h"
#include "console/pc/printer.h"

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

// A descriptor of the process `pid` that polls readable when it ends, or -1 where the system has
// none. (Called directly: some C libraries declare pidfd_open for C alone.)
int OpenProcessDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  return -1;
#endif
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
//
// The command is judged by how it ended, never by when: the shell's status 126 or 127 (not found,
// cannot be executed) is a printer that cannot be started (24); any other non-zero status, an end
// while lines are still coming, or input left unread is a device fault (25). To see the last, the
// sink keeps the pipe's read end open as well: what the command did not read stays in the pipe to
// be counted once it has ended, and no write finds the pipe closed just because the command ended
// a moment sooner.
class PipeSink : public PrinterSink {
 public:
  explicit PipeSink(std::string_view target) : target_(target), command_(target.substr(1)) {}
  ~PipeSink() override {
    if (Running()) Stop();
  }

  void Line(std::string_view bytes) override {
    const std::string encoded = Encode(bytes);
    for (;;) {
      if (!Running() && !Start()) {
        if (Fail(kDeviceTimeout, target_,
                 command_ + ": cannot be started (" + std::strerror(errno) + ")") == Resume::kNext)
          return;
        continue;
      }
      // On a fault the command is stopped: the line is tried again, or the next line, with the
      // command started afresh.
      const std::optional<Fault> fault = Write(encoded);
      if (!fault) break;
      if (Fail(fault->error, target_, fault->detail) == Resume::kNext) return;
    }
    if (IsFormFeed(bytes)) EndJob();
  }

  void Finish() override { EndJob(); }

 private:
  struct Fault {
    int error;
    std::string detail;
  };

  // How a stopped command ended.
  struct End {
    int status;   // its wait status
    bool unread;  // input was left in the pipe
  };

  bool Running() const { return fd_ >= 0; }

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
    pid_t pid = -1;
    int result = posix_spawn(&pid, "/bin/sh", &actions, &attributes, const_cast<char* const*>(argv),
                             environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
      close(fds[0]);
      close(fds[1]);
      errno = result;
      return false;
    }
    // Only this end waits without blocking; the read end is shared with the command's input.
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    fd_ = fds[1];
    reader_ = fds[0];
    pid_ = pid;
    status_ = 0;
    pidfd_ = OpenProcessDescriptor(pid);
    return true;
  }

  // Writes all of `data`. Before every write the command is looked at: one that has ended is
  // judged; one that has not read enough to make room is waited for until it reads or ends.
  std::optional<Fault> Write(std::string_view data) {
    while (!data.empty()) {
      if (Reaped()) return Judge(Stop().status, /*early=*/true);
      ssize_t n = write(fd_, data.data(), data.size());
      if (n >= 0) {
        data.remove_prefix(static_cast<std::size_t>(n));
        continue;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        WaitForRoom();
        continue;
      }
      const int error = errno;
      const End end = Stop();
      // A closed pipe says no more than that the command has gone: how it ended decides.
      if (error == EPIPE) return Judge(end.status, /*early=*/true);
      return Fault{WriteError(error), command_ + ": " + std::strerror(error)};
    }
    return std::nullopt;
  }

  // Until the pipe has room or the command has ended (looked at every few ms where the system
  // has no process descriptors).
  void WaitForRoom() const {
    pollfd fds[2] = {{fd_, POLLOUT, 0}, {pidfd_, POLLIN, 0}};
    constexpr int kLookAgainMs = 5;
    poll(fds, pidfd_ >= 0 ? 2 : 1, pidfd_ >= 0 ? -1 : kLookAgainMs);
  }

  // True when the command has ended; its status is then kept for Stop.
  bool Reaped() {
    if (pid_ < 0) return true;
    if (waitpid(pid_, &status_, WNOHANG) != pid_) return false;
    pid_ = -1;
    return true;
  }

  // Closes the pipe, waits for the command to end, and says how it ended.
  End Stop() {
    close(fd_);
    fd_ = -1;
    if (pid_ >= 0) {
      while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
      }
      pid_ = -1;
    }
    int unread = 0;
    if (ioctl(reader_, FIONREAD, &unread) != 0) unread = 0;
    close(reader_);
    reader_ = -1;
    if (pidfd_ >= 0) close(pidfd_);
    pidfd_ = -1;
    return End{status_, unread > 0};
  }

  // The printer's error for a command that ended with wait status `status`, or none when it did
  // its work; `early` when it ended before its input did.
  std::optional<Fault> Judge(int status, bool early) const {
    if (WIFEXITED(status)) {
      const std::string code = std::to_string(WEXITSTATUS(status));
      if (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127)
        return Fault{kDeviceTimeout, command_ + ": cannot be started (status " + code + ")"};
      if (WEXITSTATUS(status) != 0)
        return Fault{kDeviceFault, command_ + ": ended with status " + code};
    } else if (WIFSIGNALED(status)) {
      return Fault{kDeviceFault,
                   command_ + ": ended by signal " + std::to_string(WTERMSIG(status))};
    }
    if (early) return Fault{kDeviceFault, command_ + ": closed its input early"};
    return std::nullopt;
  }

  // The end of a print job: the command sees the end of its input and is judged. The job's
  // lines are gone either way, so the handler's answer changes nothing here.
  void EndJob() {
    if (!Running()) return;
    const End end = Stop();
    if (const std::optional<Fault> fault = Judge(end.status, end.unread))
      Fail(fault->error, target_, fault->detail);
  }

  std::string target_;
  std::string command_;
  int fd_ = -1;      // the pipe's write end, while a command runs
  int reader_ = -1;  // its read end, the command's input
  int pidfd_ = -1;   // the command as a descriptor that polls readable when it ends
  pid_t pid_ = -1;   // the command until it has been waited for
  int status_ = 0;   // its wait status once it has ended
};

}  // namespace

std::unique_ptr<PrinterSink> MakePrinterSink(std::string_view target) {
  if (!target.empty() && target.front() == '|') return std::make_unique<PipeSink>(target);
  return std::make_unique<FileSink>(target);
}

}  // namespace console
