// The drill of one verse: instructions, the free typing area and its keys, the grading.
#include "verses/drill_verse.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/verse_record.h"
#include "common/verse_table.h"
#include "console/pc/console.h"
#include "console/pc/machine.h"
#include "records/history_files.h"
#include "records/score_records.h"
#include "tests/support/drill_fixture.h"
#include "tests/support/headless.h"
#include "tests/support/screen_text.h"

namespace {

using console::Extended;
using console::FKey;
using records::ReviewKind;
using verses::DrillOutcome;

using test_support::At;

// A cursor place compared as one value and printed readably when an expectation fails.
struct Position {
  int row, column;
  bool operator==(const Position&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Position& p) {
    return out << "row " << p.row << ", column " << p.column;
  }
};
Position CursorAt() { return {console::CursorRow(), console::CursorColumn()}; }

class DrillTest : public test_support::DrillFixture {
 protected:
  void SetUp() override {
    DrillFixture::SetUp();
    // Topic and reference are padded to 16 characters; the screen checks below do not see the
    // padding, but the miss list test compares the whole record.
    verse_table[4] = {"SALVATION       ", "Rom 3:23 KJV    ",
                      "For all have sinned, and come short of the glory of God;"};
  }
  // Plays the keys queued so far against verse 4, so a test queues its keys and checks before
  // calling it.
  DrillOutcome Drill(ReviewKind kind) {
    return verses::DrillVerse(verse_table, miss_lists, 4, kind);
  }
};

TEST_F(DrillTest, InstructionsAndTypingArea) {
  struct Case {
    ReviewKind kind;
    // The "ENTER BELOW" line begins in a different column for each kind of review; the other
    // instructions are the same.
    int enter_column;
  };
  for (const Case c : {Case{ReviewKind::kCurrent, 15}, Case{ReviewKind::kBack, 12}}) {
    SCOPED_TRACE(c.enter_column);
    keys().Then([&] {
      EXPECT_EQ(console::RowText(1), "");
      EXPECT_EQ(console::RowText(2), At(15, "THE VERSE FOR YOU TO QUOTE IS Rom 3:23 KJV"));
      EXPECT_EQ(console::RowText(3), "");
      EXPECT_EQ(console::RowText(4),
                At(c.enter_column, "ENTER BELOW. PRESS \"F10\" WHEN YOU ARE FINISHED."));
      EXPECT_EQ(console::RowText(5), At(12, "IF YOU WISH TO STOP THIS REVIEW PRESS \"#\"."));
      EXPECT_EQ(console::RowText(14), std::string(80, '*'));
      for (int row = 15; row <= 25; ++row) EXPECT_EQ(console::RowText(row), "");
      EXPECT_EQ(CursorAt(), (Position{15, 1}));
      EXPECT_TRUE(console::machine().text.cursor_visible);
    });
    // F10 ends the typing and the next key answers the grading question, so each drill that is not
    // stopped with "#" needs both.
    keys().Press(FKey(10)).Type("c");
    EXPECT_EQ(Drill(c.kind), DrillOutcome::kCorrect);
  }
}

// The cursor keys move without writing and stop at the screen's edges; other extended keys,
// function keys among them, do nothing.
TEST_F(DrillTest, CursorKeysStopAtTheEdgesAndNeverWrite) {
  const console::Key kBackspace = "\b";
  const console::Key kLeft = Extended(console::kScanLeft), kRight = Extended(console::kScanRight),
                     kUp = Extended(console::kScanUp), kDown = Extended(console::kScanDown),
                     kHome = Extended(console::kScanHome);
  struct Case {
    const char* name;
    std::vector<console::Key> keys;
    Position expected;
  };
  // Each case starts at row 15, column 1. The repeat counts go past the edge on purpose: 85 steps
  // right where 79 reach column 80, 20 up where 14 reach row 1, 15 down where 10 reach row 25.
  const std::vector<Case> cases = {
      {"backspace in column 1", {kBackspace, kBackspace}, {15, 1}},
      {"left in column 1", {kLeft}, {15, 1}},
      {"right stops in column 80", std::vector<console::Key>(85, kRight), {15, 80}},
      {"up stops in row 1", std::vector<console::Key>(20, kUp), {1, 1}},
      {"down stops in row 25", std::vector<console::Key>(15, kDown), {25, 1}},
      {"left after right", {kRight, kRight, kRight, kLeft, kBackspace}, {15, 2}},
      {"home from anywhere", {kUp, kUp, kRight, kRight, kHome}, {15, 1}},
      {"home from the bottom right",
       [&] {
         // Moves to row 25, column 80 before Home, which must return to the start of the typing
         // area and not to the top of the screen.
         std::vector<console::Key> k(90, kRight);
         k.insert(k.end(), 12, kDown);
         k.push_back(kHome);
         return k;
       }(),
       {15, 1}},
      {"other extended keys ignored",
       {FKey(1), FKey(9), Extended(console::kScanPgUp), Extended(console::kScanEnd),
        Extended(console::kScanDel), Extended(console::kScanIns)},
       {15, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> before;
    // Taken once the instructions are drawn and before the case's first key, so that any character
    // written by a cursor key shows up as a difference.
    keys().Then([&] { before = console::Rows(); });
    for (const console::Key& key : c.keys) keys().Press(key);
    keys().Then([&] {
      EXPECT_EQ(CursorAt(), c.expected);
      EXPECT_EQ(console::Rows(), before);
      EXPECT_TRUE(console::machine().text.cursor_visible);
    });
    keys().Press(FKey(10)).Type("c");
    EXPECT_EQ(Drill(ReviewKind::kCurrent), DrillOutcome::kCorrect);
  }
  // Counted over all the cases: a key that is ignored here makes no sound, unlike a wrong key at
  // the grading question.
  EXPECT_EQ(keys().beeps, 0);
}

TEST_F(DrillTest, TypedCharactersFollowThePrintRules) {
  // After "abc" the cursor is in column 4; two backspaces bring it to column 2, where X replaces b
  // and c stays.
  keys().Type("abc\b\bX");                                // backspace moves, never erases
  // The cursor is in column 3 after X; one step right skips the c, and Z lands in column 4, giving
  // "aXcZ".
  keys().Press(Extended(console::kScanRight)).Type("Z");  // typing over what is there
  keys().Type("\rnext\tT");                               // Enter ends the line, Tab to column 9
  // After T in column 9 of row 16 the cursor is in column 10; two steps up lead to row 14, so the
  // row of asterisks can be typed over too.
  keys().Press(Extended(console::kScanUp)).Press(Extended(console::kScanUp)).Type("up");
  keys().Then([&] {
    EXPECT_EQ(console::RowText(15), "aXcZ");
    EXPECT_EQ(console::RowText(16), "next    T");
    EXPECT_EQ(console::RowText(14), std::string(9, '*') + "up" + std::string(69, '*'));
  });
  keys().Press(FKey(10)).Type("i");
  EXPECT_EQ(Drill(ReviewKind::kCurrent), DrillOutcome::kIncorrect);
}

// Past column 80 the typing wraps to the next row; a new row from row 24 or 25 scrolls rows 1
// to 24 up and goes on in row 24, leaving row 25 as it was. Esc is drawn as its glyph; BEL beeps.
TEST_F(DrillTest, TypingWrapsAfterColumnEightyAndScrollsBelowRowTwentyFour) {
  const console::Key kRight = Extended(console::kScanRight), kDown = Extended(console::kScanDown);
  // 79 steps bring the cursor to column 80, so A fills the last column and B wraps to row 16.
  for (int i = 0; i < 79; ++i) keys().Press(kRight);
  keys().Type("AB");
  keys().Then([&] {
    EXPECT_EQ(console::RowText(15), std::string(79, ' ') + "A");
    EXPECT_EQ(console::RowText(16), "B");
    EXPECT_EQ(CursorAt(), (Position{16, 2}));
  });
  // From row 16, column 2, eight steps lead to row 24. "end" is typed from column 2, and Enter
  // then needs a new row below 24, which scrolls the screen.
  for (int i = 0; i < 8; ++i) keys().Press(kDown);
  keys().Type("end\r");
  keys().Then([&] {
    // One scroll has moved the instructions from row 2 to row 1 and the asterisks from row 14 to
    // row 13.
    EXPECT_EQ(console::RowText(1), At(15, "THE VERSE FOR YOU TO QUOTE IS Rom 3:23 KJV"));
    EXPECT_EQ(console::RowText(13), std::string(80, '*'));
    EXPECT_EQ(console::RowText(23), " end");
    EXPECT_EQ(console::RowText(24), "");
    EXPECT_EQ(CursorAt(), (Position{24, 1}));
  });
  // Typed from row 25, column 1: 79 x's and Y fill the row, and Z needs a new one, so rows 1 to 24
  // scroll again and Z goes to row 24.
  keys().Press(kDown).Type(std::string(79, 'x') + "YZ\x1b\a");
  keys().Then([&] {
    EXPECT_EQ(console::RowText(25), std::string(79, 'x') + "Y");
    EXPECT_EQ(console::RowText(24), "Z\x1b");
    EXPECT_EQ(console::RowText(22), " end");
    // Z and the Esc glyph take columns 1 and 2; BEL beeps without moving the cursor.
    EXPECT_EQ(CursorAt(), (Position{24, 3}));
    EXPECT_EQ(keys().beeps, 1);
  });
  keys().Press(FKey(10)).Type("c");
  EXPECT_EQ(Drill(ReviewKind::kCurrent), DrillOutcome::kCorrect);
}

TEST_F(DrillTest, HashIsWrittenAndStopsWithoutGrading) {
  // No F10 and no grade are queued, as "#" must end the drill without asking for either.
  keys().Type("For all#");
  EXPECT_EQ(Drill(ReviewKind::kCurrent), DrillOutcome::kStop);
  EXPECT_EQ(console::RowText(15), "For all#");
  EXPECT_TRUE(miss_lists.current_misses.empty());
}

TEST_F(DrillTest, GradingShowsTheVerseAndKeepsWhatWasTyped) {
  keys().Type("For all have").Press(FKey(10));
  keys().Then([&] {
    // The topic's 9 characters and 39 blanks put the reference in column 49.
    EXPECT_EQ(console::RowText(1), "SALVATION" + std::string(39, ' ') + "Rom 3:23 KJV");
    EXPECT_EQ(console::RowText(2), "");
    EXPECT_EQ(console::RowText(3), "For all have sinned, and come short of the glory of God;");
    EXPECT_EQ(console::RowText(4), "");
    EXPECT_EQ(console::RowText(5), At(49, "Rom 3:23 KJV"));
    EXPECT_EQ(console::RowText(8),
              "Please indicate if you quoted the verse (C)orrectly or (I)ncorrectly.");
    // The question is 69 characters long and followed by a blank, so the cursor waits in column
    // 71.
    EXPECT_EQ(CursorAt(), (Position{8, 71}));
    EXPECT_TRUE(console::machine().text.cursor_visible);
    EXPECT_EQ(console::RowText(14), std::string(80, '*'));
    EXPECT_EQ(console::RowText(15), "For all have");
  });
  keys().Type("x ").Press(FKey(10)).Type("c");  // not offered: beep, the question waits
  EXPECT_EQ(Drill(ReviewKind::kCurrent), DrillOutcome::kCorrect);
  // One beep each for x, the space and F10, which has no meaning once the typing is over.
  EXPECT_EQ(keys().beeps, 3);
  EXPECT_EQ(console::RowText(8),
            "Please indicate if you quoted the verse (C)orrectly or (I)ncorrectly.");
}

// The instructions are overwritten by 63 blanks: a longer reference row keeps its tail.
TEST_F(DrillTest, GradingBlanksSixtyThreeColumnsOfTheInstructionRows) {
  // Twelve steps up in all, from row 15 to row 3, where the verse text will be shown.
  keys().Press(Extended(console::kScanUp)).Press(Extended(console::kScanUp));
  for (int i = 0; i < 10; ++i) keys().Press(Extended(console::kScanUp));
  keys().Type(std::string(70, '-')).Press(FKey(10));  // row 3 filled to column 70
  keys().Then([&] {
    // The verse covers 56 columns and the blanks reach column 63, so 7 blanks follow it and the
    // dashes in columns 64 to 70 remain.
    EXPECT_EQ(console::RowText(3), "For all have sinned, and come short of the glory of God;" +
                                       std::string(7, ' ') + "-------");
  });
  keys().Type("c");
  Drill(ReviewKind::kBack);
}

TEST_F(DrillTest, GradesAndMissesByKind) {
  struct Case {
    ReviewKind kind;
    const char* key;
    int correct;
    bool missed;
  };
  const Case cases[] = {
      {ReviewKind::kCurrent, "C", 1, false}, {ReviewKind::kCurrent, "c", 1, false},
      {ReviewKind::kCurrent, "I", 0, true},  {ReviewKind::kCurrent, "i", 0, true},
      {ReviewKind::kBack, "C", 1, false},    {ReviewKind::kBack, "i", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // A miss is added to its list, so without clearing, the sizes expected below would depend on
    // the cases before.
    miss_lists.current_misses.clear();
    miss_lists.back_misses.clear();
    keys().Press(FKey(10)).Type(c.key);
    const DrillOutcome grade = Drill(c.kind);
    EXPECT_EQ(grade, c.correct ? DrillOutcome::kCorrect : DrillOutcome::kIncorrect);
    // The counts start above zero so that adding to them can be told from setting them: 2 graded
    // and 1 correct become 3 and 2 for a correct verse, 3 and 1 for a missed one.
    records::ReviewResult counts{.kind = c.kind, .graded = 2, .correct = 1};
    verses::CountGrade(grade, counts);
    EXPECT_EQ(counts.graded, 3);
    EXPECT_EQ(counts.correct, 1 + c.correct);
    const bool current = c.kind == ReviewKind::kCurrent;
    const auto& misses = current ? miss_lists.current_misses : miss_lists.back_misses;
    // A miss must go only to the list of its own kind of review, so the other one is checked as
    // well.
    const auto& other_misses = current ? miss_lists.back_misses : miss_lists.current_misses;
    EXPECT_EQ(misses.size(), c.missed ? 1u : 0u);
    if (c.missed) {
      EXPECT_EQ(misses[0], verse_table[4]);
    }
    EXPECT_TRUE(other_misses.empty());
  }
}

}  // namespace
