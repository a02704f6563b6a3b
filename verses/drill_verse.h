// The drill of one verse, shared by the current and the back review.
#pragma once

#include "common/program.h"
#include "common/verse_table.h"
#include "records/score_records.h"

namespace verses {

// The grade of one drilled verse, or kStop when the user typed "#" and nothing was graded.
enum class DrillOutcome { kCorrect, kIncorrect, kStop };

// Drills slot `slot` of the verse table: the reference, the typing area, then the verse and the
// grading question, and returns the grade. `drill_kind` picks the instruction column and the miss
// list a verse graded incorrect joins. With `program.compare` on, the grading screen marks what
// the typing missed and added (in the layout's attributes: `program.column_count`). The caller
// has set width 80 and the colours and has disabled the function-key bindings, so that F10 and
// the cursor keys reach the poll.
DrillOutcome DrillVerse(const common::ProgramValues& program, const common::VerseTable& verse_table,
                        common::MissLists& miss_lists, int slot, records::ReviewKind drill_kind);

// Adds a graded outcome (kCorrect or kIncorrect) to the counts of the running review.
void CountGrade(DrillOutcome grade, records::ReviewResult& result);

// How the typing of the first half ended.
enum class TypingEnd { kFinished, kStopped };

// The first half: the instructions and the free typing area. kFinished when F10 ended the typing
// (the verse is still to be graded), kStopped after "#".
TypingEnd QuoteDrill(const common::VerseTable& verse_table, int slot,
                     records::ReviewKind drill_kind);
// The second half: shows the verse (and the comparison when it is on), takes C or I, and
// appends a miss; returns the grade.
DrillOutcome GradeVerse(const common::ProgramValues& program, const common::VerseTable& verse_table,
                        common::MissLists& miss_lists, int slot, records::ReviewKind drill_kind);

}  // namespace verses
