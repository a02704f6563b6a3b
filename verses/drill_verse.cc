#include "verses/drill_verse.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/locations.h"
#include "common/program.h"
#include "common/screen_routines.h"
#include "common/verse_display.h"
#include "common/verse_record.h"
#include "common/verse_table.h"
#include "console/pc/console.h"
#include "records/score_records.h"
#include "verses/word_comparison.h"

namespace verses {
namespace {

constexpr int kTypingRow = 15;
constexpr int kStarRow = 14;
constexpr int kLastRow = 25;
constexpr int kLastColumn = 80;
// The comparison's summary: below the grading question of any verse block, above the asterisks.
constexpr int kSummaryRow = 12;

void MoveCursor(int row, int column) { console::Locate(row, column); }

// What the typing area shows, rows 15 to 25 read as one text, row after row: a word the typing
// wrapped from the end of one row to the start of the next is one word.
std::string ReadTypingArea() {
  std::string typed;
  for (int row = kTypingRow; row <= kLastRow; ++row) {
    for (int column = 1; column <= kLastColumn; ++column)
      typed += static_cast<char>(console::ScreenCell(row, column).ch);
  }
  return typed;
}

bool Shows(int row, int column, char byte) {
  return console::ScreenCell(row, column).ch == static_cast<std::uint8_t>(byte);
}

// Marks a cell by its colours alone: in mono reverse video (normal video on a screen in reverse);
// in colour yellow on black, a background the colour dialog never offers (black on grey where a
// cell is on black already).
void Mark(int row, int column, bool mono) {
  const console::ShownCell cell = console::ScreenCell(row, column);
  if (mono) {
    console::PaintCell(row, column, cell.foreground, cell.background == 7 ? 0 : 7);
  } else if (cell.background == 0) {
    console::PaintCell(row, column, 0, 7);
  } else {
    console::PaintCell(row, column, 14, 0);
  }
}

// Marks the verse's words the typing missed where ShowVerse drew them from row 1. Every byte of
// the shown lines is looked for in its cell: a cell that shows another means a control byte of
// the text laid out what follows otherwise, and nothing from there on is marked.
void MarkMissedWords(std::string_view text, const std::vector<WordSpan>& missed, bool mono) {
  auto word = missed.begin();
  int row = 1 + common::kVerseTextRow;
  for (const common::VerseLineSpan& line : common::BreakVerseSpans(text)) {
    for (std::size_t k = 0; k < line.count; ++k) {
      const std::size_t at = line.first + k;
      const int column = static_cast<int>(k) + 1;
      if (!Shows(row, column, text[at])) return;
      while (word != missed.end() && word->end <= at) ++word;
      if (word != missed.end() && word->begin <= at) Mark(row, column, mono);
    }
    ++row;
  }
}

// Marks the typed words that are not the verse's in the typing area, each cell while it still
// shows what was read from it.
void MarkExtraWords(std::string_view typed, const std::vector<WordSpan>& extra, bool mono) {
  for (const WordSpan& word : extra) {
    for (std::size_t at = word.begin; at < word.end; ++at) {
      const int row = kTypingRow + static_cast<int>(at / kLastColumn);
      const int column = static_cast<int>(at % kLastColumn) + 1;
      if (Shows(row, column, typed[at])) Mark(row, column, mono);
    }
  }
}

// The comparison on the grading screen: the marks, and the summary on its row, which the drill
// leaves empty; the cursor stays behind the question. A verse not shown is compared with nothing.
void ShowComparison(std::string_view typed, const common::VerseRecord& verse, bool mono) {
  if (common::IsEmptySlot(verse)) return;
  const WordComparison comparison = CompareWords(typed, verse.text);
  MarkMissedWords(verse.text, comparison.missed, mono);
  MarkExtraWords(typed, comparison.extra, mono);
  const int row = console::CursorRow(), column = console::CursorColumn();
  if (row >= kSummaryRow) return;  // a block pushed down by a long topic or reference
  std::string summary = ComparisonSummary(comparison);
  summary.resize(kLastColumn, ' ');  // over anything typed on the row
  console::Locate(kSummaryRow, 1, console::Cursor::kHide);
  console::Print(summary, console::kStay);
  console::Locate(row, column, console::Cursor::kShow);
}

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
  // what is typed is only shown, never kept (the comparison reads it back from the screen).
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

DrillOutcome GradeVerse(const common::ProgramValues& program, const common::VerseTable& verse_table,
                        common::MissLists& miss_lists, int slot, records::ReviewKind drill_kind) {
  const bool current = drill_kind == records::ReviewKind::kCurrent;
  // The typing area is read before the verse is drawn, as the user left it.
  const std::string typed = program.compare ? ReadTypingArea() : std::string();
  // Only the instructions go; whatever was typed in the typing area stays beside the verse.
  for (int row = 2; row <= 5; ++row) {
    console::Locate(row, 1, console::Cursor::kHide);
    console::Print(std::string(63, ' '), console::kStay);
  }
  console::Locate(1, 1, console::Cursor::kHide);
  ShowVerse(verse_table, slot);
  console::Print();
  console::Print();
  console::Locate(console::kKeep, console::kKeep, console::Cursor::kShow);
  console::Print("Please indicate if you quoted the verse (C)orrectly or (I)ncorrectly. ",
                 console::kStay);
  if (program.compare) ShowComparison(typed, verse_table[slot], program.column_count == 80);

  for (;;) {
    const console::Key key = common::WaitForKey();
    if (key == "C" || key == "c") return DrillOutcome::kCorrect;
    if (key == "I" || key == "i") {
      (current ? miss_lists.current_misses : miss_lists.back_misses).push_back(verse_table[slot]);
      return DrillOutcome::kIncorrect;
    }
    console::Beep();
  }
}

DrillOutcome DrillVerse(const common::ProgramValues& program, const common::VerseTable& verse_table,
                        common::MissLists& miss_lists, int slot, records::ReviewKind drill_kind) {
  console::SetLocation(common::kLocDrillVerse);
  if (QuoteDrill(verse_table, slot, drill_kind) == TypingEnd::kStopped) return DrillOutcome::kStop;
  return GradeVerse(program, verse_table, miss_lists, slot, drill_kind);
}

// Whatever outcome arrives counts as graded, so the caller must leave its loop on kStop first.
// Three correct verses and one incorrect give graded 4 and correct 3.
void CountGrade(DrillOutcome grade, records::ReviewResult& result) {
  ++result.graded;
  if (grade == DrillOutcome::kCorrect) ++result.correct;
}

}  // namespace verses
