// The four score history files, the scores in memory, and the recording of each drill.
#pragma once

#include <string_view>

namespace records {

inline constexpr std::string_view kMonthCurrent = "MONTHCUR";
inline constexpr std::string_view kMonthBack = "MONTHBAK";
inline constexpr std::string_view kYearCurrent = "YEARCUR";
inline constexpr std::string_view kYearBack = "YEARBAK";

struct ScoreSummary {
  float day_current = 0, day_back = 0;
  float month_current = 0, month_back = 0;
  float year_current = 0, year_back = 0;
};
extern ScoreSummary score_summary;

enum class ReviewKind { kCurrent, kBack };

// The counts of the running review of one kind; reset to 0 when recorded.
struct ReviewResult {
  int graded = 0;
  int correct = 0;
};
extern ReviewResult current_result;
extern ReviewResult back_result;

// The average of the first `limit` entries of a history file (0 with none).
float ReadScoreFile(std::string_view name, int limit);
// The month and year fields of score_summary from the four files (start-up).
void LoadScoreSummary();
// Records the finished drill of `kind` (its counts in current_result or back_result).
void RecordReviewResult(ReviewKind kind);

}  // namespace records
