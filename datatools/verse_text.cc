#include "datatools/verse_text.h"

#include <cstdint>
#include <cstdio>

#include "console/pc/cp437.h"

namespace datatools {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool NeedsQuotes(std::string_view field) {
  return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

// The next UTF-8 character of `text` from `at` (moved past it), or nothing for bytes that are
// not UTF-8: a stray or missing continuation byte, an overlong form, a surrogate, or a value
// beyond U+10FFFF.
std::optional<char32_t> NextCharacter(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  int length;
  char32_t value;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (at + static_cast<std::size_t>(length) > text.size()) return std::nullopt;
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (next & 0x3F);
  }
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kLeast[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return std::nullopt;
  at += static_cast<std::size_t>(length);
  return value;
}

// One tab-separated line's fields.
std::vector<std::string> SplitTabs(std::string_view line) {
  std::vector<std::string> fields;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    fields.emplace_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// Reads one CSV record from `at` (moved past its line end); `lines` counts the line ends inside
// it and after it.
TableRecord ReadCsvRecord(std::string_view text, std::size_t& at, int& lines) {
  TableRecord record;
  std::string field;
  bool quoted = false;      // inside a quoted field
  bool was_quoted = false;  // the field began with a quote, which has closed
  for (;;) {
    if (at >= text.size()) {
      if (quoted && record.fault.empty()) record.fault = "a quoted field is not closed";
      record.fields.push_back(std::move(field));
      return record;
    }
    const char c = text[at++];
    if (quoted) {
      if (c == '"') {
        if (at < text.size() && text[at] == '"') {
          field += '"';
          ++at;
        } else {
          quoted = false;
          was_quoted = true;
        }
      } else {
        if (c == '\n') ++lines;
        field += c;
      }
      continue;
    }
    if (c == ',') {
      record.fields.push_back(std::move(field));
      field.clear();
      was_quoted = false;
    } else if (c == '\n' || (c == '\r' && at < text.size() && text[at] == '\n')) {
      if (c == '\r') ++at;
      ++lines;
      record.fields.push_back(std::move(field));
      return record;
    } else if (c == '"' && field.empty() && !was_quoted) {
      quoted = true;
    } else {
      if (was_quoted && record.fault.empty())
        record.fault =
            "text after the closing quote of field " + std::to_string(record.fields.size() + 1);
      field += c;
    }
  }
}

}  // namespace

TextFormat FormatOf(std::string_view file) {
  if (file.size() < 4) return TextFormat::kTabs;
  const std::string extension = console::AsciiLower(file.substr(file.size() - 4));
  return extension == ".csv" ? TextFormat::kCsv : TextFormat::kTabs;
}

std::string FormatTable(const std::vector<std::vector<std::string>>& rows, TextFormat format) {
  std::string text;
  for (const std::vector<std::string>& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) text += format == TextFormat::kCsv ? ',' : '\t';
      if (format == TextFormat::kCsv && NeedsQuotes(row[i])) {
        text += '"';
        for (const char c : row[i]) text += c == '"' ? std::string("\"\"") : std::string(1, c);
        text += '"';
      } else {
        text += row[i];
      }
    }
    text += format == TextFormat::kCsv ? "\r\n" : "\n";
  }
  return text;
}

std::vector<TableRecord> ParseTable(std::string_view text, TextFormat format) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<TableRecord> records;
  int line = 1;
  std::size_t at = 0;
  while (at < text.size()) {
    // An empty line holds no record.
    if (text[at] == '\n' || text.substr(at, 2) == "\r\n") {
      at += text[at] == '\n' ? 1 : 2;
      ++line;
      continue;
    }
    if (format == TextFormat::kTabs) {
      std::size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      std::string_view content = text.substr(at, end - at);
      if (content.ends_with('\r')) content.remove_suffix(1);
      records.push_back(TableRecord{line, SplitTabs(content), ""});
      at = end + 1;
      ++line;
    } else {
      int lines = 0;
      TableRecord record = ReadCsvRecord(text, at, lines);
      record.line = line;
      records.push_back(std::move(record));
      line += lines;
    }
  }
  return records;
}

std::string ToUnicode(std::string_view cp437) { return console::Cp437ToUtf8(cp437); }

std::optional<std::string> FromUnicode(std::string_view utf8, std::string* fault) {
  std::string bytes;
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t start = at;
    const std::optional<char32_t> character = NextCharacter(utf8, at);
    if (!character) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(utf8[start]));
      *fault = std::string("holds the byte ") + hex + ", which is not UTF-8";
      return std::nullopt;
    }
    const std::optional<std::uint8_t> byte = console::TypedToCp437(*character);
    if (!byte) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*character));
      *fault = std::string("holds the character ") + code + ", which code page 437 does not have";
      return std::nullopt;
    }
    bytes += *byte == '"' ? '\'' : static_cast<char>(*byte);
  }
  return bytes;
}

std::string_view Trimmed(std::string_view field) {
  constexpr std::string_view kBlanks(" \0", 2);
  const std::size_t first = field.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return field.substr(first, field.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace datatools
