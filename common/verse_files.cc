// CURFILE.DTA (quoted-field text lines), the back review file and HVR.DTA (256-byte records).
#include "common/verse_files.h"

#include <optional>

#include "common/locations.h"
#include "common/program.h"
#include "common/verse_table.h"
#include "console/dos/files.h"
#include "console/dos/journal.h"
#include "console/pc/errors.h"
#include "console/pc/numbers.h"

namespace common {

namespace {

constexpr int kCurrentSlots = 10;

std::int64_t CountOfLength(std::int64_t length) {
  return static_cast<std::int64_t>(
      console::RoundHalfAway(static_cast<double>(length) / console::dos::kRecordSize));
}

// A field of CURFILE.DTA. A double quote (in an unquoted field of a file edited by hand) becomes
// an apostrophe, as it does when typed: written back, it would end its quoted field early.
std::string Field(console::dos::TextFile& file) {
  std::string field = file.ReadText();
  for (char& c : field) {
    if (c == '"') c = '\'';
  }
  return field;
}

}  // namespace

void LoadCurrentReview(VerseTable& verse_table) {
  console::SetLocation(common::kLocLoadCurrentReview);
  console::dos::TextFile file(kCurrentFile, console::dos::TextFile::Mode::kInput);
  int slot = 1;
  if (file.IsOpen()) {
    for (; slot <= kCurrentSlots && !file.Eof(); ++slot) {
      VerseRecord& verse = verse_table[slot];
      verse.topic = Field(file);
      verse.reference = Field(file);
      verse.text = Field(file);
    }
    file.Close();
  }
  for (; slot <= kCurrentSlots; ++slot) verse_table[slot] = VerseRecord{};
}

void SaveCurrentReview(const VerseTable& verse_table, int first) {
  console::SetLocation(common::kLocSaveCurrentReview);
  console::dos::TextFile file(kCurrentFile, console::dos::TextFile::Mode::kOutput);
  if (!file.IsOpen()) return;
  for (int slot = first; slot < first + kCurrentSlots; ++slot) {
    const VerseRecord& verse = verse_table[slot];
    file.Write(verse.topic, verse.reference, verse.text);
  }
  file.Close();
}

void PushNewVerse(const common::Settings& settings, const VerseTable& verse_table) {
  const VerseRecord& oldest = verse_table[kCurrentSlots];
  std::optional<console::dos::Journal> push;
  if (!oldest.topic.empty()) {
    push.emplace();
    AppendBackRecord(settings.back_review_file, oldest);
  }
  SaveCurrentReview(verse_table, 0);
  if (push) push->Commit();
}

void AppendBackRecord(std::string_view back_review_file, const VerseRecord& verse) {
  console::SetLocation(common::kLocAppendBackRecord);
  AppendBackRecords(back_review_file, std::span(&verse, 1));
}

void AppendBackRecords(std::string_view file_name, std::span<const VerseRecord> verses) {
  std::size_t i = 0;
  AppendBackRecords(file_name, [&](VerseRecord& verse) {
    if (i == verses.size()) return false;
    verse = verses[i++];
    return true;
  });
}

void AppendBackRecords(std::string_view file_name, const std::function<bool(VerseRecord&)>& next) {
  console::dos::RecordFile file(file_name);
  if (!file.IsOpen()) return;
  // The record number is taken from the file itself at every append.
  const std::int64_t last = CountOfLength(file.Length());
  VerseRecord verse;
  for (std::int64_t n = last + 1; next(verse); ++n) file.Put(n, ToRecordBytes(verse));
  file.Close();
}

VerseRecord ReadBackRecord(std::string_view file_name, std::int64_t n) {
  console::SetLocation(common::kLocReadBackRecord);
  console::dos::RecordFile file(file_name);
  if (!file.IsOpen()) return FromRecordBytes({});
  VerseRecord verse = FromRecordBytes(file.Get(n));
  file.Close();
  return verse;
}

// Measuring reports a failure under the location of the caller's step (start-up, seeding, ...).
std::int64_t RecordCount(std::string_view file_name) {
  console::dos::RecordFile file(file_name);
  if (!file.IsOpen()) return 0;
  const std::int64_t count = CountOfLength(file.Length());
  file.Close();
  return count;
}

std::int64_t BackRecordCount(const common::Settings& settings) {
  return RecordCount(settings.back_review_file);
}

}  // namespace common
