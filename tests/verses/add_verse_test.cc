// F1: the entry screen, its limits and refusals, the confirmation, and the files after each
// accepted verse.
#include "verses/add_verse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program.h"
#include "common/verse_record.h"
#include "console/pc/console.h"
#include "console/pc/machine.h"
#include "tests/support/headless.h"
#include "tests/support/verse_fixture.h"

namespace verses {
namespace {

// The closing blanks count: the prompt is 31 characters long, so an answer starts in column 32 and
// its sixteenth character falls in column 47, just before the marker in column 48.
const std::string kTopicPrompt = "Enter TOPIC, and press ENTER:  ";
// With these 47 characters the answer starts in column 48 and sixteen of them end in column 63,
// which puts the marker in column 64.
const std::string kReferencePrompt = "Enter REFERENCE and VERSION, and PRESS ENTER:  ";
const std::string kTextPrompt = "Enter VERSE, and press ENTER:  ";
const std::string kTooLong = "Sorry, the maximum number of characters you may enter is ";
// The hexadecimal escape ends at the S, which is no hexadecimal digit, so the marker is five
// characters: the byte 0xDD and the word. An answer one character too long overwrites that byte
// and leaves the word standing.
const std::string kMarker = "\xDDSTOP";
const std::string kPressAnyKey = std::string(26, ' ') + "Press any key to continue";

// A row holding `left` from column 1 and `right` from column `column`.
std::string Row(const std::string& left, int column, const std::string& right) {
  // `left` must be no longer than column - 1: the count of blanks is unsigned and would wrap to a
  // huge number. Row("Love", 49, ...) puts 49 - 1 - 4 = 44 blanks after the topic.
  return left + std::string(static_cast<std::size_t>(column - 1) - left.size(), ' ') + right;
}

class AddVerseTest : public test_support::VerseFixture {
 protected:
  // Types one verse and accepts it with the space bar.
  void Add(const common::VerseRecord& verse) {
    // Queues keys and runs nothing yet. Topic and reference must be neither empty nor longer than
    // sixteen characters, or the refusal would throw the later keys out of step with the
    // questions.
    keys().Type(verse.topic + "\r" + verse.reference + "\r" + verse.text + "\r").Type(" ");
  }
  // Ends the script with `#' as a topic, so a test calls it after queuing its other keys. The
  // result is -1 when AddVerse returns by itself; a script that runs out first gives
  // console::kScriptEnded.
  int RunAddVerse() {
    keys().Type("#\r");
    return Run([&] { AddVerse(settings, program, verse_table); });
  }
  // Element 0 is row 1, so rows[24] is the bottom row. Comparing the whole list with
  // console::Rows() also proves that the rows left empty here hold nothing from an earlier
  // question or message.
  std::vector<std::string> EntryScreen(const std::string& topic_row = kTopicPrompt) {
    std::vector<std::string> rows(25, "");
    rows[0] = "NEVER USE QUOTATION MARKS--USE AN APOSTROPHE INSTEAD.";
    rows[1] = Row(topic_row, 48, kMarker);
    rows[24] = "       To return to the main menu hit `#' then RETURN.";
    return rows;
  }
};

const common::VerseRecord kLove{"Love", "John 3:16 KJV",
                                "For God so loved the world, that he gave"};

TEST_F(AddVerseTest, TypedVerseAcceptedWithSpaceBecomesLineOne) {
  keys().Then([&] {
    EXPECT_EQ(console::Rows(), EntryScreen());
    EXPECT_EQ(console::CursorRow(), 2);
    EXPECT_EQ(console::CursorColumn(), 32);
    EXPECT_TRUE(console::machine().screen().text.cursor_visible);
    EXPECT_EQ(console::Columns(), 80);
    EXPECT_EQ(console::machine().screen().text.at(1, 1).fg, 15);
    EXPECT_EQ(console::machine().screen().text.at(1, 1).bg, 1);
  });
  keys().Type(kLove.topic + "\r").Then([&] {
    EXPECT_EQ(console::RowText(3), Row(kReferencePrompt, 64, kMarker));
  });
  keys().Type(kLove.reference + "\r").Then([&] {
    EXPECT_EQ(console::RowText(4), "Enter VERSE, and press ENTER:");
    // The text starts in column 32 of row 4 and runs on below: 49 characters there, 80 each in
    // rows 5 and 6, and 15 in row 7 make 224, so the marker stands in column 16.
    EXPECT_EQ(console::RowText(7), Row("", 16, kMarker));
  });
  keys().Type(kLove.text + "\r").Then([&] {
    std::vector<std::string> rows(25, "");
    rows[0] = Row("Love", 49, "John 3:16 KJV");
    rows[2] = kLove.text;
    rows[4] = Row("", 49, "John 3:16 KJV");
    rows[6] = "If your entry is correct, PRESS the SPACE BAR and your NEW VERSE will be added";
    rows[7] = "to your CURRENT REVIEW file.  Otherwise, hit (I)ncorrect and enter again.";
    EXPECT_EQ(console::Rows(), rows);
    // The text does not end its line: the cursor waits, shown, after its closing blank.
    EXPECT_EQ(console::CursorRow(), 8);
    // The sentence fills 73 columns and its closing blank column 74.
    EXPECT_EQ(console::CursorColumn(), 75);
    EXPECT_TRUE(console::machine().screen().text.cursor_visible);
  });
  // Any key but the space bar and I beeps and is ignored.
  keys().Type("x").Press(console::FKey(1)).Then([&] { EXPECT_EQ(keys().beeps, 2); });
  // The file is read while the next topic is being asked for, which shows that an accepted verse
  // is on disk before AddVerse returns.
  keys().Type(" ").Then([&] {
    EXPECT_EQ(console::Rows(), EntryScreen());
    EXPECT_EQ(ReadFile("CURFILE.DTA"), CurrentFileBytes({kLove}));
  });
  EXPECT_EQ(RunAddVerse(), -1);
  EXPECT_EQ(ReadFile("CURFILE.DTA"), CurrentFileBytes({kLove}));
  EXPECT_EQ(ReadFile("BACKREVW.DTA"), std::string(256, '\0'));  // nothing pushed out
}

TEST_F(AddVerseTest, IncorrectDiscardsTheVerse) {
  WriteFile("CURFILE.DTA", CurrentFileBytes({kLove}));
  keys().Type("Peace\rPhil 4:7 KJV\rAnd the peace of God\r").Type("i").Then([&] {
    EXPECT_EQ(console::Rows(), EntryScreen());
    EXPECT_EQ(ReadFile("CURFILE.DTA"), CurrentFileBytes({kLove}));
  });
  EXPECT_EQ(RunAddVerse(), -1);
  EXPECT_EQ(ReadFile("CURFILE.DTA"), CurrentFileBytes({kLove}));
}

TEST_F(AddVerseTest, HashLeavesAndRewritesTheCurrentFileUnchanged) {
  // The commas inside fields and the empty text must come back as they were from reading the file
  // and writing it again.
  const std::vector<common::VerseRecord> three{{"A, b", "R 1", "x, y"}, {"C", "R 2", ""}, kLove};
  WriteFile("CURFILE.DTA", CurrentFileBytes(three));
  EXPECT_EQ(RunAddVerse(), -1);
  EXPECT_EQ(ReadFile("CURFILE.DTA"), CurrentFileBytes(three));

  // The installed empty file becomes ten empty lines.
  WriteFile("CURFILE.DTA", "\x1a");
  EXPECT_EQ(RunAddVerse(), -1);
  EXPECT_EQ(ReadFile("CURFILE.DTA"), CurrentFileBytes({}));
}

TEST_F(AddVerseTest, TopicOverSixteenIsRefusedAndTheScreenRedrawn) {
  const std::string topic17(17, 'T');
  keys().Type(topic17 + "\r").Then([&] {
    // The seventeenth character falls on the stop marker.
    std::vector<std::string> rows = EntryScreen();
    rows[1] = kTopicPrompt + topic17 + "STOP";
    rows[2] = kTooLong + "16.";
    rows[4] = kPressAnyKey;
    EXPECT_EQ(console::Rows(), rows);
    EXPECT_EQ(keys().beeps, 1);
  });
  // The key that dismisses the message is not taken as the first letter of a new topic: the
  // redrawn prompt has nothing after it.
  keys().Type("z").Then([&] { EXPECT_EQ(console::Rows(), EntryScreen()); });
  const common::VerseRecord sixteen{std::string(16, 'T'), std::string(16, 'R'), "text"};
  Add(sixteen);
  EXPECT_EQ(RunAddVerse(), -1);
  EXPECT_EQ(ReadFile("CURFILE.DTA"), CurrentFileBytes({sixteen}));
}

TEST_F(AddVerseTest, ReferenceOverSixteenClearsRowsThreeAndFour) {
  const std::string reference17(17, 'R');
  keys().Type("Love\r" + reference17 + "\r").Then([&] {
    EXPECT_EQ(console::RowText(3), kReferencePrompt + reference17 + "STOP");
    EXPECT_EQ(console::RowText(4), kTooLong + "16.");
    EXPECT_EQ(console::RowText(6), kPressAnyKey);
  });
  keys().Type("z").Then([&] {
    EXPECT_EQ(console::RowText(2), Row(kTopicPrompt + "Love", 48, kMarker));
    EXPECT_EQ(console::RowText(3), Row(kReferencePrompt, 64, kMarker));
    EXPECT_EQ(console::RowText(4), "");
    EXPECT_EQ(console::CursorRow(), 3);
    EXPECT_EQ(console::CursorColumn(), 48);
  });
  // The keys go on with the reference because the topic typed before the refusal is kept.
  keys().Type("John 3:16 KJV\rtext\r ");
  EXPECT_EQ(RunAddVerse(), -1);
  EXPECT_EQ(ReadFile("CURFILE.DTA"), CurrentFileBytes({{"Love", "John 3:16 KJV", "text"}}));
}

TEST_F(AddVerseTest, TextOverTwoHundredTwentyFourClearsRowsFourToEleven) {
  const std::string text225(225, 'x');
  keys().Type("Love\rJohn 3:16\r" + text225 + "\r").Then([&] {
    EXPECT_EQ(console::RowText(8), kTooLong + "224.");
    EXPECT_EQ(keys().beeps, 1);
  });
  keys().Type("z").Then([&] {
    // Just the first 56 columns are compared, 47 of the prompt and 9 of the reference, since the
    // marker follows further right.
    EXPECT_EQ(console::RowText(3).substr(0, kReferencePrompt.size() + 9),
              kReferencePrompt + "John 3:16");
    EXPECT_EQ(console::RowText(4), "Enter VERSE, and press ENTER:");
    for (int row = 5; row <= 11; ++row) {
      EXPECT_EQ(console::RowText(row), row == 7 ? Row("", 16, kMarker) : "") << row;
    }
  });
  // Exactly 224 characters fit and end just before the marker.
  const std::string text224(224, 'y');
  // No Enter is typed before this check, so the text is still on the entry screen when its last
  // row is looked at.
  keys().Type(text224).Then(
      [&] { EXPECT_EQ(console::RowText(7), std::string(15, 'y') + kMarker); });
  keys().Type("\r ");
  EXPECT_EQ(RunAddVerse(), -1);
  EXPECT_EQ(ReadFile("CURFILE.DTA"), CurrentFileBytes({{"Love", "John 3:16", text224}}));
}

// The fields of CURFILE.DTA stand between double quotes, so one inside an answer would end its
// field early. The confirmation screen already shows the changed answer.
TEST_F(AddVerseTest, DoubleQuotesBecomeApostrophes) {
  keys().Type("\"Love\"\rJn \"3\"\rHe said, \"Come.\"\r").Then([&] {
    EXPECT_EQ(console::RowText(1), Row("'Love'", 49, "Jn '3'"));
    EXPECT_EQ(console::RowText(3), "He said, 'Come.'");
  });
  keys().Type(" ");
  EXPECT_EQ(RunAddVerse(), -1);
  EXPECT_EQ(ReadFile("CURFILE.DTA"), CurrentFileBytes({{"'Love'", "Jn '3'", "He said, 'Come.'"}}));
}

TEST_F(AddVerseTest, OrdinaryAnswersThatLookLikeCommands) {
  // "#" as reference or text and "next" in small letters are stored like any other answer;
  // bytes of code page 437 above 127 pass unchanged.
  const common::VerseRecord odd{"next", "#", "#"};
  // The literal is split after \x81 because the escape would otherwise take the b and e of `ber'
  // as further hexadecimal digits.
  const common::VerseRecord accented{"Caf\x82",
                                     "\x81"
                                     "ber 1:1",
                                     "na\x8b"
                                     "ve"};
  Add(odd);
  Add(accented);
  // An empty topic is refused, so this Enter stores nothing and gives the check a point at which
  // the entry screen is up again.
  keys().Type("\r").Then([&] { EXPECT_EQ(console::Rows(), EntryScreen()); });
  EXPECT_EQ(RunAddVerse(), -1);
  EXPECT_EQ(ReadFile("CURFILE.DTA"), CurrentFileBytes({accented, odd}));
}

TEST_F(AddVerseTest, EmptyTopicOrReferenceIsRefusedAndAskedAgain) {
  keys().Type("\r").Then([&] {
    EXPECT_EQ(keys().beeps, 1);
    EXPECT_EQ(console::Rows(), EntryScreen());
  });
  keys().Type("Love\r\r").Then([&] {
    EXPECT_EQ(keys().beeps, 2);
    EXPECT_EQ(console::RowText(2), Row(kTopicPrompt + "Love", 48, kMarker));
    EXPECT_EQ(console::RowText(3), Row(kReferencePrompt, 64, kMarker));
    EXPECT_EQ(console::RowText(4), "");
  });
  // An empty text is accepted.
  keys().Type("John 3:16\r\r").Then([&] {
    EXPECT_EQ(console::RowText(1), Row("Love", 49, "John 3:16"));
    EXPECT_EQ(console::RowText(3), "");
    EXPECT_EQ(console::RowText(5), Row("", 49, "John 3:16"));
  });
  keys().Type(" ");
  EXPECT_EQ(RunAddVerse(), -1);
  EXPECT_EQ(ReadFile("CURFILE.DTA"), CurrentFileBytes({{"Love", "John 3:16", ""}}));
}

TEST_F(AddVerseTest, EleventhVersePushesTheOldestToTheBackReviewFile) {
  std::vector<common::VerseRecord> ten;
  for (int n = 1; n <= 10; ++n) {
    // ten[0] is line one and the newest; ten[9], T10, is the oldest and the first to be pushed
    // out.
    ten.push_back({"T" + std::to_string(n), "R" + std::to_string(n), "X, " + std::to_string(n)});
  }
  WriteFile("CURFILE.DTA", CurrentFileBytes(ten));
  const common::VerseRecord newest{"New", "Ps 1:1", "Blessed is the man"};
  Add(newest);
  keys().Then([&] {
    std::vector<common::VerseRecord> expected{newest};
    expected.insert(expected.end(), ten.begin(), ten.end() - 1);
    EXPECT_EQ(ReadFile("CURFILE.DTA"), CurrentFileBytes(expected));
    // The installed blank record stays in place and T10 follows it as a second record.
    // ToRecordBytes is found without its namespace through its argument, a common::VerseRecord.
    EXPECT_EQ(ReadFile("BACKREVW.DTA"), std::string(256, '\0') + ToRecordBytes(ten[9]));
  });
  // The next verse pushes out T9, after the record just appended.
  Add(kLove);
  EXPECT_EQ(RunAddVerse(), -1);
  EXPECT_EQ(ReadFile("BACKREVW.DTA"),
            std::string(256, '\0') + ToRecordBytes(ten[9]) + ToRecordBytes(ten[8]));
  std::vector<common::VerseRecord> expected{kLove, newest};
  expected.insert(expected.end(), ten.begin(), ten.end() - 2);
  EXPECT_EQ(ReadFile("CURFILE.DTA"), CurrentFileBytes(expected));
}

TEST_F(AddVerseTest, PushedVerseIsAppendedBeforeTheCurrentFileIsRewritten) {
  std::vector<common::VerseRecord> ten;
  for (int n = 1; n <= 10; ++n) ten.push_back({"T" + std::to_string(n), "R", "X"});
  WriteFile("CURFILE.DTA", CurrentFileBytes(ten));
  // The back review file lies on a drive that is not there: the append fails first, and
  // CURFILE.DTA still holds the oldest verse.
  settings.back_review_file = "C:BACKREVW.DTA";
  console::Failure seen;
  // The handler ends the run itself, with a status the test can tell from the -1 of a normal
  // return. `seen` is captured by reference and outlives the run.
  console::OnError([&](const console::Failure& failure) {
    seen = failure;
    console::EndProgram(1);
  });
  // No `#' is queued after this verse: if another topic were asked for, the script would run out
  // and the status would be console::kScriptEnded.
  Add(kLove);
  // The failure ends the run: no topic is asked for again.
  EXPECT_EQ(Run([&] { AddVerse(settings, program, verse_table); }), 1);
  EXPECT_EQ(seen.error, console::kDiskNotReady);
  // T10 is still line ten, so the failed append lost no verse. Writing the current file first
  // would have left T10 in neither file.
  EXPECT_EQ(ReadFile("CURFILE.DTA"), CurrentFileBytes(ten));
}

}  // namespace
}  // namespace verses
