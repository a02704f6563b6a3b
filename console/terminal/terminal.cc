#include "console/terminal/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/env/end_signal.h"
#include "console/pc/errors.h"
#include "console/pc/machine.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/renderer.h"
#include "console/terminal/screen_frame.h"
#include "console/terminal/terminal_caps.h"
#include "console/terminal/terminal_restore.h"

namespace console::terminal {
namespace {

using Clock = KeyDecoder::Clock;
using std::chrono::milliseconds;

constexpr milliseconds kFrameInterval{33};  // at most about 30 frames a second in long work
constexpr int kHangUpStatus = 128 + SIGHUP;
constexpr int kInterruptStatus = 128 + SIGINT;

// Written to by the signal handlers so that a blocked key wait wakes at once: a signal that
// comes just before the wait starts is not lost.
int wake_pipe[2] = {-1, -1};
volatile std::sig_atomic_t size_changed = 0;
volatile std::sig_atomic_t redraw_all = 0;  // continued after a stop: the screen is lost

void Wake() {
  if (wake_pipe[1] < 0) return;
  const int saved_errno = errno;
  const char byte = 0;
  [[maybe_unused]] ssize_t n = write(wake_pipe[1], &byte, 1);
  errno = saved_errno;
}

void OnEndSignal(int signal) {
  env::NoteEndSignal(signal);
  Wake();
}

void OnSizeChange(int) {
  size_changed = 1;
  Wake();
}

void OnContinued() {
  redraw_all = 1;
  Wake();
}

void OnContinueSignal(int) { OnContinued(); }

void Handle(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

Terminal* active_terminal = nullptr;
void RestoreAtExit() {
  if (active_terminal != nullptr) active_terminal->Restore();
}

// The modes of a full-screen program: bytes as they are typed, no echo, no signals from keys
// (Ctrl-C and Ctrl-Z arrive as bytes), output as it is written; a read returns at once.
termios RawModes(termios modes) {
  modes.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  modes.c_cflag |= CS8;
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
  return modes;
}

}  // namespace

void InstallSignalHandlers() {
  std::signal(SIGPIPE, SIG_IGN);
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    wake_pipe[0] = wake_pipe[1] = -1;
  }
  // No SA_RESTART: a key wait wakes at once.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) Handle(signal, OnEndSignal, 0);
  Handle(SIGWINCH, OnSizeChange, SA_RESTART);
  Handle(SIGCONT, OnContinueSignal, SA_RESTART);
  RestoreTerminalOnEndingSignals();
  SuspendOnStopSignal(OnContinued);
}

struct Terminal::Impl {
  Machine& machine;
  bool open = false;
  ScreenLook look;
  TermCaps caps;
  std::string bell;
  int lines = 24, columns = 80;
  TermState state;
  KeyDecoder decoder;
  bool interrupted = false;
  bool hung_up = false;
  int empty_reads = 0;  // polls in a row that found the input readable and read nothing

  // What the frame shown was made of, to skip frames that would change nothing. A change of the
  // pixels, the background or the palette grows the screen's version as a change of a cell does.
  struct FrameKey {
    std::uint64_t version = 0;
    bool graphics = false;
    int width = 0, border = 0, row = 0, column = 0;
    bool cursor = false;
    int lines = 0, columns = 0;
    int equipment = 0;
    bool operator==(const FrameKey&) const = default;
  };
  bool key_valid = false;
  FrameKey shown_key;
  int changes_since_clock = 0;
  Clock::time_point last_frame{};

  Impl(Machine& shown, bool utf8) : machine(shown), decoder(utf8) {}

  bool TooSmall() const { return lines < kLeastLines || columns < kLeastColumns; }

