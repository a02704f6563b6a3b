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
#include "tests/support/headless_fixture.h"
#include "tests/support/screen_text.h"

namespace {

using console::Extended;
using console::FKey;
using records::ReviewKind;
using verses::DrillOutcome;

using test_support::At;
using namespace std::string_literals;

// Rows and columns count from 1. The equality lets EXPECT_EQ compare two positions, and the stream
// operator makes a failure read `row 15, column 1' instead of raw bytes.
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
    verse_table[4] = {"SALVATION       ", "Rom 3:23 KJV    ",
                      "For all have sinned, and come short of the glory of God;"};
  }
  // Runs the whole drill on the keys queued so far, so a script must hold the typing, the key that
  // ends it, and a grade unless `#' stopped it.
  DrillOutcome Drill(ReviewKind kind) {
    return verses::DrillVerse(program, verse_table, miss_lists, 4, kind);
  }
};

TEST_F(DrillTest, InstructionsAndTypingArea) {
  struct Case {
    ReviewKind kind;
    int enter_column;
  };
  // Of the lines checked, the kind moves just the ENTER BELOW one: it starts in column 15 for the
  // current review and in column 12 for the back review.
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
      EXPECT_TRUE(console::machine().screen().text.cursor_visible);
    });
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
  // The moves start from row 15, column 1: 79 of the 85 rights reach column 80 and the other 6 do
  // nothing, 14 of the 20 ups reach row 1, and 10 of the 15 downs reach row 25. Three rights, a
  // left and a backspace give column 1 + 3 - 1 - 1 = 2. Home goes back to the start of the typing
  // area, not to the screen's top corner.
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
    // The screen is kept before the first key and compared after the last, so a character changed
    // by a cursor key would show.
    keys().Then([&] { before = console::Rows(); });
    for (const console::Key& key : c.keys) keys().Press(key);
    keys().Then([&] {
      EXPECT_EQ(CursorAt(), c.expected);
      EXPECT_EQ(console::Rows(), before);
      EXPECT_TRUE(console::machine().screen().text.cursor_visible);
    });
    keys().Press(FKey(10)).Type("c");
    EXPECT_EQ(Drill(ReviewKind::kCurrent), DrillOutcome::kCorrect);
  }
  // Counted over the whole table: stopping at an edge and ignoring a key are both silent.
  EXPECT_EQ(keys().beeps, 0);
}

TEST_F(DrillTest, TypedCharactersFollowThePrintRules) {
  // After `abc' the cursor is in column 4; two backspaces take it to column 2, where X replaces b
  // and c stays.
  keys().Type("abc\b\bX");                                // backspace moves, never erases
  keys().Press(Extended(console::kScanRight)).Type("Z");  // typing over what is there
  keys().Type("\rnext\tT");                               // Enter ends the line, Tab to column 9
  // T leaves the cursor in row 16, column 10, so two ups reach the line of asterisks, which can be
  // typed over: `up' replaces columns 10 and 11, leaving 9 + 2 + 69 = 80 characters.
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
  // 79 moves put the cursor in column 80, so A fills the row's last cell and B starts row 16.
  for (int i = 0; i < 79; ++i) keys().Press(kRight);
  keys().Type("AB");
  keys().Then([&] {
    EXPECT_EQ(console::RowText(15), std::string(79, ' ') + "A");
    EXPECT_EQ(console::RowText(16), "B");
    EXPECT_EQ(CursorAt(), (Position{16, 2}));
  });
  // Eight downs from row 16 reach row 24, still in column 2, hence the blank before `end'. Enter
  // there calls for a new row, so what was in row 2 is now in row 1 and the asterisks move from
  // row 14 to row 13.
  for (int i = 0; i < 8; ++i) keys().Press(kDown);
  keys().Type("end\r");
  keys().Then([&] {
    EXPECT_EQ(console::RowText(1), At(15, "THE VERSE FOR YOU TO QUOTE IS Rom 3:23 KJV"));
    EXPECT_EQ(console::RowText(13), std::string(80, '*'));
    EXPECT_EQ(console::RowText(23), " end");
    EXPECT_EQ(console::RowText(24), "");
    EXPECT_EQ(CursorAt(), (Position{24, 1}));
  });
  // From row 25, column 1, 79 x's and Y fill the row and Z needs another. The scroll leaves row 25
  // alone and frees row 24 for Z, while `end' goes up from row 23 to row 22. The escape glyph
  // takes column 2; the bell takes none, so the cursor stands in column 3.
  keys().Press(kDown).Type(std::string(79, 'x') + "YZ\x1b\a");
  keys().Then([&] {
    EXPECT_EQ(console::RowText(25), std::string(79, 'x') + "Y");
    EXPECT_EQ(console::RowText(24), "Z\x1b");
    EXPECT_EQ(console::RowText(22), " end");
    EXPECT_EQ(CursorAt(), (Position{24, 3}));
    EXPECT_EQ(keys().beeps, 1);
  });
  keys().Press(FKey(10)).Type("c");
  EXPECT_EQ(Drill(ReviewKind::kCurrent), DrillOutcome::kCorrect);
}

