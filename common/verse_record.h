// The verse record, and its 256-byte form, in which the back review file and HVR.DTA hold verses.
#pragma once

#include <string>
#include <string_view>

namespace common {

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

}  // namespace common
