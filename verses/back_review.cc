// F3: the daily drill of today's slice of the back review file.
#include "verses/back_review.h"

#include <cstdint>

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
namespace {

void NotEnoughVerses(const common::ProgramValues& program) {
  console::Color(15, 0);
  console::Cls();
  console::Locate(12, 1, console::Cursor::kHide);
  // The double blanks place the line breaks between words on an 80-column screen.
  console::Print(
      "Currently, there are not enough verses in the Back Review.  You may wait until  you have "
      "enough verses or you may change the number of verses you wish to reviewby selecting no.7 "
      "on the main menu.");
  console::Print();
  console::Print(
      "If you have added enough verses during this running of the program, re-run the  program "
      "and it will now recognise that there are enough verses.");
  common::PressAnyKey(program);
}

}  // namespace

void BackReview(const common::Settings& settings, const common::ProgramValues& program,
                common::VerseTable& verse_table, common::MissLists& miss_lists,
                records::ScoreSummary& score_summary) {
  using records::ReviewKind;
  console::Width(80);
  const int count = settings.back_review_count;
  if (count - 1 > program.back_review_last) {
    NotEnoughVerses(program);
    return;
  }
  console::Color(common::Rounded(settings.back_colour),
                 common::Rounded(settings.background_colour));
  console::Cls();

  // One record more than is drilled: it makes up for a blank record inside the slice. With a
  // slice of 40 it lands in the spare slot.
  console::SetLocation(common::kLocBackReview);
  bool blank_in_slice = false;
  for (int slot = 1; slot <= count + 1; ++slot) {
    verse_table[slot] =
        common::ReadBackRecord(settings.back_review_file, settings.back_review_start + slot - 1);
    if (slot <= count && IsBlankRecord(verse_table[slot])) blank_in_slice = true;
  }
  const int last = blank_in_slice ? count + 1 : count;

  records::ReviewResult result{.kind = ReviewKind::kBack};
  for (int slot = 1; slot <= last; ++slot) {
    if (IsBlankRecord(verse_table[slot])) continue;
    const DrillOutcome grade =
        DrillVerse(program, verse_table, miss_lists, slot, ReviewKind::kBack);
    if (grade == DrillOutcome::kStop) break;
    CountGrade(grade, result);
  }

  console::Locate(1, 1, console::Cursor::kHide);
  if (result.graded != 0) records::RecordReviewResult(result, program, score_summary);
}

}  // namespace verses
