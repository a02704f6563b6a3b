// The main-menu functions of the parameters and search subsystem.
#pragma once

namespace params {

void ChangeParameters();  // F7 (leads to ColourDialog)
void ColourDialog();
void WordSearch();        // F9

}  // namespace params
