// The program's own files, each name written once: the data files of the data directory, and the
// back review file's name as installed.
#pragma once

#include <string_view>

namespace common {

inline constexpr std::string_view kSettingsFile = "PREVDATA";
inline constexpr std::string_view kCurrentFile = "CURFILE.DTA";
inline constexpr std::string_view kSeedFile = "HVR.DTA";
inline constexpr std::string_view kAcknowledgementFile = "BV.DTA";
inline constexpr std::string_view kMonthCurrentFile = "MONTHCUR";
inline constexpr std::string_view kMonthBackFile = "MONTHBAK";
inline constexpr std::string_view kYearCurrentFile = "YEARCUR";
inline constexpr std::string_view kYearBackFile = "YEARBAK";
// The back review file as installed; PREVDATA names the one a run uses, which F7 may change.
inline constexpr std::string_view kInstalledBackReviewFile = "BACKREVW.DTA";

// The program's own files in the data directory that are never the back review file: the
// settings, the current review, the seed set, the acknowledgement heading and the four score
// histories.
inline constexpr std::string_view kOwnFiles[] = {
    kSettingsFile,     kCurrentFile,   kSeedFile,        kAcknowledgementFile,
    kMonthCurrentFile, kMonthBackFile, kYearCurrentFile, kYearBackFile};

// Whether an own file is a record file (the seed set; the back review file is one too).
constexpr bool IsRecordFile(std::string_view name) { return name == kSeedFile; }

}  // namespace common
