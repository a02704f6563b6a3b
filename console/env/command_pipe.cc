#include "console/env/command_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

#include "console/env/end_signal.h"

extern char** environ;

namespace console::env {
namespace {

// A descriptor of the process `pid` that polls readable when it ends, or -1 where the system has
// none. (Called directly: some C libraries declare pidfd_open for C alone.)
int OpenProcessDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  return -1;
#endif
}

// The last line of text in the file `fd`, blanks and line ends around it dropped; a long line
// is cut to its end.
std::string LastLine(int fd) {
  constexpr std::size_t kTail = 512;
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0 || info.st_size <= 0) return "";
  const auto size = static_cast<std::size_t>(info.st_size);
  std::string tail(std::min(size, kTail), '\0');
  const ssize_t n = pread(fd, tail.data(), tail.size(), static_cast<off_t>(size - tail.size()));
  tail.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  const std::size_t last = tail.find_last_not_of(" \t\r\n");
  if (last == std::string::npos) return "";
  tail.resize(last + 1);
  const std::size_t start = tail.find_last_of("\r\n");
  return start == std::string::npos ? tail : tail.substr(start + 1);
}

}  // namespace

CommandPipe::~CommandPipe() {
  if (Running()) Stop();
}

int CommandPipe::Start(const std::string& command) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return errno;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // Its standard error goes to a file in memory, read for its last line once it has ended.
  errors_ = memfd_create("kolvandra-printer-errors", MFD_CLOEXEC);
  posix_spawn_file_actions_adddup2(&actions, errors_ >= 0 ? errors_ : 1, 2);
  posix_spawnattr_init(&attributes);
  // SIGPIPE is ignored in this program; the command gets the usual signal behaviour back.
  sigset_t defaults, mask;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&mask);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &mask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t pid = -1;
  const int result =
      posix_spawn(&pid, "/bin/sh", &actions, &attributes, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (result != 0) {
    close(fds[0]);
    close(fds[1]);
    CloseAll();
    return result;
  }
  // Only this end waits without blocking; the read end is shared with the command's input.
  fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  fd_ = fds[1];
  reader_ = fds[0];
  pid_ = pid;
  status_ = 0;
  pidfd_ = OpenProcessDescriptor(pid);
  return 0;
}

int CommandPipe::Write(std::string_view data, End& end) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point deadline = Clock::now() + timeout_;
  while (!data.empty()) {
    if (Reaped()) {
      end = Stop();
      return kEnded;
    }
    const ssize_t n = write(fd_, data.data(), data.size());
    if (n >= 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
      deadline = Clock::now() + timeout_;  // the command is taking input
      continue;
    }
    if (errno == EINTR) {
      if (EndSignal() != 0) return EINTR;
      continue;
    }
    if (errno == EAGAIN) {
      if (WaitForRoom(deadline)) continue;
      if (EndSignal() != 0) return EINTR;
      Terminate();
      return ETIMEDOUT;
    }
    const int error = errno;
    end = Stop();
    // A closed pipe says no more than that the command has gone: how it ended decides.
    return error == EPIPE ? kEnded : error;
  }
  return 0;
}

namespace {

// The waits look at the end signal this often.
constexpr int kSliceMs = 100;

int SliceUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
  return static_cast<int>(std::clamp<long long>(left, 0, kSliceMs));
}

}  // namespace

bool CommandPipe::WaitForRoom(std::chrono::steady_clock::time_point deadline) const {
  for (;;) {
    if (EndSignal() != 0) return false;
    const int wait = SliceUntil(deadline);
    if (wait == 0) return false;
    pollfd fds[2] = {{fd_, POLLOUT, 0}, {pidfd_, POLLIN, 0}};
    // Without process descriptors the command's end is looked for at every slice.
    const int ready = poll(fds, pidfd_ >= 0 ? 2 : 1, wait);
    if (ready > 0) return true;
    if (pidfd_ < 0 && waitpid(pid_, nullptr, WNOHANG | WNOWAIT) == pid_) return true;
  }
}

// True when the command has ended; its status is then kept for Stop.
bool CommandPipe::Reaped() {
  if (pid_ < 0) return true;
  if (waitpid(pid_, &status_, WNOHANG) != pid_) return false;
  pid_ = -1;
  return true;
}

bool CommandPipe::AwaitEnd(std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (Reaped()) return true;
    if (EndSignal() != 0) return false;
    const int wait = SliceUntil(deadline);
    if (wait == 0) return false;
    pollfd fd{pidfd_, POLLIN, 0};
    if (pidfd_ >= 0) {
      poll(&fd, 1, wait);
    } else {
      poll(nullptr, 0, std::min(wait, 5));
    }
  }
}

// A command that does not answer is asked to end, then made to.
void CommandPipe::Terminate() {
  if (pid_ >= 0) {
    kill(pid_, SIGTERM);
    if (!AwaitEnd(std::chrono::steady_clock::now() + std::chrono::seconds(1))) {
      kill(pid_, SIGKILL);
      while (pid_ >= 0 && !Reaped()) poll(nullptr, 0, 5);
    }
  }
  CloseAll();
}

void CommandPipe::CloseAll() {
  for (int* fd : {&fd_, &reader_, &pidfd_, &errors_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

CommandPipe::End CommandPipe::Stop() {
  close(fd_);
  fd_ = -1;
  End end;
  if (pid_ >= 0 && !AwaitEnd(std::chrono::steady_clock::now() + timeout_)) {
    if (EndSignal() != 0) {
      end.interrupted = true;  // the program ends; the command ends when it will
      CloseAll();
      return end;
    }
    end.timed_out = true;
    Terminate();
  }
  int unread = 0;
  if (reader_ >= 0 && ioctl(reader_, FIONREAD, &unread) != 0) unread = 0;
  end.said = LastLine(errors_);
  CloseAll();
  if (end.timed_out) return end;
  end.exited = WIFEXITED(status_);
  end.code = end.exited ? WEXITSTATUS(status_) : 0;
  end.signal = WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
  end.unread = unread > 0;
  return end;
}

}  // namespace console::env
