// F2: the daily drill of the current review, oldest verse (slot 10) first.
#include "verses/current_review.h"

#include "common/locations.h"
#include "common/program.h"
#include "common/screen_routines.h"
#include "common/verse_files.h"
#include "common/verse_record.h"
#include "common/verse_table.h"
#include "console/pc/console.h"
#include "records/history_files.h"
#include "records/record_review_result.h"
#include "records/score_records.h"
#include "verses/drill_verse.h"

namespace verses {

// Drills the filled slots one by one and records the score at most once, either on the tenth grade
// or after the loop.
void CurrentReview(const common::Settings& settings, const common::ProgramValues& program,
                   common::VerseTable& verse_table, common::MissLists& miss_lists,
                   records::ScoreSummary& score_summary) {
  using records::ReviewKind;
  console::Width(80);
  console::Color(common::Rounded(settings.current_colour),
                 common::Rounded(settings.background_colour));
  console::Cls();
  console::SetLocation(common::kLocCurrentReview);
  // Has to come before the loop, which reads the slots this fills.
  LoadCurrentReview(verse_table);

  records::ReviewResult result{.kind = ReviewKind::kCurrent};
  for (int slot = 10; slot >= 1; --slot) {
    // An empty slot is passed over without a grade, so a review of seven verses ends with seven
    // graded and is recorded after the loop.
    if (verse_table[slot].reference.empty()) continue;
    const DrillOutcome grade =
        DrillVerse(program, verse_table, miss_lists, slot, ReviewKind::kCurrent);
    // Leaves before CountGrade, which would count a stop as a graded verse. Stopping at the fourth
    // verse still records the three graded before it.
    if (grade == DrillOutcome::kStop) break;
    CountGrade(grade, result);
    // A full review is recorded right after its tenth grade; recording ends the function.
    if (result.graded >= 10) {
      records::RecordReviewResult(result, program, score_summary);
      return;
    }
  }

  console::Locate(1, 1, console::Cursor::kHide);
  // Stopping at the first verse, or having no verses, leaves no score behind.
  if (result.graded != 0) records::RecordReviewResult(result, program, score_summary);
}

}  // namespace verses
