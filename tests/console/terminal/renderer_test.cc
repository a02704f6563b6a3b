// The terminal renderer as a pure function: golden bytes for small cases, and a round trip
// through a small model of a terminal (the sequences the renderer sends) over a scripted day of
// the program, for terminals of several kinds.
#include "console/terminal/renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/pc/console.h"
#include "console/pc/machine.h"
#include "console/terminal/screen_frame.h"
#include "tests/support/headless.h"
#include "tests/support/program_fixture.h"
#include "tests/support/xterm_caps.h"

namespace console::terminal {
namespace {

using test_support::Xterm;  // ECMA-48 forms, erases in the current background, ECH and REP

// A screen or tmux description: no bce, no ECH, no REP, eight colours.
TermCaps Screen() {
  TermCaps caps = Xterm();
  caps.back_colour_erase = caps.erase_characters = caps.repeat = false;
  return caps;
}

// A terminal whose strings are not ECMA-48's as the renderer would make them: it moves and sets
// attributes only with its own strings.
TermCaps Foreign() {
  TermCaps caps;
  caps.ecma48 = false;
  caps.clear = "\x1b[H\x1b[2J";
  caps.civis = "\x1b[?25l";
  caps.cnorm = "\x1b[?25h";
  caps.cup = [](int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  };
  caps.sgr0 = "\x1b(B\x1b[m";
  caps.set_bold = "\x1b[1m";
  caps.set_blink = "\x1b[5m";
  caps.set_reverse = "\x1b[7m";
  for (int n = 0; n < 16; ++n) {
    caps.setaf[n] = "\x1b[38;5;" + std::to_string(n) + "m";
    caps.setab[n] = "\x1b[48;5;" + std::to_string(n) + "m";
  }
  return caps;
}

// A monochrome vt220-like terminal without blink.
TermCaps MonoNoBlink() {
  TermCaps caps = Screen();
  caps.blink = false;
  return caps;
}

// The renderer's state after a frame of `lines` x `columns` blanks in plain attributes, the
// cursor at `row`, `column` (shown when `visible`).
TermState Known(int lines, int columns, int row, int column, bool visible) {
  TermState state;
  state.shown = TermFrame(lines, columns);
  state.style_known = true;
  state.row = row;
  state.column = column;
  state.cursor_visible = visible ? 1 : 0;
  return state;
}

CellStyle Style(int fg, int bg, bool bold = false) {
  CellStyle style;
  style.fg = fg;
  style.bg = bg;
  style.bold = bold;
  return style;
}

TEST(RendererGolden, OneCharacterTypedIsOneByte) {
  TermState state = Known(3, 10, 1, 2, true);
  TermFrame wanted(3, 10);
  wanted.at(1, 2).ch = U'x';
  wanted.cursor_row = 1;
  wanted.cursor_column = 3;
  wanted.cursor_visible = true;
  EXPECT_EQ(Render(state, wanted, Xterm()), "x");
  // Nothing changed: nothing sent.
  EXPECT_EQ(Render(state, wanted, Xterm()), "");
  // A CP437 glyph goes in UTF-8; the next one after it, in the same attributes, alone.
  wanted.at(1, 3).ch = U'\u2593';
  wanted.cursor_column = 4;
  EXPECT_EQ(Render(state, wanted, Xterm()), "\xe2\x96\x93");
}

TEST(RendererGolden, ColourChangesAreOneSequenceKeptBetweenFrames) {
  TermState state = Known(2, 10, 0, 0, false);
  TermFrame wanted(2, 10);
  wanted.at(0, 0) = {U'a', Style(1, 4, true)};
  wanted.at(0, 1) = {U'b', Style(1, 4, true)};
  EXPECT_EQ(Render(state, wanted, Xterm()), "\x1b[1;31;44mab");
  // The attributes stay set: the next frame's cell in the same ones needs none.
  wanted.at(1, 0) = {U'c', Style(1, 4, true)};
  EXPECT_EQ(Render(state, wanted, Xterm()), "\n\rc");
}

TEST(RendererGolden, DroppingAnAttributeResetsInTheSameSequence) {
  TermState state = Known(1, 10, 0, 0, false);
  state.style = Style(1, 4, true);
  TermFrame wanted(1, 10);
  wanted.at(0, 0) = {U'a', Style(10, 4)};  // bright green, not bold, on blue
  EXPECT_EQ(Render(state, wanted, Xterm()), "\x1b[0;92;44ma");
  // A blank shows only its background: no sequence for a blank on the same background.
  wanted.at(0, 1) = {U' ', Style(3, 4)};
  state.shown.at(0, 1).ch = U'z';
  EXPECT_EQ(Render(state, wanted, Xterm()), " ");
}

TEST(RendererGolden, CursorMovesTheCheapestWay) {
  struct Case {
    int from_row, from_column, to_row, to_column;
    std::string bytes;
  };
  for (const Case& c : std::vector<Case>{
           {2, 0, 2, 5, "\x1b[5C"},  // forward on the row
           {2, 6, 2, 0, "\r"},       // to the start of the row
           {2, 6, 2, 5, "\b"},       // one back
           {2, 9, 2, 3, "\x1b[6D"},  // back on the row
           {0, 4, 1, 4, "\n"},       // one row down, same column
           {5, 4, 1, 4, "\x1b[4A"},  // up
           {0, 0, 7, 30, "\x1b[8;31H"},
           {3, 3, 0, 0, "\x1b[H"},
           {-1, -1, 4, 0, "\x1b[5H"},  // not known: absolute
       }) {
    TermState state = Known(10, 40, c.from_row, c.from_column, true);
    TermFrame wanted(10, 40);
    wanted.cursor_row = c.to_row;
    wanted.cursor_column = c.to_column;
    wanted.cursor_visible = true;
    EXPECT_EQ(Render(state, wanted, Xterm()), c.bytes)
        << c.from_row << "," << c.from_column << " -> " << c.to_row << "," << c.to_column;
  }
  // A short hop over plain characters in the attributes in force writes them again.
  TermState state = Known(1, 10, 0, 0, true);
  for (int c = 0; c < 3; ++c) state.shown.at(0, c).ch = U'a' + c;
  TermFrame wanted = state.shown;
  wanted.cursor_column = 2;
  wanted.cursor_visible = true;
  EXPECT_EQ(Render(state, wanted, Xterm()), "ab");
}

TEST(RendererGolden, NewSizeClearsAndErasesTheBlankRest) {
  TermState state = Known(1, 1, 0, 0, false);
  state.cursor_visible = -1;
  TermFrame wanted(2, 4, TermCell{U' ', Style(7, 4)});
  wanted.at(0, 0).ch = U'h';
  EXPECT_EQ(Render(state, wanted, Xterm()), "\x1b[H\x1b[2J\x1b[?25l\x1b[37;44mh\x1b[J");
  // A terminal that does not erase in the current background is sent the blanks.
  state = Known(1, 1, 0, 0, false);
  EXPECT_EQ(Render(state, wanted, Screen()), "\x1b[H\x1b[2J\x1b[37;44mh   \x1b[2H    ");
}

TEST(RendererGolden, RunsOfOneCharacterAreRepeated) {
  TermState state = Known(1, 30, 0, 0, false);
  TermFrame wanted(1, 30);
  for (int c = 0; c < 20; ++c) wanted.at(0, c).ch = U'*';
  EXPECT_EQ(Render(state, wanted, Xterm()), "*\x1b[19b");
  // Not where the terminal has no REP, and not for UTF-8 glyphs.
  state = Known(1, 30, 0, 0, false);
  EXPECT_EQ(Render(state, wanted, Screen()), std::string(20, '*'));
}

TEST(RendererGolden, ForeignTerminalIsDrivenByItsOwnStrings) {
  TermState state = Known(3, 10, 0, 0, false);
  TermFrame wanted(3, 10);
  wanted.at(2, 4) = {U'q', Style(9, 0, true)};
  EXPECT_EQ(Render(state, wanted, Foreign()), "\x1b[3;5H\x1b[1m\x1b[38;5;9m\x1b[48;5;0mq");
  EXPECT_EQ(ResetAttributes(state, Foreign()), "\x1b(B\x1b[m");
  EXPECT_EQ(ResetAttributes(state, Foreign()), "");
}

// ---------------------------------------------------------------------------------------------
// A model of a terminal: the subset of ECMA-48 the renderer sends (with the foreign terminal's
// 38;5 and 48;5 colours), with or without background colour erase.

class TerminalModel {
 public:
  TerminalModel(int lines, int columns, bool back_colour_erase)
      : screen_(lines, columns), bce_(back_colour_erase) {}

