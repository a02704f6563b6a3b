/*
 * Defines the run's settings and values, and resets both to defaults.
 */
#include "shell/common/program.h"

namespace shell {

Settings settings;
ProgramValues program;

void ResetRun() {
  settings = Settings{};
  program = ProgramValues{};
}

}  // namespace shell
