// F7: the working year, the drive of the back review file and the verses per back review.
#pragma once

#include "shell/common/program.h"

namespace params {

// Shows the values of PREVDATA, asks for new ones and saves them, or leads to ColourDialog.
void ChangeParameters(shell::Settings& settings, shell::ProgramValues& program);

}  // namespace params
