// Recording the score of a finished drill, and the month and year folds.
#pragma once

#include "shell/common/program.h"

namespace records {

// Records the finished drill of `kind` (its counts in current_result or back_result).
void RecordReviewResult(ReviewKind kind);

}  // namespace records
