// The colour screen of F7 through the whole program: its screen, the refusals of the four
// answers, the confirmation, and the main menu drawn in the colours saved.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/program.h"
#include "console/pc/machine.h"
#include "tests/support/headless.h"
#include "tests/support/program_fixture.h"

namespace {

using test_support::Bg;
using test_support::Fg;
using test_support::kKeysToMenu;
using test_support::TextFileBytes;

// A row holding each text at its column.
std::string RowOf(const std::vector<std::pair<int, std::string>>& texts) {
  std::string row;
  for (const auto& [column, text] : texts) {
    row.resize(column - 1, ' ');
    row += text;
  }
  return row;
}

class ColourDialogTest : public test_support::ProgramTest {
 protected:
  // The keys from the start to the background question.
  void ToColours() { keys().Type(kKeysToMenu).Press(console::FKey(7)).Type("N"); }
  // Each answer typed and ended with Enter.
  void Answer(const std::vector<std::string>& answers) {
    for (const std::string& answer : answers) keys().Type(answer + "\r");
  }
  // The colour items of PREVDATA after the run, with the fixture's other eight fields.
  static std::string PrevdataWith(const std::string& colours) {
    return TextFileBytes({"\"2026\",\"01\",\"02\",6,\"BACKREVW.DTA\",5," + colours});
  }
};

TEST_F(ColourDialogTest, ScreenShowsTheValuesInZones) {
  ToColours();
  keys().Then([] {
    const std::vector<std::string> rows = console::Rows();
    EXPECT_EQ(rows[0], "The following are the current color values for the program:");
    EXPECT_EQ(rows[2], RowOf({{4, "CURRENT"}, {15, "BACK"}, {29, "OTHER"}, {39, "BACKGROUND"}}));
    EXPECT_EQ(rows[3], RowOf({{5, " 14"}, {15, " 11"}, {29, " 15"}, {43, " 1"}}));
    EXPECT_EQ(rows[6], "Colors available are as follows:");
    EXPECT_EQ(rows[9], "BLACK-0  BLUE-1  GREEN-2  CYAN-3  RED-4  BROWN-6  WHITE-7  GRAY-8");
    EXPECT_EQ(rows[10],
              "L BLUE-9  L GREEN-10  L CYAN-11  L RED-12  MAGENTA-13  YELLOW-14  B WHITE-15");
    EXPECT_EQ(rows[12], "Only color values 1 to 7 are valid for background colors.");
    EXPECT_EQ(rows[15], "ENTER COLOR # FOR BACKGROUND?");
    EXPECT_EQ(console::CursorColumn(), 31);
  });
  Answer({"2", "2.6", "14", "2.6"});
  keys().Then([] {
    EXPECT_EQ(console::RowText(17), "ENTER COLOR # FOR CURRENT? 2.6");
    EXPECT_EQ(console::RowText(22), "Are these the colors you wish? (Y/N)");
  });
  keys().Type("q").Then([this] {
    EXPECT_EQ(console::RowText(22), "Are these the colors you wish? (Y/N)");
    EXPECT_EQ(keys().beeps, 1);
  });
  keys().Type("Y");
  EXPECT_EQ(RunProgram().status, console::kScriptEnded);
  // 2.6 for CURRENT is stored as typed; for OTHER it is stored rounded.
  EXPECT_EQ(data().Read("PREVDATA"), PrevdataWith("2.6,14,3,2"));
}

TEST_F(ColourDialogTest, RefusedAnswersBeepAndAreAskedAgain) {
  struct Case {
    std::string name;
    std::vector<std::string> answers;  // the answers of one pass, refused ones included
    int beeps;
    std::string saved;
  };
  const std::vector<Case> cases = {
      {"background 0, 8 and a text refused", {"0", "8", "blue", "3", "4", "5", "6"}, 3, "4,5,6,3"},
      {"background 6.6 is within 1 to 7", {"7.4", "6.6", "15", "14", "1"}, 1, "15,14,1,6.6"},
      {"foreground equal to the background", {"7", "7", "15", "7", "14", "7", "1"}, 3, "15,14,1,7"},
      // Deliberate: as stored it would pass, and its text would be invisible.
      {"3.4 on background 3 is refused as it is applied",
       {"3", "3.4", "2.6", "14", "2.6", "1", "2.6", "1"},
       4,
       "14,1,1,3"},
      {"foregrounds outside 0 to 15",
       {"1", "16", "-1", "15.5", "15.4", "-0.4", "-.6", "1E9", "0"},
       5,
       "15.4,-.4,0,1"},
      {"colour 5 as background and foreground", {"5", "5", "13", "12", "11"}, 1, "13,12,11,5"},
      // Held in single precision, .49999999 is .5 (colour 1, the background) and 1.49999999
      // is 1.5 (colour 2).
      {"a foreground checked as it is held",
       {"1", ".49999999", "2", "1.49999999", "4"},
       1,
       "2,1.5,4,1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ToColours();
    Answer(c.answers);
    keys().Then([this, c] { EXPECT_EQ(keys().beeps, c.beeps); }).Type("y");
    EXPECT_EQ(RunProgram().status, console::kScriptEnded);
    EXPECT_EQ(data().Read("PREVDATA"), PrevdataWith(c.saved));
  }
}

TEST_F(ColourDialogTest, RefusedAnswerRowIsBlankedAndAskedAgain) {
  ToColours();
  keys().Type("9\r").Then([] {
    EXPECT_EQ(console::RowText(16), "ENTER COLOR # FOR BACKGROUND?");
    EXPECT_EQ(console::CursorRow(), 16);
    EXPECT_EQ(console::RowText(17), "");
  });
  keys().Type("1\r1\r").Then([] {
    EXPECT_EQ(console::RowText(17), "ENTER COLOR # FOR CURRENT?");
    EXPECT_EQ(console::CursorRow(), 17);
  });
  EXPECT_EQ(RunProgram().status, console::kScriptEnded);
}

TEST_F(ColourDialogTest, NClearsTheAnswersAndAsksForAllFourAgain) {
  ToColours();
  Answer({"2", "3", "4", "5"});
  keys().Type("n").Then([] {
    const std::vector<std::string> rows = console::Rows();
    EXPECT_EQ(rows[15], "ENTER COLOR # FOR BACKGROUND?");
    for (int row = 17; row <= 25; ++row) EXPECT_EQ(rows[row - 1], "") << "row " << row;
    // The top of the screen is not redrawn and did not scroll.
    EXPECT_EQ(rows[0], "The following are the current color values for the program:");
    EXPECT_EQ(rows[3], RowOf({{5, " 14"}, {15, " 11"}, {29, " 15"}, {43, " 1"}}));
  });
  Answer({"6", "7", "8", "9"});
  keys().Type("Y");
  EXPECT_EQ(RunProgram().status, console::kScriptEnded);
  EXPECT_EQ(data().Read("PREVDATA"), PrevdataWith("7,8,9,6"));
}

TEST_F(ColourDialogTest, MainMenuIsDrawnInTheNewColours) {
  ToColours();
  Answer({"4", "2.6", "10", "12"});
  keys().Type("Y").Then([] {
    EXPECT_EQ(console::machine().screen().text.width, 40);
    const int column = 8;  // the menu lines of the 40-column layout
    for (int n = 1; n <= 10; ++n) {
      SCOPED_TRACE("menu line " + std::to_string(n));
      const int expected = (n == 2 || n == 5) ? 3 : (n == 3 || n == 6) ? 10 : 12;
      EXPECT_EQ(Fg(2 * n + 4, column), expected);
      EXPECT_EQ(Bg(2 * n + 4, column), 4);
    }
  });
  EXPECT_EQ(RunProgram().status, console::kScriptEnded);
  EXPECT_FLOAT_EQ(settings.current_colour, 2.6f);
  EXPECT_EQ(settings.other_colour, 12);
}

}  // namespace
