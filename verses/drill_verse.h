// The drill of one verse, shared by the current and the back review.
#pragma once

#include "shell/common/program.h"

namespace verses {

enum class DrillOutcome {
  kGraded,  // the verse was graded: the counts (and maybe a miss list) changed
  kStop,    // the user typed "#": nothing was graded for this verse
};

// Drills slot `slot` of the verse table: the reference, the typing area, then the verse and the
// grading question. `drill_kind` picks the instruction column, the counts (current_result or
// back_result) and the miss list. The caller has set width 80 and the colours and has disabled
// the function-key bindings, so that F10 and the cursor keys reach the poll.
DrillOutcome DrillVerse(int slot, records::ReviewKind drill_kind);

// The first half: the instructions and the free typing area. Returns kGraded when F10 ended the
// typing (the verse is still to be graded), kStop after "#".
DrillOutcome QuoteDrill(int slot, records::ReviewKind drill_kind);
// The second half: shows the verse, takes C or I, counts, and appends a miss.
void GradeVerse(int slot, records::ReviewKind drill_kind);

}  // namespace verses