  void Feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        i = Escape(bytes, i);
      } else if (b == '\r') {
        column_ = 0, wrap_ = false, ++i;
      } else if (b == '\n') {
        ASSERT_LT(row_ + 1, screen_.lines) << "a line feed scrolled the screen";
        ++row_, wrap_ = false, ++i;
      } else if (b == '\b') {
        column_ = column_ > 0 ? column_ - 1 : 0, wrap_ = false, ++i;
      } else if (b == '\a' || b == 0x0f) {
        ++i;
      } else {
        ASSERT_GE(b, 0x20) << "control byte " << int(b) << " sent";
        char32_t ch = b;
        std::size_t length = 1;
        if (b >= 0xF0) {
          ch = b & 0x07, length = 4;
        } else if (b >= 0xE0) {
          ch = b & 0x0F, length = 3;
        } else if (b >= 0xC0) {
          ch = b & 0x1F, length = 2;
        }
        for (std::size_t k = 1; k < length; ++k) ch = (ch << 6) | (bytes[i + k] & 0x3F);
        i += length;
        Print(ch);
      }
    }
  }

  const TermFrame& screen() const { return screen_; }
  int row() const { return row_; }
  int column() const { return column_; }
  bool cursor_visible() const { return cursor_visible_; }

 private:
  void Print(char32_t ch) {
    if (wrap_) {
      ASSERT_LT(row_ + 1, screen_.lines) << "a wrap scrolled the screen";
      ++row_, column_ = 0, wrap_ = false;
    }
    screen_.at(row_, column_) = {ch, style_};
    last_ = ch;
    if (column_ + 1 < screen_.columns) {
      ++column_;
    } else {
      wrap_ = true;
    }
  }

  void Erase(int from, int to) {
    CellStyle erased;
    if (bce_) erased.bg = style_.bg;
    for (int i = from; i < to; ++i) screen_.cells[i] = {U' ', erased};
  }

  std::size_t Escape(std::string_view bytes, std::size_t i) {
    if (bytes.substr(i, 3) == "\x1b(B") return i + 3;
    EXPECT_EQ(bytes[i + 1], '[') << "unknown escape";
    std::size_t j = i + 2;
    const bool private_mode = j < bytes.size() && bytes[j] == '?';
    if (private_mode) ++j;
    std::vector<int> params{0};
    bool given = false;
    for (; j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';'); ++j) {
      if (bytes[j] == ';') {
        params.push_back(0);
      } else {
        params.back() = params.back() * 10 + (bytes[j] - '0');
        given = true;
      }
    }
    const char final = bytes[j];
    const int n = given && params[0] > 0 ? params[0] : 1;
    if (private_mode) {
      if (params[0] == 25) cursor_visible_ = final == 'h';
      return j + 1;
    }
    const int here = row_ * screen_.columns + column_;
    switch (final) {
      case 'H':
        row_ = std::min(n, screen_.lines) - 1;
        column_ = params.size() > 1 && params[1] > 0 ? std::min(params[1], screen_.columns) - 1 : 0;
        break;
      case 'A':
        row_ = std::max(0, row_ - n);
        break;
      case 'B':
        row_ = std::min(screen_.lines - 1, row_ + n);
        break;
      case 'C':
        column_ = std::min(screen_.columns - 1, column_ + n);
        break;
      case 'D':
        column_ = std::max(0, column_ - n);
        break;
      case 'K':
        Erase(here, (row_ + 1) * screen_.columns);
        break;
      case 'J':
        if (params[0] == 2) {
          Erase(0, screen_.lines * screen_.columns);
        } else {
          Erase(here, screen_.lines * screen_.columns);
        }
        break;
      case 'X':
        Erase(here, here + std::min(n, screen_.columns - column_));
        break;
      case 'b':
        for (int k = 0; k < n; ++k) Print(last_);
        return j + 1;
      case 'm':
        Sgr(params);
        return j + 1;
      default:
        ADD_FAILURE() << "unknown sequence ending in " << final;
    }
    wrap_ = false;
    return j + 1;
  }

  void Sgr(const std::vector<int>& params) {
    for (std::size_t k = 0; k < params.size(); ++k) {
      const int p = params[k];
      if (p == 0) style_ = {};
      if (p == 1) style_.bold = true;
      if (p == 5) style_.blink = true;
      if (p == 7) style_.reverse = true;
      if (p >= 30 && p <= 37) style_.fg = p - 30;
      if (p >= 90 && p <= 97) style_.fg = p - 82;
      if (p >= 40 && p <= 47) style_.bg = p - 40;
      if (p >= 100 && p <= 107) style_.bg = p - 92;
      if ((p == 38 || p == 48) && k + 2 < params.size()) {
        (p == 38 ? style_.fg : style_.bg) = params[k + 2];
        k += 2;
      }
    }
  }

  TermFrame screen_;
  bool bce_;
  int row_ = 0, column_ = 0;
  bool wrap_ = false;
  bool cursor_visible_ = true;
  CellStyle style_;
  char32_t last_ = U' ';
};

