// The score records: what a finished drill hands to the recording, and the scores of the run.
#pragma once

namespace records {

enum class ReviewKind { kCurrent, kBack };

// What a finished drill hands to the recording: which review, the verses graded, and how many
// of them were graded correct.
struct ReviewResult {
  ReviewKind kind = ReviewKind::kCurrent;
  int graded = 0;
  int correct = 0;
};

// The six score fractions the profile shows.
struct ScoreSummary {
  float day_current = 0, day_back = 0;
  float month_current = 0, month_back = 0;
  float year_current = 0, year_back = 0;
};

}  // namespace records
