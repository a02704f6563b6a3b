// The one machine of the run and its power-on state.
#include "console/pc/machine.h"

#include <utility>

#include "console/pc/printer.h"
#include "console/pc/screen.h"

namespace console {

Machine& machine() {
  static Machine the_machine;
  return the_machine;
}

void ResetMachine() {
  Machine& m = machine();
  Machine fresh;
  fresh.backend = m.backend;
  fresh.printer = std::move(m.printer);
  fresh.data_directory = std::move(m.data_directory);
  fresh.date = std::move(m.date);
  fresh.equipment_byte = m.equipment_byte;
  // The version keeps growing, so a back-end never mistakes the fresh screen for a frame it
  // has already drawn.
  fresh.text.version = m.text.version + 1;
  m = std::move(fresh);
  ResetScreenState();
  ResetPrinterLine();
}

}  // namespace console
