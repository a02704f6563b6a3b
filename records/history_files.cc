#include "records/history_files.h"

#include "console/dos/files.h"
#include "console/pc/console.h"
#include "shell/common/locations.h"

namespace records {

float ReadScoreFile(std::string_view name, int limit) {
  // Opened at the caller's location: at start-up the error handler tells the four files apart
  // by it and creates a missing one before the opening is tried again.
  console::TextFile file(name, console::TextFile::Mode::kInput);
  float sum = 0;
  int count = 0;
  while (count < limit && !file.Eof()) {
    sum += static_cast<float>(file.ReadNumber());
    ++count;
  }
  file.Close();
  return count == 0 ? 0.0f : sum / static_cast<float>(count);
}

void LoadScoreSummary() {
  console::SetLocation(shell::kLocLoadYearCur);
  score_summary.year_current = ReadScoreFile(kYearCurrent, 12);
  console::SetLocation(shell::kLocLoadYearBak);
  score_summary.year_back = ReadScoreFile(kYearBack, 12);
  console::SetLocation(shell::kLocLoadMonthCur);
  score_summary.month_current = ReadScoreFile(kMonthCurrent, 100);
  console::SetLocation(shell::kLocLoadMonthBak);
  score_summary.month_back = ReadScoreFile(kMonthBack, 100);
}

}  // namespace records
