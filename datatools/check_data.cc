#include "datatools/check_data.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "console/dos/files.h"
#include "console/dos/journal.h"
#include "console/pc/cp437.h"
#include "datatools/backups.h"
#include "datatools/tool_support.h"
#include "records/history_files.h"
#include "shell/common/settings.h"
#include "verses/common/verse_files.h"

namespace datatools {
namespace {

// The acknowledgement screen's file (shell/title_screens.h, a layer above this one).
constexpr std::string_view kAcknowledgementFile = "BV.DTA";
// Beyond this many damaged records of one file, the rest are counted in one line.
constexpr int kMostRecordFindings = 20;

struct Checker {
  std::vector<Finding> findings;

  void Add(std::string_view file, std::string where, std::string what) {
    findings.push_back({std::string(file), std::move(where), std::move(what)});
  }

  // Reads a data file; a failure is a finding of its own. False when there is nothing to check.
  bool Read(std::string_view name, std::string& bytes, std::string_view when_missing) {
    console::Failure failure;
    switch (ReadDataFile(name, bytes, &failure)) {
      case DataFileRead::kRead:
        return true;
      case DataFileRead::kMissing:
        if (!when_missing.empty()) Add(name, "", "missing: " + std::string(when_missing));
        return false;
      case DataFileRead::kFailed:
        failure.file.clear();
        Add(name, "", FailureWords(failure));
        return false;
    }
    return false;
  }

  // The end mark every text file the program closes gets.
  TextData Text(std::string_view name, std::string_view bytes) {
    TextData data = TextOf(bytes);
    if (!data.end_mark)
      Add(name, "", "no end-of-file byte 0x1A after the last line: the file may be cut short");
    return data;
  }

