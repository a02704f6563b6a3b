// The four score history files and the scores read from them.
#pragma once

#include <string_view>

#include "shell/common/program.h"

namespace records {

inline constexpr std::string_view kMonthCurrent = "MONTHCUR";
inline constexpr std::string_view kMonthBack = "MONTHBAK";
inline constexpr std::string_view kYearCurrent = "YEARCUR";
inline constexpr std::string_view kYearBack = "YEARBAK";

// The average of the first `limit` entries of a history file (0 with none).
float ReadScoreFile(std::string_view name, int limit);
// The month and year fields of score_summary from the four files (start-up).
void LoadScoreSummary();

}  // namespace records
