// The title and acknowledgement screens at the start of every run.
#include "shell/title_screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/pc/machine.h"
#include "shell/error_trap.h"
#include "tests/support/headless.h"
#include "tests/support/program_fixture.h"
#include "tests/support/screen_text.h"

namespace {

using test_support::CharAt;
using test_support::Fg;
using test_support::TextFileBytes;

// Checks the title and acknowledgement screens by their rows of text and foreground colours, on a
// colour and a monochrome adapter. Most checks run from inside the key script, while the program
// waits for a key, because the next key replaces the screen. The adapter and BV.DTA, which
// supplies the heading, must be set before the run starts. The last tests look at how the run ends
// when that file is missing or empty.
class TitleScreensTest : public test_support::ProgramTest {
 protected:
  // Runs the program until the acknowledgement screen waits for its key, then checks.
  void AtAcknowledgement(const std::function<void()>& check) {
    keys().Type(" ").Then(check);
    RunProgram();
  }
};

using test_support::Spaces;

// Characters of row `row` from `column` on, `length` of them.
std::string TextAt(int row, int column, int length) {
  // Blanks at the end are kept, so the result has exactly `length` characters, whereas RowText
  // leaves trailing blanks off.
  std::string text;
  for (int c = column; c < column + length; ++c) text.push_back(CharAt(row, c));
  return text;
}

// The screen tests compare against these same constants at fixed columns, so a text of another
// length would sit off centre and still pass there. The lengths are pinned here for that reason.
TEST(TitleTextsTest, CreditAndRightsLinesHaveTheirLengths) {
  EXPECT_EQ(shell::kCreditYearsAndMaker.size(), 36u);
  EXPECT_EQ(shell::kCreditAuthor.size(), 20u);
  const std::size_t lengths[] = {54, 54, 54, 33};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(shell::kVerseSetRights[i].size(), lengths[i]) << i;
}

// The box is 22 columns wide, from 9 to 30, and the name inside it starts at column 15. Colour is
// read at 9, 15 and 30 to show that the frame's colour comes back after the name.
TEST_F(TitleScreensTest, ColourAdapterShowsTheFortyColumnTitle) {
  keys().Then([] {
    const console::TextScreen& text = console::machine().screen().text;
    EXPECT_EQ(text.width, 40);
    EXPECT_TRUE(text.colour_signal);
    EXPECT_EQ(console::RowText(1), "");
    EXPECT_EQ(console::RowText(2), Spaces(14) + "WELCOME TO");
    EXPECT_EQ(Fg(2, 15), 15);
    const std::string edge(20, '\xCD');
    EXPECT_EQ(console::RowText(5), Spaces(8) + "\xD5" + edge + "\xB8");
    EXPECT_EQ(console::RowText(6), Spaces(8) + "\xB3" + Spaces(20) + "\xB3");
    EXPECT_EQ(console::RowText(7), Spaces(8) + "\xB3     KOLVANDRA      \xB3");
    EXPECT_EQ(console::RowText(9), Spaces(8) + "\xB3    Version 2.00    \xB3");
    EXPECT_EQ(console::RowText(11), Spaces(8) + "\xD4" + edge + "\xBE");
    EXPECT_EQ(Fg(5, 9), 10);
    EXPECT_EQ(Fg(7, 9), 10);
    EXPECT_EQ(Fg(7, 15), 12);
    EXPECT_EQ(Fg(7, 30), 10);
    EXPECT_EQ(console::RowText(13), Spaces(1) + std::string(shell::kCreditYearsAndMaker));
    EXPECT_EQ(console::RowText(15), Spaces(9) + std::string(shell::kCreditAuthor));
    EXPECT_EQ(Fg(13, 2), 15);
    EXPECT_EQ(console::RowText(23), Spaces(6) + "Press any key to continue");
    EXPECT_EQ(Fg(23, 7), 14);
    EXPECT_FALSE(text.cursor_visible);
  });
  RunProgram();
}

// The box and the credits stand 19 columns further right than on 40 columns, the box at 28 in
// place of 9, while the continue prompt moves by 20, from 7 to 27. WELCOME TO also goes up from
// row 2 to row 1.
TEST_F(TitleScreensTest, MonochromeAdapterShowsTheTitleShifted) {
  UseMono();
  keys().Then([] {
    EXPECT_EQ(console::machine().screen().text.width, 80);
    EXPECT_EQ(console::RowText(1), Spaces(33) + "WELCOME TO");
    EXPECT_EQ(TextAt(5, 28, 22), "\xD5" + std::string(20, '\xCD') + "\xB8");
    EXPECT_EQ(CharAt(5, 27), ' ');
    EXPECT_EQ(console::RowText(7), Spaces(27) + "\xB3     KOLVANDRA      \xB3");
    EXPECT_EQ(console::RowText(13), Spaces(20) + std::string(shell::kCreditYearsAndMaker));
    EXPECT_EQ(console::RowText(15), Spaces(28) + std::string(shell::kCreditAuthor));
    EXPECT_EQ(console::RowText(23), Spaces(26) + "Press any key to continue");
  });
  RunProgram();
}

// The colour signal is off on this screen, yet the foreground values are still set and checked.
// The four rights lines share column 12 as their left edge, so the short last one is not centred.
TEST_F(TitleScreensTest, AcknowledgementIsEightyColumnsOnAColourAdapter) {
  data().Write("BV.DTA", TextFileBytes({"\"THE TWENTY CHARS ARE\""}));
  AtAcknowledgement([] {
    const console::TextScreen& text = console::machine().screen().text;
    EXPECT_EQ(text.width, 80);
    EXPECT_FALSE(text.colour_signal);
    EXPECT_EQ(console::RowText(10), Spaces(29) + "THE TWENTY CHARS ARE");
    EXPECT_EQ(Fg(10, 30), 15);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(console::RowText(18 + i), Spaces(11) + std::string(shell::kVerseSetRights[i]));
      EXPECT_EQ(Fg(18 + i, 12), 11);
    }
    EXPECT_EQ(console::RowText(23), Spaces(26) + "Press any key to continue");
    EXPECT_EQ(Fg(23, 27), 14);
  });
}

