// F2: the daily drill of the current review.
#pragma once

namespace verses {

// Drills the verses of CURFILE.DTA, oldest (slot 10) first, and records the score.
void CurrentReview();

}  // namespace verses
