#include "datatools/check_data.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/program.h"
#include "common/settings.h"
#include "common/verse_files.h"
#include "common/verse_table.h"
#include "console/dos/files.h"
#include "console/dos/journal.h"
#include "console/pc/clock.h"
#include "console/pc/cp437.h"
#include "console/pc/numbers.h"
#include "datatools/backups.h"
#include "datatools/tool_support.h"
#include "records/history_files.h"

namespace datatools {
namespace {

// The acknowledgement screen's file (shell/title_screens.h, a layer above this one).
// Beyond this many damaged lines or records of one file, the rest are counted in one line.
constexpr std::int64_t kMostLineFindings = 20;
// The longest line of a history file its reader takes as one: a longer one goes on as the next.
constexpr std::int64_t kMostHistoryLine = 255;
// The colour statement's ranges, and what the blinking form of a foreground adds to it.
constexpr int kMostForeground = 31, kMostBackground = 7, kBlinking = 16;

// Splits a text into lines as the file layer's readers do (CR LF, LF or CR ends one), a block at
// a time, holding none: `byte` gets each byte of a line, `end` each line's end. A last line
// without an end counts (Finish); an empty text has no line.
class LineSplitter {
 public:
  template <class Byte, class End>
  void Feed(std::string_view text, Byte&& byte, End&& end) {
    for (const char c : text) {
      const bool lf_after_cr = c == '\n' && after_cr_;
      after_cr_ = c == '\r';
      if (lf_after_cr) continue;
      open_ = c != '\r' && c != '\n';
      if (open_) {
        byte(c);
      } else {
        end();
      }
    }
  }
  template <class End>
  void Finish(End&& end) {
    if (open_) end();
    open_ = false;
  }

 private:
  bool after_cr_ = false;
  bool open_ = false;  // a line has begun that no line end has closed
};

// One line of CURFILE.DTA a byte at a time: whether it is three fields in double quotes
// separated by commas (the line SaveCurrentReview writes), and the length of each.
class QuotedFields {
 public:
  void Put(char c) {
    switch (phase_) {
      case Phase::kOpen:
        phase_ = c == '"' ? Phase::kInside : Phase::kBad;
        break;
      case Phase::kInside:
        if (c != '"') {
          ++lengths_[field_];
        } else {
          phase_ = field_ < 2 ? Phase::kComma : Phase::kDone;
        }
        break;
      case Phase::kComma:
        phase_ = c == ',' ? Phase::kOpen : Phase::kBad;
        if (c == ',') ++field_;
        break;
      case Phase::kDone:
      case Phase::kBad:
        phase_ = Phase::kBad;
        break;
    }
  }
  bool Whole() const { return phase_ == Phase::kDone; }
  std::int64_t Length(int field) const { return lengths_[field]; }

 private:
  enum class Phase { kOpen, kInside, kComma, kDone, kBad };
  Phase phase_ = Phase::kOpen;
  int field_ = 0;
  std::int64_t lengths_[3] = {};
};

// The findings of a file's lines or records: the first kMostLineFindings of them, the rest only
// counted. A finding's words are made only for those said.
struct LineFindings {
  LineFindings(std::string_view file, std::string_view unit) : file(file), unit(unit) {}

  std::string_view file;
  std::string_view unit;  // "line", "record"
  std::vector<Finding> first;
  std::int64_t count = 0;

  template <class What>
  void Add(std::int64_t number, What&& what) {
    if (++count <= kMostLineFindings)
      first.push_back(
          {std::string(file), std::string(unit) + " " + std::to_string(number), what()});
  }
};

// A number of PREVDATA as the screen shows it, without the blanks around it.
std::string NumberText(double value) {
  std::string text = console::PrintForm(static_cast<float>(value));
  text.pop_back();
  if (text.front() == ' ') text.erase(0, 1);
  return text;
}

// Whether `value` rounds, as the colour statement rounds it, to a whole number from 0 to `most`.
bool RoundsWithin(double value, int most) {
  const double rounded = console::RoundHalfAway(value);
  return rounded >= 0 && rounded <= most;
}

struct Checker {
  console::env::Env& env;
  std::vector<Finding> findings;

  void Add(std::string_view file, std::string where, std::string what) {
    findings.push_back({std::string(file), std::move(where), std::move(what)});
  }

  // The findings of the lines, then "N more WHAT" for those beyond them.
  void Add(LineFindings& lines, std::string_view what) {
    for (Finding& finding : lines.first) findings.push_back(std::move(finding));
    if (lines.count > kMostLineFindings) {
      Add(lines.file, "",
          std::to_string(lines.count - kMostLineFindings) + " more " + std::string(what));
    }
  }

  bool HasFinding(std::string_view file, std::string_view where) const {
    return std::any_of(findings.begin(), findings.end(), [&](const Finding& finding) {
      return finding.file == file && finding.where == where;
    });
  }

