// make_hvr: builds the seed file HVR.DTA from its readable source (data/halverin.txt).
//
//   make_hvr SOURCE OUTPUT
//
// SOURCE holds one verse a line, TOPIC|REFERENCE|TEXT; lines starting with # and empty lines are
// ignored. OUTPUT receives one 256-byte record per verse, in source order, in the record form the
// program reads (common/verse_record.h). Any fault in the
// source is reported on stderr with its line number, and no output is written; the exit status
// is then 1 (2 for a bad command line).
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/verse_record.h"
#include "console/pc/cp437.h"

namespace {

constexpr int kVerseCount = 60;
constexpr std::size_t kRecordSize =
    common::kTopicWidth + common::kReferenceWidth + common::kTextWidth;

struct Field {
  const char* name;
  std::size_t width;
};
constexpr Field kFields[] = {{"topic", common::kTopicWidth},
                             {"reference", common::kReferenceWidth},
                             {"text", common::kTextWidth}};

// The fault of one field, or an empty string when the field keeps every rule.
std::string FieldFault(std::string_view value, const Field& field) {
  if (value.empty()) return std::string(field.name) + " is empty";
  if (value.size() > field.width) {
    return std::string(field.name) + " is " + std::to_string(value.size()) +
           " characters long, at most " + std::to_string(field.width) + " fit";
  }
  if (value.front() == ' ' || value.back() == ' ') {
    return std::string(field.name) + " begins or ends with a space";
  }
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto byte = static_cast<unsigned char>(value[i]);
    std::string where = std::string(field.name) + " character " + std::to_string(i + 1);
    if (byte == '"') return where + " is a double quote";
    if (byte < 0x20 || byte == 0x7F) return where + " is a control byte";
    if (byte > 0x7F) return where + " is not plain ASCII";
  }
  return "";
}

// Splits a verse line at its vertical bars; exactly three fields make a verse.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = line.find('|', start);
    fields.push_back(line.substr(start, bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return fields;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_hvr SOURCE OUTPUT\n";
    return 2;
  }
  const std::string source_name = argv[1];
  std::ifstream source(source_name, std::ios::binary);
  if (!source) {
    std::cerr << source_name << ": cannot be read\n";
    return 1;
  }

  std::string records;
  int verse_count = 0;
  int faults = 0;
  std::string line;
  for (int line_number = 1; std::getline(source, line); ++line_number) {
    if (line.empty() || line.front() == '#') continue;
    const auto report = [&](const std::string& fault) {
      std::cerr << source_name << ":" << line_number << ": " << fault << "\n  "
                << console::VisibleText(line) << "\n";
      ++faults;
    };
    const std::vector<std::string_view> fields = SplitFields(line);
    if (fields.size() != 3) {
      report("a verse needs three fields separated by |, this line has " +
             std::to_string(fields.size()));
      continue;
    }
    ++verse_count;
    for (std::size_t f = 0; f < fields.size(); ++f) {
      const std::string fault = FieldFault(fields[f], kFields[f]);
      if (!fault.empty()) report(fault);
    }
    records += common::ToRecordBytes(common::VerseRecord{
        std::string(fields[0]), std::string(fields[1]), std::string(fields[2])});
  }
  if (source.bad()) {
    std::cerr << source_name << ": read error\n";
    return 1;
  }
  if (verse_count != kVerseCount) {
    std::cerr << source_name << ": " << verse_count << " verses, the seed set needs exactly "
              << kVerseCount << "\n";
    ++faults;
  }
  if (faults > 0) return 1;

  const std::string output_name = argv[2];
  std::ofstream output(output_name, std::ios::binary | std::ios::trunc);
  output.write(records.data(), static_cast<std::streamsize>(records.size()));
  output.close();
  if (!output || records.size() != kVerseCount * kRecordSize) {
    std::cerr << output_name << ": cannot be written\n";
    std::remove(output_name.c_str());
    return 1;
  }
  return 0;
}
