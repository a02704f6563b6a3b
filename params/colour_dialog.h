// The colour screen of F7.
#pragma once

#include "shell/common/program.h"

namespace params {

// Asks for the four screen colours until they are confirmed, then saves PREVDATA.
void ColourDialog(shell::Settings& settings, const shell::ProgramValues& program);

}  // namespace params
