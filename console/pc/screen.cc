// The text screen: modes, width, colours, clearing, the cursor, and PRINT.
//
// Redrawing the same screen over and over (a search redraws after every record) must cost next
// to nothing, so the screen remembers which rows are wholly blank in which colours, writes only
// cells that differ, and lets the version grow only when a cell or the cursor really changed.
#include "console/pc/screen.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <string>

#include "console/pc/backend.h"
#include "console/pc/console.h"
#include "console/pc/graphics.h"
#include "console/pc/machine.h"
#include "console/pc/print_formatter.h"

namespace console {
namespace {

constexpr int kScrollRows = 24;  // row 25 is reached only by Locate and never scrolls
constexpr int kTabStop = 8;
constexpr int kUnknown = -1;

TextScreen& Text() { return machine().screen().text; }

int Attribute(int fg, int bg) { return fg * 8 + bg; }
Cell BlankOf(const TextScreen& text) {
  return Cell{' ', static_cast<std::uint8_t>(text.fg), static_cast<std::uint8_t>(text.bg), 0};
}

int RowBlankness(const std::array<Cell, kMaxColumns>& row) {
  const Cell& first = row[0];
  if (first.ch != ' ' || first.run != 0) return kUnknown;
  for (const Cell& cell : row) {
    if (!(cell == first)) return kUnknown;
  }
  return Attribute(first.fg, first.bg);
}

void SyncShadow(Machine& m) {
  ScreenShadow& shadow = m.screen().shadow;
  if (shadow.version == m.screen().text.version && shadow.graphics_mode == m.screen().graphics_mode)
    return;
  for (int r = 0; r < kRows; ++r) {
    shadow.blank[r] = RowBlankness(m.screen().text.cells[r]);
    shadow.written[r] = {shadow.blank[r], 0, 0};
  }
  shadow.version = m.screen().text.version;
  shadow.graphics_mode = m.screen().graphics_mode;
}

void SetCell(Machine& m, int row, int column, const Cell& cell) {
  Cell& target = m.screen().text.cells[row - 1][column - 1];
  if (target == cell) return;
  target = cell;
  m.screen().cells_changed = true;
  m.screen().shadow.blank[row - 1] = kUnknown;
  ScreenShadow::Written& written = m.screen().shadow.written[row - 1];
  if (written.from == written.to) {
    written.from = static_cast<std::uint8_t>(column - 1);
    written.to = static_cast<std::uint8_t>(column);
  } else {
    written.from = std::min(written.from, static_cast<std::uint8_t>(column - 1));
    written.to = std::max(written.to, static_cast<std::uint8_t>(column));
  }
}

// A row wholly blank in `blank`'s colours; nothing to do when the shadow knows it is, and only
// the columns written since when it was blank in these colours before.
void FillRow(Machine& m, int row, const Cell& blank) {
  const int attribute = Attribute(blank.fg, blank.bg);
  if (m.screen().shadow.blank[row - 1] == attribute) return;
  ScreenShadow::Written& written = m.screen().shadow.written[row - 1];
  std::array<Cell, kMaxColumns>& cells = m.screen().text.cells[row - 1];
  if (written.base == attribute) {
    std::fill(cells.begin() + written.from, cells.begin() + written.to, blank);
  } else {
    cells.fill(blank);
  }
  m.screen().shadow.blank[row - 1] = attribute;
  written = {attribute, 0, 0};
  m.screen().cells_changed = true;
}

void NextRow(TextScreen& text) {
  if (text.row >= kScrollRows) {
    ScrollUp();
    text.row = kScrollRows;
  } else {
    ++text.row;
  }
}

// Writes `byte` at `row`, `column` in the current colours and the current run, and draws its
// glyph in graphics mode.
void WriteCellOn(Machine& m, int row, int column, std::uint8_t byte) {
  Cell cell = BlankOf(m.screen().text);
  cell.ch = byte;
  cell.run = m.screen().run;
  SetCell(m, row, column, cell);
  if (m.screen().graphics_mode) {
    DrawGlyph(row, column, byte, 3);
    m.screen().cells_changed = true;
  }
}

void Glyph(Machine& m, std::uint8_t byte) {
  TextScreen& text = m.screen().text;
  WriteCellOn(m, text.row, text.column, byte);
  if (text.column < text.width) {
    ++text.column;
    text.just_wrapped = false;
  } else {
    text.column = 1;
    NextRow(text);
    text.just_wrapped = true;
  }
}

// Reports error 5 for a value out of its range.
[[gnu::cold]] [[gnu::noinline]] void OutOfRange(const char* what, int value, int low, int high) {
  Fail(kIllegalFunctionCall, {},
       std::string(what) + " " + std::to_string(value) + " is not " + std::to_string(low) + " to " +
           std::to_string(high));
}

// True when the value is within low..high; otherwise reports error 5.
inline bool Given(const char* what, int value, int low, int high) {
  if (value >= low && value <= high) return true;
  OutOfRange(what, value, low, high);
  return false;
}

// The same for a value that may also be kKeep.
inline bool InRange(const char* what, int value, int low, int high) {
  return value == kKeep || Given(what, value, low, high);
}

}  // namespace

ScreenOp::ScreenOp() {
  Machine& m = machine();
  row_ = m.screen().text.row;
  column_ = m.screen().text.column;
  cursor_visible_ = m.screen().text.cursor_visible;
  if (m.screen().op_depth++ == 0) {
    SyncShadow(m);
    m.screen().cells_changed = false;
  }
}

ScreenOp::~ScreenOp() {
  Machine& m = machine();
  if (--m.screen().op_depth != 0) return;
  TextScreen& text = m.screen().text;
  const bool changed = m.screen().cells_changed || text.row != row_ || text.column != column_ ||
                       text.cursor_visible != cursor_visible_;
  m.screen().cells_changed = false;
  if (!changed) return;
  // The shadow followed every change made here; it stays valid unless someone else changed the
  // screen meanwhile.
  const bool in_step = m.screen().shadow.version == text.version &&
                       m.screen().shadow.graphics_mode == m.screen().graphics_mode;
  ++text.version;
  if (in_step) m.screen().shadow.version = text.version;
  if (m.backend() && std::uncaught_exceptions() == 0) m.backend()->ScreenChanged();
}

void WriteCell(int row, int column, std::uint8_t byte) {
  WriteCellOn(machine(), row, column, byte);
}

void PutGlyph(std::uint8_t byte) { Glyph(machine(), byte); }

void LineEnd() {
  TextScreen& text = Text();
  if (text.just_wrapped) {
    text.just_wrapped = false;
    return;
  }
  text.column = 1;
  NextRow(text);
}

void PutByte(std::uint8_t byte) {
  Machine& m = machine();
  TextScreen& text = m.screen().text;
  switch (byte) {
    case 7:
      text.just_wrapped = false;
      Beep();
      break;
    case 9: {
      const int next = ((text.column - 1) / kTabStop + 1) * kTabStop + 1;
      for (int n = std::min(next, text.width + 1) - text.column; n > 0; --n) PutGlyph(' ');
      break;
    }
    case 10:
    case 13:
      LineEnd();
      break;
    case 12:
      ClearScreen();
      break;
    case 28:
      text.just_wrapped = false;
      if (text.column < text.width) ++text.column;
      break;
    case 29:
      text.just_wrapped = false;
      if (text.column > 1) --text.column;
      break;
    default:  // nearly every byte printed
      Glyph(m, byte);
      break;
  }
}

void MoveCursor(int row, int column) {
  Text().row = row;
  Text().column = column;
  Text().just_wrapped = false;
}

void ScrollUp() {
  Machine& m = machine();
  TextScreen& text = m.screen().text;
  ScreenShadow& shadow = m.screen().shadow;
  const Cell blank = BlankOf(text);
  const int attribute = Attribute(blank.fg, blank.bg);
  if (m.screen().graphics_mode) {
    ScrollPixels();
    m.screen().cells_changed = true;
  }
  // Rows already blank in these colours stay as they are.
  bool all_blank = true;
  for (int r = 0; r < kScrollRows; ++r) all_blank = all_blank && shadow.blank[r] == attribute;
  if (all_blank) return;
  std::move(text.cells.begin() + 1, text.cells.begin() + kScrollRows, text.cells.begin());
  std::move(shadow.blank.begin() + 1, shadow.blank.begin() + kScrollRows, shadow.blank.begin());
  std::move(shadow.written.begin() + 1, shadow.written.begin() + kScrollRows,
            shadow.written.begin());
  m.screen().cells_changed = true;
  shadow.blank[kScrollRows - 1] = kUnknown;
  shadow.written[kScrollRows - 1] = {};
  FillRow(m, kScrollRows, blank);
}

void ClearScreen() {
  Machine& m = machine();
  if (m.screen().graphics_mode) {
    ClearPixels();
    m.screen().cells_changed = true;
  }
  const Cell blank = BlankOf(m.screen().text);
  for (int r = 1; r <= kRows; ++r) FillRow(m, r, blank);
  TextScreen& text = m.screen().text;
  text.row = text.column = 1;
  text.just_wrapped = false;
}

void BeginRun() {
  Machine& m = machine();
  if (m.screen().graphics_mode) m.screen().run = m.screen().next_run++;
}
void EndRun() { machine().screen().run = 0; }

// ---------------------------------------------------------------------------------------------

void TextMode(bool colour_signal) {
  ScreenOp op;
  Machine& m = machine();
  TextScreen& text = m.screen().text;
  text.just_wrapped = false;
  if (!m.screen().graphics_mode && text.colour_signal == colour_signal) return;
  if (m.screen().graphics_mode) {
    // Back from graphics: the text mode keeps the 40 columns, in the power-on colours.
    m.screen().graphics_mode = false;
    text.fg = 7;
    text.bg = 0;
  }
  text.colour_signal = colour_signal;
  ClearScreen();
}

void Width(int columns) {
  Machine& m = machine();
  TextScreen& text = m.screen().text;
  if (!m.screen().graphics_mode && text.width == columns) {  // the width it has: nothing changes
    text.just_wrapped = false;
    return;
  }
  ScreenOp op;
  text.just_wrapped = false;
  if (columns != 40 && columns != 80) {
    Fail(kIllegalFunctionCall, {}, "width " + std::to_string(columns) + " is not 40 or 80");
    return;
  }
  if (m.screen().graphics_mode) {
    // 40 columns is the graphics screen's own width; 80 leaves it for the text mode.
    if (columns == 40) return;
    m.screen().graphics_mode = false;
    text.fg = 7;
    text.bg = 0;
  }
  text.width = columns;
  ClearScreen();
}

int Columns() { return machine().screen().text.width; }

void Color(int foreground, int background, int border) {
  TextScreen& text = Text();
  auto same = [](int value, int now) { return value == kKeep || value == now; };
  if (same(foreground, text.fg) && same(background, text.bg) && same(border, text.border)) {
    text.just_wrapped = false;  // the colours it has: nothing changes
    return;
  }
  ScreenOp op;
  text.just_wrapped = false;
  if (!InRange("foreground", foreground, 0, 31) || !InRange("background", background, 0, 7) ||
      !InRange("border", border, 0, 15)) {
    return;
  }
  if (foreground != kKeep) text.fg = foreground;
  if (background != kKeep) text.bg = background;
  if (border != kKeep && text.border != border) {
    text.border = border;
    machine().screen().cells_changed = true;  // the back-end shows the border too
  }
}

void Cls() {
  ScreenOp op;
  ClearScreen();
}

void Locate(int row, int column, Cursor cursor) {
  ScreenOp op;
  TextScreen& text = Text();
  text.just_wrapped = false;
  if (!InRange("row", row, 1, kRows) || !InRange("column", column, 1, text.width)) return;
  MoveCursor(row == kKeep ? text.row : row, column == kKeep ? text.column : column);
  if (cursor != Cursor::kKeep) text.cursor_visible = cursor == Cursor::kShow;
}

int CursorRow() { return machine().screen().text.row; }
int CursorColumn() { return machine().screen().text.column; }

ShownCell ScreenCell(int row, int column) {
  const TextScreen& text = Text();
  if (!Given("row", row, 1, kRows) || !Given("column", column, 1, text.width)) return {};
  const Cell& cell = text.at(row, column);
  return {cell.ch, cell.fg, cell.bg};
}

void PaintCell(int row, int column, int foreground, int background) {
  ScreenOp op;
  Machine& m = machine();
  if (m.screen().graphics_mode) {
    Fail(kIllegalFunctionCall, {}, "a cell's colours in graphics mode");
    return;
  }
  if (!Given("row", row, 1, kRows) || !Given("column", column, 1, m.screen().text.width) ||
      !Given("foreground", foreground, 0, 31) || !Given("background", background, 0, 7)) {
    return;
  }
  Cell cell = m.screen().text.at(row, column);
  cell.fg = static_cast<std::uint8_t>(foreground);
  cell.bg = static_cast<std::uint8_t>(background);
  SetCell(m, row, column, cell);
}

namespace {

class ScreenDevice : public PrintDevice {
 public:
  int Width() const override { return Text().width; }
  int Column() const override { return Text().column; }
  void Write(std::uint8_t byte) override { PutByte(byte); }
  void LineEnd() override { console::LineEnd(); }
  void BeginItem() override { BeginRun(); }
  void EndItem() override { EndRun(); }
};

}  // namespace

void PrintItems(std::initializer_list<PrintItem> items) {
  ScreenOp op;
  ScreenDevice device;
  struct RunEnd {
    ~RunEnd() { EndRun(); }
  } run_end;
  PrintOn(device, items);
}

}  // namespace console
