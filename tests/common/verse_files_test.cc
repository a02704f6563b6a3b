// CURFILE.DTA, the back review file and HVR.DTA as exact bytes.
#include "common/verse_files.h"

#include <gtest/gtest.h>

#include <string>

#include "common/locations.h"
#include "common/program.h"
#include "common/verse_record.h"
#include "common/verse_table.h"
#include "console/pc/errors.h"
#include "tests/support/verse_fixture.h"

namespace common {
namespace {

using VerseFiles = test_support::VerseFixture;

const std::string kTenEmptyLines = [] {
  std::string bytes;
  for (int i = 0; i < 10; ++i) bytes += "\"\",\"\",\"\"\r\n";
  return bytes + '\x1a';
}();

// Old values in the slots make it visible which ones a load overwrites: 1 to 10 must be replaced
// or emptied, while 0 and 11 must keep what they had.
void FillTable(VerseTable& verse_table) {
  for (int slot = 0; slot <= kSpareSlot; ++slot) verse_table[slot] = {"old", "old", "old"};
}

TEST_F(VerseFiles, EmptyCurrentFileLoadsTenEmptySlotsAndSavesTenEmptyLines) {
  FillTable(verse_table);
  ASSERT_EQ(Run([&] { LoadCurrentReview(verse_table); }), -1);
  for (int slot = 1; slot <= 10; ++slot) EXPECT_EQ(verse_table[slot], VerseRecord{}) << slot;
  EXPECT_EQ(verse_table[0].topic, "old");
  EXPECT_EQ(verse_table[11].topic, "old");

  // The second argument is the first slot to write, and ten slots are written from there, so 1
  // saves slots 1 to 10. Empty slots still get a line each.
  ASSERT_EQ(Run([&] { SaveCurrentReview(verse_table, 1); }), -1);
  EXPECT_EQ(ReadFile("CURFILE.DTA"), kTenEmptyLines);
}

TEST_F(VerseFiles, FewerThanTenLinesWithCommasLoadIntoTheFirstSlots) {
  const VerseRecord first{"Faith, hope", "Heb 11:1 KJV", "Now faith is the substance, of things"};
  // Inside quotes, commas and outer blanks belong to the field, and the byte 0x82, which is
  // outside ASCII, has to pass through load and save unchanged.
  const VerseRecord second{" Caf\x82 ", "Ps 23:1, 2", "a, b, c,"};
  WriteFile("CURFILE.DTA", "\"" + first.topic + "\",\"" + first.reference + "\",\"" + first.text +
                               "\"\r\n\"" + second.topic + "\",\"" + second.reference + "\",\"" +
                               second.text + "\"\r\n\x1a");
  FillTable(verse_table);
  ASSERT_EQ(Run([&] { LoadCurrentReview(verse_table); }), -1);
  EXPECT_EQ(verse_table[1], first);
  EXPECT_EQ(verse_table[2], second);
  for (int slot = 3; slot <= 10; ++slot) EXPECT_EQ(verse_table[slot], VerseRecord{}) << slot;

  ASSERT_EQ(Run([&] { SaveCurrentReview(verse_table, 1); }), -1);
  EXPECT_EQ(ReadFile("CURFILE.DTA"), CurrentFileBytes({first, second}));
}

TEST_F(VerseFiles, QuoteInAnUnquotedFieldBecomesAnApostrophe) {
  // Edited by hand; written back as it was read, the quote would end its field early.
  WriteFile("CURFILE.DTA", "ab\"c,\"R\",T \"x\" y\r\n\x1a");
  ASSERT_EQ(Run([&] { LoadCurrentReview(verse_table); }), -1);
  EXPECT_EQ(verse_table[1], (VerseRecord{"ab'c", "R", "T 'x' y"}));
  ASSERT_EQ(Run([&] { SaveCurrentReview(verse_table, 1); }), -1);
  // The second load shows that the saved line splits into the same three fields again, which a
  // quote left inside a quoted field would prevent.
  ASSERT_EQ(Run([&] { LoadCurrentReview(verse_table); }), -1);
  EXPECT_EQ(verse_table[1], (VerseRecord{"ab'c", "R", "T 'x' y"}));
}

TEST_F(VerseFiles, SaveFromSlotZeroWritesSlotsZeroToNine) {
  // Each slot gets its own topic and reference, so a shift by one would show. Slot 10 is filled
  // too, but must not reach the file.
  for (int slot = 0; slot <= 10; ++slot) {
    verse_table[slot] = {"T" + std::to_string(slot), "R" + std::to_string(slot), "X"};
  }
  ASSERT_EQ(Run([&] { SaveCurrentReview(verse_table, 0); }), -1);
  std::vector<VerseRecord> expected;
  for (int slot = 0; slot <= 9; ++slot) expected.push_back(verse_table[slot]);
  EXPECT_EQ(ReadFile("CURFILE.DTA"), CurrentFileBytes(expected));
}

TEST_F(VerseFiles, MissingCurrentFileFailsAtTheLoadingStep) {
  RemoveFile("CURFILE.DTA");
  console::Failure seen;
  // The handler keeps the failure for the checks below and then ends the program with code 1,
  // which is what Run returns. The location in the failure tells which step was under way.
  console::OnError([&](const console::Failure& failure) {
    seen = failure;
    console::EndProgram(1);
  });
  EXPECT_EQ(Run([&] { LoadCurrentReview(verse_table); }), 1);
  EXPECT_EQ(seen.error, console::kFileNotFound);
  EXPECT_EQ(seen.location, kLocLoadCurrentReview);
  // Unlike the back review file, CURFILE.DTA is not created by the attempt to open it.
  EXPECT_FALSE(Exists("CURFILE.DTA"));
}

TEST_F(VerseFiles, AppendedVerseIsTheRecordAfterTheLastPadded) {
  const VerseRecord verse{"ABCDEFGHIJKLMNOP", "1234567890123456", "Short text, with a comma"};
  ASSERT_EQ(Run([&] { AppendBackRecord(settings.back_review_file, verse); }), -1);
  // The file starts out with one record of 256 NUL bytes, so the verse becomes record 2. A record
  // is 16 bytes of topic, 16 of reference and 224 of text.
  EXPECT_EQ(ReadFile("BACKREVW.DTA"), std::string(256, '\0') + ToRecordBytes(verse));

  VerseRecord back;
  std::int64_t count = 0;
  ASSERT_EQ(Run([&] {
              back = ReadBackRecord("BACKREVW.DTA", 2);
              count = BackRecordCount(settings);
            }),
            -1);
  EXPECT_EQ(count, 2);
  // This topic and reference fill their 16 bytes exactly and so come back as they were. The
  // shorter text comes back padded with blanks to 224, so it no longer equals the text that was
  // appended.
  EXPECT_EQ(back.topic, verse.topic);
  EXPECT_EQ(back.reference, verse.reference);
  EXPECT_EQ(back.text, verse.text + std::string(224 - verse.text.size(), ' '));
  // Appending does not change the count kept for the run.
  EXPECT_EQ(program.back_review_last, 0);
}

TEST_F(VerseFiles, MissingBackFileIsCreatedByTheAppend) {
  RemoveFile("BACKREVW.DTA");
  const VerseRecord verse{"T", "R", "X"};
  ASSERT_EQ(Run([&] { AppendBackRecord(settings.back_review_file, verse); }), -1);
  // With no file before it, the verse is record 1 and starts at byte 0.
  EXPECT_EQ(ReadFile("BACKREVW.DTA"), ToRecordBytes(verse));
}

TEST_F(VerseFiles, CountsAndReadsPastTheEnd) {
  const std::string three = ToRecordBytes({"A", "B", "C"}) + ToRecordBytes({"D", "E", "F"}) +
                            ToRecordBytes({"G", "H", "I"});
  WriteFile("BACKREVW.DTA", three);
  std::int64_t count = 0;
  VerseRecord fourth, third;
  ASSERT_EQ(Run([&] {
              count = BackRecordCount(settings);
              third = ReadBackRecord("BACKREVW.DTA", 3);
              // Record numbers count from 1, so record 4 lies just past the three in the file;
              // reading it gives a blank record and no error.
              fourth = ReadBackRecord("BACKREVW.DTA", 4);
            }),
            -1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(third.topic, "G" + std::string(15, ' '));
  EXPECT_TRUE(IsBlankRecord(fourth));

  // Lengths that are not whole records round half away from zero.
  for (auto [length, expected] : {std::pair{300, 1}, {384, 2}, {400, 2}, {0, 0}}) {
    WriteFile("BACKREVW.DTA", std::string(static_cast<std::size_t>(length), 'x'));
    ASSERT_EQ(Run([&] { count = RecordCount("BACKREVW.DTA"); }), -1);
    EXPECT_EQ(count, expected) << length;
  }

  // A missing record file is created empty and holds no records.
  RemoveFile("HVR.DTA");
  ASSERT_EQ(Run([&] {
              count = RecordCount(kSeedFile);
              fourth = ReadBackRecord(kSeedFile, 1);
            }),
            -1);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(IsBlankRecord(fourth));
  EXPECT_TRUE(Exists("HVR.DTA"));
  // Asking for record 1 of the empty file must not make the file longer.
  EXPECT_EQ(ReadFile("HVR.DTA"), "");
}

TEST_F(VerseFiles, BackFileOnTheDriveTheSettingsName) {
  data().MakeDirectory("B");
  settings.back_review_file = "B:BACKREVW.DTA";
  ASSERT_EQ(Run([&] { AppendBackRecord(settings.back_review_file, {"T", "R", "X"}); }), -1);
  EXPECT_EQ(ReadFile("B/BACKREVW.DTA"), ToRecordBytes({"T", "R", "X"}));
  // The file of the same name without a drive keeps its single NUL record, which shows that the
  // drive letter was not dropped on the way.
  EXPECT_EQ(ReadFile("BACKREVW.DTA"), std::string(256, '\0'));
}

}  // namespace
}  // namespace common
