// The next seed verse follows from how full the current review is and how long the back
// review file is; nothing records the position in the seed set.
#include "verses/seed_next_verse.h"

#include <cstdint>
#include <utility>

#include "common/locations.h"
#include "common/program.h"
#include "common/screen_routines.h"
#include "common/verse_files.h"
#include "common/verse_record.h"
#include "common/verse_table.h"
#include "console/dos/files.h"
#include "console/pc/console.h"
#include "console/pc/numbers.h"

namespace verses {

namespace {

constexpr int kCurrentSlots = 10;
// While the back review file holds at most this many records after the first (3 in all), the
// seed verse is the one after those in the current review.
constexpr std::int64_t kEarlyPhaseLast = 2;

// The back review file's length over 256, minus 1, rounded half away from zero.
std::int64_t MeasureBackReviewLast(const common::Settings& settings) {
  console::dos::RecordFile file(settings.back_review_file);
  if (!file.IsOpen()) return -1;
  const double length = static_cast<double>(file.Length());
  file.Close();
  return static_cast<std::int64_t>(console::RoundHalfAway(length / console::dos::kRecordSize - 1));
}

void ShowAllAddedNotice(const common::ProgramValues& program) {
  console::Cls();
  console::Locate(12, 8);
  console::Print("YOU HAVE NOW ADDED ALL 60 VERSES OF THE HALVERIN.");
  console::Locate(14, 22);
  console::Print("YOU MUST NOW BEGIN ADDING YOUR OWN.");
  common::PressAnyKey(program);
}

// The seed record to offer, or 0 when every seed verse has been offered.
std::int64_t NextSeedRecord(const common::VerseTable& verse_table, std::int64_t back_review_last,
                            std::int64_t seed_record_count) {
  if (back_review_last <= kEarlyPhaseLast) {
    for (int slot = 1; slot <= kCurrentSlots; ++slot) {
      if (verse_table[slot].topic.empty()) return slot;
    }
  }
  if (seed_record_count - 10 <= back_review_last) return 0;
  // With N records in the back review file this is record N + 10.
  return back_review_last + 11;
}

}  // namespace

bool SeedNextVerse(const common::Settings& settings, common::ProgramValues& program,
                   common::VerseTable& verse_table) {
  console::SetLocation(common::kLocSeedNextVerse);
  program.back_review_last = MeasureBackReviewLast(settings);
  console::SetLocation(common::kLocMeasureSeedFile);
  const std::int64_t seed_record_count = common::RecordCount(common::kSeedFile);

  const std::int64_t record =
      NextSeedRecord(verse_table, program.back_review_last, seed_record_count);
  if (record > 0) {
    common::VerseRecord seed = common::ReadBackRecord(common::kSeedFile, record);
    // A blank record (HVR.DTA missing or short) is never offered: it could only be accepted
    // as a verse with nothing in it.
    if (!IsEmptySlot(seed)) {
      verse_table[0] = std::move(seed);
      return true;
    }
  }
  ShowAllAddedNotice(program);
  return false;
}

}  // namespace verses
