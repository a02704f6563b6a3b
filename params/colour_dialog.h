// The colour screen of F7.
#pragma once

#include "common/program.h"

namespace params {

// Asks for the four screen colours until they are confirmed, then saves PREVDATA.
void ColourDialog(common::Settings& settings, const common::ProgramValues& program);

}  // namespace params
