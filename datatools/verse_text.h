// The text forms of a list of verses that --export writes and --import reads: tab-separated
// values (what card-based trainers import) or RFC 4180 CSV, in UTF-8, a header line first; and
// the code page 437 bytes of the program's fields as Unicode characters and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace datatools {

enum class TextFormat {
  kTabs,  // fields separated by tabs, lines ended by LF
  kCsv,   // RFC 4180: fields separated by commas, quoted where they must be, lines ended by CR LF
};

// CSV for a file whose name ends in .csv (in any case), else tab-separated values.
TextFormat FormatOf(std::string_view file);

// The header line's fields: the fourth, the review a verse was in, is optional on import.
inline constexpr std::string_view kHeader[] = {"topic", "reference", "text", "review"};

// One row of the table as a line of the format (UTF-8 fields), its line end included. A
// tab-separated field never holds a tab or a line end (the callers' fields have none); a CSV
// field that holds a comma, a double quote or a line end, or begins with a blank, is quoted, its
// quotes doubled.
std::string FormatRow(std::span<const std::string> row, TextFormat format);

// A field as read. Its bytes are held up to kHeldFieldBytes, more than any field of a verse can
// take in UTF-8; beyond them it is only counted, so that no line is ever held whole.
inline constexpr std::size_t kHeldFieldBytes = 1024;
struct TableField {
  std::string text;             // the field, or its first kHeldFieldBytes bytes
  std::int64_t characters = 0;  // its UTF-8 characters, the blanks at its end left out
  bool cut = false;             // bytes other than blanks lie beyond `text`
};

// One record of a table as read: the line it starts on (from 1), its first fields, how many it
// has, and what makes it unreadable ("" when nothing does).
inline constexpr std::size_t kHeldFields = 5;
struct TableRecord {
  std::int64_t line = 0;
  std::vector<TableField> fields;  // the first kHeldFields
  std::int64_t field_count = 0;
  std::string fault;
};

// Reads the records of a table's text a block at a time, holding one record's first fields at
// most. A byte order mark at the start is dropped; a line end is LF, CR LF or CR; an empty line
// is no record (its number is skipped). In CSV a quoted field may hold commas, line ends and
// doubled quotes; a quote left open, or text after a closing quote, is a fault of the record.
class TableReader {
 public:
  using Sink = std::function<void(const TableRecord&)>;
  TableReader(TextFormat format, Sink sink);

  // The next bytes of the text; `sink` gets each record they end.
  void Feed(std::string_view bytes);
  // The end of the text: the last record, when no line end closed it.
  void Finish();

 private:
  void Byte(char c, bool line_end);
  void Add(char c);
  void EndField();
  void EndRecord();

  TextFormat format_;
  Sink sink_;
  std::size_t mark_matched_ = 0;  // bytes of a byte order mark seen at the start
  bool at_start_ = true;
  std::int64_t line_ = 1;
  bool after_cr_ = false;
  bool in_record_ = false;
  bool quoted_ = false;         // inside a quoted field
  bool quote_pending_ = false;  // a quote inside a quoted field: doubled, or the closing one
  bool was_quoted_ = false;     // the field began with a quote, which has closed
  TableRecord record_;
  TableField field_;
  std::int64_t characters_ = 0, trailing_blanks_ = 0;
};

// The records of a whole text, as TableReader reads them.
std::vector<TableRecord> ParseTable(std::string_view text, TextFormat format);

// The code page 437 bytes as UTF-8 characters (é for 130, ☺ for 1).
std::string ToUnicode(std::string_view cp437);

// The code page 437 bytes of a UTF-8 field: the printable characters as a typed answer becomes
// them (a typographic quote as ' or "), the glyph of each byte 01-1F and 7F as that byte (what
// ToUnicode writes for it), then every double quote an apostrophe (the verse files' fields never
// hold one). On failure nothing, with `fault` saying why (the first character without a CP437
// form, or bytes that are not UTF-8).
std::optional<std::string> FromUnicode(std::string_view utf8, std::string* fault);

// The field without the blanks around it (the header's fields).
std::string_view Trimmed(std::string_view field);
// The field without the blanks and zero bytes at its end: the padding of a 256-byte record's
// fields, and the zero bytes of a record cut short.
std::string_view WithoutPadding(std::string_view field);

}  // namespace datatools