  // Reads a data file a record at a time into `block`, while it asks for more; a failure is a
  // finding of its own. False when the file is missing or could not be read.
  bool Scan(std::string_view name, std::string_view when_missing,
            const std::function<bool(std::string_view)>& block) {
    DataFileReader file(name);
    std::string bytes;
    while (file.Next(bytes) && block(bytes)) {
    }
    switch (file.state()) {
      case DataFileRead::kRead:
        return true;
      case DataFileRead::kMissing:
        if (!when_missing.empty()) Add(name, "", "missing: " + std::string(when_missing));
        return false;
      case DataFileRead::kFailed: {
        console::Failure failure = file.failure();
        failure.file.clear();
        Add(name, "", FailureWords(failure));
        return false;
      }
    }
    return false;
  }

  // Reads a text data file: `text` gets the bytes before its first 0x1A, the end mark every
  // text file the program closes gets, whose absence is the file's first finding. False when
  // there is nothing to check.
  bool ScanText(std::string_view name, std::string_view when_missing,
                const std::function<void(std::string_view)>& text) {
    bool end_mark = false;
    if (!Scan(name, when_missing, [&](std::string_view bytes) {
          const std::size_t mark = bytes.find(console::dos::kEndOfFile);
          end_mark = mark != std::string_view::npos;
          text(bytes.substr(0, mark));
          return !end_mark;
        }))
      return false;
    if (!end_mark)
      Add(name, "", "no end-of-file byte 0x1A after the last line: the file may be cut short");
    return true;
  }

