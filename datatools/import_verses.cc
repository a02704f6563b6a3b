#include "datatools/import_verses.h"

#include "common/program.h"
#include "common/verse_files.h"
#include "common/verse_record.h"
#include "console/dos/journal.h"
#include "console/pc/cp437.h"
#include "datatools/bible_tools.h"
#include "datatools/tool_support.h"

namespace datatools {
namespace {

struct FieldRule {
  const char* name;
  std::int64_t most;
  bool may_be_empty;
};

constexpr FieldRule kFieldRules[] = {
    {"topic", common::kTopicWidth, false},
    {"reference", common::kReferenceWidth, false},
    {"text", common::kTextWidth, true},
};

constexpr std::size_t kReadBytes = 64 * 1024;

std::string HeaderText(TextFormat format) {
  const char* separator = format == TextFormat::kCsv ? "," : "<TAB>";
  return std::string("topic") + separator + "reference" + separator + "text" + separator + "review";
}

std::string LengthReason(const FieldRule& rule, std::int64_t characters) {
  return std::string("the ") + rule.name + " has " + std::to_string(characters) +
         " characters, at most " + std::to_string(rule.most);
}

// The verse fields of one record, or the reason the field is refused.
std::optional<std::string> FieldOf(const TableField& field, const FieldRule& rule,
                                   std::string& reason) {
  if (field.cut) {
    // Past what is held, a field is only counted: it is too long, unless its bytes are so many
    // for its characters that some are no UTF-8.
    reason = field.characters > rule.most
                 ? LengthReason(rule, field.characters)
                 : std::string("the ") + rule.name + " holds bytes that are not UTF-8";
    return std::nullopt;
  }
  std::string fault;
  const std::optional<std::string> bytes = FromUnicode(field.text, &fault);
  if (!bytes) {
    reason = std::string("the ") + rule.name + " " + fault;
    return std::nullopt;
  }
  // Blanks at the end are the record's padding: stored or not, the record's bytes are the same.
  std::string kept(WithoutPadding(*bytes));
  if (kept.empty() && !rule.may_be_empty) {
    reason = std::string("the ") + rule.name + " is empty";
  } else if (static_cast<std::int64_t>(kept.size()) > rule.most) {
    reason = LengthReason(rule, static_cast<std::int64_t>(kept.size()));
  } else {
    return kept;
  }
  return std::nullopt;
}

// The fourth field, where the verse was: empty, current or back, in any case.
void CheckReview(const TableField& review, std::vector<std::string>& reasons) {
  const std::string value = console::AsciiLower(Trimmed(review.text));
  if (review.cut || (value != "" && value != "current" && value != "back"))
    reasons.push_back("the review \"" + Excerpt(review.text, review.cut) +
                      "\" is neither current nor back");
}

// The verse of a line of the table: looked up by its reference in the chosen Bible when its
// text is empty, else VerseOfRecord's.
std::optional<common::VerseRecord> ImportedVerse(Bibles& bibles, const TableRecord& record,
                                                 std::vector<std::string>& reasons) {
  const bool looked_up = record.fault.empty() && record.field_count >= 3 &&
                         record.field_count <= 4 && !record.fields[1].cut &&
                         !Trimmed(record.fields[1].text).empty() && !record.fields[2].cut &&
                         Trimmed(record.fields[2].text).empty();
  if (!looked_up) return VerseOfRecord(record, reasons);
  if (record.field_count == 4) CheckReview(record.fields[3], reasons);
  if (!reasons.empty()) return std::nullopt;
  const std::string_view reference = Trimmed(record.fields[1].text);
  std::string problem;
  std::optional<common::VerseRecord> verse =
      LookUpVerse(bibles, reference, Trimmed(record.fields[0].text), &problem);
  if (!verse) reasons.push_back(problem);
  return verse;
}

// An import: the records checked as they are read, each verse kept in a scratch file until
// every line has been checked; a refused line said at once.
class Import {
 public:
  Import(console::env::Env& env, const std::string& file, std::ostream& err, Bibles& bibles)
      : bibles_(bibles),
        shown_(file == "-" ? std::string("standard input") : file),
        format_(FormatOf(file)),  // standard input ("-") is tab-separated
        err_(err),
        reader_(format_, [this](const TableRecord& record) { Take(record); }),
        scratch_(env) {}

  int Open() { return scratch_.Open("IMPORT"); }
  void Feed(std::string_view bytes) { reader_.Feed(bytes); }

  // After the last bytes: the number of refused lines, each said on `err`.
  std::int64_t Finish() {
    reader_.Finish();
    if (!header_seen_) Refuse(1, {HeaderRefusal()});
    return refused_;
  }
  int scratch_error() const { return scratch_error_; }
  std::int64_t verses() const { return verses_; }

  // Gives the checked verses in file order.
  bool NextVerse(common::VerseRecord& verse) {
    if (read_ == verses_) return false;
    std::string bytes;
    scratch_error_ =
        scratch_.ReadAt(read_ * console::dos::kRecordSize, console::dos::kRecordSize, bytes);
    if (scratch_error_ || bytes.size() != console::dos::kRecordSize) return false;
    ++read_;
    verse = common::FromRecordBytes(bytes);
    return true;
  }

