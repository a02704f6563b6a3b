#include "common/verse_table.h"

#include <cstddef>
#include <string>

#include "console/pc/errors.h"

namespace common {

const VerseRecord& VerseTable::operator[](int slot) const {
  if (slot >= 0 && slot <= kSpareSlot) return slots_[static_cast<std::size_t>(slot)];
  // A slice longer than the table (a back review count above 40 read from PREVDATA) is a
  // subscript out of range: error 9 through the handler, which ends the program.
  console::Fail(console::kSubscriptOutOfRange, {},
                "verse table slot " + std::to_string(slot) + " does not exist");
  // Should a handler let the program go on, an empty record stands in.
  static const VerseRecord empty;
  return empty;
}

VerseRecord& VerseTable::operator[](int slot) {
  if (slot >= 0 && slot <= kSpareSlot) return slots_[static_cast<std::size_t>(slot)];
  static_cast<const VerseTable&>(*this)[slot];  // error 9
  // Should a handler let the program go on, the record goes to a scratch slot and is lost.
  static VerseRecord scratch;
  scratch = VerseRecord{};
  return scratch;
}

void VerseTable::Clear() {
  for (VerseRecord& slot : slots_) slot = VerseRecord{};
}

}  // namespace common
