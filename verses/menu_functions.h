// The main-menu functions of the verse subsystem.
#pragma once

namespace verses {

void AddVerse();             // F1
void CurrentReview();        // F2
void BackReview();           // F3
void ReviewCurrentMisses();  // F5
void ReviewBackMisses();     // F6

}  // namespace verses
