// Offering the next verse of the built-in HALVERIN set (HVR.DTA) while verses are added.
#pragma once

#include "common/program.h"
#include "common/verse_table.h"

namespace verses {

// Measures the back review file afresh (program.back_review_last keeps the new value
// for the rest of the run) and puts the next seed verse, with its trailing spaces, into slot 0
// of the verse table; returns true then. When every seed verse has been offered, or the record
// it would offer is blank (HVR.DTA missing or short), it shows the notice that all seed verses
// are added, waits for a key and returns false, leaving slot 0 as it was.
// Slots 1 to 10 must hold the current review as loaded by AddVerse.
bool SeedNextVerse(const common::Settings& settings, common::ProgramValues& program,
                   common::VerseTable& verse_table);

}  // namespace verses
