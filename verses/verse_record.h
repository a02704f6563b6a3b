// The verse record, its 256-byte form, the shared verse table and the miss lists.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace verses {

inline constexpr int kTopicWidth = 16;
inline constexpr int kReferenceWidth = 16;
inline constexpr int kTextWidth = 224;

// One verse. Fields are CP437 bytes and never hold a double quote. A field read from a 256-byte
// record keeps its trailing spaces; one read from CURFILE.DTA has the length it was written with.
struct VerseRecord {
  std::string topic;
  std::string reference;
  std::string text;
  bool operator==(const VerseRecord&) const = default;
};

// The 256-byte record form: the three fields left-justified, padded with spaces, cut to
// 16, 16 and 224 bytes.
std::string ToRecordBytes(const VerseRecord& verse);
// The three fields of a 256-byte record (shorter input counts as zero bytes), trailing spaces
// kept.
VerseRecord FromRecordBytes(std::string_view bytes);
// A blank record: its reference begins with the byte 0 (a record read past the end of a file).
bool IsBlankRecord(const VerseRecord& verse);
// Nothing to show or print: the topic or the reference is empty or begins with the byte 0.
bool IsEmptySlot(const VerseRecord& verse);

// The shared table: slots 0 to 40, and slot 41, the spare that holds the 41st record of a
// 40-verse back review slice (read by the back review and the printout of today's verses).
inline constexpr int kLastSlot = 40;
inline constexpr int kSpareSlot = 41;
class VerseTable {
 public:
  // Slots 0 to 41; any other slot number is a fault of the program (it aborts).
  VerseRecord& operator[](int slot);
  void Clear();  // every field of every slot empty

 private:
  std::array<VerseRecord, kSpareSlot + 1> slots_;
};
extern VerseTable verse_table;

// Every verse graded incorrect in this run, oldest first; never cleared, never saved, never
// cut short. current_miss_count and back_miss_count are their sizes.
extern std::vector<VerseRecord> current_misses;
extern std::vector<VerseRecord> back_misses;

}  // namespace verses
