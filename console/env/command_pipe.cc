#include "console/env/command_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace console {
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
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t pid = -1;
  const int result =
      posix_spawn(&pid, "/bin/sh", &actions, &attributes, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (result != 0) {
    close(fds[0]);
    close(fds[1]);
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
  while (!data.empty()) {
    if (Reaped()) {
      end = Stop();
      return kEnded;
    }
    const ssize_t n = write(fd_, data.data(), data.size());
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
    end = Stop();
    // A closed pipe says no more than that the command has gone: how it ended decides.
    return error == EPIPE ? kEnded : error;
  }
  return 0;
}

// Until the pipe has room or the command has ended (looked at every few ms where the system
// has no process descriptors).
void CommandPipe::WaitForRoom() const {
  pollfd fds[2] = {{fd_, POLLOUT, 0}, {pidfd_, POLLIN, 0}};
  constexpr int kLookAgainMs = 5;
  poll(fds, pidfd_ >= 0 ? 2 : 1, pidfd_ >= 0 ? -1 : kLookAgainMs);
}

// True when the command has ended; its status is then kept for Stop.
bool CommandPipe::Reaped() {
  if (pid_ < 0) return true;
  if (waitpid(pid_, &status_, WNOHANG) != pid_) return false;
  pid_ = -1;
  return true;
}

CommandPipe::End CommandPipe::Stop() {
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
  End end;
  end.exited = WIFEXITED(status_);
  end.code = end.exited ? WEXITSTATUS(status_) : 0;
  end.signal = WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
  end.unread = unread > 0;
  return end;
}

}  // namespace console
