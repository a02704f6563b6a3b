// The program-level records every function shares: the settings of PREVDATA, the values fixed at
// start-up, the verse table and the miss lists, and the scores of the run.
//
// They live in one RunState, made anew at every start (ResetRun), so that nothing a run set can
// leak into the next. Each record keeps the name it has everywhere in the program.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace shell {

// The ten fields of PREVDATA, in file order.
struct Settings {
  std::string working_year;  // four characters, e.g. "1987"
  std::string last_month;    // "05"
  std::string last_day;      // "09"
  std::int64_t back_review_start = 0;
  std::string back_review_file;  // "BACKREVW.DTA" or "B:BACKREVW.DTA" ...
  int back_review_count = 0;     // F7 takes 1 to 40
  float current_colour = 0;
  float back_colour = 0;
  int other_colour = 0;
  float background_colour = 0;
};

// Values that live for the whole run.
struct ProgramValues {
  int column_count = 0;               // 40 or 80
  int left_margin = 0;                // 1 or 20
  std::int64_t back_review_last = 0;  // records in the back review file, minus one
  std::int64_t back_review_next_start = 0;
  std::string today_month;  // "MM"
  std::string today_day;    // "DD"
  bool month_ends_today = false;
  bool year_ends_today = false;
};

}  // namespace shell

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

// The shared table: slots 0 to 40, and slot 41, the spare that holds the 41st record of a
// 40-verse back review slice (read by the back review and the printout of today's verses).
inline constexpr int kLastSlot = 40;
inline constexpr int kSpareSlot = 41;
class VerseTable {
 public:
  // Slots 0 to 41; any other slot number is error 9 (subscript out of range).
  VerseRecord& operator[](int slot);
  void Clear();  // every field of every slot empty

 private:
  std::array<VerseRecord, kSpareSlot + 1> slots_;
};

}  // namespace verses

namespace records {

enum class ReviewKind { kCurrent, kBack };

// What a finished drill hands to the recording: which review, the verses graded, and how many
// of them were graded correct.
struct ReviewResult {
  ReviewKind kind = ReviewKind::kCurrent;
  int graded = 0;
  int correct = 0;
};

// The six score fractions the profile shows.
struct ScoreSummary {
  float day_current = 0, day_back = 0;
  float month_current = 0, month_back = 0;
  float year_current = 0, year_back = 0;
};

}  // namespace records

namespace shell {

// Everything a run keeps, as at power-on.
struct RunState {
  Settings settings;
  ProgramValues program;
  verses::VerseTable verse_table;
  // Every verse graded incorrect in this run, oldest first; never cleared, never saved, never
  // cut short. current_miss_count and back_miss_count are their sizes.
  std::vector<verses::VerseRecord> current_misses;
  std::vector<verses::VerseRecord> back_misses;
  // The heading of the missed-verse listing is printed once per run (F5 and F6 together).
  bool missed_heading_printed = false;
  records::ScoreSummary score_summary;
};

extern RunState run_state;
// Every record as at power-on (start-up, step 1).
void ResetRun();

inline Settings& settings = run_state.settings;
inline ProgramValues& program = run_state.program;

}  // namespace shell

namespace verses {
inline VerseTable& verse_table = shell::run_state.verse_table;
inline std::vector<VerseRecord>& current_misses = shell::run_state.current_misses;
inline std::vector<VerseRecord>& back_misses = shell::run_state.back_misses;
inline bool& missed_heading_printed = shell::run_state.missed_heading_printed;
}  // namespace verses

namespace records {
inline ScoreSummary& score_summary = shell::run_state.score_summary;
}  // namespace records
