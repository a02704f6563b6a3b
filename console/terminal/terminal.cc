#include "console/terminal/terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/env/end_signal.h"
#include "console/pc/cp437.h"
#include "console/pc/errors.h"
#include "console/pc/machine.h"
#include "console/terminal/cell_style.h"
#include "console/terminal/graphics_cells.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/terminal_restore.h"
#include "console/terminal/terminal_type.h"

namespace console {
namespace {

using Clock = KeyDecoder::Clock;
using std::chrono::milliseconds;

constexpr milliseconds kPollWait{10};       // the longest a poll waits for a key
constexpr milliseconds kFrameInterval{33};  // at most about 30 frames a second in long work
constexpr int kHangUpStatus = 128 + SIGHUP;
constexpr int kInterruptStatus = 128 + SIGINT;

constexpr char32_t kUpperHalf = U'\u2580', kLowerHalf = U'\u2584', kFullBlock = U'\u2588';

Terminal* active_terminal = nullptr;
void RestoreAtExit() {
  if (active_terminal != nullptr) active_terminal->Restore();
}

// The terminal's descriptions of the keys, on top of the sequences the decoder knows.
void AddTerminfoKeys(KeyDecoder& decoder) {
  struct Cap {
    const char* name;
    Key key;
  };
  // clang-format off
  const Cap caps[] = {
      {"kf1", FKey(1)},          {"kf2", FKey(2)},         {"kf3", FKey(3)},
      {"kf4", FKey(4)},          {"kf5", FKey(5)},         {"kf6", FKey(6)},
      {"kf7", FKey(7)},          {"kf8", FKey(8)},         {"kf9", FKey(9)},
      {"kf10", FKey(10)},        {"kf11", FKey(11)},       {"kf12", FKey(12)},
      {"khome", Extended(kScanHome)}, {"kend", Extended(kScanEnd)},
      {"kpp", Extended(kScanPgUp)},   {"knp", Extended(kScanPgDn)},
      {"kich1", Extended(kScanIns)},  {"kdch1", Extended(kScanDel)},
      {"kcuu1", Extended(kScanUp)},   {"kcud1", Extended(kScanDown)},
      {"kcub1", Extended(kScanLeft)}, {"kcuf1", Extended(kScanRight)},
      {"kcbt", Extended(15)},
  };
  // clang-format on
  for (const Cap& cap : caps) {
    char* value = tigetstr(cap.name);
    if (value == nullptr || reinterpret_cast<std::intptr_t>(value) == -1) continue;
    decoder.AddSequence(value, cap.key);
  }
}

}  // namespace

namespace {
void OnEndSignal(int signal) { NoteEndSignal(signal); }
}  // namespace

void InstallSignalHandlers() {
  std::signal(SIGPIPE, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a key wait wakes at once
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  RestoreTerminalOnEndingSignals();
}

struct Terminal::Impl {
  Machine& machine;
  SCREEN* screen = nullptr;
  bool open = false;
  bool utf8 = true;
  int colours = 0;  // 0, 8 or 16
  bool colour_started = false;
  int max_pairs = 0;
  int next_pair = 1;
  std::array<short, 256> pair_of{};  // [fg * 16 + bg] in ANSI numbers; 0: not yet made
  int cursor_state = -1;             // curs_set's last value
  KeyDecoder decoder;
  bool interrupted = false;
  bool hung_up = false;
  int empty_reads = 0;  // polls in a row that found the input readable and read nothing

  // What the terminal shows now, to skip frames that would change nothing.
  struct Frame {
    bool valid = false;
    std::uint64_t version = 0;
    bool graphics = false;
    int width = 0, border = 0, row = 0, column = 0;
    bool cursor = false;
    int lines = 0, columns = 0;
    int equipment = 0;
    bool operator==(const Frame&) const = default;
  } shown;
  Framebuffer shown_pixels;
  int changes_since_clock = 0;
  Clock::time_point last_frame{};

  Impl(Machine& shown, bool utf8_locale)
      : machine(shown), utf8(utf8_locale), decoder(utf8_locale) {}

  bool TooSmall() const { return LINES < kRows || COLS < kMaxColumns; }
  bool Mono() const { return (machine.equipment_byte & 0x30) == 0x30 || colours == 0; }

  short Pair(int fg, int bg) {
    if (!colour_started) return 0;
    int index = fg * 16 + bg;
    if (pair_of[index] != 0) return pair_of[index];
    if (next_pair >= max_pairs) return 0;
    init_pair(static_cast<short>(next_pair), static_cast<short>(fg), static_cast<short>(bg));
    pair_of[index] = static_cast<short>(next_pair);
    return static_cast<short>(next_pair++);
  }

  ColourDepth ColourDepthShown() const {
    return colours >= 16 ? ColourDepth::kSixteen : ColourDepth::kEight;
  }

  std::pair<attr_t, short> Attributes(const CellStyle& style) {
    attr_t attr = A_NORMAL;
    if (style.bold) attr |= A_BOLD;
    if (style.blink) attr |= A_BLINK;
    if (style.reverse) attr |= A_REVERSE;
    return {attr, style.fg >= 0 ? Pair(style.fg, style.bg) : short{0}};
  }

  // The attributes of PC foreground 0-15 on PC background 0-15 in colour.
  std::pair<attr_t, short> Colour(int fg, int bg, bool blink) {
    return Attributes(StyleOfCell(fg + (blink ? 16 : 0), bg, ColourDepthShown()));
  }

  // The attributes of a text cell: in mono only bold, blink and reverse video show.
  std::pair<attr_t, short> CellAttributes(const Cell& cell) {
    return Attributes(
        StyleOfCell(cell.fg, cell.bg, Mono() ? ColourDepth::kMono : ColourDepthShown()));
  }

  void Put(int y, int x, char32_t glyph, char ascii, std::pair<attr_t, short> attributes) {
    if (utf8) {
      wchar_t text[2] = {static_cast<wchar_t>(glyph), L'\0'};
      cchar_t cell;
      setcchar(&cell, text, attributes.first, attributes.second, nullptr);
      mvadd_wch(y, x, &cell);
    } else {
      mvaddch(y, x,
              static_cast<chtype>(static_cast<unsigned char>(ascii)) | attributes.first |
                  COLOR_PAIR(attributes.second));
    }
  }

  void PutByte(int y, int x, std::uint8_t byte, std::pair<attr_t, short> attributes) {
    Put(y, x, Cp437ToUnicode(byte), Cp437ToAscii(byte), attributes);
  }

  void ShowCursor(bool on) {
    int state = on ? 1 : 0;
    if (state != cursor_state) {
      curs_set(state);
      cursor_state = state;
    }
  }

  // Brings the terminal up to date with the machine; does nothing when nothing changed.
  void Draw() {
    if (!open) return;
    const Machine& m = machine;
    const TextScreen& text = m.text;
    Frame frame{true,        text.version, m.graphics_mode, text.width,
                text.border, text.row,     text.column,     text.cursor_visible,
                LINES,       COLS,         m.equipment_byte};
    const Framebuffer& pixels = m.graphics;
    bool pixels_same = !m.graphics_mode || (shown_pixels.background == pixels.background &&
                                            shown_pixels.palette == pixels.palette &&
                                            shown_pixels.pixels == pixels.pixels);
    if (frame == shown && pixels_same) return;
    bool resized = frame.lines != shown.lines || frame.columns != shown.columns;
    shown = frame;
    if (m.graphics_mode) shown_pixels = pixels;
    last_frame = Clock::now();

    // Colours start before anything is drawn: started only after a first frame drawn without
    // them (the request to enlarge), curses left parts of the border in the terminal's
    // default colours.
    if (!Mono() && !colour_started) {
      start_color();
      colour_started = true;
      max_pairs = std::min(COLOR_PAIRS, 32767);
      if (COLORS < 16) colours = 8;
    }
    if (resized) erase();
    if (TooSmall()) {
      DrawTooSmall();
      return;
    }

    const int top = (LINES - kRows) / 2, left = (COLS - kMaxColumns) / 2;
    const int width = m.graphics_mode ? kMaxColumns : text.width;
    const int first = left + (kMaxColumns - width) / 2;  // the 40-column screen in the middle

    // The border colour fills the terminal around the PC screen.
    auto border = Mono() ? std::pair<attr_t, short>{A_NORMAL, 0} : Colour(7, text.border, false);
    for (int y = 0; y < LINES; ++y) {
      bool inside_rows = y >= top && y < top + kRows;
      for (int x = 0; x < COLS; ++x) {
        if (inside_rows && x >= first && x < first + width) continue;
        Put(y, x, U' ', ' ', border);
      }
    }

    if (m.graphics_mode) {
      DrawGraphics(top, left);
    } else {
      for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < width; ++c) {
          const Cell& cell = text.cells[r][c];
          PutByte(top + r, first + c, cell.ch, CellAttributes(cell));
        }
      }
    }

    bool cursor = !m.graphics_mode && text.cursor_visible && text.row >= 1 && text.row <= kRows &&
                  text.column >= 1 && text.column <= width;
    if (cursor) move(top + text.row - 1, first + text.column - 1);
    ShowCursor(cursor);
    refresh();
  }