TEST_F(DrillTest, HashIsWrittenAndStopsWithoutGrading) {
  // No F10 and no grade are queued: `#' ends the drill as soon as it is typed.
  keys().Type("For all#");
  EXPECT_EQ(Drill(ReviewKind::kCurrent), DrillOutcome::kStop);
  EXPECT_EQ(console::RowText(15), "For all#");
  EXPECT_TRUE(miss_lists.current_misses.empty());
}

TEST_F(DrillTest, GradingShowsTheVerseAndKeepsWhatWasTyped) {
  keys().Type("For all have").Press(FKey(10));
  keys().Then([&] {
    EXPECT_EQ(console::RowText(1), "SALVATION" + std::string(39, ' ') + "Rom 3:23 KJV");
    EXPECT_EQ(console::RowText(2), "");
    EXPECT_EQ(console::RowText(3), "For all have sinned, and come short of the glory of God;");
    EXPECT_EQ(console::RowText(4), "");
    EXPECT_EQ(console::RowText(5), At(49, "Rom 3:23 KJV"));
    EXPECT_EQ(console::RowText(8),
              "Please indicate if you quoted the verse (C)orrectly or (I)ncorrectly.");
    // The question is 69 characters long and a blank follows, so the cursor waits in column 71.
    EXPECT_EQ(CursorAt(), (Position{8, 71}));
    EXPECT_TRUE(console::machine().screen().text.cursor_visible);
    EXPECT_EQ(console::RowText(14), std::string(80, '*'));
    EXPECT_EQ(console::RowText(15), "For all have");
  });
  // Three keys, three beeps: x, the space and a second F10. The first F10 ended the typing and is
  // not one of them.
  keys().Type("x ").Press(FKey(10)).Type("c");  // not offered: beep, the question waits
  EXPECT_EQ(Drill(ReviewKind::kCurrent), DrillOutcome::kCorrect);
  EXPECT_EQ(keys().beeps, 3);
  EXPECT_EQ(console::RowText(8),
            "Please indicate if you quoted the verse (C)orrectly or (I)ncorrectly.");
}

