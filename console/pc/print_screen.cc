// The print-screen key: the text screen to the printer, the graphics screen to a PNG file.
#include "console/pc/print_screen.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "console/pc/console.h"
#include "console/pc/graphics.h"
#include "console/pc/machine.h"
#include "console/pc/printer.h"

namespace console {
namespace {

void PrintLine(const std::string& line) {
  if (machine().printer) machine().printer->Line(line);
}

void PrintTextScreen() {
  const TextScreen& text = machine().text;
  for (int row = 1; row <= kRows; ++row) {
    std::string line;
    for (int column = 1; column <= text.width; ++column)
      line += static_cast<char>(text.at(row, column).ch);
    line.erase(line.find_last_not_of(' ') + 1);
    PrintLine(line);
  }
}

// The names stay SCREENnn.PNG: two digits, so at most 99 images.
constexpr int kLastImageNumber = 99;

// Claims the lowest free name from SCREEN01.PNG to SCREEN99.PNG in the data directory (created
// empty, so that no earlier image is ever overwritten) and returns it, or "" when none is free
// or none can be made.
std::string ClaimImageName() {
  for (int number = 1; number <= kLastImageNumber; ++number) {
    char name[16];
    std::snprintf(name, sizeof name, "SCREEN%02d.PNG", number);
    std::string path = machine().data_directory + "/" + name;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      close(fd);
      return name;
    }
    if (errno != EEXIST) return "";
  }
  return "";
}

// A screen image that cannot be saved is not a failure of the program: the key only beeps.
void SaveGraphicsScreen() {
  std::string name = ClaimImageName();
  if (name.empty() || !SavePng(machine().data_directory + "/" + name)) {
    Beep();
    return;
  }
  PrintLine(name);
}

}  // namespace

void PrintScreen() {
  if (machine().graphics_mode)
    SaveGraphicsScreen();
  else
    PrintTextScreen();
}

}  // namespace console
