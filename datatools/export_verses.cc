#include "datatools/export_verses.h"

#include <cstdint>

#include "common/program.h"
#include "common/verse_files.h"
#include "common/verse_record.h"
#include "common/verse_table.h"
#include "console/dos/files.h"
#include "console/dos/journal.h"
#include "console/pc/cp437.h"
#include "console/pc/own_files.h"
#include "datatools/backups.h"
#include "datatools/tool_support.h"
#include "datatools/verse_text.h"

namespace datatools {
namespace {

// The blanks at the end of a 256-byte record's fields are padding; those before a field's
// first character are part of it.
common::VerseRecord UnpaddedVerse(const common::VerseRecord& verse) {
  return {std::string(WithoutPadding(verse.topic)), std::string(WithoutPadding(verse.reference)),
          std::string(WithoutPadding(verse.text))};
}

// Lines gathered into writes of this size at least.
constexpr std::size_t kWriteBytes = 64 * 1024;

}  // namespace

void ForEachVerseToExport(const std::function<void(const ExportedVerse&)>& take) {
  const std::string back_file = SettingsOrEnd().back_review_file;
  if (console::dos::FileExists(back_file)) {
    console::dos::RecordFile file(back_file);
    const std::int64_t length = file.Length();
    const std::int64_t records =
        (length + console::dos::kRecordSize - 1) / console::dos::kRecordSize;
    std::string bytes;
    for (std::int64_t n = 1; n <= records; ++n) {
      file.Get(n, bytes);
      const common::VerseRecord verse = common::FromRecordBytes(bytes);
      ExportedVerse exported{UnpaddedVerse(verse), false};
      if (common::IsBlankRecord(verse) || exported.verse == common::VerseRecord{}) continue;
      take(exported);
    }
    file.Close();
  }

  if (console::dos::FileExists(common::kCurrentFile)) {
    common::VerseTable verse_table;
    common::LoadCurrentReview(verse_table);
    for (int slot = 10; slot >= 1; --slot) {
      const common::VerseRecord& verse = verse_table[slot];
      if (common::IsEmptySlot(verse)) continue;
      take({UnpaddedVerse(verse), true});
    }
  }
}

int ExportVerses(console::env::Env& env, const std::string& file, std::istream& /*in*/,
                 std::ostream& out, std::ostream& err) {
  EndOnFailure();
  // The files may stand halfway through an operation a crash cut short (a verse pushed in both
  // files, say): exported now, that would be taken for their verses. A reading run cannot undo it.
  if (console::dos::JournalLeft()) {
    console::ReportLine(err, std::string(console::dos::kJournalName) +
                                 ": an operation that a crash cut short; the next start undoes "
                                 "it: nothing exported");
    return 1;
  }
  if (file != "-") {
    // Written over a data file, the text would be taken for its data.
    for (const std::string& name : DataFileNames()) console::dos::FileExists(name);
    if (const std::string own = console::OwnFileAt(file); !own.empty()) {
      console::ReportLine(err, file + ": is the program's own file " + own + ": nothing written");
      return 1;
    }
  }
  const TextFormat format = FormatOf(file);
  const bool standard_output = file == "-";
  HostFileOutput output(env, file);
  int error = standard_output ? 0 : output.Open();
  std::string lines;
  auto write = [&](std::string_view bytes) {
    if (standard_output) {
      out << bytes;
    } else if (!error) {
      error = output.Write(bytes);
    }
  };
  auto row = [&](const std::vector<std::string>& fields) {
    lines += FormatRow(fields, format);
    if (lines.size() >= kWriteBytes) {
      write(lines);
      lines.clear();
    }
  };

  row(std::vector<std::string>(std::begin(kHeader), std::end(kHeader)));
  std::int64_t count = 0;
  if (!error) {
    ForEachVerseToExport([&](const ExportedVerse& v) {
      row({ToUnicode(v.verse.topic), ToUnicode(v.verse.reference), ToUnicode(v.verse.text),
           v.current ? "current" : "back"});
      ++count;
    });
  }
  write(lines);
  if (standard_output) return 0;
  if (!error) error = output.Commit();
  if (error) {
    console::ReportLine(err, file + ": " + env.ErrorText(error));
    return 1;
  }
  // A stream holds the verses alone, as standard output does: it may be standard output.
  if (output.Streams()) return 0;
  out << console::VisibleText(std::to_string(count) + (count == 1 ? " verse" : " verses") +
                              " written to " + file)
      << '\n';
  return 0;
}

}  // namespace datatools