// The instructions are overwritten by 63 blanks: a longer reference row keeps its tail.
TEST_F(DrillTest, GradingBlanksSixtyThreeColumnsOfTheInstructionRows) {
  // Twelve ups in total take the cursor from row 15 to row 3, column 1, the row where the verse is
  // shown later.
  keys().Press(Extended(console::kScanUp)).Press(Extended(console::kScanUp));
  for (int i = 0; i < 10; ++i) keys().Press(Extended(console::kScanUp));
  keys().Type(std::string(70, '-')).Press(FKey(10));  // row 3 filled to column 70
  keys().Then([&] {
    // Blanks go over columns 1 to 63 and the verse's 56 characters start in column 1, so 63 - 56 =
    // 7 blanks follow it, and the 70 - 63 = 7 dashes beyond are left.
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
    // A miss is added to its list and would still be there in the next case.
    miss_lists.current_misses.clear();
    miss_lists.back_misses.clear();
    keys().Press(FKey(10)).Type(c.key);
    const DrillOutcome grade = Drill(c.kind);
    EXPECT_EQ(grade, c.correct ? DrillOutcome::kCorrect : DrillOutcome::kIncorrect);
    // Counting starts from 2 graded and 1 correct, not from zero, so CountGrade must add to the
    // counts: a correct answer gives 3 and 2, a wrong one 3 and 1.
    records::ReviewResult counts{.kind = c.kind, .graded = 2, .correct = 1};
    verses::CountGrade(grade, counts);
    EXPECT_EQ(counts.graded, 3);
    EXPECT_EQ(counts.correct, 1 + c.correct);
    const bool current = c.kind == ReviewKind::kCurrent;
    const auto& misses = current ? miss_lists.current_misses : miss_lists.back_misses;
    const auto& other_misses = current ? miss_lists.back_misses : miss_lists.current_misses;
    EXPECT_EQ(misses.size(), c.missed ? 1u : 0u);
    if (c.missed) {
      EXPECT_EQ(misses[0], verse_table[4]);
    }
    EXPECT_TRUE(other_misses.empty());
  }
}

// The comparison on the grading screen, on: the verse's words the typing missed and the typed
// words not in the verse are marked by their colours alone, and row 12 says how many were typed.
class DrillComparisonTest : public DrillTest {
 protected:
  // MarkedRuns takes a cell on another background than this one as marked, so Grade sets these
  // colours before it drills.
  static constexpr int kForeground = 14, kBackground = 1;

  // Copied from the screen while the grading question waits, because the checks run after the
  // drill has ended.
  struct Grading {
    std::vector<std::string> rows;
    std::vector<std::string> verse_marks, typed_marks;  // the runs of marked cells, row by row
    Position cursor;
    bool cursor_shown = false;
  };

  // The marked cells of rows `first` to `last`: each run of them on a row, as its characters.
  static std::vector<std::string> MarkedRuns(int first, int last) {
    std::vector<std::string> runs;
    for (int row = first; row <= last; ++row) {
      std::string run;
      // Column 81 is off the screen and counts as unmarked: it closes a run that reaches column
      // 80, which would otherwise be lost. An unmarked blank between two words splits them into
      // two runs; a marked word wrapped over two rows gives two as well.
      for (int column = 1; column <= 81; ++column) {
        if (column <= 80 && test_support::Bg(row, column) != kBackground) {
          run += test_support::CharAt(row, column);
        } else if (!run.empty()) {
          runs.push_back(run);
          run.clear();
        }
      }
    }
    return runs;
  }

  // Drills slot 4 with `typed` typed, then F10, and keeps the grading screen.
  Grading Grade(const std::string& typed, bool compare) {
    program.compare = compare;
    console::Color(kForeground, kBackground);
    Grading grading;
    // The callback sits between F10 and the grade, when the marks are on the screen. Row 14 with
    // its asterisks belongs to neither part.
    keys().Type(typed).Press(FKey(10)).Then([&] {
      grading.rows = console::Rows();
      grading.verse_marks = MarkedRuns(1, 13);
      grading.typed_marks = MarkedRuns(15, 25);
      grading.cursor = CursorAt();
      grading.cursor_shown = console::machine().screen().text.cursor_visible;
    });
    keys().Type("c");
    EXPECT_EQ(Drill(ReviewKind::kCurrent), DrillOutcome::kCorrect);
    return grading;
  }
};

TEST_F(DrillComparisonTest, MarksWhatTheTypingMissedAndAdded) {
  struct Case {
    const char* name;
    std::string verse, typed;
    std::vector<std::string> verse_marks, typed_marks;
    std::string summary;
  };
  const std::string kRom = "For all have sinned, and come short of the glory of God;";
  const std::string kProv =
      "Trust in the LORD with all thine heart; and lean not unto thine own understanding. In all "
      "thy ways acknowledge him, and he shall direct thy paths. Be not wise in thine own eyes: "
      "fear the LORD, and depart from evil, O my son.";
  ASSERT_EQ(kProv.size(), 224u);
  // Typed in three rows: "thine" runs from row 16 into row 17.
  const std::string kProvTyped =
      "Trust in the LORD with all the heart; and lean not unto thine own understanding. In all "
      "thy ways acknowlege him, and he shall direct thy paths. Be not wise in thine own eyes: "
      "fear the LORD, and depart from evil, my son.";
  ASSERT_EQ(kProvTyped.substr(159, 2), "th");  // column 80 of row 16, column 1 of row 17
  // The summary counts the verse's words that were found, so an added word does not lower it:
  // `great' is marked, and the one word missed gives 12 - 1 = 11. In the long verse three are
  // missed, 44 - 3 = 41. Byte 0xFF separates words, so `one' and `another' are two, and 3 of 4 are
  // found. In the verse with a tab just `Grace' is marked, yet the count still covers its 7 words.
  const std::vector<Case> cases = {
      {"F10 at once: every word missed",
       kRom,
       "",
       {"For", "all", "have", "sinned,", "and", "come", "short", "of", "the", "glory", "of",
        "God;"},
       {},
       "0 of 12 words"},
      {"typed perfectly: nothing marked", kRom, kRom, {}, {}, "12 of 12 words"},
      {"case, punctuation and spacing ignored",
       kRom,
       "for all  HAVE sinned and come\tshort of the glory of god",
       {},
       {},
       "12 of 12 words"},
      {"a word wrong and a word added",
       kRom,
       "For all have sined, and come short of the great glory of God;",
       {"sinned,"},
       {"sined,", "great"},
       "11 of 12 words"},
      {"224 characters on three rows; a word wrapped in the typing area is one word",
       kProv,
       kProvTyped,
       {"thine", "acknowledge", "O"},
       {"the", "acknowlege"},
       "41 of 44 words"},
      {"control glyphs ignored, blank glyphs part words",
       "Love\x01 one\xff"
       "another\0\x02\x03 always"s,
       "love another always",
       {"one"},
       {},
       "3 of 4 words"},
      {"a tab in the verse: nothing marked from where it moved the line on",
       "Grace\tand peace be multiplied unto you.",
       "",
       {"Grace"},
       {},
       "0 of 7 words"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    verse_table[4].text = c.verse;
    // The same typing is drilled twice, off and then on, so the first screen is the standard for
    // the second.
    const Grading off = Grade(c.typed, false);
    const Grading on = Grade(c.typed, true);
    EXPECT_EQ(on.verse_marks, c.verse_marks);
    EXPECT_EQ(on.typed_marks, c.typed_marks);
    EXPECT_EQ(on.rows[11], c.summary);
    // Off, nothing is marked; on, no character but the summary's differs, and the question
    // waits with the cursor behind it.
    EXPECT_TRUE(off.verse_marks.empty() && off.typed_marks.empty());
    EXPECT_EQ(off.rows[11], "");
    std::vector<std::string> rows = on.rows;
    rows[11] = "";
    EXPECT_EQ(rows, off.rows);
    EXPECT_EQ(on.cursor, off.cursor);
    EXPECT_TRUE(on.cursor_shown);
  }
}

// Readable in every layout: reverse video in mono (normal video where the screen is in reverse),
// yellow on black in colour on every background the colour dialog offers.
TEST_F(DrillComparisonTest, MarksStayReadableOnEveryBackground) {
  struct Case {
    int column_count, background, mark_foreground, mark_background;
  };
  // In 80 columns marks keep foreground 14 and change the background to 7, or to 0 where the
  // screen is already on 7. In 40 columns they are 14 on 0, but on background 0 those are the
  // screen's own colours here, so 0 on 7 is expected.
  std::vector<Case> cases = {
      {80, 1, kForeground, 7}, {80, 0, kForeground, 7}, {80, 7, kForeground, 0}, {40, 0, 0, 7}};
  for (int background = 1; background <= 7; ++background) cases.push_back({40, background, 14, 0});
  program.compare = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.column_count << " columns on " << c.background);
    program.column_count = c.column_count;
    console::Color(kForeground, c.background);
    keys().Type("xyz").Press(FKey(10)).Then([&] {
      // The typing `xyz' matches no word of the verse, so both the F of `For' and the z are
      // marked.
      for (const Position cell : {Position{3, 1}, Position{15, 3}}) {  // a verse word, a typed one
        EXPECT_EQ(test_support::Fg(cell.row, cell.column), c.mark_foreground);
        EXPECT_EQ(test_support::Bg(cell.row, cell.column), c.mark_background);
      }
      EXPECT_EQ(test_support::Bg(3, 4), c.background);  // the blank after "For"
      EXPECT_EQ(test_support::Bg(12, 1), c.background);
    });
    keys().Type("i");
    Drill(ReviewKind::kCurrent);
  }
}

