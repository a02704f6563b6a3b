// The print-screen key: the text screen to the printer, the graphics screen to a PNG file.
#include "console/pc/print_screen.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "console/env/atomic_file.h"
#include "console/env/env.h"
#include "console/pc/console.h"
#include "console/pc/graphics.h"
#include "console/pc/machine.h"
#include "console/pc/own_files.h"
#include "console/pc/printer.h"

namespace console {
namespace {

void PrintLine(const std::string& line) {
  if (machine().printer().sink) machine().printer().sink->Line(line);
}

void PrintTextScreen() {
  const TextScreen& text = machine().screen().text;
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

// Saves the graphics screen under the lowest free name from SCREEN01.PNG to SCREEN99.PNG in the
// data directory, never over an earlier image. The image is written beside it first and renamed
// into place once it is on the disk, so that no power loss leaves a cut image under the name.
// Returns the name, or "" when no name is free or the image cannot be written.
std::string SaveImage(const std::string& image) {
  Machine& m = machine();
  env::Env& env = m.env();
  for (int number = 1; number <= kLastImageNumber; ++number) {
    char name[16];
    std::snprintf(name, sizeof name, "SCREEN%02d.PNG", number);
    const std::string path = m.data_directory() + "/" + name;
    env::FileInfo info;
    const int looked = env.Stat(path, info);
    if (looked == 0) continue;
    if (looked != ENOENT) return "";
    int unknown = 0;
    const std::string own = OwnFileAt(path, &unknown);
    if (unknown != 0) return "";
    if (!own.empty()) {
      Fail(kBadFileName, name, path + " would be the program's own file " + own);
      return "";
    }
    env::AtomicFile saved(env, path, m.temporaries());
    if (saved.Open() == 0 && saved.Write(image) == 0 && saved.Replace() == 0) return name;
    return "";
  }
  return "";
}

// A screen image that cannot be saved is not a failure of the program: the key only beeps.
void SaveGraphicsScreen() {
  const std::string image = PngImage();
  const std::string name = image.empty() ? "" : SaveImage(image);
  if (name.empty()) {
    Beep();
    return;
  }
  PrintLine(name);
}

}  // namespace

void PrintScreen() {
  if (machine().screen().graphics_mode)
    SaveGraphicsScreen();
  else
    PrintTextScreen();
}

}  // namespace console
