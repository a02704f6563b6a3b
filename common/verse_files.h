// CURFILE.DTA, the back review file and HVR.DTA.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "common/data_files.h"
#include "common/program.h"
#include "common/verse_table.h"

namespace common {

// Slots 1 to 10 from CURFILE.DTA; slots that receive no line get three empty fields.
void LoadCurrentReview(VerseTable& verse_table);
// CURFILE.DTA afresh from slots first to first + 9 (first is 0 or 1).
void SaveCurrentReview(const VerseTable& verse_table, int first);
// Slot 0 becomes the newest verse of the current review (line 1 of CURFILE.DTA, slots 1 to 9
// after it), slots 1 to 10 holding the current review as loaded. A verse pushed out of slot 10
// goes to the end of the back review file first, so that no failure between the two writes can
// lose it; the two writes are one operation of the journal, so that a crash between them cannot
// leave it in both files either. One without a topic is not kept.
void PushNewVerse(const common::Settings& settings, const VerseTable& verse_table);
// Appends the verse as the record after the last of the back review file (created if missing).
void AppendBackRecord(std::string_view back_review_file, const VerseRecord& verse);
// Appends the verses as the records after the last of the record file `file` (created if
// missing), in one opening of it; the last record is found from the file's length as above.
void AppendBackRecords(std::string_view file, std::span<const VerseRecord> verses);
// The same for the verses that `next` gives one at a time, until it returns false: for more
// verses than are held in memory at once.
void AppendBackRecords(std::string_view file, const std::function<bool(VerseRecord&)>& next);
// Record n of a 256-byte record file (created empty if missing); a blank record past its end.
VerseRecord ReadBackRecord(std::string_view file, std::int64_t n);
// The file's length over 256, rounded half away from zero (the file is created if missing).
std::int64_t RecordCount(std::string_view file);
// back_record_count of the back review file named by the settings.
std::int64_t BackRecordCount(const common::Settings& settings);

}  // namespace common
