#include "shell/main_menu.h"

#include <array>
#include <string>
#include <string_view>

#include "common/locations.h"
#include "common/screen_routines.h"
#include "console/pc/console.h"
#include "params/change_parameters.h"
#include "params/word_search.h"
#include "records/print_todays_verses.h"
#include "records/show_profile.h"
#include "shell/quit.h"
#include "verses/add_verse.h"
#include "verses/back_review.h"
#include "verses/current_review.h"
#include "verses/review_misses.h"

namespace shell {

namespace {

struct MenuEntry {
  std::string_view line;
  void (*function)(RunState& run);
};

// The main menu's function keys: F1 to F10 in order, the menu line of each and what it starts
// with the parts of the run's records it uses. The line colours follow MenuItemColour.
constexpr std::array<MenuEntry, 10> kFunctionKeyTable = {{
    {"F1) ADD A NEW VERSE",
     [](RunState& run) { verses::AddVerse(run.settings, run.program, run.verse_table); }},
    {"F2) CURRENT REVIEW",
     [](RunState& run) {
       verses::CurrentReview(run.settings, run.program, run.verse_table, run.miss_lists,
                             run.score_summary);
     }},
    {"F3) BACK REVIEW",
     [](RunState& run) {
       verses::BackReview(run.settings, run.program, run.verse_table, run.miss_lists,
                          run.score_summary);
     }},
    {"F4) PERCENTAGE PROFILE",
     [](RunState& run) { records::ShowProfile(run.program, run.score_summary); }},
    {"F5) REVIEW OF CURRENT MISSES",
     [](RunState& run) {
       verses::ReviewCurrentMisses(run.settings, run.program, run.verse_table, run.miss_lists);
     }},
    {"F6) REVIEW OF BACK MISSES",
     [](RunState& run) {
       verses::ReviewBackMisses(run.settings, run.program, run.verse_table, run.miss_lists);
     }},
    {"F7) CHANGE PROGRAM PARAMETERS",
     [](RunState& run) { params::ChangeParameters(run.settings, run.program); }},
    {"F8) PRINT TODAY'S VERSES",
     [](RunState& run) { records::PrintTodaysVerses(run.settings, run.program, run.verse_table); }},
    {"F9) WORD SEARCH",
     [](RunState& run) { params::WordSearch(run.settings, run.program, run.verse_table); }},
    {"F10) QUIT", [](RunState&) { Quit(); }},
}};

// Runs menu function n with the function keys off, so that F1 to F10 reach it as keys, and turns
// them on again when it returns: the binding leaves them as the waiting loop had them.
void RunMenuFunction(RunState& run, int n) {
  common::FunctionKeysOff();
  kFunctionKeyTable[n - 1].function(run);
  common::FunctionKeysOn();
}

// Binds F1 to F10 to the ten menu functions, each handed its parts of `run`.
void BindFunctionKeys(RunState& run) {
  for (int n = 1; n <= 10; ++n) console::KeyBind(n, [&run, n] { RunMenuFunction(run, n); });
}

}  // namespace

void MainMenu(RunState& run) {
  const common::Settings& settings = run.settings;
  const common::ProgramValues& program = run.program;
  console::SetLocation(common::kLocMainMenu);
  run.menu_reached = true;
  BindFunctionKeys(run);
  console::Width(program.column_count);
  common::FunctionKeysOff();
  console::Color(11, common::Rounded(settings.background_colour), 0);
  console::Cls();

  console::Locate(1, program.left_margin + 4);
  console::Print("K O L V A N D R A");
  console::Color(14);
  console::Locate(3, program.left_margin + 9);
  console::Print("* * * MAIN MENU * * *");
  console::Locate(4, 1);
  console::Print(std::string(40, '\xCD'));

  // The keys are on before their lines are drawn: a key pressed once the menu is seen is taken.
  common::FunctionKeysOn();
  for (int n = 1; n <= 10; ++n) {
    console::Locate(2 * n + 4, program.left_margin + 7, console::Cursor::kHide);
    MenuItemColour(settings, n);
    console::Print(kFunctionKeyTable[n - 1].line, console::kStay);
  }

  // Keys are discarded until a binding fires; its function runs inside RunFiredBinding
  // (RunMenuFunction), and the caller draws the menu again when it returns.
  do {
    console::Inkey();
  } while (!console::RunFiredBinding());
}

}  // namespace shell
