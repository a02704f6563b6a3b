// The main-menu functions and start-up dialogs of the records subsystem.
#pragma once

namespace records {

void ShowProfile();        // F4
void PrintTodaysVerses();  // F8
void MissedDayZeros();     // called by the date dialog

}  // namespace records
