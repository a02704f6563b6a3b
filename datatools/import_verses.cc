#include "datatools/import_verses.h"

#include <iterator>

#include "console/dos/journal.h"
#include "console/pc/cp437.h"
#include "datatools/tool_support.h"
#include "shell/common/program.h"
#include "verses/common/verse_files.h"
#include "verses/common/verse_record.h"

namespace datatools {
namespace {

struct FieldRule {
  const char* name;
  std::size_t most;
  bool may_be_empty;
};

constexpr FieldRule kFieldRules[] = {
    {"topic", verses::kTopicWidth, false},
    {"reference", verses::kReferenceWidth, false},
    {"text", verses::kTextWidth, true},
};

std::string HeaderText(TextFormat format) {
  const char* separator = format == TextFormat::kCsv ? "," : "<TAB>";
  return std::string("topic") + separator + "reference" + separator + "text" + separator + "review";
}

}  // namespace

bool IsHeader(const TableRecord& record) {
  if (!record.fault.empty() || record.fields.size() < 3 || record.fields.size() > 4) return false;
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    if (console::AsciiLower(Trimmed(record.fields[i])) != kHeader[i]) return false;
  }
  return true;
}

std::optional<verses::VerseRecord> VerseOfRecord(const TableRecord& record,
                                                 std::vector<std::string>& reasons) {
  if (!record.fault.empty()) {
    reasons.push_back(record.fault);
    return std::nullopt;
  }
  if (record.fields.size() < 3 || record.fields.size() > 4) {
    reasons.push_back(std::to_string(record.fields.size()) +
                      (record.fields.size() == 1 ? " field" : " fields") +
                      ", a verse has three or four (topic, reference, text, review)");
    return std::nullopt;
  }
  std::string fields[3];
  for (int i = 0; i < 3; ++i) {
    const FieldRule& rule = kFieldRules[i];
    std::string fault;
    const std::optional<std::string> bytes = FromUnicode(record.fields[i], &fault);
    if (!bytes) {
      reasons.push_back(std::string("the ") + rule.name + " " + fault);
      continue;
    }
    fields[i] = std::string(Trimmed(*bytes));
    if (fields[i].empty() && !rule.may_be_empty) {
      reasons.push_back(std::string("the ") + rule.name + " is empty");
    } else if (fields[i].size() > rule.most) {
      reasons.push_back(std::string("the ") + rule.name + " has " +
                        std::to_string(fields[i].size()) + " characters, at most " +
                        std::to_string(rule.most));
    }
  }
  if (!reasons.empty()) return std::nullopt;
  return verses::VerseRecord{fields[0], fields[1], fields[2]};
}

int ImportVerses(const std::string& file, std::istream& in, std::ostream& out, std::ostream& err) {
  const bool standard_input = file == "-";
  const std::string shown = standard_input ? std::string("standard input") : file;
  std::string bytes;
  if (standard_input) {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
      console::ReportLine(err, "cannot read standard input");
      return 1;
    }
  } else if (const int error = ReadHostFile(file, bytes)) {
    console::ReportLine(err, file + ": " + SystemWords(error));
    return 1;
  }
  const TextFormat format = FormatOf(file);  // standard input ("-") is tab-separated
  const std::vector<TableRecord> records = ParseTable(bytes, format);

  std::vector<std::string> refusals;
  std::vector<verses::VerseRecord> verses;
  if (records.empty() || !IsHeader(records.front())) {
    refusals.push_back(shown + ":" + std::to_string(records.empty() ? 1 : records.front().line) +
                       ": the first line must be the header " + HeaderText(format));
  }
  for (std::size_t i = 1; i < records.size(); ++i) {
    std::vector<std::string> reasons;
    if (const std::optional<verses::VerseRecord> verse = VerseOfRecord(records[i], reasons)) {
      verses.push_back(*verse);
      continue;
    }
    std::string line = shown + ":" + std::to_string(records[i].line) + ": ";
    for (std::size_t r = 0; r < reasons.size(); ++r) line += (r > 0 ? "; " : "") + reasons[r];
    refusals.push_back(line);
  }
  if (!refusals.empty()) {
    for (const std::string& refusal : refusals) console::ReportLine(err, refusal);
    console::ReportLine(err, "nothing imported: " + std::to_string(refusals.size()) +
                                 (refusals.size() == 1 ? " line" : " lines") + " refused");
    return 1;
  }

  shell::ResetRun();
  EndOnFailure();
  // Appended after the last record of the back review file PREVDATA names.
  const std::string back_file = SettingsOrEnd().back_review_file;
  // All of them or none: a crash leaves nothing imported, and running it again duplicates none.
  console::Journal import;
  if (!verses.empty()) verses::AppendBackRecords(back_file, verses);
  import.Commit();
  out << console::VisibleText(std::to_string(verses.size()) +
                              (verses.size() == 1 ? " verse" : " verses") + " added to " +
                              back_file)
      << '\n';
  return 0;
}

}  // namespace datatools
