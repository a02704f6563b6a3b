// The machine: the PC's state behind the console operations, a part of it for each part of the
// PC, in one object.
//
// A run makes one Machine over an Env (the host's file system) and makes it current for its life
// (MachineScope); the console operations act on the current machine, and the back-ends are handed
// it. A new run is a new Machine, so nothing of an earlier run can linger. Only console code,
// the program's entry and tests include this header.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/pc/errors.h"
#include "console/pc/keyboard.h"
#include "console/pc/screen.h"

namespace console::env {
class Env;
}  // namespace console::env

namespace console {

class Backend;
class FailureLog;
class PrinterSink;

// One character cell of the text screen (or of the text grid of the graphics screen).
struct Cell {
  std::uint8_t ch = ' ';  // code page 437 byte
  std::uint8_t fg = 7;    // 0-31; 16-31 blink
  std::uint8_t bg = 0;    // 0-7
  std::uint32_t run = 0;  // graphics mode: the print run the character belongs to (0: none)
  bool operator==(const Cell&) const = default;
};

struct TextScreen {
  int width = 80;                                            // 40 or 80
  std::array<std::array<Cell, kMaxColumns>, kRows> cells{};  // [row - 1][column - 1]
  int row = 1, column = 1;                                   // cursor
  bool cursor_visible = false;
  int fg = 7, bg = 0, border = 0;
  bool colour_signal = false;
  // The last character written went into the last column and the cursor moved on to the next
  // row: a line end that follows at once does not move it again.
  bool just_wrapped = false;
  std::uint64_t version = 0;  // grows with every change; a back-end skips unchanged frames

  const Cell& at(int r, int c) const { return cells[r - 1][c - 1]; }
};

inline constexpr int kPixelWidth = 320, kPixelHeight = 200;

struct Framebuffer {
  std::array<std::uint8_t, kPixelWidth * kPixelHeight> pixels{};  // colours 0-3
  int background = 0;  // the background colour (0-15) that colour 0 shows
  int palette = 1;     // COLOR's palette; colours 1, 2, 3 = cyan, magenta, white
  std::uint8_t at(int x, int y) const { return pixels[y * kPixelWidth + x]; }
};

struct Binding {
  std::function<void()> function;
  bool enabled = false;
};

// What the screen code knows of the cells, so that redrawing an unchanged screen costs next to
// nothing: for each row, the colours it is wholly blank in (-1 when it is not, or not known to
// be), as the cells were at `version`. A change made behind the screen code's back shows as
// another version; the mode is remembered too, since a mode switch may refill the cells.
struct ScreenShadow {
  std::array<int, kRows> blank{};
  // Where a row is not wholly blank: the colours `base` it is blank in outside the columns
  // [from, to) (0-based) written since; -1 when not known. A clear then refills those columns
  // only.
  struct Written {
    int base = -1;
    std::uint8_t from = 0, to = 0;
  };
  std::array<Written, kRows> written{};
  std::uint64_t version = ~std::uint64_t{0};  // unknown: read the cells at the first use
  bool graphics_mode = false;
};

// The state of each part of the PC, kept by the machine for the operations of that part.
struct ScreenState {
  bool graphics_mode = false;
  TextScreen text;  // in graphics mode: the 40 x 25 grid of printed text
  Framebuffer graphics;
  std::uint32_t next_run = 1;
  std::uint32_t run = 0;  // the run id of the characters being printed (graphics mode)
  ScreenShadow shadow;
  int op_depth = 0;            // open ScreenOps
  bool cells_changed = false;  // a cell changed in the outermost open ScreenOp
};

struct KeyboardState {
  std::deque<Key> buffer;            // keys read from the back-end and not yet taken
  std::array<Binding, 11> bindings;  // [1] to [10]: F1-F10
  int fired = 0;                     // the binding that fired and has not yet run (0: none)
};

struct PrinterState {
  std::string line;  // the unfinished line
  int column = 1;
  bool just_wrapped = false;
  std::unique_ptr<PrinterSink> sink;  // where lines go; none: nowhere
};

struct FailureState {
  ErrorHandler handler;
  std::uint64_t handler_number = 0;  // grows with every handler installed
  int location = 0;
  std::uint64_t running_handler = 0;  // the number of the handler that runs (0: none)
  FailureLog* log = nullptr;          // the newest FailureLog living, which collects (errors.h)
};

class Machine {
 public:
  // A machine in its power-on state over the host file system `env`, which it does not own.
  explicit Machine(env::Env& env);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  env::Env& env() const { return env_; }
  // Shows the screens and delivers the keys; none: no keys.
  Backend* backend() const { return backend_; }
  void SetBackend(Backend* backend) { backend_ = backend; }

  ScreenState& screen() { return screen_; }
  const ScreenState& screen() const { return screen_; }
  KeyboardState& keyboard() { return keyboard_; }
  PrinterState& printer() { return printer_; }
  FailureState& failures() { return failures_; }

  // The clock's date, MM-DD-YYYY, fixed for the run once read or set.
  const std::string& date() const { return date_; }
  void SetDate(std::string date) { date_ = std::move(date); }
  // The BIOS equipment byte: bits 4 and 5 set for the monochrome adapter.
  int equipment_byte() const { return equipment_byte_; }
  void SetEquipmentByte(int byte) { equipment_byte_ = byte; }

  // The current directory of the current drive: where the data files, the printer's file and the
  // screen images are.
  const std::string& data_directory() const { return data_directory_; }
  void SetDataDirectory(std::string directory) { data_directory_ = std::move(directory); }
  // The host paths of the program's own files seen so far (see own_files.h).
  std::vector<std::string>& own_files() { return own_files_; }
  // The counter of the temporary files of the machine's own (a screen image being saved).
  unsigned& temporaries() { return temporaries_; }

 private:
  env::Env& env_;
  Backend* backend_ = nullptr;
  ScreenState screen_;
  KeyboardState keyboard_;
  PrinterState printer_;
  FailureState failures_;
  std::string date_ = "01-01-1980";
  int equipment_byte_ = 0x30;
  std::string data_directory_ = ".";
  std::vector<std::string> own_files_;
  unsigned temporaries_ = 0;
};

// Makes `machine` the current one, on which the console operations act, for the scope's life;
// the machine current before it is current again after.
class MachineScope {
 public:
  explicit MachineScope(Machine& machine);
  ~MachineScope();
  MachineScope(const MachineScope&) = delete;
  MachineScope& operator=(const MachineScope&) = delete;

 private:
  Machine* previous_;
};

// The current machine. Calling a console operation with none is a fault of the program.
Machine& machine();

}  // namespace console
