// The machine's state behind the console operations: the models the back-ends show and the
// tests inspect. Only console code and tests include this header.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/pc/console.h"

namespace console {

class Backend;
class PrinterSink;

// One character cell of the text screen (or of the text grid of the graphics screen).
struct Cell {
  std::uint8_t ch = ' ';  // code page 437 byte
  std::uint8_t fg = 7;    // 0-31; 16-31 blink
  std::uint8_t bg = 0;    // 0-7
  std::uint32_t run = 0;  // graphics mode: the print run the character belongs to (0: none)
  bool operator==(const Cell&) const = default;
};

inline constexpr int kMaxColumns = 80;

struct TextScreen {
  int width = 80;                                         // 40 or 80
  std::array<std::array<Cell, kMaxColumns>, 25> cells{};  // [row - 1][column - 1]
  int row = 1, column = 1;                                // cursor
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

struct Machine {
  bool graphics_mode = false;
  TextScreen text;  // in graphics mode: the 40 x 25 grid of printed text
  Framebuffer graphics;
  std::uint32_t next_run = 1;

  std::deque<Key> key_buffer;        // keys read from the back-end and not yet taken
  std::array<Binding, 11> bindings;  // [1] to [10]: F1-F10
  int fired = 0;                     // the binding that fired and has not yet run (0: none)

  int printer_column = 1;
  bool printer_just_wrapped = false;
  std::unique_ptr<PrinterSink> printer;

  std::string date = "01-01-1980";  // MM-DD-YYYY, fixed for the run once read or set
  int equipment_byte = 0x30;
  std::string data_directory = ".";

  Backend* backend = nullptr;
};

// The one machine of the run.
Machine& machine();
// Puts the machine into its power-on state (keeps the back-end, printer sink, data directory,
// date and equipment byte).
void ResetMachine();

}  // namespace console
