#include "console/terminal/terminal_restore.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>

namespace console::terminal {
namespace {

// Every signal whose default action ends the process, but SIGINT, SIGTERM, SIGHUP (noted, the
// program ends at its next key wait) and SIGPIPE (ignored); the real-time signals come on top.
constexpr int kEndingSignals[] = {
    SIGQUIT,   SIGILL,  SIGABRT, SIGFPE,  SIGSEGV,   SIGBUS,  SIGSYS,  SIGTRAP,
    SIGXCPU,   SIGXFSZ, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGALRM,
#ifdef __linux__  // elsewhere these are missing, or ignored by default
    SIGSTKFLT, SIGPWR,  SIGIO,
#endif
};

constexpr std::size_t kMostBytes = 1024;  // far more than any terminal's restore sequences

// Set once by PrepareTerminalRestore, before the restore is armed; read by the handler only.
int restore_fd = -1;
char restore_bytes[kMostBytes];
std::size_t restore_size = 0;
termios kept_modes;
bool modes_kept = false;

char take_over_bytes[kMostBytes];
std::size_t take_over_size = 0;
void (*resumed)() = nullptr;
bool suspend_ignored = false;

std::atomic<bool> armed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler reads `armed`");

// Async-signal-safe.
void WriteAll(const char* bytes, std::size_t size) {
  std::size_t written = 0;
  while (written < size) {
    ssize_t n = write(restore_fd, bytes + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
}

// Async-signal-safe: write(2) and tcsetattr(2) only, and at most once however often it runs.
void RestoreNow() {
  if (!armed.exchange(false)) return;
  WriteAll(restore_bytes, restore_size);
  // At once: waiting for the output to drain could hang on a stopped terminal.
  if (modes_kept) tcsetattr(restore_fd, TCSANOW, &kept_modes);
}

void OnStopSignal(int signal);

void HandleStops() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &action, nullptr);
}

// Runs with every signal blocked: the terminal is restored, the process stops by the default
// action, and once continued the terminal is taken over again. Only async-signal-safe calls.
void OnStopSignal(int signal) {
  const int saved_errno = errno;
  const bool was_armed = armed.load();
  termios program_modes;
  bool have_modes = false;
  if (was_armed) {
    have_modes = tcgetattr(restore_fd, &program_modes) == 0;
    WriteAll(restore_bytes, restore_size);
    if (modes_kept) tcsetattr(restore_fd, TCSANOW, &kept_modes);
  }
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  raise(signal);  // pending until unblocked: then the process stops
  sigset_t own, before;
  sigemptyset(&own);
  sigaddset(&own, signal);
  sigprocmask(SIG_UNBLOCK, &own, &before);
  // Continued.
  sigprocmask(SIG_SETMASK, &before, nullptr);
  HandleStops();
  if (was_armed && armed.load()) {
    if (have_modes) tcsetattr(restore_fd, TCSANOW, &program_modes);
    WriteAll(take_over_bytes, take_over_size);
  }
  if (resumed != nullptr) resumed();
  errno = saved_errno;
}

// Runs with every signal blocked and its own action already reset to the default
// (SA_RESETHAND): a fault in here ends the process at once instead of calling it again.
void OnEndingSignal(int signal) {
  RestoreNow();
  raise(signal);  // pending until unblocked: then the default action ends the process
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, signal);
  sigprocmask(SIG_UNBLOCK, &own, nullptr);
}

void RestoreOn(int signal) {
  struct sigaction action {};
  if (sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) return;
  action = {};
  action.sa_handler = OnEndingSignal;
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  sigaction(signal, &action, nullptr);
}

// Where the padding "$<delay>" that starts at `at` ends (past its '>'); 0 when none starts there.
// The delay is digits with perhaps a decimal point, then '*' and '/' in any order.
std::size_t PaddingEnd(std::string_view text, std::size_t at) {
  if (text.substr(at, 2) != "$<") return 0;
  std::size_t i = at + 2;
  const std::size_t delay = i;
  while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) ++i;
  if (i == delay) return 0;
  while (i < text.size() && (text[i] == '*' || text[i] == '/')) ++i;
  return i < text.size() && text[i] == '>' ? i + 1 : 0;
}

}  // namespace

void RestoreTerminalOnEndingSignals() {
  for (int signal : kEndingSignals) RestoreOn(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) RestoreOn(signal);
}

std::optional<termios> PrepareTerminalRestore(int fd, std::string_view bytes) {
  armed = false;
  restore_fd = fd;
  // Bytes cut short could leave half a sequence: too many, and only the modes are restored.
  restore_size = bytes.size() <= kMostBytes ? bytes.size() : 0;
  std::copy_n(bytes.data(), restore_size, restore_bytes);
  modes_kept = tcgetattr(fd, &kept_modes) == 0;
  if (!modes_kept) return std::nullopt;
  return kept_modes;
}

void ArmTerminalRestore() { armed = true; }

void RestoreTerminal() {
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  RestoreNow();
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void SuspendOnStopSignal(void (*on_resume)()) {
  resumed = on_resume;
  struct sigaction action {};
  if (sigaction(SIGTSTP, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
    suspend_ignored = true;
    return;
  }
  HandleStops();
}

void PrepareTerminalTakeOver(std::string_view bytes) {
  take_over_size = bytes.size() <= kMostBytes ? bytes.size() : 0;
  std::copy_n(bytes.data(), take_over_size, take_over_bytes);
}

bool SuspendNow() {
  if (suspend_ignored) return false;
  raise(SIGTSTP);
  return true;
}

void DisarmTerminalRestore() { armed = false; }

std::string WithoutPadding(std::string_view capability) {
  std::string bytes;
  std::size_t i = 0;
  while (i < capability.size()) {
    if (std::size_t end = PaddingEnd(capability, i)) {
      i = end;
    } else {
      bytes += capability[i++];
    }
  }
  return bytes;
}

}  // namespace console::terminal
