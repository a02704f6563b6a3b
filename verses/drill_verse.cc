/*
 * Takes the user through one verse in two halves: a free typing area below the reference, then the
 * verse itself with a question the user answers with a grade. DrillVerse runs the halves in that
 * order and leaves out the second when the first ends with "#". The halves share the screen, so
 * GradeVerse depends on the rows QuoteDrill has laid out. A review passes each grade to
 * CountGrade, which keeps the running counts.
 */
#include "verses/drill_verse.h"

#include <string>

#include "common/locations.h"
#include "common/screen_routines.h"
#include "common/verse_display.h"
#include "common/verse_record.h"
#include "common/verse_table.h"
#include "console/pc/console.h"
#include "records/score_records.h"

namespace verses {
namespace {

constexpr int kTypingRow = 15;
constexpr int kStarRow = 14;
constexpr int kLastRow = 25;
constexpr int kLastColumn = 80;

void MoveCursor(int row, int column) { console::Locate(row, column); }

}  // namespace

TypingEnd QuoteDrill(const common::VerseTable& verse_table, int slot,
                     records::ReviewKind drill_kind) {
  const bool current = drill_kind == records::ReviewKind::kCurrent;
  console::Cls();
  console::Print();
  console::Print(console::Tab{15}, "THE VERSE FOR YOU TO QUOTE IS ", verse_table[slot].reference);
  console::Print();
  console::Print(console::Tab{current ? 15 : 12}, "ENTER BELOW. PRESS ", "\"F10\"",
                 " WHEN YOU ARE FINISHED.");
  console::Print(console::Tab{12}, "IF YOU WISH TO STOP THIS REVIEW PRESS ", "\"#\"", ".");
  console::Locate(kStarRow, 1, console::Cursor::kHide);
  console::Print(std::string(kLastColumn, '*'), console::kStay);
  console::Locate(kTypingRow, 1, console::Cursor::kShow);

  // The typing area is free: the cursor keys move anywhere on the screen without writing, and
  // what is typed is only shown, never kept or compared with the verse.
  for (;;) {
    const console::Key key = console::Inkey();
    // An empty key means that nothing was pressed, so the loop polls again.
    if (key.empty()) continue;
    const int row = console::CursorRow();
    const int column = console::CursorColumn();
    // A key of one byte is a character; a longer one is an extended key, whose scan code is read
    // from its second byte below.
    if (key.size() == 1) {
      // Backspace only steps left, erasing nothing, and stops at column 1 instead of going up a
      // row.
      if (key[0] == '\b') {
        if (column > 1) MoveCursor(row, column - 1);
        continue;
      }
      console::Print(key, console::kStay);
      // A "#" anywhere in the typing ends the review, not only one typed first, so it can't be
      // part of the quoted text.
      if (key[0] == '#') return TypingEnd::kStopped;
      continue;
    }
    switch (static_cast<unsigned char>(key[1])) {
      case console::kScanLeft:
        if (column > 1) MoveCursor(row, column - 1);
        break;
      case console::kScanRight:
        if (column < kLastColumn) MoveCursor(row, column + 1);
        break;
      case console::kScanUp:
        if (row > 1) MoveCursor(row - 1, column);
        break;
      case console::kScanDown:
        if (row < kLastRow) MoveCursor(row + 1, column);
        break;
      case console::kScanHome:
        // Home returns to the start of the typing area, not to the corner of the screen.
        MoveCursor(kTypingRow, 1);
        break;
      case console::ScanOfF(10):
        return TypingEnd::kFinished;
      default:  // every other extended key, other function keys too, does nothing here
        break;
    }
  }
}

DrillOutcome GradeVerse(const common::VerseTable& verse_table, common::MissLists& miss_lists,
                        int slot, records::ReviewKind drill_kind) {
  const bool current = drill_kind == records::ReviewKind::kCurrent;
  // Only the instructions go; whatever was typed in the typing area stays beside the verse.
  for (int row = 2; row <= 5; ++row) {
    console::Locate(row, 1, console::Cursor::kHide);
    // The widest of these rows is the F10 line of the current review: 47 characters from column 15
    // end in column 61, so 63 blanks cover it. Longer instructions would need more.
    console::Print(std::string(63, ' '), console::kStay);
  }
  console::Locate(1, 1, console::Cursor::kHide);
  ShowVerse(verse_table, slot);
  console::Print();
  console::Print();
  console::Locate(console::kKeep, console::kKeep, console::Cursor::kShow);
  console::Print("Please indicate if you quoted the verse (C)orrectly or (I)ncorrectly. ",
                 console::kStay);

  for (;;) {
    const console::Key key = common::WaitForKey();
    if (key == "C" || key == "c") return DrillOutcome::kCorrect;
    // The miss list receives its own copy of the record, so refilling the table later does not
    // change it. Nothing checks for duplicates: a verse missed in two reviews is listed twice.
    if (key == "I" || key == "i") {
      (current ? miss_lists.current_misses : miss_lists.back_misses).push_back(verse_table[slot]);
      return DrillOutcome::kIncorrect;
    }
    console::Beep();
  }
}

DrillOutcome DrillVerse(const common::VerseTable& verse_table, common::MissLists& miss_lists,
                        int slot, records::ReviewKind drill_kind) {
  console::SetLocation(common::kLocDrillVerse);
  if (QuoteDrill(verse_table, slot, drill_kind) == TypingEnd::kStopped) return DrillOutcome::kStop;
  return GradeVerse(verse_table, miss_lists, slot, drill_kind);
}

// Whatever outcome arrives counts as graded, so the caller must leave its loop on kStop first.
// Three correct verses and one incorrect give graded 4 and correct 3.
void CountGrade(DrillOutcome grade, records::ReviewResult& result) {
  ++result.graded;
  if (grade == DrillOutcome::kCorrect) ++result.correct;
}

}  // namespace verses