// A terminal of one kind showing the program: its renderer's state and its model.
struct Viewer {
  std::string name;
  TermCaps caps;
  ScreenLook look;
  int lines, columns;
  TermState state;
  TerminalModel model;
  int frames = 0;

  Viewer(std::string name, TermCaps caps, ScreenLook look, int lines, int columns)
      : name(std::move(name)),
        caps(std::move(caps)),
        look(look),
        lines(lines),
        columns(columns),
        model(lines, columns, this->caps.back_colour_erase) {}

  // Draws the machine's screen and checks that the terminal shows every cell as wanted.
  void Check() {
    const TermFrame wanted = ComposeFrame(machine(), lines, columns, look);
    model.Feed(Render(state, wanted, caps));
    ++frames;
    int wrong = 0;
    for (int r = 0; r < lines; ++r) {
      for (int c = 0; c < columns; ++c) {
        TermCell want = wanted.at(r, c);
        want.style.blink = want.style.blink && caps.blink;
        if (!LookAlike(model.screen().at(r, c), want) && ++wrong <= 3) {
          ADD_FAILURE() << name << ", frame " << frames << ": row " << r << " column " << c
                        << " shows " << static_cast<std::uint32_t>(model.screen().at(r, c).ch)
                        << " for " << static_cast<std::uint32_t>(want.ch);
        }
      }
    }
    EXPECT_EQ(model.cursor_visible(), wanted.cursor_visible || caps.civis.empty()) << name;
    if (wanted.cursor_visible) {
      EXPECT_EQ(model.row(), wanted.cursor_row) << name << ", frame " << frames;
      EXPECT_EQ(model.column(), wanted.cursor_column) << name << ", frame " << frames;
    }
  }
};