  void DrawTooSmall() {
    ShowCursor(false);
    const char* lines[] = {"KOLVANDRA needs a terminal of at least 80 x 25.",
                           "Please make this one larger."};
    for (int i = 0; i < 2 && i < LINES; ++i) mvaddnstr(i, 0, lines[i], COLS);
    refresh();
  }

  // The graphics screen in half blocks (fg the upper half, bg the lower), the printed texts
  // over them.
  void DrawGraphics(int top, int left) {
    const Framebuffer& pixels = machine.graphics;
    const GraphicsCells cells = GraphicsCellsOf(pixels, machine.text);
    const int pc[4] = {PcColourOf(pixels, 0), PcColourOf(pixels, 1), PcColourOf(pixels, 2),
                       PcColourOf(pixels, 3)};
    const bool mono = Mono();
    for (int row = 0; row < kGraphicsCellRows; ++row) {
      for (int col = 0; col < kGraphicsCellColumns; ++col) {
        const GraphicsCell& cell = cells[row][col];
        const int y = top + row, x = left + col;
        if (cell.text) {
          PutByte(y, x, cell.ch,
                  mono ? std::pair<attr_t, short>{A_NORMAL, 0}
                       : Colour(pc[cell.upper], pc[cell.lower], false));
        } else if (mono) {
          char32_t glyph = cell.upper && cell.lower ? kFullBlock
                           : cell.upper             ? kUpperHalf
                           : cell.lower             ? kLowerHalf
                                                    : U' ';
          Put(y, x, glyph, cell.upper || cell.lower ? '#' : ' ', {A_NORMAL, 0});
        } else if (cell.upper == cell.lower || !utf8) {
          Put(y, x, U' ', ' ', Colour(7, pc[cell.upper ? cell.upper : cell.lower], false));
        } else {
          Put(y, x, kUpperHalf, ' ', Colour(pc[cell.upper], pc[cell.lower], false));
        }
      }
    }
  }

