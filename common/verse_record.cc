// The verse record's 256-byte form.
#include "common/verse_record.h"

namespace common {

namespace {

// One field of the record form: cut to its width, padded with spaces.
void AppendField(std::string& record, std::string_view value, int width) {
  const std::string_view cut = value.substr(0, static_cast<std::size_t>(width));
  record.append(cut);
  record.append(static_cast<std::size_t>(width) - cut.size(), ' ');
}

// The bytes of a field in a record; bytes past the end of a short record are zero bytes.
std::string TakeField(std::string_view bytes, int offset, int width) {
  std::string field(static_cast<std::size_t>(width), '\0');
  for (int i = 0; i < width; ++i) {
    const std::size_t at = static_cast<std::size_t>(offset) + static_cast<std::size_t>(i);
    if (at < bytes.size()) field[static_cast<std::size_t>(i)] = bytes[at];
  }
  return field;
}

bool EmptyOrNul(const std::string& field) { return field.empty() || field.front() == '\0'; }

}  // namespace

std::string ToRecordBytes(const VerseRecord& verse) {
  std::string record;
  record.reserve(kTopicWidth + kReferenceWidth + kTextWidth);
  AppendField(record, verse.topic, kTopicWidth);
  AppendField(record, verse.reference, kReferenceWidth);
  AppendField(record, verse.text, kTextWidth);
  return record;
}

VerseRecord FromRecordBytes(std::string_view bytes) {
  return VerseRecord{TakeField(bytes, 0, kTopicWidth),
                     TakeField(bytes, kTopicWidth, kReferenceWidth),
                     TakeField(bytes, kTopicWidth + kReferenceWidth, kTextWidth)};
}

bool IsBlankRecord(const VerseRecord& verse) {
  return !verse.reference.empty() && verse.reference.front() == '\0';
}

bool IsEmptySlot(const VerseRecord& verse) {
  return EmptyOrNul(verse.topic) || EmptyOrNul(verse.reference);
}

}  // namespace common
