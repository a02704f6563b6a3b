// The verse records a run keeps: the verse table every drill, listing and printout works in, and
// the lists of the verses missed in the run.
#pragma once

#include <array>
#include <vector>

#include "common/verse_record.h"

namespace common {

// The shared table: slots 0 to 40, and slot 41, the spare that holds the 41st record of a
// 40-verse back review slice (read by the back review and the printout of today's verses).
inline constexpr int kLastSlot = 40;
inline constexpr int kSpareSlot = 41;
class VerseTable {
 public:
  // Slots 0 to 41; any other slot number is error 9 (subscript out of range).
  VerseRecord& operator[](int slot);
  const VerseRecord& operator[](int slot) const;
  void Clear();  // every field of every slot empty

 private:
  std::array<VerseRecord, kSpareSlot + 1> slots_;
};

// The misses of the run.
struct MissLists {
  // Every verse graded incorrect in this run, oldest first; never cleared, never saved, never
  // cut short. current_miss_count and back_miss_count are their sizes.
  std::vector<VerseRecord> current_misses;
  std::vector<VerseRecord> back_misses;
  // The heading of the missed-verse listing is printed once per run (F5 and F6 together).
  bool missed_heading_printed = false;
};

}  // namespace common
