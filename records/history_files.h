// The four score history files and the scores read from them.
#pragma once

#include <string_view>

#include "common/data_files.h"
#include "common/program.h"
#include "records/score_records.h"

namespace records {

inline constexpr std::string_view kMonthCurrent = common::kMonthCurrentFile;
inline constexpr std::string_view kMonthBack = common::kMonthBackFile;
inline constexpr std::string_view kYearCurrent = common::kYearCurrentFile;
inline constexpr std::string_view kYearBack = common::kYearBackFile;
// The entries of a month file and of a year file that its average is taken from: a month's
// days at most, and a year's months, with room to spare.
inline constexpr int kMonthEntries = 100;
inline constexpr int kYearEntries = 12;

// What one line of a history file holds. A score is one number from 0 to 1 with blanks and tabs
// around it; anything else was never written by the program.
enum class ScoreLineKind { kBlank, kScore, kNotANumber, kOutOfRange };
struct ScoreLine {
  ScoreLineKind kind = ScoreLineKind::kBlank;
  double value = 0;       // the number, for kScore and kOutOfRange
  std::string_view item;  // the line without the blanks around it (a part of the line given)
};
ScoreLine ScoreLineOf(std::string_view line);

// The average of the first `limit` entries of a history file (0 with none). With `check`, each
// of those lines must hold one score from 0 to 1 (blank lines are skipped): any other is error 5,
// naming the file, the line number and the line.
float ReadScoreFile(std::string_view name, int limit, bool check = false);

// Creates the history file `name` empty (the end-of-file byte alone) when it does not exist yet:
// it then counts as having no entries.
void CreateIfMissing(std::string_view name);
// The month and year fields of score_summary from the four files (start-up), checked. A file
// that does not exist is created empty first and yields 0.
void LoadScoreSummary(ScoreSummary& score_summary);

}  // namespace records
