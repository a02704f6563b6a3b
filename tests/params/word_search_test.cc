// F9 through the whole program: the dialog, the blocks of the back review file and their edges,
// the match screens and their keys, printing, and the completion screen.
#include "params/word_search.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "common/program.h"
#include "common/verse_record.h"
#include "console/env/end_signal.h"
#include "console/pc/machine.h"
#include "tests/support/headless.h"
#include "tests/support/program_fixture.h"

namespace {

using common::VerseRecord;
using test_support::kKeysToMenu;

// The text must not be longer than width: the subtraction is unsigned, so a longer text would ask
// for an enormous string and throw.
std::string Padded(const std::string& text, int width) {
  return text + std::string(width - text.size(), ' ');
}

// Fills the number to three digits, so that Numbered("TOPIC", 7) gives "TOPIC 007" and all the
// names made from one word have the same length. A number of four digits would wrap the unsigned 3
// - digits.size().
std::string Numbered(const std::string& word, int n) {
  std::string digits = std::to_string(n);
  return word + " " + std::string(3 - digits.size(), '0') + digits;
}

class WordSearchTest : public test_support::ProgramTest {
 protected:
  // The records are joined with nothing between them and replace what the file held before, so a
  // shorter list also makes a shorter file.
  void WriteBackReview(const std::vector<VerseRecord>& records) {
    std::string bytes;
    for (const VerseRecord& record : records) bytes += common::ToRecordBytes(record);
    data().Write("BACKREVW.DTA", bytes);
  }
  // Records "TOPIC 001" / "REF 001" / "WORDS OF VERSE 001" to n.
  void WriteNumberedRecords(int n) {
    std::vector<VerseRecord> records;
    for (int i = 1; i <= n; ++i)
      records.push_back({Numbered("TOPIC", i), Numbered("REF", i), Numbered("WORDS OF VERSE", i)});
    WriteBackReview(records);
  }
  // The keys from the start to the printer question, past it with `printer_key`.
  void Search(const std::string& key, const std::string& field, const std::string& printer_key) {
    // This only queues keys; nothing runs until RunProgram. The key word is ended by Enter, while
    // the field letter and the printer key are single keystrokes taken without one. A
    // `printer_key` of P prints every match, in either case, and another key shows the matches one
    // by one.
    keys().Type(kKeysToMenu).Press(console::FKey(9)).Type(key + "\r" + field + printer_key);
  }
  // The topic lines of the verses printed (the first line of each printed verse block).
  std::vector<std::string> PrintedTopics(const std::string& prefix) {
    // Each result is cut to the 16 columns of the topic with its trailing blanks kept, so expected
    // values must be padded to 16 as well.
    std::vector<std::string> topics;
    for (const std::string& line : keys().printer_lines)
      if (line.starts_with(prefix)) topics.push_back(line.substr(0, 16));
    return topics;
  }
  // Checks the state the search leaves behind: the screen is back in the program's own width, even
  // after match screens of 80 columns, and the closing line is indented by the left margin. A
  // margin of 1 gives 11 blanks, a margin of 20 gives 30.
  void ExpectCompletion() {
    EXPECT_EQ(console::machine().screen().text.width, program.column_count);
    EXPECT_EQ(console::RowText(13),
              std::string(11 + program.left_margin - 1, ' ') + "is now completed.");
  }
};

TEST_F(WordSearchTest, FoldToCapitalsChangesOnlyTheLettersAToZ) {
  // The characters next to the letter ranges are all here: ` and { around a to z, @ and [ around A
  // to Z. The zero byte is added apart because a literal would end there, and the x after it
  // proves that folding goes on past a zero byte and past bytes above 127.
  std::string text = std::string("az AZ 09 {|}~ `@[", 17) + '\0' + "\x81\xE1x";
  params::FoldToCapitals(text);
  EXPECT_EQ(text, std::string("AZ AZ 09 {|}~ `@[", 17) + '\0' + "\x81\xE1X");
}

TEST_F(WordSearchTest, DialogScreensAndAFieldKeyNotOffered) {
  WriteNumberedRecords(1);
  // The keys are queued by hand and not through Search, because the screen has to be checked
  // between them.
  keys()
      .Type(kKeysToMenu)
      .Press(console::FKey(9))
      .Then([] {
        EXPECT_EQ(console::machine().screen().text.width, 40);
        EXPECT_EQ(console::RowText(5), std::string(11, ' ') + "BACK REVIEW SEARCH");
        // The prompt is exactly 40 characters long, so it fills row 10 and the cursor wraps to the
        // start of row 11.
        EXPECT_EQ(console::RowText(10), "Please enter the KEY WORD to search for.");
        EXPECT_EQ(console::CursorRow(), 11);  // the answer follows the full stop
        EXPECT_EQ(console::CursorColumn(), 1);
      })
      .Type("no such word\rx")
      .Then([this] {
        // 41 characters: in 40 columns the last blank and the echo stand on row 15.
        EXPECT_EQ(console::RowText(14), "SEARCH (T)opic, (R)eference, or (V)erse?");
        // The refused x is not echoed: the cursor still waits in column 2, behind the prompt's
        // last blank.
        EXPECT_EQ(console::CursorRow(), 15);
        EXPECT_EQ(console::CursorColumn(), 2);
        // The one beep is for the x, which names no field.
        EXPECT_EQ(keys().beeps, 1);
      })
      .Press(console::FKey(9))
      .Then([this] { EXPECT_EQ(keys().beeps, 2); })
      .Type("v")
      .Then([] {
        // The v is echoed as typed, in lower case, although the prompt offers capitals.
        EXPECT_TRUE(console::RowText(15).starts_with(" v"));
        EXPECT_EQ(console::RowText(18), " To send all verses to your printer");
        EXPECT_EQ(console::RowText(19), " please hit `P'.  Otherwise, any key.");
      })
      .Type("q")
      .Then([this] { ExpectCompletion(); });
  // The script runs out while the completion screen waits for a key, so the run ends with
  // kScriptEnded and not with an exit status of the program.
  EXPECT_EQ(RunProgram().status, console::kScriptEnded);
}

TEST_F(WordSearchTest, EveryRecordIsExaminedOnceAcrossTheBlockEdges) {
  // An empty key matches every record; printing them all shows each one examined. Deliberately
  // the newest record too, which a search up to back_review_last would never find.
  for (int n : {40, 41, 46, 80, 81}) {
    SCOPED_TRACE(std::to_string(n) + " records");
    // Each count needs a fixture set up afresh; topics printed in the pass before would otherwise
    // be compared again.
    SetUp();
    WriteNumberedRecords(n);
    Search("", "T", "P");
    keys().Then([this] { ExpectCompletion(); });
    EXPECT_EQ(RunProgram().status, console::kScriptEnded);
    std::vector<std::string> expected;
    for (int i = 1; i <= n; ++i) expected.push_back(Padded(Numbered("TOPIC", i), 16));
    // Comparing whole lists checks the order too: the records are printed from the first to the
    // last, with no gap and no repeat.
    EXPECT_EQ(PrintedTopics("TOPIC "), expected);
  }
}

TEST_F(WordSearchTest, FileWithoutRecordsEndsAtOnce) {
  // The empty key would match even a blank record, so reaching the completion screen with no
  // further key proves that no record was examined.
  data().Write("BACKREVW.DTA", "");
  Search("", "V", "x");
  keys().Then([this] { ExpectCompletion(); });
  EXPECT_EQ(RunProgram().status, console::kScriptEnded);
}

TEST_F(WordSearchTest, BlankRecordMatchesAnEmptyKeyAndShowsOnlyTheKeys) {
  // The installed file: one blank record.
  Search("", "R", "x");
  keys().Then([] {
    // Rows() counts from 0 and the screen from 1, so rows[17] is row 18, the first of the three
    // key lines.
    const std::vector<std::string> rows = console::Rows();
    for (int row = 1; row <= 17; ++row) EXPECT_EQ(rows[row - 1], "") << "row " << row;
    EXPECT_EQ(rows[17], std::string(24, ' ') + "Hit P to PRINT the verse");
  });
  // Enter goes on from the only record, and with none left the search is complete.
  keys().Type("\r").Then([this] { ExpectCompletion(); });
  EXPECT_EQ(RunProgram().status, console::kScriptEnded);
}

TEST_F(WordSearchTest, SinMatchesBusinessAndTheLayoutSwitchesToEightyForAMatch) {
  // SIN stands inside the first topic and, in small letters, at the start of the third; the second
  // has it nowhere. The key itself is typed in small letters, so both sides must be folded before
  // they are compared.
  WriteBackReview({{"BUSINESS", "Rom 12:11 KJV", "Not slothful in business"},
                   {"Grace", "Eph 2:8 KJV", "For by grace are ye saved"},
                   {"sincere", "Phil 1:10 KJV", "that ye may be sincere"}});
  Search("sin", "t", "x");
  keys()
      .Then([] {
        // The dialog ran in 40 columns; the match screen needs 80 to set the reference in column
        // 49 beside the topic.
        EXPECT_EQ(console::machine().screen().text.width, 80);
        const std::vector<std::string> rows = console::Rows();
        EXPECT_EQ(rows[0], Padded("BUSINESS", 48) + "Rom 12:11 KJV");
        EXPECT_EQ(rows[1], "");
        EXPECT_EQ(rows[2], "Not slothful in business");
        // The reference is shown a second time below the text, again from column 49.
        EXPECT_EQ(rows[6], std::string(48, ' ') + "Rom 12:11 KJV");
        EXPECT_EQ(rows[17], std::string(24, ' ') + "Hit P to PRINT the verse");
        EXPECT_EQ(rows[19], std::string(24, ' ') + "Hit RETURN to GO TO THE NEXT verse");
        EXPECT_EQ(rows[21], std::string(24, ' ') + "Hit E to END SEARCH");
        EXPECT_EQ(test_support::Fg(1, 1), 15);
        EXPECT_EQ(test_support::Bg(1, 1), 1);
      })
      .Type("\r")
      .Then([] {
        // The searched field in capitals, the others as stored.
        EXPECT_EQ(console::RowText(1), Padded("SINCERE", 48) + "Phil 1:10 KJV");
        EXPECT_EQ(console::RowText(3), "that ye may be sincere");
      })
      .Type("\r")
      .Then([this] {
        ExpectCompletion();
        std::vector<std::string> rows = console::Rows();
        // Only the first 16 rows are compared, down to the line that asks for a key.
        rows.resize(16);
        EXPECT_EQ(
            rows,
            (std::vector<std::string>{
                std::string(8, ' ') + "The Search for the word", "", "",
                std::string(18, ' ') + "SIN", "", "", std::string(15, ' ') + "among the", "", "",
                std::string(17, ' ') + "TOPICS", "", "", std::string(11, ' ') + "is now completed.",
                "", "", std::string(6, ' ') + "Press any key to continue"}));
        // Column 9 holds the first letter of row 1, after its eight blanks.
        EXPECT_EQ(test_support::Fg(1, 9), 15);
        EXPECT_EQ(test_support::Bg(1, 9), 1);
      });
  EXPECT_EQ(RunProgram().status, console::kScriptEnded);
  // The small letters typed for the field and at the matches were all accepted without a beep.
  EXPECT_EQ(keys().beeps, 0);
}

TEST_F(WordSearchTest, PrintedMatchHasTheSearchedFieldInCapitals) {
  WriteBackReview(
      {{"love", "1 John 4:8 kjv", "he that loveth not knoweth not god; for god is love"}});
  // The key holds a blank and is looked for as one string, not as two words; it is found in "god
  // is" near the end of the text.
  Search("GOD IS", "V", "x");
  keys().Then([] {
    EXPECT_EQ(console::RowText(1), Padded("love", 48) + "1 John 4:8 kjv");
    EXPECT_EQ(console::RowText(3), "HE THAT LOVETH NOT KNOWETH NOT GOD; FOR GOD IS LOVE");
  });
  keys().Type("p").Then([this] { ExpectCompletion(); });
  EXPECT_EQ(RunProgram().status, console::kScriptEnded);
  // An assertion, not an expectation: with fewer lines the indexes below would read past the end
  // of the vector.
  ASSERT_GE(keys().printer_lines.size(), 3u);
  // On paper the reference keeps its padding to 16 columns, which the row text of the screen does
  // not show.
  EXPECT_EQ(keys().printer_lines[0], Padded("love", 48) + Padded("1 John 4:8 kjv", 16));
  EXPECT_EQ(keys().printer_lines[2].substr(0, 51),
            "HE THAT LOVETH NOT KNOWETH NOT GOD; FOR GOD IS LOVE");
}

TEST_F(WordSearchTest, KeyLongerThanTheFieldFindsNothing) {
  // The key has 17 letters. Topic and reference hold its first 16 and are then full, and only the
  // text holds all 17, so a match on the part that fits would be wrong.
  WriteBackReview({{"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOPQ"}});
  // V is left out because the text does contain the key.
  for (const std::string field : {"T", "R"}) {
    SCOPED_TRACE("field " + field);
    SetUp();
    WriteBackReview({{"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOPQ"}});
    // With P a false match would be printed without waiting for a key, and the check for an empty
    // printer would catch it.
    Search("abcdefghijklmnopq", field, "P");
    keys().Then([this] {
      ExpectCompletion();
      EXPECT_EQ(console::RowText(4), std::string(11, ' ') + "ABCDEFGHIJKLMNOPQ");
    });
    EXPECT_EQ(RunProgram().status, console::kScriptEnded);
    EXPECT_TRUE(keys().printer_lines.empty());
  }
}

TEST_F(WordSearchTest, KeyTooLongToCentreStartsInColumnOne) {
  WriteNumberedRecords(1);
  // A key of 40 letters is as wide as the row, so no blanks are left to put before it.
  const std::string key(40, 'K');
  Search(key, "V", "x");
  keys().Then([key] {
    EXPECT_EQ(console::RowText(4), key);
    EXPECT_EQ(console::RowText(10), std::string(17, ' ') + "VERSES");
  });
  EXPECT_EQ(RunProgram().status, console::kScriptEnded);
}

TEST_F(WordSearchTest, EAtTheFirstMatchEndsTheSearch) {
  // All three texts contain VERSE, so two matches are still to come when E is pressed; had E only
  // moved on, the second would be on the screen instead of the completion.
  WriteNumberedRecords(3);
  Search("verse", "v", "x");
  keys().Then([] { EXPECT_EQ(console::RowText(1), Padded("TOPIC 001", 48) + "REF 001"); });
  keys().Type("e").Then([this] { ExpectCompletion(); });
  EXPECT_EQ(RunProgram().status, console::kScriptEnded);
}

TEST_F(WordSearchTest, OtherKeyAtAMatchBeepsOrMovesOnByField) {
  struct Case {
    std::string field;
    bool moves_on;
  };
  // The same key is refused with a beep in a search by topic or by verse, but goes on silently to
  // the next match in a search by reference.
  for (const Case& c : {Case{"T", false}, Case{"V", false}, Case{"R", true}}) {
    SCOPED_TRACE("field " + c.field);
    SetUp();
    WriteNumberedRecords(2);
    // A "0" is in the number of every field of both records, so each search stops at record 1 and
    // has record 2 to go on to.
    Search("0", c.field, "x");
    keys().Type("X").Then([this, c] {
      EXPECT_EQ(keys().beeps, c.moves_on ? 0 : 1);
      EXPECT_EQ(console::RowText(1), Padded(c.moves_on ? "TOPIC 002" : "TOPIC 001", 48) +
                                         (c.moves_on ? "REF 002" : "REF 001"));
      EXPECT_EQ(console::RowText(22), std::string(24, ' ') + "Hit E to END SEARCH");
    });
    EXPECT_EQ(RunProgram().status, console::kScriptEnded);
  }
}

TEST_F(WordSearchTest, PrintAllPrintsEveryMatchWithoutKeys) {
  UseMono();
  WriteBackReview({{"ONE", "R1", "the first verse"},
                   {"TWO", "R2", "no match here"},
                   {"THREE", "R3", "the third verse"}});
  Search("VERSE", "V", "p");
  keys().Then([this] {
    // Centred in 40 columns, VERSE has (40 - 5) / 2 = 17 blanks before it; 17 + 19 = 36.
    EXPECT_EQ(console::RowText(4), std::string(36, ' ') + "VERSE");  // c + 19 in 80 columns
    ExpectCompletion();
  });
  EXPECT_EQ(RunProgram().status, console::kScriptEnded);
  // The lines that hold words: each verse block's topic row and its text.
  std::vector<std::string> printed;
  for (std::string line : keys().printer_lines) {
    // For a line of blanks alone the search gives npos, and npos + 1 is 0, so the whole line is
    // erased and then skipped below.
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty() && !line.starts_with("---")) printed.push_back(line);
  }
  EXPECT_EQ(printed, (std::vector<std::string>{Padded("ONE", 48) + "R1", "THE FIRST VERSE",
                                               Padded("THREE", 48) + "R3", "THE THIRD VERSE"}));
}