// The column is 40 less half the length, dropping a half, and never below 1: 77 characters give 40
// - 38 = 2, and 80 give 0, which becomes 1. An unquoted line ends at its first comma, while quotes
// keep the comma in the heading.
TEST_F(TitleScreensTest, HeadingIsCentredOnRowTen) {
  struct Case {
    std::string line;     // the first line of BV.DTA
    std::string heading;  // what row 10 shows from column `column`
    int column;
  };
  const std::vector<Case> cases = {
      {"\"" + std::string(78, 'A') + "\"", std::string(78, 'A'), 1},
      {"\"" + std::string(77, 'B') + "\"", std::string(77, 'B'), 2},
      {"\"" + std::string(79, 'C') + "\"", std::string(79, 'C'), 1},
      {"\"" + std::string(80, 'D') + "\"", std::string(80, 'D'), 1},
      {"\"\"", "", 40},
      {"HELLO, WORLD", "HELLO", 38},
      {"\"QUOTED, WITH A COMMA\"", "QUOTED, WITH A COMMA", 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    data().Write("BV.DTA", TextFileBytes({c.line}));
    NewRun();
    AtAcknowledgement([&] {
      EXPECT_EQ(console::RowText(10), c.heading.empty() ? "" : Spaces(c.column - 1) + c.heading);
      // A heading of exactly 80 characters fills row 10 and must not spill over.
      EXPECT_EQ(console::RowText(11), "");
    });
  }
}

// 85 characters start at column 1, so 80 fit on row 10 and 5 go on to the next.
TEST_F(TitleScreensTest, LongHeadingWrapsOntoRowEleven) {
  data().Write("BV.DTA", TextFileBytes({"\"" + std::string(85, 'E') + "\""}));
  AtAcknowledgement([] {
    EXPECT_EQ(console::RowText(10), std::string(80, 'E'));
    EXPECT_EQ(console::RowText(11), std::string(5, 'E'));
  });
}

// Function keys count as any key here. Rows() is indexed from 0, so 12 is screen row 13, where the
// date question stands.
TEST_F(TitleScreensTest, AnyKeyClosesEachScreen) {
  keys().Press(console::FKey(1)).Press(console::FKey(10)).Then([] {
    EXPECT_NE(console::Rows()[12].find("TODAY'S DATE?"), std::string::npos);
  });
  RunProgram();
}

// Searching backwards from position 0 can match only at the start, so this checks the beginning of
// the message and leaves the rest open.
TEST_F(TitleScreensTest, MissingAcknowledgementFileEndsWithTheOverlayMessage) {
  data().Remove("BV.DTA");
  keys().Type(" ");
  console::ProgramEnd end = RunProgram();
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(console::RowText(1), shell::kOverlayMissing);
  EXPECT_EQ(end.message.rfind(std::string(shell::kOverlayMissing) + "  BV.DTA: ", 0), 0u)
      << end.message;
}

// A file with only the end mark has no line to read, which is an error; a line of two quotes is a
// valid empty heading.
TEST_F(TitleScreensTest, EmptyAcknowledgementFileEndsWithInputPastEnd) {
  data().Write("BV.DTA", "\x1A");
  keys().Type(" ");
  console::ProgramEnd end = RunProgram();
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message, "BV.DTA: input past end of file (error 62 at location 1020)");
}

}  // namespace
