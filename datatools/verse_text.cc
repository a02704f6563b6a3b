/*
 * Turns rows of verses into tab-separated or CSV lines and back, and code page 437 fields into
 * UTF-8 and back. Reading is a state machine: Feed drops the byte order mark and finds line ends,
 * Byte decides what a character means in the format, Add holds and counts it, and EndField and
 * EndRecord pass the result to the sink. The state outlasts a Feed call, so a block may end
 * anywhere, even inside a CR LF or a doubled quote, and Finish must come last.
 */
#include "datatools/verse_text.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "console/pc/cp437.h"
#include "console/pc/utf8.h"

namespace datatools {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A blank that begins a field is part of it; quoted, no reader takes it for space around it.
bool NeedsQuotes(std::string_view field) {
  return field.find_first_of(",\"\r\n") != std::string_view::npos || field.starts_with(' ');
}

// The byte whose glyph `character` is among 01-1F and 7F, which typing never gives.
std::optional<std::uint8_t> ControlByteOfGlyph(char32_t character) {
  // Runs from 1 to 0x1F, then jumps to 0x7F, after which 0x80 ends the loop.
  for (int byte = 1; byte <= 0x7F; byte = byte == 0x1F ? 0x7F : byte + 1) {
    if (console::Cp437ToUnicode(static_cast<std::uint8_t>(byte)) == character)
      return static_cast<std::uint8_t>(byte);
  }
  return std::nullopt;
}

}  // namespace

TextFormat FormatOf(std::string_view file) {
  // A shorter name, such as "-", has no room for the extension, and the subtraction below would
  // wrap.
  if (file.size() < 4) return TextFormat::kTabs;
  const std::string extension = console::AsciiLower(file.substr(file.size() - 4));
  return extension == ".csv" ? TextFormat::kCsv : TextFormat::kTabs;
}

std::string FormatRow(std::span<const std::string> row, TextFormat format) {
  std::string line;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i > 0) line += format == TextFormat::kCsv ? ',' : '\t';
    if (format == TextFormat::kCsv && NeedsQuotes(row[i])) {
      line += '"';
      // In CSV the field say "hi" becomes "say ""hi""".
      for (const char c : row[i]) line += c == '"' ? std::string("\"\"") : std::string(1, c);
      line += '"';
    } else {
      line += row[i];
    }
  }
  return line + (format == TextFormat::kCsv ? "\r\n" : "\n");
}

TableReader::TableReader(TextFormat format, Sink sink) : format_(format), sink_(std::move(sink)) {}

void TableReader::Feed(std::string_view bytes) {
  // A byte order mark may come in pieces; bytes that turn out not to be one are read as text.
  while (at_start_ && !bytes.empty()) {
    if (bytes.front() != kByteOrderMark[mark_matched_]) {
      at_start_ = false;
      // The bytes matched so far are already gone from their block, perhaps an earlier one, so
      // they are fed again as text ahead of the rest. With at_start_ false the nested call skips
      // this loop.
      const std::string_view begun = kByteOrderMark.substr(0, mark_matched_);
      mark_matched_ = 0;
      Feed(begun);
      break;
    }
    bytes.remove_prefix(1);
    if (++mark_matched_ == kByteOrderMark.size()) at_start_ = false;
  }
  if (at_start_) return;
  for (const char c : bytes) {
    // CR, LF and CR LF each end one line.
    const bool lf_after_cr = c == '\n' && after_cr_;
    after_cr_ = c == '\r';
    const bool line_end = (c == '\r' || c == '\n') && !lf_after_cr;
    Byte(c, line_end);
    if (line_end) ++line_;
  }
}

