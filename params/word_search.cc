// F9: a key word looked for in the topics, references or texts of the back review file; each
// match shown, and printed on request or all in one pass.
//
// The file is read in blocks of 40 records into slots 1 to 40 of the verse table, opening and
// closing it once a block; nothing else is held, whatever the size of the file.
#include "params/word_search.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/locations.h"
#include "common/program.h"
#include "common/screen_routines.h"
#include "common/verse_display.h"
#include "common/verse_record.h"
#include "common/verse_table.h"
#include "console/dos/files.h"
#include "console/pc/console.h"

namespace params {
namespace {

constexpr int kBlockRecords = 40;
constexpr int kSearchingColour = 22;  // brown, blinking

enum class SearchField { kTopic, kReference, kText };

std::string& FieldOf(common::VerseRecord& verse, SearchField field) {
  switch (field) {
    case SearchField::kTopic:
      return verse.topic;
    case SearchField::kReference:
      return verse.reference;
    case SearchField::kText:
      return verse.text;
  }
  return verse.text;
}

void OtherColours(const common::Settings& settings) {
  console::Color(settings.other_colour, common::Rounded(settings.background_colour));
}

// The SEARCHING screen, shown after every record. `shown` says it stands on the screen as it
// was drawn, nothing drawn since: drawing it over itself would change nothing, so it is drawn
// only after a match (or before the first record). The colours are set before the screen is
// cleared, so it looks the same after a match.
void ShowSearching(const common::ProgramValues& program, bool& shown) {
  if (shown) return;
  shown = true;
  console::Color(kSearchingColour, 0, 0);
  console::Cls();
  console::Width(program.column_count);
  console::Locate(12, program.left_margin + 15, console::Cursor::kHide);
  console::Print("SEARCHING");
}

SearchField AskField() {
  for (;;) {
    console::Locate(14, 1, console::Cursor::kShow);
    console::Print("SEARCH (T)opic, (R)eference, or (V)erse? ", console::kStay);
    const console::Key key = common::WaitForKey();
    console::Print(key);
    if (key == "T" || key == "t") return SearchField::kTopic;
    if (key == "R" || key == "r") return SearchField::kReference;
    if (key == "V" || key == "v") return SearchField::kText;
    console::Locate(14, 1, console::Cursor::kHide);
    console::Beep();
    console::Print(std::string(40, ' '));
  }
}

// Reads records first, first + 1, ... (at most 40, none past `last`) into slots 1 up. Returns
// how many were read; `end` is set when a record past `last` came up. The SEARCHING screen is
// shown while the file is open.
int ReadBlock(const common::Settings& settings, const common::ProgramValues& program,
              common::VerseTable& verse_table, std::int64_t first, std::int64_t last, bool& end,
              bool& searching_shown) {
  console::SetLocation(common::kLocSearchBlock);
  console::dos::RecordFile file(settings.back_review_file);
  ShowSearching(program, searching_shown);
  int n = 0;
  if (!file.IsOpen()) {
    end = true;
    return 0;
  }
  std::string bytes;
  for (std::int64_t r = first; r < first + kBlockRecords; ++r) {
    if (r > last) {
      end = true;
      break;
    }
    file.Get(r, bytes);
    // Assigned into the slot's own strings, which keep their capacity from block to block.
    common::VerseRecord& slot = verse_table[++n];
    slot.topic.assign(bytes, 0, common::kTopicWidth);
    slot.reference.assign(bytes, common::kTopicWidth, common::kReferenceWidth);
    slot.text.assign(bytes, common::kTopicWidth + common::kReferenceWidth, common::kTextWidth);
  }
  file.Close();
  return n;
}

enum class MatchChoice { kGoOn, kEnd };

void PrintMatch(const common::Settings& settings, const common::VerseTable& verse_table, int slot) {
  console::SetLocation(common::kLocPrintMatch);
  common::PrintVerse(settings, verse_table, slot);
}

MatchChoice HandleMatch(const common::Settings& settings, const common::VerseTable& verse_table,
                        int slot, SearchField field, bool print_all) {
  console::Width(80);
  OtherColours(settings);
  console::Cls();
  common::ShowVerse(verse_table, slot);
  if (print_all) {
    PrintMatch(settings, verse_table, slot);
    return MatchChoice::kGoOn;
  }
  console::Locate(18, 25, console::Cursor::kHide);
  console::Print("Hit P to PRINT the verse");
  console::Locate(20, 25);
  console::Print("Hit RETURN to GO TO THE NEXT verse");
  console::Locate(22, 25);
  console::Print("Hit E to END SEARCH");
  for (;;) {
    const console::Key key = common::WaitForKey();
    if (key == "P" || key == "p") {
      PrintMatch(settings, verse_table, slot);
      return MatchChoice::kGoOn;
    }
    if (key == "\r") return MatchChoice::kGoOn;
    if (key == "E" || key == "e") return MatchChoice::kEnd;
    if (field == SearchField::kReference) return MatchChoice::kGoOn;
    console::Beep();
  }
}

// The key centred on the 40-column layout; a key too long to centre starts in column 1.
int KeyColumn(const common::ProgramValues& program, const std::string& key) {
  const int margin = program.left_margin;
  const double c = console::RoundHalfAway((40.0 - static_cast<double>(key.size())) / 2);
  const double column = c - 1 + margin;
  return column < 1 ? 1 : static_cast<int>(column);
}

void ShowCompletion(const common::Settings& settings, const common::ProgramValues& program,
                    const std::string& key, SearchField field) {
  const int margin = program.left_margin;
  console::Width(program.column_count);
  console::Color(settings.other_colour, common::Rounded(settings.background_colour), 0);
  console::Cls();
  console::Locate(1, margin + 8, console::Cursor::kHide);
  console::Print("The Search for the word");
  console::Locate(4, KeyColumn(program, key));
  console::Print(key);
  console::Locate(7, margin + 15);
  console::Print("among the");
  switch (field) {
    case SearchField::kTopic:
      console::Locate(10, margin + 17);
      console::Print("TOPICS");
      break;
    case SearchField::kReference:
      console::Locate(10, margin + 15);
      console::Print("REFERENCES");
      break;
    case SearchField::kText:
      console::Locate(10, margin + 17);
      console::Print("VERSES");
      break;
  }
  console::Locate(13, margin + 11);
  console::Print("is now completed.");
  console::Print();
  common::PressAnyKey(program);  // on row 16, three rows below the last text like the rows above
}

}  // namespace

void FoldToCapitals(std::string& text) {
  // Branch-free and stored unconditionally, so that the compiler folds many bytes at a time:
  // the search folds every record it reads.
  char* bytes = text.data();
  for (std::size_t i = 0, n = text.size(); i < n; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    const bool small = static_cast<unsigned char>(byte - 'a') < 26;
    bytes[i] = static_cast<char>(byte - (small ? 'a' - 'A' : 0));
  }
}

void WordSearch(const common::Settings& settings, const common::ProgramValues& program,
                common::VerseTable& verse_table) {
  const int margin = program.left_margin;
  console::SetLocation(common::kLocWordSearch);
  OtherColours(settings);
  console::Cls();
  console::Locate(5, margin + 11, console::Cursor::kHide);
  console::Print("BACK REVIEW SEARCH");
  console::Locate(10, 1, console::Cursor::kShow);
  std::string key = console::InputText("Please enter the KEY WORD to search for.", false);
  const SearchField field = AskField();
  console::Locate(18, margin + 1, console::Cursor::kHide);
  console::Print("To send all verses to your printer");
  console::Locate(19, margin + 1);
  console::Print("please hit `P'.  Otherwise, any key.");
  const console::Key printer_key = common::WaitForKey();
  const bool print_all = printer_key == "P" || printer_key == "p";
  FoldToCapitals(key);

  // Every record the file held when the search starts. Deliberately the newest one included:
  // records 1 to back_review_last alone would never find the verse moved there last.
  const std::int64_t last = program.back_review_last + 1;
  bool end = false;
  bool searching_shown = false;
  for (std::int64_t block_start = 1; !end; block_start += kBlockRecords) {
    const int n =
        ReadBlock(settings, program, verse_table, block_start, last, end, searching_shown);
    for (int slot = 1; slot <= n; ++slot) {
      // A search of a long file waits for no key: an end signal is looked at between records.
      console::EndIfAsked();
      std::string& text = FieldOf(verse_table[slot], field);
      FoldToCapitals(text);
      if (text.find(key) != std::string::npos) {
        searching_shown = false;  // the match's screen replaces it
        if (HandleMatch(settings, verse_table, slot, field, print_all) == MatchChoice::kEnd) {
          end = true;
          break;
        }
      }
      ShowSearching(program, searching_shown);
    }
  }
  ShowCompletion(settings, program, key, field);
}

}  // namespace params