  void CheckSettings(std::string& back_review_file);
  void CheckCurrentFile();
  void CheckRecordFile(std::string_view name, std::string_view when_missing);
  void CheckAcknowledgement();
  void CheckHistoryFile(std::string_view name);
  void CheckLeftovers();
};

// A PREVDATA that the program's rules take: each item is checked on its own in it, so that a
// refusal names its item.
shell::SettingsItems UsableSettings() {
  shell::SettingsItems items;
  items.working_year = "2000";
  items.month = "01";
  items.day = "01";
  items.start = 1;
  items.back_review_file = "BACKREVW.DTA";
  items.back_review_count = 1;
  return items;
}

void Checker::CheckSettings(std::string& back_review_file) {
  const std::string_view name = shell::kSettingsFile;
  std::string bytes;
  if (!Read(name, bytes, "the program cannot start without it")) return;
  Text(name, bytes);

  // The items as the program's reader takes them.
  shell::SettingsItems items;
  bool any;
  int missing = 0;
  {
    FailureLog log;
    any = shell::ReadSettingsItems(items);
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

  struct Item {
    int number;
    void (*take)(shell::SettingsItems& to, const shell::SettingsItems& from);
  };
  static constexpr Item kCheckedItems[] = {
      {3, [](auto& to, const auto& from) { to.day = from.day; }},
      {4, [](auto& to, const auto& from) { to.start = from.start; }},
      {6, [](auto& to, const auto& from) { to.back_review_count = from.back_review_count; }},
      {7, [](auto& to, const auto& from) { to.current_colour = from.current_colour; }},
      {8, [](auto& to, const auto& from) { to.back_colour = from.back_colour; }},
      {9, [](auto& to, const auto& from) { to.other_colour = from.other_colour; }},
      {10, [](auto& to, const auto& from) { to.background_colour = from.background_colour; }},
  };
  for (const Item& item : kCheckedItems) {
    shell::SettingsItems alone = UsableSettings();
    item.take(alone, items);
    FailureLog log;
    shell::CheckSettingsItems(alone);
    for (const console::Failure& failure : log.failures())
      Add(name, "item " + std::to_string(item.number), failure.detail);
  }

  // The back review file's name goes through the file layer as the program's would.
  FailureLog log;
  console::FileExists(items.back_review_file);
  for (const console::Failure& failure : log.failures()) {
    Add(name, "item 5",
        "the back review file \"" + items.back_review_file +
            "\": " + FailureWords({failure.error, 0, "", failure.detail}));
  }
  if (log.failures().empty()) back_review_file = items.back_review_file;
}

// Three fields in double quotes, separated by commas: the line SaveCurrentReview writes.
bool QuotedFields(std::string_view line, std::string_view (&fields)[3]) {
  for (int i = 0; i < 3; ++i) {
    if (line.empty() || line.front() != '"') return false;
    const std::size_t close = line.find('"', 1);
    if (close == std::string_view::npos) return false;
    fields[i] = line.substr(1, close - 1);
    line.remove_prefix(close + 1);
    if (i < 2) {
      if (line.empty() || line.front() != ',') return false;
      line.remove_prefix(1);
    }
  }
  return line.empty();
}

void Checker::CheckCurrentFile() {
  const std::string_view name = verses::kCurrentFile;
  std::string bytes;
  if (!Read(name, bytes, "the program ends when it loads the current review")) return;
  const std::vector<std::string> lines = LinesOf(Text(name, bytes).text);
  if (lines.empty()) return;  // no verses
  constexpr std::size_t kSlots = 10;
  if (lines.size() < kSlots) {
    Add(name, "", "holds " + std::to_string(lines.size()) + " lines, the program writes ten");
  } else if (lines.size() > kSlots) {
    Add(name, "",
        "holds " + std::to_string(lines.size()) + " lines, the program reads the first ten");
  }
  struct Width {
    const char* field;
    int most;
  };
  constexpr Width kWidths[] = {
      {"topic", verses::kTopicWidth},
      {"reference", verses::kReferenceWidth},
      {"text", verses::kTextWidth},
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string where = "line " + std::to_string(i + 1);
    std::string_view fields[3];
    if (!QuotedFields(lines[i], fields)) {
      Add(name, where, "not three fields in double quotes");
      continue;
    }
    for (int f = 0; f < 3; ++f) {
      if (fields[f].size() > static_cast<std::size_t>(kWidths[f].most)) {
        Add(name, where,
            std::string("the ") + kWidths[f].field + " has " + std::to_string(fields[f].size()) +
                " characters, at most " + std::to_string(kWidths[f].most));
      }
    }
  }
}

void Checker::CheckRecordFile(std::string_view name, std::string_view when_missing) {
  std::string bytes;
  if (!Read(name, bytes, when_missing)) return;
  const std::size_t whole = bytes.size() / console::kRecordSize;
  if (const std::size_t rest = bytes.size() % console::kRecordSize) {
    Add(name, "",
        "length " + std::to_string(bytes.size()) + " is not a multiple of 256: record " +
            std::to_string(whole + 1) + " is cut short at " + std::to_string(rest) + " bytes");
  }
  int damaged = 0;
  for (std::size_t n = 0; n < whole; ++n) {
    const std::string_view record =
        std::string_view(bytes).substr(n * console::kRecordSize, console::kRecordSize);
    const std::size_t zeros =
        static_cast<std::size_t>(std::count(record.begin(), record.end(), '\0'));
    if (zeros == 0 || zeros == record.size()) continue;
    if (++damaged <= kMostRecordFindings) {
      Add(name, "record " + std::to_string(n + 1),
          "neither blank nor whole text: " + std::to_string(zeros) + " of its bytes are zero");
    }
  }
  if (damaged > kMostRecordFindings) {
    Add(name, "",
        std::to_string(damaged - kMostRecordFindings) +
            " more records neither blank nor whole text");
  }
}

void Checker::CheckAcknowledgement() {
  const std::string_view name = kAcknowledgementFile;
  std::string bytes;
  if (!Read(name, bytes, "the program cannot start without it")) return;
  const std::string text = Text(name, bytes).text;
  if (text.find_first_not_of(" \t\r\n") == std::string::npos)
    Add(name, "", "holds no heading for the acknowledgement screen");
}

void Checker::CheckHistoryFile(std::string_view name) {
  std::string bytes;
  if (!Read(name, bytes, "")) return;  // a missing history file is made afresh
  const std::vector<std::string> lines = LinesOf(Text(name, bytes).text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const records::ScoreLine score = records::ScoreLineOf(lines[i]);
    const std::string where = "line " + std::to_string(i + 1);
    switch (score.kind) {
      case records::ScoreLineKind::kBlank:  // the reader skips an empty line
      case records::ScoreLineKind::kScore:
        break;
      case records::ScoreLineKind::kNotANumber:
        Add(name, where, "\"" + std::string(score.item) + "\" is not a number");
        break;
      case records::ScoreLineKind::kOutOfRange:
        Add(name, where, std::string(score.item) + " is not from 0 to 1");
        break;
    }
  }
}

void Checker::CheckLeftovers() {
  // What the files hold may then be halfway through that operation.
  if (console::JournalLeft())
    Add(console::kJournalName, "", "an operation that a crash cut short; the next start undoes it");
  for (const console::LeftoverTemporary& leftover : console::LeftoverTemporaries()) {
    Add(leftover.shown, "",
        "a leftover temporary file of a rewrite that did not finish; the next start clears it");
  }
  for (const std::string& name : LeftoverBackups()) {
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

std::vector<Finding> CheckDataFiles() {
  shell::ResetRun();
  Checker checker;
  std::string back_review_file;
  checker.CheckSettings(back_review_file);
  checker.CheckCurrentFile();
  if (!back_review_file.empty())
    checker.CheckRecordFile(back_review_file, "the program makes it anew, without verses");
  checker.CheckRecordFile(verses::kSeedFile, "NEXT has no seed verses to offer");
  checker.CheckAcknowledgement();
  for (std::string_view history :
       {records::kMonthCurrent, records::kMonthBack, records::kYearCurrent, records::kYearBack})
    checker.CheckHistoryFile(history);
  checker.CheckLeftovers();
  return checker.findings;
}

int CheckData(const std::string& /*file*/, std::istream& /*in*/, std::ostream& out,
              std::ostream& /*err*/) {
  EndOnFailure();
  const std::vector<Finding> findings = CheckDataFiles();
  for (const Finding& finding : findings) out << console::VisibleText(FindingLine(finding)) << '\n';
  if (findings.empty()) out << "all data files are sound\n";
  return findings.empty() ? 0 : 1;
}

}  // namespace datatools