  void ReadSize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      lines = size.ws_row;
      columns = size.ws_col;
    }
  }

  // One write of all of `bytes`, with every signal held off meanwhile, so that a handler that
  // writes to the terminal never lands in the middle of a sequence.
  void Send(const std::string& bytes) {
    if (bytes.empty()) return;
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    std::size_t written = 0;
    while (written < bytes.size()) {
      const ssize_t n = write(STDOUT_FILENO, bytes.data() + written, bytes.size() - written);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        hung_up = true;  // the terminal has gone
        break;
      }
      written += static_cast<std::size_t>(n);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
  }

  // Brings the terminal up to date with the machine; sends nothing when nothing changed.
  void Present() {
    if (!open) return;
    if (redraw_all) {
      redraw_all = 0;
      state = TermState{};  // a continued terminal shows nothing of ours: all is drawn anew
      key_valid = false;
    }
    if (size_changed) {
      size_changed = 0;
      ReadSize();
    }
    const Machine& m = machine;
    const TextScreen& text = m.screen().text;
    const FrameKey key{
        text.version, m.screen().graphics_mode, text.width, text.border, text.row,
        text.column,  text.cursor_visible,      lines,      columns,     m.equipment_byte()};
    if (key_valid && key == shown_key) return;
    key_valid = true;
    shown_key = key;
    last_frame = Clock::now();
    Send(Render(state, ComposeFrame(m, lines, columns, look), caps));
  }

  // Reads whatever the terminal sent into the decoder, waiting at most `wait_ms` (-1: until
  // something happens) for it.
  void ReadInput(int wait_ms) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    const int ready = poll(fds, wake_pipe[0] >= 0 ? 2 : 1, wait_ms);
    if (ready > 0 && (fds[1].revents & POLLIN)) {
      char drain[64];
      while (read(wake_pipe[0], drain, sizeof drain) > 0) {
      }
    }
    const bool readable = ready > 0 && (fds[0].revents & POLLIN);
    const bool gone = ready > 0 && !readable && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL));
    std::size_t got = 0;
    if (readable) {
      char bytes[4096];
      ssize_t n;
      while ((n = read(STDIN_FILENO, bytes, sizeof bytes)) > 0) {
        decoder.Feed(std::string_view(bytes, static_cast<std::size_t>(n)), Clock::now());
        got += static_cast<std::size_t>(n);
        if (static_cast<std::size_t>(n) < sizeof bytes) break;
      }
    }
    // Readable again and again with nothing to read is the end of the input: the terminal
    // has gone.
    empty_reads = readable && got == 0 ? empty_reads + 1 : 0;
    if (gone || empty_reads >= 3) hung_up = true;
  }

  // The next decoded key; refused input beeps; Ctrl-C is noted for the next key wait; Ctrl-Z
  // suspends the program.
  std::optional<Key> NextKey() {
    while (std::optional<KeyEvent> event = decoder.Next(Clock::now())) {
      switch (event->kind) {
        case KeyEvent::Kind::kKey:
          if (!TooSmall()) return event->key;
          Send(bell);  // the screen cannot be seen: the key is not taken
          break;
        case KeyEvent::Kind::kBeep:
          Send(bell);
          break;
        case KeyEvent::Kind::kInterrupt:
          interrupted = true;
          return std::nullopt;
        case KeyEvent::Kind::kSuspend:
          SuspendNow();  // returns once continued; the screen is then drawn anew
          Present();
          break;
      }
    }
    return std::nullopt;
  }

  void EndIfAsked() {
    console::EndIfAsked();
    if (interrupted) EndProgram(kInterruptStatus);
    if (hung_up) EndProgram(kHangUpStatus);
  }
};

namespace {

// Standard input and output on a terminal; else false, with `error` saying so.
bool OnATerminal(std::string* error) {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return true;
  *error = "standard input and output must be a terminal";
  return false;
}

}  // namespace

bool Terminal::Usable(std::string* error) {
  if (!OnATerminal(error)) return false;
  TerminalDescription description;
  KeyDecoder decoder;
  return ReadTerminalDescription(STDOUT_FILENO, false, description, decoder, *error);
}

