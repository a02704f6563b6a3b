// PREVDATA, the settings file: reading, checking, writing, and the back review rotation.
//
// Callers set the location before reading or writing (start-up and the parameter screens report
// their own steps).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/data_files.h"
#include "common/program.h"

namespace common {

// The ten items of PREVDATA as read, numbers as the file spells them (not yet converted to
// their fields, so that a value out of range is never converted).
struct SettingsItems {
  std::string working_year;
  std::string month;  // item 2: the month of the last run
  std::string day;    // item 3: its day
  double start = 0;   // item 4: the back review start
  std::string back_review_file;
  double back_review_count = 0;
  double current_colour = 0;
  double back_colour = 0;
  double other_colour = 0;
  double background_colour = 0;
};

// Reads the ten items of PREVDATA. Returns false, reading nothing, when the file holds no data
// (empty, or only the end-of-file byte). Fewer than ten items end in error 62.
bool ReadSettingsItems(SettingsItems& items);
// Refuses a back review file that names one of the program's own files: a bad file name (64) at
// kLocCheckSettings, naming PREVDATA. Every other value is taken as read.
void CheckSettingsItems(const SettingsItems& items);
// Whether a name without a drive names one of kOwnFiles, in any case of its letters.
bool NamesOwnFile(std::string_view name);
// Puts the items into `settings`, except items 2, 3 and 4 (the month and day of the last run and
// the start record), which go to `month`, `day` and `start`: start-up reads them as the last run,
// F7 as today's values it writes back unchanged. Whole-number items are rounded half away from
// zero and held within +-16777216.
void StoreSettingsItems(const SettingsItems& items, Settings& settings, std::string& month,
                        std::string& day, std::int64_t& start);

// Start-up: ReadSettingsItems, CheckSettingsItems, StoreSettingsItems. An empty file leaves
// every field as it was reset.
void ReadSettings(Settings& settings);
// Replaces PREVDATA with working_year, today_month, today_day, back_review_next_start and the
// other six fields of `settings`.
void WriteSettings(const Settings& settings, const ProgramValues& program);
// PREVDATA's bytes with its first three items (year, month, day of the last run) replaced by the
// given ones, as quoted texts, everything after them kept byte for byte: a first run's PREVDATA.
// Unchanged when the file does not start with three items.
std::string WithLastRunDate(std::string_view prevdata, int year, int month, int day);

// Today's back review start (back to 1 near the end of the file, or below its first record) and
// the start for the next run.
void RotateBackReview(Settings& settings, ProgramValues& program);

}  // namespace common
