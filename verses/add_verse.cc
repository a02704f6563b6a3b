// F1: adding a verse to the current review, typed or taken from the seed set with "NEXT".
#include "verses/add_verse.h"

#include <cstddef>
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
#include "verses/seed_next_verse.h"

namespace verses {

namespace {

constexpr std::string_view kStopMarker =
    "\xDD"
    "STOP";  // 221: a left half block
constexpr std::string_view kTooLong = "Sorry, the maximum number of characters you may enter is ";

void ShowAt(int row, int column, std::string_view text) {
  console::Locate(row, column, console::Cursor::kHide);
  console::Print(text, console::kStay);
}

// Overwrites rows first to last with blanks, the cursor hidden.
void ClearRows(int first, int last) {
  const std::string blanks(80, ' ');
  for (int row = first; row <= last; ++row) ShowAt(row, 1, blanks);
}

// The refusal of an answer over its limit; the cursor is on the line below the answer.
void RefuseTooLong(const common::ProgramValues& program, int limit) {
  console::Print(kTooLong, std::to_string(limit) + ".");
  console::Beep();
  common::PressAnyKey(program);
}

void DrawEntryScreen() {
  console::Cls();
  ShowAt(25, 8, "To return to the main menu hit `#' then RETURN.");
  ShowAt(1, 1, "NEVER USE QUOTATION MARKS--USE AN APOSTROPHE INSTEAD.");
  ShowAt(2, 48, kStopMarker);
}

std::string ReadAnswer(int row, std::string_view prompt) {
  console::Locate(row, 1, console::Cursor::kShow);
  return console::LineInput(prompt);
}

// Asks for the reference until it has 1 to 16 characters. A refused answer clears rows 3 and
// 4 (the topic stays); an empty one is refused with the beep alone.
std::string AskReference(const common::ProgramValues& program) {
  for (;;) {
    ShowAt(3, 64, kStopMarker);
    std::string reference = ReadAnswer(3, "Enter REFERENCE and VERSION, and PRESS ENTER:  ");
    if (reference.size() > static_cast<std::size_t>(common::kReferenceWidth)) {
      RefuseTooLong(program, common::kReferenceWidth);
    } else if (reference.empty()) {
      console::Beep();
    } else {
      return reference;
    }
    ClearRows(3, 4);
  }
}

std::string AskText(const common::ProgramValues& program) {
  for (;;) {
    ShowAt(7, 16, kStopMarker);
    std::string text = ReadAnswer(4, "Enter VERSE, and press ENTER:  ");
    if (text.size() <= static_cast<std::size_t>(common::kTextWidth)) return text;
    RefuseTooLong(program, common::kTextWidth);
    ClearRows(4, 11);
  }
}

// Double quotes would break the quoted fields of CURFILE.DTA.
void ReplaceQuotes(common::VerseRecord& verse) {
  for (std::string* field : {&verse.topic, &verse.reference, &verse.text}) {
    for (char& c : *field) {
      if (c == '"') c = '\'';
    }
  }
}

// Shows slot 0 for confirmation; true when the space bar accepts it, false for (I)ncorrect.
bool Confirmed(const common::VerseTable& verse_table) {
  console::Cls();
  console::Locate(1, 1);
  ShowVerse(verse_table, 0);
  console::Locate(console::kKeep, console::kKeep, console::Cursor::kShow);
  console::Print();
  console::Print(
      "If your entry is correct, PRESS the SPACE BAR and your NEW VERSE will be added  to your "
      "CURRENT REVIEW file.  Otherwise, hit (I)ncorrect and enter again. ",
      console::kStay);
  for (;;) {
    const console::Key key = common::WaitForKey();
    if (key == "I" || key == "i") return false;
    if (key == " ") return true;
    console::Beep();
  }
}

enum class Entry { kAccepted, kLeave };

// The entry screen and the confirmation, over and over until a verse is accepted or "#" is
// typed as the topic.
Entry EnterVerse(const common::Settings& settings, common::ProgramValues& program,
                 common::VerseTable& verse_table) {
  for (;;) {
    DrawEntryScreen();
    common::VerseRecord& verse = verse_table[0];
    verse.topic = ReadAnswer(2, "Enter TOPIC, and press ENTER:  ");
    if (verse.topic == "#") {
      SaveCurrentReview(verse_table, 1);  // the current review as loaded, unchanged
      return Entry::kLeave;
    }
    if (verse.topic == "NEXT") {
      if (!SeedNextVerse(settings, program, verse_table)) continue;
    } else {
      if (verse.topic.size() > static_cast<std::size_t>(common::kTopicWidth)) {
        RefuseTooLong(program, common::kTopicWidth);
        continue;
      }
      if (verse.topic.empty()) {
        // Refused like a topic over its limit, without the message: a verse without a topic
        // would be lost when it leaves the current review.
        console::Beep();
        continue;
      }
      verse.reference = AskReference(program);
      verse.text = AskText(program);
      ReplaceQuotes(verse);
    }
    if (Confirmed(verse_table)) return Entry::kAccepted;
  }
}

}  // namespace

void AddVerse(const common::Settings& settings, common::ProgramValues& program,
              common::VerseTable& verse_table) {
  for (;;) {
    console::SetLocation(common::kLocAddVerse);
    console::Width(80);
    console::Color(settings.other_colour, common::Rounded(settings.background_colour));
    LoadCurrentReview(verse_table);
    if (EnterVerse(settings, program, verse_table) == Entry::kLeave) return;
    PushNewVerse(settings, verse_table);
    console::Print();
  }
}

}  // namespace verses