  // Reads whatever the terminal sent within `wait` into the decoder.
  void ReadInput(milliseconds wait) {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&fd, 1, static_cast<int>(wait.count()));
    bool readable = ready > 0 && (fd.revents & POLLIN);
    bool gone = ready > 0 && !readable && (fd.revents & (POLLHUP | POLLERR | POLLNVAL));
    std::string bytes;
    bool resized = false;
    for (int i = 0; i < 4096; ++i) {
      int ch = wgetch(stdscr);
      if (ch == ERR) break;
      if (ch == KEY_RESIZE) {
        resized = true;
      } else if (ch >= 0 && ch <= 0xFF) {
        bytes += static_cast<char>(ch);
      }
    }
    if (!bytes.empty()) decoder.Feed(bytes, Clock::now());
    if (resized) shown.valid = false;
    // Readable again and again with nothing to read is the end of the input: the terminal
    // has gone.
    empty_reads = readable && bytes.empty() && !resized ? empty_reads + 1 : 0;
    if (gone || empty_reads >= 3) hung_up = true;
  }

  // The next decoded key; refused input beeps; Ctrl-C is noted for the next key wait.
  std::optional<Key> NextKey() {
    while (std::optional<KeyEvent> event = decoder.Next(Clock::now())) {
      switch (event->kind) {
        case KeyEvent::Kind::kKey:
          if (!TooSmall()) return event->key;
          beep();  // the screen cannot be seen: the key is not taken
          break;
        case KeyEvent::Kind::kBeep:
          beep();
          break;
        case KeyEvent::Kind::kInterrupt:
          interrupted = true;
          return std::nullopt;
      }
    }
    return std::nullopt;
  }

  void EndIfAsked() {
    if (EndSignal() != 0) EndProgram(128 + EndSignal());
    if (interrupted) EndProgram(kInterruptStatus);
    if (hung_up) EndProgram(kHangUpStatus);
  }
};

