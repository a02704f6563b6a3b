#include "console/terminal/renderer.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "console/pc/utf8.h"

namespace console::terminal {
namespace {

constexpr char kCsi[] = "\x1b[";
constexpr int kNone = -2;  // no background: the rows below are not wholly blank
// An erase is used only where it replaces more changed cells than its own few bytes.
constexpr int kEraseLineAtLeast = 4, kEraseCharactersAtLeast = 6;

bool Blank(const TermCell& cell) { return cell.ch == U' ' && !cell.style.reverse; }

int Digits(int n) {
  int digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

void AppendGlyph(std::string& out, char32_t ch, bool utf8) {
  if (ch < 0x20 || ch == 0x7F || (ch >= 0x80 && !utf8) || ch > 0x10FFFF ||
      (ch >= 0xD800 && ch <= 0xDFFF))
    ch = U'?';
  AppendUtf8(out, ch);
}

// CSI n final, with n left out when it is 1.
std::string CsiCount(int n, char final) {
  std::string out = kCsi;
  if (n != 1) out += std::to_string(n);
  out += final;
  return out;
}

// The attributes as the terminal shows them: those it lacks are left out.
CellStyle Showable(CellStyle style, const TermCaps& caps) {
  style.bold = style.bold && caps.bold;
  style.blink = style.blink && caps.blink;
  style.reverse = style.reverse && caps.reverse;
  return style;
}

TermCell Showable(const TermCell& cell, const TermCaps& caps) {
  return TermCell{cell.ch, Showable(cell.style, caps)};
}

class Painter {
 public:
  Painter(TermState& state, const TermCaps& caps, std::string& out)
      : state_(state), caps_(caps), out_(out) {}

  void SetStyle(const CellStyle& wanted) {
    const CellStyle want = Showable(wanted, caps_);
    const CellStyle& now = state_.style;
    if (state_.style_known && now == want) return;
    const bool reset = !state_.style_known || (now.bold && !want.bold) ||
                       (now.blink && !want.blink) || (now.reverse && !want.reverse) ||
                       (now.fg >= 0 && want.fg < 0) || (now.bg >= 0 && want.bg < 0);
    if (caps_.ecma48) {
      std::string params;
      auto add = [&params](int n) {
        if (!params.empty()) params += ';';
        params += std::to_string(n);
      };
      if (reset) add(0);
      if (want.bold && (reset || !now.bold)) add(1);
      if (want.blink && (reset || !now.blink)) add(5);
      if (want.reverse && (reset || !now.reverse)) add(7);
      if (want.fg >= 0 && (reset || want.fg != now.fg))
        add(want.fg < 8 ? 30 + want.fg : 82 + want.fg);
      if (want.bg >= 0 && (reset || want.bg != now.bg))
        add(want.bg < 8 ? 40 + want.bg : 92 + want.bg);
      if (params == "0") params.clear();
      out_ += kCsi;
      out_ += params;
      out_ += 'm';
    } else {
      if (reset) out_ += caps_.sgr0;
      if (want.bold && (reset || !now.bold)) out_ += caps_.set_bold;
      if (want.blink && (reset || !now.blink)) out_ += caps_.set_blink;
      if (want.reverse && (reset || !now.reverse)) out_ += caps_.set_reverse;
      if (want.fg >= 0 && (reset || want.fg != now.fg)) out_ += caps_.setaf[want.fg & 15];
      if (want.bg >= 0 && (reset || want.bg != now.bg)) out_ += caps_.setab[want.bg & 15];
    }
    state_.style = want;
    state_.style_known = true;
  }

  // Attributes in which a blank shows background `bg`: the others stay as they are.
  void SetBlankStyle(int bg) {
    CellStyle want = state_.style_known ? state_.style : CellStyle{};
    want.bg = bg;
    want.reverse = false;
    SetStyle(want);
  }

  void Reset() {
    if (state_.style_known && state_.style == CellStyle{}) return;
    out_ += caps_.ecma48 ? std::string(kCsi) + "m" : caps_.sgr0;
    state_.style = {};
    state_.style_known = true;
  }

  void MoveTo(int row, int column) {
    if (state_.row == row && state_.column == column) return;
    if (!caps_.move_in_attributes && !(state_.style_known && state_.style == CellStyle{})) {
      Reset();
    }
    if (!caps_.ecma48) {
      if (caps_.cup) out_ += caps_.cup(row, column);
    } else {
      std::string best = Cup(row, column);
      if (state_.row >= 0 && state_.column >= 0) {
        auto consider = [&best](std::string candidate) {
          if (candidate.size() < best.size()) best = std::move(candidate);
        };
        const int down = row - state_.row;
        std::string vertical;
        if (down > 0) {
          vertical = down <= 3 ? std::string(down, '\n') : CsiCount(down, 'B');
        } else if (down < 0) {
          vertical = CsiCount(-down, 'A');
        }
        consider(vertical + Horizontal(row, state_.column, column));
        if (column < state_.column) consider("\r" + vertical + Horizontal(row, 0, column));
      }
      out_ += best;
    }
    state_.row = row;
    state_.column = column;
  }

  // Writes `cell` at the cursor, which moves on.
  void Write(const TermCell& cell) {
    if (Blank(cell)) {
      SetBlankStyle(cell.style.bg);
    } else {
      SetStyle(cell.style);
    }
    AppendGlyph(out_, cell.ch, caps_.utf8);
    state_.shown.at(state_.row, state_.column) = TermCell{cell.ch, state_.style};
    Advance(1);
  }

  // The cursor moved on `n` columns by writing; at the right margin its place is not known
  // (the terminal may or may not have wrapped).
  void Advance(int n) {
    state_.column += n;
    if (state_.column >= state_.shown.columns) state_.row = state_.column = -1;
  }

 private:
  std::string Cup(int row, int column) const {
    std::string out = kCsi;
    if (row != 0 || column != 0) out += std::to_string(row + 1);
    if (column != 0) out += ';' + std::to_string(column + 1);
    out += 'H';
    return out;
  }

  // Along row `row` from `from` to `to`.
  std::string Horizontal(int row, int from, int to) const {
    if (from == to) return {};
    if (to == 0) return "\r";
    if (to < from) {
      if (from - to == 1) return "\b";
      std::string back = CsiCount(from - to, 'D');
      std::string again = "\r" + Horizontal(row, 0, to);
      return again.size() < back.size() ? again : back;
    }
    std::string forward = CsiCount(to - from, 'C');
    // Writing the cells in between again moves the cursor too, where they are plain characters
    // that look the same in the attributes in force.
    if (to - from < static_cast<int>(forward.size()) && state_.style_known) {
      std::string again;
      for (int c = from; c < to; ++c) {
        const TermCell& cell = state_.shown.at(row, c);
        if (cell.ch < 0x20 || cell.ch >= 0x7F || !LookAlike(cell, {cell.ch, state_.style})) {
          return forward;
        }
        again += static_cast<char>(cell.ch);
      }
      return again;
    }
    return forward;
  }

  TermState& state_;
  const TermCaps& caps_;
  std::string& out_;
};

// Marks the cells from `from` up to, not including, `to` (row by row) as erased in `bg`.
void MarkErased(TermFrame& shown, int from, int to, int bg) {
  CellStyle erased;
  erased.bg = bg;
  std::fill(shown.cells.begin() + from, shown.cells.begin() + to, TermCell{U' ', erased});
}

int CountChanged(const TermFrame& shown, const std::vector<TermCell>& wanted, int from, int to) {
  int changed = 0;
  for (int i = from; i < to; ++i) changed += LookAlike(shown.cells[i], wanted[i]) ? 0 : 1;
  return changed;
}

// A new size, or nothing known: the screen is cleared, in the background of the top left cell
// where the terminal erases in the current background.
void ClearAll(Painter& painter, TermState& state, const TermFrame& wanted, const TermCaps& caps,
              std::string& out) {
  state.shown = TermFrame(wanted.lines, wanted.columns, TermCell{kUnknownCell, {}});
  state.row = state.column = -1;
  if (caps.clear.empty()) return;
  int bg = -1;
  if (caps.back_colour_erase && caps.ecma48 && !wanted.cells.empty() && Blank(wanted.cells[0])) {
    painter.SetBlankStyle(wanted.cells[0].style.bg);
    bg = state.style.bg;
  } else if (caps.back_colour_erase) {
    painter.Reset();
  }
  out += caps.clear;
  MarkErased(state.shown, 0, static_cast<int>(state.shown.cells.size()), bg);
  state.row = state.column = 0;
}

}  // namespace

bool LookAlike(const TermCell& a, const TermCell& b) {
  if (a.ch != b.ch) return false;
  if (a.style == b.style) return true;
  return Blank(a) && Blank(b) && a.style.bg == b.style.bg;
}

TermFrame::TermFrame(int lines, int columns, TermCell fill)
    : lines(lines), columns(columns), cells(static_cast<std::size_t>(lines * columns), fill) {}

std::string ResetAttributes(TermState& state, const TermCaps& caps) {
  std::string out;
  Painter(state, caps, out).Reset();
  return out;
}

std::string MoveCursor(TermState& state, int row, int column, const TermCaps& caps) {
  std::string out;
  Painter(state, caps, out).MoveTo(row, column);
  return out;
}

std::string Render(TermState& state, const TermFrame& wanted_frame, const TermCaps& caps) {
  std::string out;
  Painter painter(state, caps, out);
  const int lines = wanted_frame.lines, columns = wanted_frame.columns;
  if (state.shown.lines != lines || state.shown.columns != columns) {
    ClearAll(painter, state, wanted_frame, caps, out);
  }
  if (!wanted_frame.cursor_visible && state.cursor_visible != 0) {
    out += caps.civis;
    state.cursor_visible = 0;
  }

  // The cells as the terminal can show them; most terminals show every attribute, and then
  // they are the wanted cells themselves.
  const bool shows_all = caps.bold && caps.blink && caps.reverse;
  std::vector<TermCell> showable;
  if (!shows_all) {
    showable.resize(wanted_frame.cells.size());
    for (std::size_t i = 0; i < showable.size(); ++i) {
      showable[i] = Showable(wanted_frame.cells[i], caps);
    }
  }
  const std::vector<TermCell>& wanted = shows_all ? wanted_frame.cells : showable;
  auto at = [&](int row, int column) -> const TermCell& { return wanted[row * columns + column]; };
  TermFrame& shown = state.shown;

  // Where each row is blank to its end in one background, and the background of the rows below
  // when they are all wholly blank in one (kNone otherwise): where an erase may stand in.
  std::vector<int> blank_from(lines), blank_bg(lines, kNone), below_bg(lines, kNone);
  for (int r = 0; r < lines; ++r) {
    int c = columns;
    while (c > 0 && Blank(at(r, c - 1)) && at(r, c - 1).style.bg == at(r, columns - 1).style.bg) {
      --c;
    }
    blank_from[r] = c;
    if (c < columns) blank_bg[r] = at(r, columns - 1).style.bg;
  }
  for (int r = lines - 2; r >= 0; --r) {
    const int next = blank_from[r + 1] == 0 ? blank_bg[r + 1] : kNone;
    below_bg[r] = r + 2 >= lines ? next : (next == below_bg[r + 1] ? next : kNone);
  }

  bool done = false;
  for (int r = 0; r < lines && !done; ++r) {
    for (int c = 0; c < columns;) {
      const int i = r * columns + c;
      const TermCell& cell = wanted[i];
      if (LookAlike(shown.cells[i], cell) ||
          (caps.glitch_at_last_cell && r == lines - 1 && c == columns - 1)) {
        ++c;
        continue;
      }
      if (caps.ecma48 && Blank(cell) && (caps.back_colour_erase || cell.style.bg < 0)) {
        const int bg = cell.style.bg;
        if (c >= blank_from[r]) {
          const int screen_end = lines * columns;
          if (r + 1 < lines && below_bg[r] == bg &&
              CountChanged(shown, wanted, i, screen_end) >= kEraseLineAtLeast) {
            painter.MoveTo(r, c);
            painter.SetBlankStyle(bg);
            out += "\x1b[J";
            MarkErased(shown, i, screen_end, bg);
            done = true;
            break;
          }
          const int row_end = (r + 1) * columns;
          if (CountChanged(shown, wanted, i, row_end) >= kEraseLineAtLeast) {
            painter.MoveTo(r, c);
            painter.SetBlankStyle(bg);
            out += "\x1b[K";
            MarkErased(shown, i, row_end, bg);
            break;
          }
        } else if (caps.erase_characters) {
          int end = c;
          while (end < columns && Blank(at(r, end)) && at(r, end).style.bg == bg) ++end;
          if (CountChanged(shown, wanted, i, r * columns + end) >= kEraseCharactersAtLeast) {
            painter.MoveTo(r, c);
            painter.SetBlankStyle(bg);
            out += CsiCount(end - c, 'X');
            MarkErased(shown, i, r * columns + end, bg);
            c = end;
            continue;
          }
        }
      }
      painter.MoveTo(r, c);
      painter.Write(cell);
      ++c;
      if (caps.ecma48 && caps.repeat && cell.ch < 0x80) {
        // The same cell again in the changed cells that follow: the terminal repeats it. Only
        // plain characters: some terminals that take REP repeat nothing after a UTF-8 one.
        int n = 0;
        while (c + n < columns && wanted[i + 1 + n] == cell &&
               !LookAlike(shown.cells[i + 1 + n], cell)) {
          ++n;
        }
        if (n > 0 && 3 + Digits(n) < n) {
          out += CsiCount(n, 'b');
          const TermCell written = shown.cells[i];
          std::fill(shown.cells.begin() + i + 1, shown.cells.begin() + i + 1 + n, written);
          painter.Advance(n);
          c += n;
        }
      }
    }
  }

  if (wanted_frame.cursor_visible) {
    painter.MoveTo(wanted_frame.cursor_row, wanted_frame.cursor_column);
    if (state.cursor_visible != 1) {
      out += caps.cnorm;
      state.cursor_visible = 1;
    }
  }
  return out;
}

}  // namespace console::terminal
