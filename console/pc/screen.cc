// The text screen: modes, width, colours, clearing, the cursor, and PRINT.
//
// Redrawing the same screen over and over (a search redraws after every record) must cost next
// to nothing, so the screen remembers which rows are wholly blank in which colours, writes only
// cells that differ, and lets the version grow only when a cell or the cursor really changed.
#include "console/pc/screen.h"

#include <algorithm>
#include <array>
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

// machine() is called once: the screen code asks for the text screen at every byte.
Machine* const the_machine = &machine();
TextScreen& Text() { return the_machine->text; }

// What the screen code knows of the cells: for each row, the colours it is wholly blank in
// (kUnknown when it is not, or not known to be). It describes the cells as they were at
// `version`; a change made behind the screen code's back shows as another version.
// The mode is remembered too, since a mode switch may refill the cells without a new version.
struct Shadow {
  std::array<int, kRows> blank{};
  std::uint64_t version = 0;
  bool graphics_mode = false;
};
Shadow shadow;

int depth = 0;               // open ScreenOps
bool cells_changed = false;  // a cell changed in the outermost open ScreenOp
std::uint32_t run = 0;       // the run id of the characters being printed (graphics mode)

int Attribute(int fg, int bg) { return fg * 8 + bg; }
Cell Blank() {
  return Cell{' ', static_cast<std::uint8_t>(Text().fg), static_cast<std::uint8_t>(Text().bg), 0};
}

int RowBlankness(const std::array<Cell, kMaxColumns>& row) {
  const Cell& first = row[0];
  if (first.ch != ' ' || first.run != 0) return kUnknown;
  for (const Cell& cell : row) {
    if (!(cell == first)) return kUnknown;
  }
  return Attribute(first.fg, first.bg);
}

void SyncShadow() {
  if (shadow.version == Text().version && shadow.graphics_mode == the_machine->graphics_mode) {
    return;
  }
  for (int r = 0; r < kRows; ++r) shadow.blank[r] = RowBlankness(Text().cells[r]);
  shadow.version = Text().version;
  shadow.graphics_mode = the_machine->graphics_mode;
}

void SetCell(int row, int column, const Cell& cell) {
  Cell& target = Text().cells[row - 1][column - 1];
  if (target == cell) return;
  target = cell;
  cells_changed = true;
  shadow.blank[row - 1] = kUnknown;
}

void FillRow(int row, const Cell& blank) {
  const int attribute = Attribute(blank.fg, blank.bg);
  if (shadow.blank[row - 1] == attribute) return;
  Text().cells[row - 1].fill(blank);
  shadow.blank[row - 1] = attribute;
  cells_changed = true;
}

void NextRow() {
  TextScreen& text = Text();
  if (text.row >= kScrollRows) {
    ScrollUp();
    text.row = kScrollRows;
  } else {
    ++text.row;
  }
}

// True when the value is kKeep or within low..high; otherwise reports error 5.
bool InRange(const char* what, int value, int low, int high) {
  if (value == kKeep || (value >= low && value <= high)) return true;
  Fail(kIllegalFunctionCall, {},
       std::string(what) + " " + std::to_string(value) + " is not " + std::to_string(low) + " to " +
           std::to_string(high));
  return false;
}

}  // namespace

ScreenOp::ScreenOp()
    : row_(Text().row), column_(Text().column), cursor_visible_(Text().cursor_visible) {
  if (depth++ == 0) {
    SyncShadow();
    cells_changed = false;
  }
}

ScreenOp::~ScreenOp() {
  if (--depth != 0) return;
  TextScreen& text = Text();
  const bool changed = cells_changed || text.row != row_ || text.column != column_ ||
                       text.cursor_visible != cursor_visible_;
  cells_changed = false;
  if (!changed) return;
  // The shadow followed every change made here; it stays valid unless someone else changed the
  // screen meanwhile.
  const bool in_step =
      shadow.version == text.version && shadow.graphics_mode == the_machine->graphics_mode;
  ++text.version;
  if (in_step) shadow.version = text.version;
  if (the_machine->backend && std::uncaught_exceptions() == 0)
    the_machine->backend->ScreenChanged();
}

void ResetScreenState() {
  depth = 0;
  cells_changed = false;
  run = 0;
  shadow.version = Text().version - 1;  // unknown: read the cells afresh at the next use
}