class RendererRoundTripTest : public test_support::ProgramTest {
 protected:
  // Runs a day of the program with every kind of terminal watching: the frame shown at each key
  // wait is checked on each.
  void RunDay() {
    viewers_.emplace_back("xterm 16 colours, UTF-8", Xterm(), ScreenLook{true, 16}, 25, 80);
    viewers_.emplace_back("larger xterm", Xterm(), ScreenLook{true, 16}, 31, 97);
    viewers_.emplace_back("screen 8 colours", Screen(), ScreenLook{true, 8}, 25, 80);
    viewers_.emplace_back("foreign, not UTF-8", Foreign(), ScreenLook{false, 16}, 27, 84);
    viewers_.emplace_back("mono without blink", MonoNoBlink(), ScreenLook{true, 0}, 25, 80);
    const std::vector<console::Key> day_keys = {
        " ",      " ", "Y",  "x",  // to the menu
        FKey(1),  "N", "E",  "X",      "T",
        "\r",     " ",  // a seed verse
        "N",      "E", "X",  "T",      "\r",
        " ",      "#", "\r",  // another, then back
        FKey(2),  "F", "o",  "r",      Extended(kScanLeft),
        "\b",     "G",                       // the drill's typing area
        FKey(10), "c", "x",  FKey(10), "c",  // both verses scored
        FKey(4),  " ",                       // the profile
        FKey(9),  "G", "O",  "D",      "\r",
        "v",      "x", "\r", "e",      " ",  // a word search
        FKey(10),
    };
    for (const console::Key& key : day_keys) {
      keys().Then([this] {
        for (Viewer& viewer : viewers_) viewer.Check();
      });
      keys().Press(key);
    }
    RunProgram();
    for (const Viewer& viewer : viewers_) EXPECT_GE(viewer.frames, 30) << viewer.name;
  }

  std::vector<Viewer> viewers_;
};

TEST_F(RendererRoundTripTest, EveryFrameOfADayShowsExactlyTheWantedCellsInColour) { RunDay(); }

TEST_F(RendererRoundTripTest, EveryFrameOfADayShowsExactlyTheWantedCellsInMono) {
  UseMono();
  RunDay();
}

}  // namespace
}  // namespace console::terminal
