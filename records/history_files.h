// The four score history files and the scores read from them.
#pragma once

#include <string_view>

#include "shell/common/program.h"

namespace records {

inline constexpr std::string_view kMonthCurrent = "MONTHCUR";
inline constexpr std::string_view kMonthBack = "MONTHBAK";
inline constexpr std::string_view kYearCurrent = "YEARCUR";
inline constexpr std::string_view kYearBack = "YEARBAK";

// The average of the first `limit` entries of a history file (0 with none). With `check`, each
// of those lines must hold one score from 0 to 1 (blank lines are skipped): any other is error 5,
// naming the file, the line number and the line.
float ReadScoreFile(std::string_view name, int limit, bool check = false);
// The month and year fields of score_summary from the four files (start-up), checked.
void LoadScoreSummary();

}  // namespace records