void WriteCell(int row, int column, std::uint8_t byte) {
  Cell cell = Blank();
  cell.ch = byte;
  cell.run = run;
  SetCell(row, column, cell);
  if (the_machine->graphics_mode) {
    DrawGlyph(row, column, byte, 3);
    cells_changed = true;
  }
}

void PutGlyph(std::uint8_t byte) {
  TextScreen& text = Text();
  WriteCell(text.row, text.column, byte);
  if (text.column < text.width) {
    ++text.column;
    text.just_wrapped = false;
  } else {
    text.column = 1;
    NextRow();
    text.just_wrapped = true;
  }
}

void LineEnd() {
  TextScreen& text = Text();
  if (text.just_wrapped) {
    text.just_wrapped = false;
    return;
  }
  text.column = 1;
  NextRow();
}

void PutByte(std::uint8_t byte) {
  TextScreen& text = Text();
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
    default:
      PutGlyph(byte);
      break;
  }
}

void MoveCursor(int row, int column) {
  Text().row = row;
  Text().column = column;
  Text().just_wrapped = false;
}

void ScrollUp() {
  TextScreen& text = Text();
  const Cell blank = Blank();
  const int attribute = Attribute(blank.fg, blank.bg);
  if (the_machine->graphics_mode) {
    ScrollPixels();
    cells_changed = true;
  }
  // Rows already blank in these colours stay as they are.
  bool all_blank = true;
  for (int r = 0; r < kScrollRows; ++r) all_blank = all_blank && shadow.blank[r] == attribute;
  if (all_blank) return;
  std::move(text.cells.begin() + 1, text.cells.begin() + kScrollRows, text.cells.begin());
  std::move(shadow.blank.begin() + 1, shadow.blank.begin() + kScrollRows, shadow.blank.begin());
  cells_changed = true;
  shadow.blank[kScrollRows - 1] = kUnknown;
  FillRow(kScrollRows, blank);
}

void ClearScreen() {
  if (the_machine->graphics_mode) {
    ClearPixels();
    cells_changed = true;
  }
  const Cell blank = Blank();
  for (int r = 1; r <= kRows; ++r) FillRow(r, blank);
  MoveCursor(1, 1);
}

void BeginRun() {
  if (the_machine->graphics_mode) run = the_machine->next_run++;
}
void EndRun() { run = 0; }

// ---------------------------------------------------------------------------------------------

void TextMode(bool colour_signal) {
  ScreenOp op;
  Machine& m = *the_machine;
  TextScreen& text = m.text;
  text.just_wrapped = false;
  if (!m.graphics_mode && text.colour_signal == colour_signal) return;
  if (m.graphics_mode) {
    // Back from graphics: the text mode keeps the 40 columns, in the power-on colours.
    m.graphics_mode = false;
    text.fg = 7;
    text.bg = 0;
  }
  text.colour_signal = colour_signal;
  ClearScreen();
}

void Width(int columns) {
  ScreenOp op;
  Machine& m = *the_machine;
  TextScreen& text = m.text;
  text.just_wrapped = false;
  if (columns != 40 && columns != 80) {
    Fail(kIllegalFunctionCall, {}, "width " + std::to_string(columns) + " is not 40 or 80");
    return;
  }
  if (m.graphics_mode) {
    // 40 columns is the graphics screen's own width; 80 leaves it for the text mode.
    if (columns == 40) return;
    m.graphics_mode = false;
    text.fg = 7;
    text.bg = 0;
  } else if (text.width == columns) {
    return;
  }
  text.width = columns;
  ClearScreen();
}

int Columns() { return the_machine->text.width; }

void Color(int foreground, int background, int border) {
  ScreenOp op;
  TextScreen& text = Text();
  text.just_wrapped = false;
  if (!InRange("foreground", foreground, 0, 31) || !InRange("background", background, 0, 7) ||
      !InRange("border", border, 0, 15)) {
    return;
  }
  if (foreground != kKeep) text.fg = foreground;
  if (background != kKeep) text.bg = background;
  if (border != kKeep && text.border != border) {
    text.border = border;
    cells_changed = true;  // the back-end shows the border too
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

int CursorRow() { return the_machine->text.row; }
int CursorColumn() { return the_machine->text.column; }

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
