// F7: the working year, the drive of the back review file and the verses per back review.
#pragma once

#include "common/program.h"

namespace params {

// Shows the values of PREVDATA, asks for new ones and saves them, or leads to ColourDialog.
void ChangeParameters(common::Settings& settings, common::ProgramValues& program);

}  // namespace params
