// Recording the score of a finished drill, and the month and year folds.
#include "records/record_review_result.h"

#include <optional>
#include <string_view>

#include "common/locations.h"
#include "common/program.h"
#include "console/dos/files.h"
#include "console/dos/journal.h"
#include "console/pc/console.h"
#include "records/history_files.h"
#include "records/score_records.h"

namespace records {
namespace {

void AppendScore(std::string_view name, float score) {
  console::dos::TextFile file(name, console::dos::TextFile::Mode::kAppend);
  file.Write(score);
  file.Close();
}

}  // namespace

void RecordReviewResult(const ReviewResult& result, const common::ProgramValues& program,
                        ScoreSummary& score_summary) {
  const bool current = result.kind == ReviewKind::kCurrent;
  // A drill that graded nothing has no score: nothing is recorded, no file is touched.
  if (result.graded <= 0) return;
  const std::string_view month_file = current ? kMonthCurrent : kMonthBack;
  const std::string_view year_file = current ? kYearCurrent : kYearBack;
  float& day_score = current ? score_summary.day_current : score_summary.day_back;
  float& month_score = current ? score_summary.month_current : score_summary.month_back;
  float& year_score = current ? score_summary.year_current : score_summary.year_back;

  // The score is the fraction itself, in single precision: neither scaled nor rounded.
  const float score = static_cast<float>(result.correct) / static_cast<float>(result.graded);
  day_score = score;

  console::SetLocation(common::kLocAppendScore);
  AppendScore(month_file, score);

  console::SetLocation(common::kLocReadScoreFile);
  month_score = ReadScoreFile(month_file, kMonthEntries);

  // The month's average reaches the year file before the month file goes, so that a failure
  // between the two can never lose the month; with the year file's deletion at the year's end
  // one operation, so that none counts it twice or carries it into the next year.
  std::optional<console::dos::Journal> fold;
  if (program.month_ends_today) {
    fold.emplace();
    console::SetLocation(common::kLocFoldMonth);
    AppendScore(year_file, month_score);
    console::SetLocation(common::kLocDeleteMonth);
    console::dos::Kill(month_file);
  }

  console::SetLocation(common::kLocCreateYear);
  CreateIfMissing(year_file);
  console::SetLocation(common::kLocReadYearAfterFold);
  year_score = ReadScoreFile(year_file, kYearEntries);

  // The averages in memory keep the values read before the deletions: the profile goes on
  // showing the finished month and year for the rest of the run.
  if (program.year_ends_today) {
    console::SetLocation(common::kLocDeleteYear);
    console::dos::Kill(year_file);
  }
  if (fold) fold->Commit();
}

}  // namespace records