std::unique_ptr<Terminal> Terminal::Open(Machine& machine, std::string* error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    *error = "standard input and output must be a terminal";
    return nullptr;
  }
  // Only the character type: numbers and dates keep the C locale's forms.
  std::setlocale(LC_CTYPE, "");
  bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  TerminalType type = ReadTerminalType();
  if (!type.usable) {
    *error = type.problem;
    return nullptr;
  }
  // The modes are kept before curses changes them.
  PrepareTerminalRestore(STDOUT_FILENO, type.restore);
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    *error = "cannot take over the terminal";
    return nullptr;
  }
  ArmTerminalRestore();
  set_term(screen);
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);  // the decoder reads the bytes
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  nodelay(stdscr, TRUE);
  scrollok(stdscr, FALSE);

  auto impl = std::make_unique<Impl>(machine, utf8);
  impl->screen = screen;
  impl->open = true;
  int colours = tigetnum("colors");
  impl->colours = colours >= 16 ? 16 : colours >= 8 ? 8 : 0;
  impl->ShowCursor(false);
  AddTerminfoKeys(impl->decoder);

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
  if (impl_->screen != nullptr) delscreen(impl_->screen);
  if (active_terminal == this) active_terminal = nullptr;
}

void Terminal::Restore() {
  if (!impl_->open) return;
  impl_->open = false;
  curs_set(1);
  endwin();
  std::fflush(stdout);
  // Only now: a signal while endwin runs still finds the terminal restored.
  DisarmTerminalRestore();
}

int Terminal::Colours() const { return impl_->colours; }

std::optional<Key> Terminal::PollKey() {
  impl_->EndIfAsked();
  impl_->Draw();
  if (std::optional<Key> key = impl_->NextKey()) return key;
  impl_->EndIfAsked();

  milliseconds wait = kPollWait;
  if (std::optional<Clock::time_point> deadline = impl_->decoder.Deadline()) {
    auto left = std::chrono::ceil<milliseconds>(*deadline - Clock::now());
    wait = std::clamp(left, milliseconds(0), kPollWait);
  }
  impl_->ReadInput(wait);
  impl_->EndIfAsked();
  impl_->Draw();  // after a change of size
  std::optional<Key> key = impl_->NextKey();
  if (!key) impl_->EndIfAsked();
  return key;
}

std::optional<Key> Terminal::TakeTypedKey() {
  if (!impl_->open) return std::nullopt;
  impl_->ReadInput(milliseconds(0));
  return impl_->NextKey();
}

void Terminal::Beep() {
  if (impl_->open) beep();
}

void Terminal::ScreenChanged() {
  if (!impl_->open) return;
  // Long work changes the screen millions of times; the clock is read only every 32nd change.
  if (++impl_->changes_since_clock < 32) return;
  impl_->changes_since_clock = 0;
  Clock::time_point now = Clock::now();
  if (now - impl_->last_frame < kFrameInterval) return;
  impl_->last_frame = now;
  impl_->Draw();
}

}  // namespace console
