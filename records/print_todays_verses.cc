// F8: today's verses on the printer — the current review, today's back review slice, or both —
// from a small menu with function keys of its own.
#include "records/print_todays_verses.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "common/locations.h"
#include "common/program.h"
#include "common/screen_routines.h"
#include "common/verse_display.h"
#include "common/verse_files.h"
#include "common/verse_record.h"
#include "common/verse_table.h"
#include "console/pc/console.h"

namespace records {
namespace {

void PrintHeading(std::string_view title) {
  console::SetLocation(common::kLocPrintHeading);
  console::LPrint("****", " THIS IS A LISTING OF THE ", title, console::Date(), " ****");
  console::LPrint();
  console::LPrint();
}

void PrintFormFeed() {
  console::SetLocation(common::kLocPrintFormFeed);
  console::LPrint("\f");
}

// Today's back review slice: the records the back review drills, and the one after them.
void PrintBackReview(common::Settings& settings, common::VerseTable& verse_table) {
  PrintHeading("BACK REVIEW ON ");
  console::SetLocation(common::kLocMeasureTodaysBack);
  const std::int64_t record_count = common::BackRecordCount(settings);
  // The slice starts again at the first record; the back review of this run starts there too.
  if (record_count <= settings.back_review_start) settings.back_review_start = 1;
  const int count = settings.back_review_count;
  if (count > record_count) return;  // the heading alone, without a form feed

  // With a slice of 40 the 41st record lands in the table's spare slot.
  for (int slot = 1; slot <= count + 1; ++slot) {
    verse_table[slot] =
        common::ReadBackRecord(settings.back_review_file, settings.back_review_start + slot - 1);
  }
  for (int slot = 1; slot <= count + 1; ++slot) common::PrintVerse(settings, verse_table, slot);
  PrintFormFeed();
}

// The current review, oldest verse (slot 10) first; with `both`, today's back review after it.
void PrintCurrentReview(common::Settings& settings, common::VerseTable& verse_table, bool both) {
  PrintHeading("CURRENT REVIEW ON ");
  common::LoadCurrentReview(verse_table);
  for (int slot = 10; slot >= 1; --slot) common::PrintVerse(settings, verse_table, slot);
  PrintFormFeed();
  if (both) PrintBackReview(settings, verse_table);
}

void DrawMenu(const common::Settings& settings, const common::ProgramValues& program) {
  const int margin = program.left_margin;
  console::Width(program.column_count);
  console::Color(settings.other_colour, common::Rounded(settings.background_colour));
  console::Cls();

  console::Locate(5, 5 + margin, console::Cursor::kHide);
  console::Print("PLEASE MAKE YOUR SELECTION");
  console::Locate(10, 3 + margin);
  console::Print("F1) PRINTOUT OF CURRENT REVIEW");
  console::Locate(12, 3 + margin);
  console::Print("F2) PRINTOUT OF TODAY'S BACK REVIEW");
  console::Locate(14, 3 + margin);
  console::Print("F3) PRINTOUT OF BOTH");
  console::Locate(16, 3 + margin);
  console::Print("F10) RETURN TO MAIN MENU");
}

}  // namespace

void PrintTodaysVerses(common::Settings& settings, const common::ProgramValues& program,
                       common::VerseTable& verse_table) {
  // The menu's four keys, bound while it runs; on leaving, the keys are off and bound to the
  // main menu's functions again.
  bool leave = false;
  const console::ScopedKeyBinding current(
      1, [&settings, &verse_table] { PrintCurrentReview(settings, verse_table, /*both=*/false); });
  const console::ScopedKeyBinding back(
      2, [&settings, &verse_table] { PrintBackReview(settings, verse_table); });
  const console::ScopedKeyBinding both(
      3, [&settings, &verse_table] { PrintCurrentReview(settings, verse_table, /*both=*/true); });
  const console::ScopedKeyBinding back_to_menu(10, [&leave] { leave = true; });
  while (!leave) {
    console::SetLocation(common::kLocPrintTodaysVerses);
    DrawMenu(settings, program);
    for (int n : {1, 2, 3, 10}) console::KeyOn(n);
    // Every key read here is dropped; F4 to F9 are off and arrive as keys too.
    do {
      console::Inkey();
    } while (!console::RunFiredBinding());
  }
}

}  // namespace records
