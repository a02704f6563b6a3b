// The text forms of a list of verses that --export writes and --import reads: tab-separated
// values (what card-based trainers import) or RFC 4180 CSV, in UTF-8, a header line first; and
// the code page 437 bytes of the program's fields as Unicode characters and back.
#pragma once

#include <optional>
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

// The lines of the table as text: each row's fields (UTF-8) in the format, every line ended.
// A tab-separated field never holds a tab or a line end (the callers' fields have none); a CSV
// field that holds a comma, a double quote or a line end is quoted, its quotes doubled.
std::string FormatTable(const std::vector<std::vector<std::string>>& rows, TextFormat format);

// One record of a table as read: the line it starts on (from 1), its fields, and what makes it
// unreadable ("" when nothing does).
struct TableRecord {
  int line = 0;
  std::vector<std::string> fields;
  std::string fault;
};

// The records of a table's text. A byte order mark at the start is dropped; a line end is LF or
// CR LF; an empty line is no record (its number is skipped). In CSV a quoted field may hold
// commas, line ends and doubled quotes; a quote left open, or text after a closing quote, is a
// fault of the record.
std::vector<TableRecord> ParseTable(std::string_view text, TextFormat format);

// The code page 437 bytes as UTF-8 characters (é for 130).
std::string ToUnicode(std::string_view cp437);

// The code page 437 bytes of a UTF-8 field, as a typed answer becomes them: printable
// characters only, a typographic quote as ' or ", then every double quote an apostrophe (the
// verse files' fields never hold one). On failure nothing, with `fault` saying why (the first
// character without a CP437 form, or bytes that are not UTF-8).
std::optional<std::string> FromUnicode(std::string_view utf8, std::string* fault);

// The field without the blanks around it (the padding of a 256-byte record's fields, and the
// zero bytes of a record cut short).
std::string_view Trimmed(std::string_view field);

}  // namespace datatools
