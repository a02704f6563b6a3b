#include "records/history_files.h"

#include <string>

#include "common/locations.h"
#include "console/dos/files.h"
#include "console/pc/console.h"
#include "records/score_records.h"

namespace records {

namespace {

// Refuses a history line that holds no score: one out of range, not a number, or more than one
// item would pass through the averages and the folds. Error 5, naming the line.
void RefuseLine(std::string_view name, int number, const std::string& line) {
  // A long line is named by its start.
  constexpr std::size_t kShown = 40;
  const std::string shown = line.size() > kShown ? line.substr(0, kShown) + "..." : line;
  console::Fail(console::kIllegalFunctionCall, name,
                "line " + std::to_string(number) + " \"" + shown + "\" is not a score from 0 to 1");
}

}  // namespace

ScoreLine ScoreLineOf(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::string_view item = line.substr(first, line.find_last_not_of(" \t") - first + 1);
  const console::NumberScan scan = console::ScanNumber(item);
  if (scan.length != item.size()) return {ScoreLineKind::kNotANumber, 0, item};
  const bool in_range = scan.value >= 0 && scan.value <= 1;
  return {in_range ? ScoreLineKind::kScore : ScoreLineKind::kOutOfRange, scan.value, item};
}

float ReadScoreFile(std::string_view name, int limit, bool check) {
  console::dos::TextFile file(name, console::dos::TextFile::Mode::kInput);
  float sum = 0;
  int count = 0;
  for (int line_number = 1; count < limit && !file.Eof(); ++line_number) {
    if (!check) {
      sum += static_cast<float>(file.ReadNumber());
      ++count;
      continue;
    }
    const std::string line = file.ReadLine();
    const ScoreLine score = ScoreLineOf(line);
    if (score.kind == ScoreLineKind::kBlank) continue;  // blank lines are skipped
    if (score.kind != ScoreLineKind::kScore) {
      RefuseLine(name, line_number, line);
      break;
    }
    sum += static_cast<float>(score.value);
    ++count;
  }
  file.Close();
  return count == 0 ? 0.0f : sum / static_cast<float>(count);
}

void CreateIfMissing(std::string_view name) {
  if (console::dos::FileExists(name)) return;
  console::dos::TextFile created(name, console::dos::TextFile::Mode::kOutput);
  created.Close();
}

namespace {

// A first start finds four empty histories.
float LoadHistory(int location, std::string_view name, int limit) {
  console::SetLocation(location);
  CreateIfMissing(name);
  return ReadScoreFile(name, limit, /*check=*/true);
}

}  // namespace

void LoadScoreSummary(ScoreSummary& score_summary) {
  score_summary.year_current = LoadHistory(common::kLocLoadYearCur, kYearCurrent, kYearEntries);
  score_summary.year_back = LoadHistory(common::kLocLoadYearBak, kYearBack, kYearEntries);
  score_summary.month_current = LoadHistory(common::kLocLoadMonthCur, kMonthCurrent, kMonthEntries);
  score_summary.month_back = LoadHistory(common::kLocLoadMonthBak, kMonthBack, kMonthEntries);
}

}  // namespace records