  void CheckSettings(std::string& back_review_file);
  void CheckItems(const common::SettingsItems& items);
  void CheckCurrentFile();
  void CheckRecordFile(std::string_view name, std::string_view when_missing);
  void CheckAcknowledgement();
  void CheckHistoryFile(std::string_view name);
  void CheckLeftovers();
};

// A PREVDATA that the program's rules take: each item is checked on its own in it, so that a
// refusal names its item.
common::SettingsItems UsableSettings() {
  common::SettingsItems items;
  items.working_year = "2000";
  items.month = "01";
  items.day = "01";
  items.start = 1;
  items.back_review_file = std::string(common::kInstalledBackReviewFile);
  items.back_review_count = 1;
  return items;
}

void Checker::CheckSettings(std::string& back_review_file) {
  const std::string_view name = common::kSettingsFile;
  if (!ScanText(name, "the program cannot start without it", [](std::string_view) {})) return;

  // The items as the program's reader takes them.
  common::SettingsItems items;
  bool any;
  int missing = 0;
  {
    console::FailureLog log;
    any = common::ReadSettingsItems(items);
    for (const console::Failure& failure : log.failures()) {
      if (failure.error == console::kInputPastEnd) {
        ++missing;
      } else {
        Add(name, "", FailureWords(console::Failure{failure.error, 0, "", failure.detail}));
        return;
      }
    }
  }
  if (!any) {
    Add(name, "", "holds no settings: the program can open no back review file");
    return;
  }
  if (missing > 0) {
    Add(name, "", "holds " + std::to_string(10 - missing) + " items, the program needs ten");
    return;
  }
  CheckItems(items);
  if (!HasFinding(name, "item 5")) back_review_file = items.back_review_file;
}

// What a start refuses, item by item, and what it takes that a later use is certain to refuse:
// a finding for each, and none for what every use takes. The start's own checks are run, so that
// the two agree whatever those checks become.
void Checker::CheckItems(const common::SettingsItems& items) {
  const std::string_view name = common::kSettingsFile;
  // The date dialog sets the date typed with the working year: one the clock cannot hold ends
  // the program there.
  if (!console::IsClockYear(items.working_year)) {
    Add(name, "item 1",
        "working year \"" + Excerpt(items.working_year) + "\" is not from " +
            std::to_string(console::kFirstClockYear) + " to " +
            std::to_string(console::kLastClockYear) + ": a start refuses the date typed");
  }

  // The start's own check of each item.
  struct Item {
    int number;
    void (*take)(common::SettingsItems& to, const common::SettingsItems& from);
  };
  static constexpr Item kCheckedItems[] = {
      {3, [](auto& to, const auto& from) { to.day = from.day; }},
      {4, [](auto& to, const auto& from) { to.start = from.start; }},
      {5, [](auto& to, const auto& from) { to.back_review_file = from.back_review_file; }},
      {6, [](auto& to, const auto& from) { to.back_review_count = from.back_review_count; }},
      {7, [](auto& to, const auto& from) { to.current_colour = from.current_colour; }},
      {8, [](auto& to, const auto& from) { to.back_colour = from.back_colour; }},
      {9, [](auto& to, const auto& from) { to.other_colour = from.other_colour; }},
      {10, [](auto& to, const auto& from) { to.background_colour = from.background_colour; }},
  };
  for (const Item& item : kCheckedItems) {
    common::SettingsItems alone = UsableSettings();
    item.take(alone, items);
    console::FailureLog log;
    common::CheckSettingsItems(alone);
    for (const console::Failure& failure : log.failures())
      Add(name, "item " + std::to_string(item.number), failure.detail);
  }

  // A colour the start's own check leaves to its first use still meets the colour statement
  // when the main menu is drawn with all four: foregrounds 0 to 31, backgrounds 0 to 7.
  struct Colour {
    int number;
    double common::SettingsItems::*value;
    const char* name;
    int most;
  };
  static constexpr Colour kColours[] = {
      {7, &common::SettingsItems::current_colour, "current review colour", kMostForeground},
      {8, &common::SettingsItems::back_colour, "back review colour", kMostForeground},
      {9, &common::SettingsItems::other_colour, "other colour", kMostForeground},
      {10, &common::SettingsItems::background_colour, "background colour", kMostBackground},
  };
  for (const Colour& colour : kColours) {
    const std::string where = "item " + std::to_string(colour.number);
    const double value = items.*colour.value;
    if (!HasFinding(name, where) && !RoundsWithin(value, colour.most)) {
      Add(name, where,
          std::string(colour.name) + " " + NumberText(value) + " is not from 0 to " +
              std::to_string(colour.most));
    }
  }

  // Values the start takes that a later use is certain to refuse, as the run holds them.
  common::Settings settings;
  std::string month, day;
  std::int64_t start = 0;
  common::StoreSettingsItems(items, settings, month, day, start);
  // The slice and the record after it are read into slots 1 to count + 1 of the verse table.
  constexpr int kMostCount = common::kSpareSlot - 1;
  if (!HasFinding(name, "item 6") && settings.back_review_count > kMostCount) {
    Add(name, "item 6",
        "count " + NumberText(items.back_review_count) + ": the back review holds at most " +
            std::to_string(kMostCount) + " (F3 and F8 would stop with error 9)");
  }
  if (!HasFinding(name, "item 9") && settings.other_colour + kBlinking > kMostForeground) {
    Add(name, "item 9",
        "other colour " + NumberText(items.other_colour) +
            ": the printing notice shows it blinking, as " +
            std::to_string(settings.other_colour + kBlinking) +
            " (F5, F6, F8 and F9 would stop with error 5 when they print a verse)");
  }

  // The back review file's name goes through the file layer as the start's would.
  if (HasFinding(name, "item 5")) return;
  console::FailureLog log;
  console::dos::FileExists(items.back_review_file);
  for (const console::Failure& failure : log.failures()) {
    Add(name, "item 5",
        "the back review file \"" + Excerpt(items.back_review_file) +
            "\": " + FailureWords({failure.error, 0, "", failure.detail}));
  }
}

void Checker::CheckCurrentFile() {
  const std::string_view name = common::kCurrentFile;
  LineFindings lines{name, "line"};
  std::int64_t count = 0;
  LineSplitter splitter;
  QuotedFields fields;
  auto end = [&] {
    ++count;
    if (!fields.Whole()) {
      lines.Add(count, [] { return "not three fields in double quotes"; });
    } else {
      struct Width {
        const char* field;
        int most;
      };
      constexpr Width kWidths[] = {
          {"topic", common::kTopicWidth},
          {"reference", common::kReferenceWidth},
          {"text", common::kTextWidth},
      };
      for (int f = 0; f < 3; ++f) {
        if (fields.Length(f) > kWidths[f].most) {
          lines.Add(count, [&] {
            return std::string("the ") + kWidths[f].field + " has " +
                   std::to_string(fields.Length(f)) + " characters, at most " +
                   std::to_string(kWidths[f].most);
          });
        }
      }
    }
    fields = {};
  };
  if (!ScanText(name, "the program ends when it loads the current review",
                [&](std::string_view text) {
                  splitter.Feed(
                      text, [&](char c) { fields.Put(c); }, end);
                }))
    return;
  splitter.Finish(end);
  if (count == 0) return;  // no verses
  constexpr std::int64_t kSlots = 10;
  if (count < kSlots) {
    Add(name, "", "holds " + std::to_string(count) + " lines, the program writes ten");
  } else if (count > kSlots) {
    Add(name, "", "holds " + std::to_string(count) + " lines, the program reads the first ten");
  }
  Add(lines, "damaged lines");
}

void Checker::CheckRecordFile(std::string_view name, std::string_view when_missing) {
  LineFindings records{name, "record"};
  std::int64_t length = 0, number = 0;
  if (!Scan(name, when_missing, [&](std::string_view record) {
        length += static_cast<std::int64_t>(record.size());
        ++number;
        if (record.size() < console::dos::kRecordSize) return true;  // cut short: said below
        const auto zeros = std::count(record.begin(), record.end(), '\0');
        if (zeros != 0 && zeros != console::dos::kRecordSize) {
          records.Add(number, [&] {
            return "neither blank nor whole text: " + std::to_string(zeros) +
                   (zeros == 1 ? " of its bytes is zero" : " of its bytes are zero");
          });
        }
        return true;
      }))
    return;
  if (const std::int64_t rest = length % console::dos::kRecordSize) {
    Add(name, "",
        "length " + std::to_string(length) + " is not a multiple of 256: record " +
            std::to_string(number) + " is cut short at " + std::to_string(rest) + " bytes");
  }
  Add(records, "records neither blank nor whole text");
}

void Checker::CheckAcknowledgement() {
  const std::string_view name = common::kAcknowledgementFile;
  bool heading = false;
  if (!ScanText(name, "the program cannot start without it", [&](std::string_view text) {
        heading = heading || text.find_first_not_of(" \t\r\n") != std::string_view::npos;
      }))
    return;
  if (!heading) Add(name, "", "holds no heading for the acknowledgement screen");
}

void Checker::CheckHistoryFile(std::string_view name) {
  LineFindings lines{name, "line"};
  std::int64_t count = 0, length = 0;
  std::string line;  // its first kMostHistoryLine bytes
  LineSplitter splitter;
  auto end = [&] {
    ++count;
    if (length > kMostHistoryLine) {
      lines.Add(count, [&] {
        return "has " + std::to_string(length) + " characters, at most " +
               std::to_string(kMostHistoryLine) + ": \"" + Excerpt(line, true) + "\"";
      });
    } else {
      const records::ScoreLine score = records::ScoreLineOf(line);
      switch (score.kind) {
        case records::ScoreLineKind::kBlank:  // the reader skips an empty line
        case records::ScoreLineKind::kScore:
          break;
        case records::ScoreLineKind::kNotANumber:
          lines.Add(count, [&] { return "\"" + Excerpt(score.item) + "\" is not a number"; });
          break;
        case records::ScoreLineKind::kOutOfRange:
          lines.Add(count, [&] { return Excerpt(score.item) + " is not from 0 to 1"; });
          break;
      }
    }
    line.clear();
    length = 0;
  };
  // A missing history file is made afresh.
  if (!ScanText(name, "", [&](std::string_view text) {
        splitter.Feed(
            text,
            [&](char c) {
              if (++length <= kMostHistoryLine) line += c;
            },
            end);
      }))
    return;
  splitter.Finish(end);
  Add(lines, "damaged lines");
}

void Checker::CheckLeftovers() {
  // What the files hold may then be halfway through that operation.
  if (const std::optional<std::string> refused = console::dos::InspectJournal(DataFileNames())) {
    Add(console::dos::kJournalName, "",
        refused->empty() ? "an operation that a crash cut short; the next start undoes it"
                         : "the next start refuses to undo it: " + *refused);
  }
  for (const console::dos::LeftoverTemporary& leftover : console::dos::LeftoverTemporaries()) {
    Add(leftover.shown, "",
        "a leftover temporary file of a rewrite that did not finish; the next start clears it");
  }
  for (const std::string& name : LeftoverBackups(env)) {
    Add(std::string(kBackupFolder) + "/" + name, "",
        "a backup left half-made; the next start removes it");
  }
}

}  // namespace

std::string FindingLine(const Finding& finding) {
  std::string line = finding.file + ": ";
  if (!finding.where.empty()) line += finding.where + ": ";
  return line + finding.what;
}

std::vector<Finding> CheckDataFiles(console::env::Env& env) {
  Checker checker{env, {}};
  std::string back_review_file;
  checker.CheckSettings(back_review_file);
  checker.CheckCurrentFile();
  if (!back_review_file.empty())
    checker.CheckRecordFile(back_review_file, "the program makes it anew, without verses");
  checker.CheckRecordFile(common::kSeedFile, "NEXT has no seed verses to offer");
  checker.CheckAcknowledgement();
  for (std::string_view history :
       {records::kMonthCurrent, records::kMonthBack, records::kYearCurrent, records::kYearBack})
    checker.CheckHistoryFile(history);
  checker.CheckLeftovers();
  return checker.findings;
}

int CheckData(console::env::Env& env, const std::string& /*file*/, std::istream& /*in*/,
              std::ostream& out, std::ostream& /*err*/) {
  EndOnFailure();
  const std::vector<Finding> findings = CheckDataFiles(env);
  for (const Finding& finding : findings) out << console::VisibleText(FindingLine(finding)) << '\n';
  if (findings.empty()) out << "all data files are sound\n";
  return findings.empty() ? 0 : 1;
}

}  // namespace datatools