 private:
  Bibles& bibles_;
  std::string HeaderRefusal() const {
    return "the first line must be the header " + HeaderText(format_);
  }

  void Take(const TableRecord& record) {
    if (!header_seen_) {
      header_seen_ = true;
      if (!IsHeader(record)) Refuse(record.line, {HeaderRefusal()});
      return;
    }
    std::vector<std::string> reasons;
    const std::optional<common::VerseRecord> verse = ImportedVerse(bibles_, record, reasons);
    if (!verse) {
      Refuse(record.line, reasons);
      return;
    }
    // Once a line is refused nothing will be written: the rest is only checked.
    if (refused_ > 0 || scratch_error_) return;
    scratch_error_ = scratch_.Append(common::ToRecordBytes(*verse));
    ++verses_;
  }

  void Refuse(std::int64_t line, const std::vector<std::string>& reasons) {
    std::string said = shown_ + ":" + std::to_string(line) + ": ";
    for (std::size_t r = 0; r < reasons.size(); ++r) said += (r > 0 ? "; " : "") + reasons[r];
    console::ReportLine(err_, said);
    ++refused_;
  }

  std::string shown_;
  TextFormat format_;
  std::ostream& err_;
  TableReader reader_;
  ScratchFile scratch_;
  int scratch_error_ = 0;
  bool header_seen_ = false;
  std::int64_t refused_ = 0;
  std::int64_t verses_ = 0;
  std::int64_t read_ = 0;
};

}  // namespace

bool IsHeader(const TableRecord& record) {
  if (!record.fault.empty() || record.field_count < 3 || record.field_count > 4) return false;
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    const TableField& field = record.fields[i];
    if (field.cut || console::AsciiLower(Trimmed(field.text)) != kHeader[i]) return false;
  }
  return true;
}

std::optional<common::VerseRecord> VerseOfRecord(const TableRecord& record,
                                                 std::vector<std::string>& reasons) {
  if (!record.fault.empty()) {
    reasons.push_back(record.fault);
    return std::nullopt;
  }
  if (record.field_count < 3 || record.field_count > 4) {
    reasons.push_back(std::to_string(record.field_count) +
                      (record.field_count == 1 ? " field" : " fields") +
                      ", a verse has three or four (topic, reference, text, review)");
    return std::nullopt;
  }
  std::string fields[3];
  for (int i = 0; i < 3; ++i) {
    std::string reason;
    if (std::optional<std::string> field = FieldOf(record.fields[i], kFieldRules[i], reason)) {
      fields[i] = std::move(*field);
    } else {
      reasons.push_back(reason);
    }
  }
  if (record.field_count == 4) CheckReview(record.fields[3], reasons);
  if (!reasons.empty()) return std::nullopt;
  return common::VerseRecord{fields[0], fields[1], fields[2]};
}

int ImportVerses(console::env::Env& env, const std::string& file, std::istream& in,
                 std::ostream& out, std::ostream& err, Bibles& bibles) {
  Import import(env, file, err, bibles);
  if (const int error = import.Open()) {
    console::ReportLine(
        err, "cannot make a scratch file in the data directory: " + env.ErrorText(error));
    return 1;
  }
  if (file == "-") {
    std::string block(kReadBytes, '\0');
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
      import.Feed(std::string_view(block.data(), static_cast<std::size_t>(in.gcount())));
    if (in.bad()) {
      console::ReportLine(err, "cannot read standard input");
      return 1;
    }
  } else if (const int error =
                 ReadHostFile(env, file, [&](std::string_view bytes) { import.Feed(bytes); })) {
    console::ReportLine(err, file + ": " + env.ErrorText(error));
    return 1;
  }
  if (const std::int64_t refused = import.Finish()) {
    console::ReportLine(err, "nothing imported: " + std::to_string(refused) +
                                 (refused == 1 ? " line" : " lines") + " refused");
    return 1;
  }
  if (const int error = import.scratch_error()) {
    console::ReportLine(err, "nothing imported: the scratch file: " + env.ErrorText(error));
    return 1;
  }

  EndOnFailure();
  // Appended after the last record of the back review file PREVDATA names, in one opening.
  const std::string back_file = SettingsOrEnd().back_review_file;
  // All of them or none: a crash leaves nothing imported, and running it again duplicates none;
  // a scratch file that cannot be read back to its end leaves nothing appended either (the
  // journal, not committed, undoes the append as the tool ends).
  console::dos::Journal operation;
  if (import.verses() > 0) {
    common::AppendBackRecords(back_file,
                              [&](common::VerseRecord& verse) { return import.NextVerse(verse); });
  }
  if (const int error = import.scratch_error()) {
    console::ReportLine(err, "nothing imported: the scratch file: " + env.ErrorText(error));
    return 1;
  }
  operation.Commit();
  out << console::VisibleText(std::to_string(import.verses()) +
                              (import.verses() == 1 ? " verse" : " verses") + " added to " +
                              back_file)
      << '\n';
  return 0;
}

}  // namespace datatools
