/*
 * Walks the user through the verses missed in this run and prints those asked for. The two entry
 * points at the end only choose the kind of review; ReviewMisses turns it into a list and a
 * colour, then shows one verse per screen until the list is done. Each miss passes through slot 1
 * of the shared verse table, because showing and printing work on a slot, so what that slot held
 * before is overwritten. The lists themselves are only read; the one thing changed in them is the
 * flag for the printed heading.
 */
#include "verses/review_misses.h"

#include <cstddef>
#include <string>
#include <vector>

#include "common/locations.h"
#include "common/program.h"
#include "common/screen_routines.h"
#include "common/verse_display.h"
#include "common/verse_record.h"
#include "common/verse_table.h"
#include "console/pc/console.h"
#include "records/score_records.h"

namespace verses {

namespace {

// The slot each miss is copied into for showing and printing. The lists keep every miss of the
// run, more than the table has slots, so the misses are taken from the list one at a time.
constexpr int kMissSlot = 1;

void NoMisses(const common::ProgramValues& program, bool current) {
  console::Beep();
  // ReviewMisses has already set width 80; the notice goes back to the configured width, which its
  // margin belongs to.
  console::Width(program.column_count);
  const int column = program.left_margin + 2;
  const char* const lines[3][2] = {
      {"YOU MUST ENTER THE CURRENT REVIEW", "YOU MUST ENTER THE BACK REVIEW"},
      {"(OPTION F2) AND MISS A VERSE FIRST", "(OPTION F3) AND MISS A VERSE FIRST"},
      {"BEFORE OPTION F5 CAN BE OF HELP!", "BEFORE OPTION F6 CAN BE OF HELP!"},
  };
  for (int i = 0; i < 3; ++i) {
    console::Locate(12 + i, column, console::Cursor::kHide);
    console::Print(lines[i][current ? 0 : 1]);
  }
  common::PressAnyKey(program);
}

void ShowMissBox() {
  // 59 is the length of both text lines below, so the box closes evenly, from column 8 to column
  // 66.
  const std::string stars(59, '*');
  console::Locate(18, 8);
  console::Print(stars);
  console::Locate(19, 8);
  console::Print("*   After reviewing verse, please hit RETURN to proceed.  *");
  console::Locate(20, 8);
  console::Print("*         If you want the verse printed, hit ", "\"P\"", ".         *");
  console::Locate(21, 8);
  console::Print(stars);
}

}  // namespace

void PrintMissedVerse(const common::Settings& settings, const common::ProgramValues& program,
                      const common::VerseTable& verse_table, common::MissLists& miss_lists,
                      int slot) {
  console::SetLocation(common::kLocPrintMissedVerse);
  // The flag travels with the miss lists, so F5 and F6 share one heading: printing from one and
  // then the other does not repeat it.
  if (!miss_lists.missed_heading_printed) {
    // The day without its leading zero: "05" gives "03/5/1986".
    const std::string day = std::to_string(static_cast<long long>(console::Val(program.today_day)));
    console::LPrint(console::Tab{14}, " THIS IS A LISTING OF THE ", "VERSES MISSED ON ",
                    program.today_month, "/", day, "/", settings.working_year, ".");
    console::LPrint("   REMEMBER, MEMORIZE SCRIPTURE, DON'T COLLECT VERSE CARDS!  SEEK THE LORD.");
    console::LPrint();
    console::LPrint();
    miss_lists.missed_heading_printed = true;
  }
  PrintVerse(settings, verse_table, slot);
}

void ReviewMisses(const common::Settings& settings, const common::ProgramValues& program,
                  common::VerseTable& verse_table, common::MissLists& miss_lists,
                  records::ReviewKind miss_kind) {
  // Any kind other than kCurrent is handled as the back review.
  const bool current = miss_kind == records::ReviewKind::kCurrent;
  console::Width(80);
  console::Color(common::Rounded(current ? settings.current_colour : settings.back_colour),
                 common::Rounded(settings.background_colour));
  console::Cls();
  console::SetLocation(common::kLocReviewMisses);

  const std::vector<common::VerseRecord>& misses =
      current ? miss_lists.current_misses : miss_lists.back_misses;
  // Tested after the screen is cleared, so the notice stands alone on it.
  if (misses.empty()) {
    NoMisses(program, current);
    return;
  }
  // The list is not changed while it is shown; an index keeps the order oldest first.
  for (std::size_t i = 0; i < misses.size(); ++i) {
    verse_table[kMissSlot] = misses[i];
    console::Locate(5, 1, console::Cursor::kHide);
    ShowVerse(verse_table, kMissSlot);
    ShowMissBox();
    // RETURN moves on, P prints and moves on, and any other key beeps and waits again. Both breaks
    // leave only this loop, so there is no way out before the last miss.
    for (;;) {
      const console::Key key = common::WaitForKey();
      if (key == "\r") break;
      if (key == "P" || key == "p") {
        // Printing leaves other_colour in force for the verses that follow.
        PrintMissedVerse(settings, program, verse_table, miss_lists, kMissSlot);
        // PrintMissedVerse set a location of its own, so this one is set again.
        console::SetLocation(common::kLocReviewMisses);
        break;
      }
      console::Beep();
    }
    console::Cls();
  }
}

void ReviewCurrentMisses(const common::Settings& settings, const common::ProgramValues& program,
                         common::VerseTable& verse_table, common::MissLists& miss_lists) {
  // Overloads the menu function of the same name that takes no arguments.
  ReviewMisses(settings, program, verse_table, miss_lists, records::ReviewKind::kCurrent);
}
void ReviewBackMisses(const common::Settings& settings, const common::ProgramValues& program,
                      common::VerseTable& verse_table, common::MissLists& miss_lists) {
  ReviewMisses(settings, program, verse_table, miss_lists, records::ReviewKind::kBack);
}

}  // namespace verses
