#include "records/history_files.h"

#include <optional>
#include <string>

#include "console/dos/files.h"
#include "console/pc/console.h"
#include "shell/common/locations.h"

namespace records {

namespace {

// The score a history line holds: one number from 0 to 1, blanks around it allowed. Anything
// else (a number out of range, not a number, more than one item) was never written by the program
// and would pass through the averages and the folds: it is refused, naming the line.
std::optional<float> ScoreOfLine(std::string_view name, int number, const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t");
  const std::size_t last = line.find_last_not_of(" \t");
  const std::string item = line.substr(first, last - first + 1);
  const console::NumberScan scan = console::ScanNumber(item);
  if (scan.length == item.size() && scan.value >= 0 && scan.value <= 1)
    return static_cast<float>(scan.value);
  // A long line is named by its start.
  constexpr std::size_t kShown = 40;
  const std::string shown = line.size() > kShown ? line.substr(0, kShown) + "..." : line;
  console::Fail(console::kIllegalFunctionCall, name,
                "line " + std::to_string(number) + " \"" + shown + "\" is not a score from 0 to 1");
  return std::nullopt;
}

}  // namespace

float ReadScoreFile(std::string_view name, int limit, bool check) {
  // Opened at the caller's location: at start-up the error handler tells the four files apart
  // by it and creates a missing one before the opening is tried again.
  console::TextFile file(name, console::TextFile::Mode::kInput);
  float sum = 0;
  int count = 0;
  for (int line_number = 1; count < limit && !file.Eof(); ++line_number) {
    if (!check) {
      sum += static_cast<float>(file.ReadNumber());
      ++count;
      continue;
    }
    const std::string line = file.ReadLine();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;  // blank lines are skipped
    const std::optional<float> score = ScoreOfLine(name, line_number, line);
    if (!score) break;
    sum += *score;
    ++count;
  }
  file.Close();
  return count == 0 ? 0.0f : sum / static_cast<float>(count);
}

void LoadScoreSummary() {
  console::SetLocation(shell::kLocLoadYearCur);
  score_summary.year_current = ReadScoreFile(kYearCurrent, 12, /*check=*/true);
  console::SetLocation(shell::kLocLoadYearBak);
  score_summary.year_back = ReadScoreFile(kYearBack, 12, /*check=*/true);
  console::SetLocation(shell::kLocLoadMonthCur);
  score_summary.month_current = ReadScoreFile(kMonthCurrent, 100, /*check=*/true);
  console::SetLocation(shell::kLocLoadMonthBak);
  score_summary.month_back = ReadScoreFile(kMonthBack, 100, /*check=*/true);
}

}  // namespace records
