#include "datatools/export_verses.h"

#include <cstdint>

#include "console/dos/files.h"
#include "console/pc/cp437.h"
#include "console/pc/own_files.h"
#include "datatools/backups.h"
#include "datatools/tool_support.h"
#include "datatools/verse_text.h"
#include "shell/common/program.h"
#include "verses/common/verse_files.h"
#include "verses/common/verse_record.h"

namespace datatools {
namespace {

verses::VerseRecord TrimmedVerse(const verses::VerseRecord& verse) {
  return {std::string(Trimmed(verse.topic)), std::string(Trimmed(verse.reference)),
          std::string(Trimmed(verse.text))};
}

}  // namespace

std::vector<ExportedVerse> VersesToExport() {
  std::vector<ExportedVerse> found;
  const std::string back_file = SettingsOrEnd().back_review_file;
  if (console::FileExists(back_file)) {
    console::RecordFile file(back_file);
    const std::int64_t length = file.Length();
    const std::int64_t records = (length + console::kRecordSize - 1) / console::kRecordSize;
    for (std::int64_t n = 1; n <= records; ++n) {
      const verses::VerseRecord verse = verses::FromRecordBytes(file.Get(n));
      const verses::VerseRecord trimmed = TrimmedVerse(verse);
      if (verses::IsBlankRecord(verse) || trimmed == verses::VerseRecord{}) continue;
      found.push_back({trimmed, false});
    }
    file.Close();
  }

  if (console::FileExists(verses::kCurrentFile)) {
    verses::LoadCurrentReview();
    for (int slot = 10; slot >= 1; --slot) {
      const verses::VerseRecord& verse = verses::verse_table[slot];
      if (verses::IsEmptySlot(verse)) continue;
      found.push_back({TrimmedVerse(verse), true});
    }
  }
  return found;
}

int ExportVerses(const std::string& file, std::istream& /*in*/, std::ostream& out,
                 std::ostream& err) {
  shell::ResetRun();
  EndOnFailure();
  if (file != "-") {
    // Written over a data file, the text would be taken for its data.
    for (const std::string& name : DataFileNames()) console::FileExists(name);
    if (const std::string own = console::OwnFileAt(file); !own.empty()) {
      console::ReportLine(err, file + ": is the program's own file " + own + ": nothing written");
      return 1;
    }
  }
  std::vector<std::vector<std::string>> rows;
  rows.emplace_back(std::begin(kHeader), std::end(kHeader));
  const std::vector<ExportedVerse> found = VersesToExport();
  for (const ExportedVerse& v : found) {
    rows.push_back({ToUnicode(v.verse.topic), ToUnicode(v.verse.reference), ToUnicode(v.verse.text),
                    v.current ? "current" : "back"});
  }
  const std::string text = FormatTable(rows, FormatOf(file));
  if (file == "-") {
    out << text;
    return 0;
  }
  if (const int error = WriteHostFile(file, text)) {
    console::ReportLine(err, file + ": " + SystemWords(error));
    return 1;
  }
  out << console::VisibleText(std::to_string(found.size()) +
                              (found.size() == 1 ? " verse" : " verses") + " written to " + file)
      << '\n';
  return 0;
}

}  // namespace datatools
