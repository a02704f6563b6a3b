// The colour screen of F7.
#pragma once

namespace params {

// Asks for the four screen colours until they are confirmed, then saves PREVDATA.
void ColourDialog();

}  // namespace params