TEST_F(DrillComparisonTest, HashComparesNothingAndTheNextVerseStartsClean) {
  program.compare = true;
  console::Color(kForeground, kBackground);
  keys().Type("For all#");
  EXPECT_EQ(Drill(ReviewKind::kCurrent), DrillOutcome::kStop);
  EXPECT_TRUE(MarkedRuns(1, 25).empty());
  EXPECT_EQ(console::RowText(12), "");

  keys().Press(FKey(10)).Type("i");
  Drill(ReviewKind::kCurrent);
  // An ASSERT, because the check below proves something only if a comparison was left on the
  // screen to be cleared.
  ASSERT_EQ(console::RowText(12), "0 of 12 words");
  keys().Then([&] {
    EXPECT_TRUE(MarkedRuns(1, 25).empty());
    EXPECT_EQ(console::RowText(12), "");
  });
  keys().Press(FKey(10)).Type("c");
  Drill(ReviewKind::kCurrent);
}

// A reference too long for its row pushes the block and the question down: the summary stays off
// the question's row, and no cell is marked where the verse is not.
TEST_F(DrillComparisonTest, ABlockPushedDownKeepsTheQuestionAndMarksNothingAmiss) {
  program.compare = true;
  // A hundred characters from column 49 do not fit in the 32 columns left of the row, and the
  // reference is shown twice, so the question ends up in row 12 instead of row 8.
  verse_table[4].reference = std::string(100, 'R');
  const Grading grading = Grade("", true);
  EXPECT_EQ(grading.cursor.row, 12);
  // Row 12 is where the summary would otherwise go; here it must hold the question alone.
  EXPECT_EQ(grading.rows[11], At(1,
                                 "Please indicate if you quoted the verse (C)orrectly or "
                                 "(I)ncorrectly."));
  // With nothing typed, the words of the verse are missed, and still none is marked.
  EXPECT_TRUE(grading.verse_marks.empty());
}

}  // namespace
