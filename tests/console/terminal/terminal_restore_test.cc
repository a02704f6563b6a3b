/*
 * Checks how a process that a signal ends leaves the terminal, and how padding is taken out of a
 * terminal's strings. An ending signal kills the process that raises it, so those cases run in a
 * forked child whose restore descriptor is a pipe, and the parent compares the bytes and the
 * signal that come back. The setup has three steps, handlers, prepared bytes and arming, and some
 * cases stop between them to show that only an armed restore writes.
 */
#include "console/terminal/terminal_restore.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace console::terminal {
namespace {

constexpr char kRestore[] = "\x1b(B\x1b[m\x1b[?12l\x1b[?25h\x1b[?1049l";

struct Ending {
  int signal = 0;       // the signal that ended the child, 0 if it exited
  int status = -1;      // its exit status when it exited
  std::string written;  // what it wrote to the restore's descriptor
};

// Runs `steps` in a child process (no core file), given the write end of a pipe for the
// restore; how the child ended and what it wrote there.
Ending InChild(void (*steps)(int fd)) {
  int fds[2];
  if (pipe(fds) != 0) ADD_FAILURE() << "no pipe";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    steps(fds[1]);
    // _exit skips the exit handlers and stdio buffers copied from the test process, which exit
    // would run and flush a second time.
    _exit(0);
  }
  // The parent's own write end must go first: read reports the end of the pipe only when no
  // process holds it open.
  close(fds[1]);
  Ending ending;
  char buffer[256];
  // Reading to the end before waitpid means the child can't block on a full pipe while the parent
  // waits for it.
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) ending.written.append(buffer, n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
  if (WIFEXITED(status)) ending.status = WEXITSTATUS(status);
  return ending;
}

void Armed(int fd) {
  RestoreTerminalOnEndingSignals();
  PrepareTerminalRestore(fd, kRestore);
  ArmTerminalRestore();
}

TEST(TerminalRestore, AnEndingSignalWritesThePreparedBytesOnceThenEndsTheProcessByItself) {
  struct Case {
    const char* what;
    void (*steps)(int fd);
    int signal;
    std::string written;
  };
  const Case cases[] = {
      {"armed, a signal sent",
       [](int fd) {
         Armed(fd);
         raise(SIGUSR1);
       },
       SIGUSR1, kRestore},
      {"armed, a real-time signal",
       [](int fd) {
         Armed(fd);
         raise(SIGRTMIN + 1);
       },
       SIGRTMIN + 1, kRestore},
      {"armed, abort (a signal that dumps core)",
       [](int fd) {
         Armed(fd);
         std::abort();
       },
       SIGABRT, kRestore},
      {"restored by the program first, the bytes written once",
       [](int fd) {
         Armed(fd);
         RestoreTerminal();
         // The second call and the signal both come after the bytes went out, so neither may add a
         // copy.
         RestoreTerminal();
         raise(SIGQUIT);
       },
       SIGQUIT, kRestore},
      {"already restored otherwise",
       [](int fd) {
         Armed(fd);
         DisarmTerminalRestore();
         raise(SIGQUIT);
       },
       SIGQUIT, ""},
      {"before the terminal is opened",
       [](int) {
         RestoreTerminalOnEndingSignals();
         raise(SIGALRM);
       },
       SIGALRM, ""},
      {"prepared, not yet armed",
       [](int fd) {
         RestoreTerminalOnEndingSignals();
         PrepareTerminalRestore(fd, kRestore);
         raise(SIGUSR2);
       },
       SIGUSR2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ending ending = InChild(c.steps);
    EXPECT_EQ(ending.signal, c.signal);
    EXPECT_EQ(ending.written, c.written);
  }
}

TEST(TerminalRestore, ASignalIgnoredAtStartStaysIgnored) {
  Ending ending = InChild([](int fd) {
    // Set before Armed, as an ignored signal inherited from a parent process would be.
    std::signal(SIGUSR2, SIG_IGN);
    Armed(fd);
    raise(SIGUSR2);
  });
  EXPECT_EQ(ending.signal, 0);
  // The raise returns and the child runs on to _exit(0); a status left at -1 would mean it never
  // exited normally.
  EXPECT_EQ(ending.status, 0);
  EXPECT_EQ(ending.written, "");
}

TEST(TerminalRestore, PaddingIsLeftOutOfTheBytes) {
  struct Case {
    const char* capability;
    const char* bytes;
  };
  // Padding goes wherever it stands, with a fraction or the flags * and /, and the bytes around it
  // close up.
  const Case cases[] = {
      {"\x1b[m\x0f$<2>", "\x1b[m\x0f"},
      {"$<5*/>\x1b[H$<1.5>\x1b[2J", "\x1b[H\x1b[2J"},
      {"\x1b[?1049l", "\x1b[?1049l"},
      // Not padding: written as they are.
      {"$<>x", "$<>x"},
      {"$<x>", "$<x>"},
      {"$<5", "$<5"},
      {"$5>", "$5>"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithoutPadding(c.capability), c.bytes) << c.capability;
}

}  // namespace
}  // namespace console::terminal