TEST_F(WordSearchTest, RecordsWrittenAfterStartUpAreNotSearched) {
  WriteNumberedRecords(2);
  // The file grows while the main menu is on the screen, after start-up has counted two records;
  // the search keeps to that count.
  keys().Type(kKeysToMenu).Then([this] { WriteNumberedRecords(5); });
  keys().Press(console::FKey(9)).Type("\rTP").Then([this] { ExpectCompletion(); });
  EXPECT_EQ(RunProgram().status, console::kScriptEnded);
  EXPECT_EQ(PrintedTopics("TOPIC ").size(), 2u);
}

TEST_F(WordSearchTest, RecordsGoneFromAShorterFileComeBackBlank) {
  // Measured at five records; the file now holds two. Records 3 to 5 are blank: they match the
  // empty key and show only the three key lines.
  WriteNumberedRecords(5);
  keys().Type(kKeysToMenu).Then([this] { WriteNumberedRecords(2); });
  // An empty key, the field R and no printing; the last two Enters go past records 1 and 2, which
  // are still in the file.
  keys().Press(console::FKey(9)).Type("\rRx\r\r");
  for (int record = 3; record <= 5; ++record) {
    keys()
        .Then([] {
          EXPECT_EQ(console::RowText(1), "");
          EXPECT_EQ(console::RowText(18), std::string(24, ' ') + "Hit P to PRINT the verse");
        })
        .Type("\r");
  }
  keys().Then([this] { ExpectCompletion(); });
  EXPECT_EQ(RunProgram().status, console::kScriptEnded);
}

}  // namespace

namespace {

TEST_F(WordSearchTest, EndSignalStopsALongSearchBetweenRecords) {
  // Only record 1 matches the key below, so 299 records are left to examine without a stop when
  // the signal comes.
  WriteNumberedRecords(300);
  settings.back_review_count = 5;
  // Record 1 matches; while its screen waits for Enter the terminal is closed (SIGHUP). The rest
  // of the search waits for no key: it must stop at the next record, not run to its end.
  Search("TOPIC 001", "T", "x");
  // The signal is noted before Enter is delivered, so it is already pending when the search moves
  // on to record 2.
  keys().Then([] { console::env::NoteEndSignal(SIGHUP); }).Press("\r");
  const console::ProgramEnd end = RunProgram();
  // The noted signal would outlast this run and end the programs of later tests, so it is cleared.
  console::env::NoteEndSignal(0);
  // 128 plus the signal number is the status a shell reports for a process ended by a signal; for
  // SIGHUP it is 129.
  EXPECT_EQ(end.status, 128 + SIGHUP);
  EXPECT_EQ(console::RowText(13).find("is now completed."), std::string::npos);
}

}  // namespace