std::unique_ptr<Terminal> Terminal::Open(Machine& machine, std::string* error) {
  // The description is read below (Usable reads it too, for a start that has no screen yet).
  if (!OnATerminal(error)) return nullptr;
  // Only the character type: numbers and dates keep the C locale's forms.
  std::setlocale(LC_CTYPE, "");
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  auto impl = std::make_unique<Impl>(machine, utf8);
  TerminalDescription description;
  if (!ReadTerminalDescription(STDOUT_FILENO, utf8, description, impl->decoder, *error)) {
    return nullptr;
  }
  // The modes are kept before anything changes them.
  const std::optional<termios> kept_modes =
      PrepareTerminalRestore(STDOUT_FILENO, description.restore);
  if (!kept_modes) {
    *error = "cannot take over the terminal";
    return nullptr;
  }
  impl->caps = description.caps;
  impl->look = ScreenLook{utf8, description.colours};
  impl->bell = description.bell_bytes;
  impl->lines = description.default_lines;
  impl->columns = description.default_columns;
  impl->ReadSize();

  PrepareTerminalTakeOver(description.take_over);
  const termios raw = RawModes(*kept_modes);
  if (tcsetattr(STDOUT_FILENO, TCSANOW, &raw) != 0) {
    *error = "cannot take over the terminal";
    return nullptr;
  }
  ArmTerminalRestore();
  impl->open = true;
  impl->Send(description.take_over);
  impl->state.style_known = true;  // plain

  std::unique_ptr<Terminal> terminal(new Terminal(std::move(impl)));
  static bool hooked = false;
  if (!hooked) {
    std::atexit(RestoreAtExit);
    hooked = true;
  }
  active_terminal = terminal.get();
  return terminal;
}

Terminal::Terminal(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Terminal::~Terminal() {
  Restore();
  if (active_terminal == this) active_terminal = nullptr;
}

void Terminal::Restore() {
  Impl& t = *impl_;
  if (!t.open) return;
  // The last screen first: a terminal that keeps it after the program shows the program's last
  // word (the error handler's message). The cursor ends in the bottom left corner.
  t.Present();
  if (t.state.shown.lines > 0) t.Send(MoveCursor(t.state, t.state.shown.lines - 1, 0, t.caps));
  t.open = false;
  RestoreTerminal();
}

int Terminal::Colours() const { return impl_->look.colours; }

std::optional<Key> Terminal::PollKey() {
  Impl& t = *impl_;
  t.EndIfAsked();
  t.Present();
  if (std::optional<Key> key = t.NextKey()) return key;
  t.EndIfAsked();

  int wait_ms = -1;  // nothing to wait for but input, a signal or a change of size
  if (std::optional<Clock::time_point> deadline = t.decoder.Deadline()) {
    const auto left = std::chrono::ceil<milliseconds>(*deadline - Clock::now());
    wait_ms = static_cast<int>(std::max(left, milliseconds(0)).count());
  }
  t.ReadInput(wait_ms);
  t.EndIfAsked();
  t.Present();  // after a change of size
  std::optional<Key> key = t.NextKey();
  if (!key) t.EndIfAsked();
  return key;
}

std::optional<Key> Terminal::TakeTypedKey() {
  if (!impl_->open) return std::nullopt;
  impl_->ReadInput(0);
  return impl_->NextKey();
}

void Terminal::Beep() {
  if (impl_->open) impl_->Send(impl_->bell);
}

void Terminal::ScreenChanged() {
  Impl& t = *impl_;
  if (!t.open) return;
  // Long work changes the screen millions of times; the clock is read only every 32nd change.
  if (++t.changes_since_clock < 32) return;
  t.changes_since_clock = 0;
  if (Clock::now() - t.last_frame < kFrameInterval) return;
  t.Present();
}

void Terminal::Present() { impl_->Present(); }

}  // namespace console::terminal