void TableReader::Byte(char c, bool line_end) {
  if (!in_record_) {
    if (c == '\r' || c == '\n') return;  // an empty line, or the LF of a CR LF
    in_record_ = true;
    record_.line = line_;
  }
  if (format_ == TextFormat::kCsv) {
    // The byte after a quote settles what the quote was: a second quote gives one literal quote,
    // while another byte means the field has closed and is itself handled below as unquoted.
    if (quote_pending_) {
      quote_pending_ = false;
      if (c == '"') {
        Add('"');
        return;
      }
      quoted_ = false;
      was_quoted_ = true;
    }
    if (quoted_) {
      if (c == '"') {
        quote_pending_ = true;
      } else {
        Add(c);
      }
      return;
    }
    // A quote opens a field only as its first byte; in ab"c it is plain text. was_quoted_ keeps a
    // field that closed empty from being opened again.
    if (c == '"' && field_.text.empty() && !was_quoted_) {
      quoted_ = true;
      return;
    }
  }
  if (c == (format_ == TextFormat::kCsv ? ',' : '\t')) {
    EndField();
  } else if (line_end) {
    EndField();
    EndRecord();
  } else {
    if (was_quoted_ && record_.fault.empty())
      record_.fault =
          "text after the closing quote of field " + std::to_string(record_.field_count + 1);
    Add(c);
  }
}

void TableReader::Add(char c) {
  if (field_.text.size() < kHeldFieldBytes) {
    field_.text += c;
  } else if (c != ' ') {
    field_.cut = true;
  }
  // Counting goes on past the held bytes. The two bytes C3 A9 of é count once, and "ab" with two
  // blanks after it counts 4 with 2 trailing, which EndField makes 2.
  if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {  // not a continuation byte
    ++characters_;
    trailing_blanks_ = c == ' ' ? trailing_blanks_ + 1 : 0;
  }
}

void TableReader::EndField() {
  field_.characters = characters_ - trailing_blanks_;
  if (record_.fields.size() < kHeldFields) record_.fields.push_back(std::move(field_));
  ++record_.field_count;
  field_ = {};
  characters_ = trailing_blanks_ = 0;
  was_quoted_ = false;
}

void TableReader::EndRecord() {
  // The record is reset as soon as the sink returns, so a sink must copy what it keeps, as
  // ParseTable does.
  sink_(record_);
  record_ = {};
  in_record_ = false;
}

void TableReader::Finish() {
  // The text ended within a possible mark, such as a lone EF, so those bytes are text. Clearing
  // at_start_ first keeps Feed from matching them as a mark again.
  if (at_start_) {
    at_start_ = false;
    Feed(kByteOrderMark.substr(0, std::exchange(mark_matched_, 0)));
  }
  // The closing quote was the last byte, with none after it to settle it; left pending, the field
  // would be reported as not closed.
  if (quote_pending_) {
    quote_pending_ = quoted_ = false;
    was_quoted_ = true;
  }
  if (!in_record_) return;
  if (quoted_ && record_.fault.empty()) record_.fault = "a quoted field is not closed";
  EndField();
  EndRecord();
}

std::vector<TableRecord> ParseTable(std::string_view text, TextFormat format) {
  std::vector<TableRecord> records;
  TableReader reader(format, [&](const TableRecord& record) { records.push_back(record); });
  reader.Feed(text);
  reader.Finish();
  return records;
}

std::string ToUnicode(std::string_view cp437) { return console::Cp437ToUtf8(cp437); }

std::optional<std::string> FromUnicode(std::string_view utf8, std::string* fault) {
  std::string bytes;
  for (std::size_t at = 0; at < utf8.size();) {
    const console::Utf8Character read = console::DecodeUtf8(utf8.substr(at));
    if (read.kind != console::Utf8Character::Kind::kWhole) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(utf8[at]));
      *fault = std::string("holds the byte ") + hex + ", which is not UTF-8";
      return std::nullopt;
    }
    at += read.length;
    const std::optional<char32_t> character = read.character;
    std::optional<std::uint8_t> byte = console::TypedToCp437(*character);
    if (!byte) byte = ControlByteOfGlyph(*character);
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
  // The length is given because the zero byte would otherwise end the literal and leave only the
  // blank.
  constexpr std::string_view kBlanks(" \0", 2);
  const std::size_t first = field.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return field.substr(first, field.find_last_not_of(kBlanks) - first + 1);
}

std::string_view WithoutPadding(std::string_view field) {
  const std::size_t last = field.find_last_not_of(std::string_view(" \0", 2));
  return field.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

}  // namespace datatools
