// "NEXT" on the F1 entry screen: the seed verses of HVR.DTA in order, the all-added notice,
// and seeding from a missing or short HVR.DTA.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program.h"
#include "common/verse_record.h"
#include "console/pc/console.h"
#include "tests/support/headless.h"
#include "tests/support/verse_fixture.h"
#include "verses/add_verse.h"

namespace verses {
namespace {

class SeedNextVerseTest : public test_support::VerseFixture {
 protected:
  // The current review as CURFILE.DTA holds it after seed verses newest to oldest were added.
  static std::string SeededCurrentFile(int newest, int oldest) {
    std::vector<common::VerseRecord> lines;
    for (int n = newest; n >= oldest; --n) lines.push_back(SeedVerse(n));
    return CurrentFileBytes(lines);
  }
  // The topic row of the confirmation screen for seed verse n.
  static std::string OfferedRow(int n) {
    const common::VerseRecord seed = SeedVerse(n);
    std::string row = seed.topic + std::string(32, ' ') + seed.reference;
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
  }
  void ExpectNotice() {
    EXPECT_EQ(console::RowText(12), "       YOU HAVE NOW ADDED ALL 60 VERSES OF THE HALVERIN.");
    EXPECT_EQ(console::RowText(14), std::string(21, ' ') + "YOU MUST NOW BEGIN ADDING YOUR OWN.");
    EXPECT_EQ(console::RowText(16), std::string(26, ' ') + "Press any key to continue");
  }
};

TEST_F(SeedNextVerseTest, FreshInstallOffersAllSixtySeedVersesInOrderThenTheNotice) {
  // After seed verse n is accepted the current review holds n down to n - 9 and the back
  // review file, after its blank record 1, the verses pushed out: 1 to n - 10.
  for (int n = 1; n <= 60; ++n) {
    keys().Type("NEXT\r").Then([n] { EXPECT_EQ(console::RowText(1), OfferedRow(n)) << n; });
    keys().Type(" ").Then([&, n] {
      EXPECT_EQ(ReadFile("CURFILE.DTA"), SeededCurrentFile(n, n > 10 ? n - 9 : 1)) << n;
      std::string back(256, '\0');
      for (int pushed = 1; pushed <= n - 10; ++pushed) back += ToRecordBytes(SeedVerse(pushed));
      EXPECT_EQ(ReadFile("BACKREVW.DTA"), back) << n;
      // Measured at this NEXT, before its push.
      EXPECT_EQ(program.back_review_last, n > 10 ? n - 11 : 0) << n;
    });
  }
  keys().Type("NEXT\r").Then([&] {
    ExpectNotice();
    EXPECT_EQ(program.back_review_last, 50);
  });
  // The notice again at every further NEXT; the files stay as they are.
  keys().Type("z").Type("NEXT\r").Then([&] { ExpectNotice(); });
  keys().Type("z#\r");
  EXPECT_EQ(Run([&] { AddVerse(settings, program, verse_table); }), -1);
  EXPECT_EQ(ReadFile("CURFILE.DTA"), SeededCurrentFile(60, 51));
  EXPECT_EQ(ReadFile("BACKREVW.DTA").size(), 51u * 256u);
}

TEST_F(SeedNextVerseTest, IncorrectLeavesTheFilesAndTheSameVerseIsOfferedAgain) {
  WriteFile("CURFILE.DTA", SeededCurrentFile(3, 1));
  keys().Type("NEXT\r").Then([&] { EXPECT_EQ(console::RowText(1), OfferedRow(4)); });
  keys().Type("I").Then([&] {
    EXPECT_EQ(ReadFile("CURFILE.DTA"), SeededCurrentFile(3, 1));
    EXPECT_EQ(ReadFile("BACKREVW.DTA"), std::string(256, '\0'));
  });
  keys().Type("NEXT\r").Then([&] { EXPECT_EQ(console::RowText(1), OfferedRow(4)); });
  keys().Type("i#\r");
  EXPECT_EQ(Run([&] { AddVerse(settings, program, verse_table); }), -1);
  EXPECT_EQ(ReadFile("CURFILE.DTA"), SeededCurrentFile(3, 1));
  EXPECT_EQ(ReadFile("BACKREVW.DTA"), std::string(256, '\0'));
}

TEST_F(SeedNextVerseTest, LaterPhaseOffersRecordAfterTheBackReviewCountPlusTen) {
  // Fifty records in the back review file and a full current review: the last seed verse.
  WriteFile("CURFILE.DTA", SeededCurrentFile(59, 50));
  std::string back(256, '\0');
  for (int n = 1; n <= 49; ++n) back += ToRecordBytes(SeedVerse(n));
  WriteFile("BACKREVW.DTA", back);
  keys().Type("NEXT\r").Then([&] { EXPECT_EQ(console::RowText(1), OfferedRow(60)); });
  keys().Type(" ");
  // Now 51 records: every seed verse has been offered.
  keys().Type("NEXT\r").Then([&] {
    ExpectNotice();
    EXPECT_EQ(program.back_review_last, 50);
  });
  keys().Type("z").Then([&] {
    EXPECT_EQ(console::RowText(1), "NEVER USE QUOTATION MARKS--USE AN APOSTROPHE INSTEAD.");
  });
  keys().Type("#\r");
  EXPECT_EQ(Run([&] { AddVerse(settings, program, verse_table); }), -1);
  EXPECT_EQ(ReadFile("CURFILE.DTA"), SeededCurrentFile(60, 51));
  EXPECT_EQ(ReadFile("BACKREVW.DTA"), back + ToRecordBytes(SeedVerse(50)));
}

TEST_F(SeedNextVerseTest, EmptyBackFileOffersRecordTenTwice) {
  WriteFile("BACKREVW.DTA", "");
  WriteFile("CURFILE.DTA", SeededCurrentFile(10, 1));
  keys().Type("NEXT\r").Then([&] { EXPECT_EQ(console::RowText(1), OfferedRow(10)); });
  keys().Type("i#\r");
  EXPECT_EQ(Run([&] { AddVerse(settings, program, verse_table); }), -1);
  EXPECT_EQ(program.back_review_last, -1);
}

TEST_F(SeedNextVerseTest, MissingOrShortSeedFileShowsTheNoticeInsteadOfABlankVerse) {
  RemoveFile("HVR.DTA");
  keys().Type("NEXT\r").Then([&] { ExpectNotice(); });
  keys().Type("z#\r");
  EXPECT_EQ(Run([&] { AddVerse(settings, program, verse_table); }), -1);
  EXPECT_TRUE(Exists("HVR.DTA"));
  EXPECT_EQ(ReadFile("HVR.DTA"), "");
  EXPECT_EQ(ReadFile("CURFILE.DTA"), CurrentFileBytes({}));

  // Five seed records and five verses already current: record 6 would be blank.
  WriteFile("HVR.DTA", SeedFileBytes().substr(0, 5 * 256));
  WriteFile("CURFILE.DTA", SeededCurrentFile(5, 1));
  keys().Type("NEXT\r").Then([&] { ExpectNotice(); });
  keys().Type("z#\r");
  EXPECT_EQ(Run([&] { AddVerse(settings, program, verse_table); }), -1);
  EXPECT_EQ(ReadFile("CURFILE.DTA"), SeededCurrentFile(5, 1));
  EXPECT_EQ(ReadFile("BACKREVW.DTA"), std::string(256, '\0'));
}

}  // namespace
}  // namespace verses
