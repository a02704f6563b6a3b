// A fixture for calling the drill, review and recording functions directly: a scratch data
// directory, a fresh headless machine, and the program-wide state of a run just started.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/pc/errors.h"
#include "console/pc/machine.h"
#include "records/history_files.h"
#include "shell/common/program.h"
#include "tests/support/headless.h"
#include "tests/support/program_fixture.h"
#include "tests/support/run_state.h"
#include "verses/common/verse_record.h"
#include "verses/review_misses.h"

namespace testing_support {

class DrillFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    keys_ = &console::UseHeadless();
    console::machine().data_directory = data_.path().string();
    console::Width(80);

    ResetRunState("1986", "03", "04");
    shell::program.today_month = "03";
    shell::program.today_day = "05";
  }

  console::Headless& keys() { return *keys_; }

  std::filesystem::path PathOf(std::string_view name) const { return data_.path() / name; }
  bool Exists(std::string_view name) const { return std::filesystem::exists(PathOf(name)); }
  void WriteFile(std::string_view name, std::string_view bytes) const {
    std::ofstream out(PathOf(name), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string ReadFile(std::string_view name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // A history file holding the given entry lines, as the program writes it.
  void WriteHistory(std::string_view name, const std::vector<std::string>& lines) const {
    WriteFile(name, HistoryBytes(lines));
  }
  static std::string HistoryBytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes + '\x1a';
  }

  // Verse n of the test set: "TOPIC n", "REF n", a short text.
  static verses::VerseRecord Verse(int n) {
    const std::string number = std::to_string(n);
    return {"TOPIC " + number, "REF " + number, "The words of verse " + number + "."};
  }

  // CURFILE.DTA with the verses in lines 1 up; the other lines of the ten empty.
  void WriteCurrentFile(const std::vector<verses::VerseRecord>& verses) const {
    std::string bytes;
    for (int line = 0; line < 10; ++line) {
      verses::VerseRecord verse;
      if (line < static_cast<int>(verses.size())) verse = verses[line];
      bytes += "\"" + verse.topic + "\",\"" + verse.reference + "\",\"" + verse.text + "\"\r\n";
    }
    WriteFile("CURFILE.DTA", bytes + '\x1a');
  }

  // BACKREVW.DTA of `count` records, Verse(n) as record n, except the blank records listed.
  void WriteBackFile(int count, const std::set<int>& blank = {}) const {
    std::string bytes;
    for (int n = 1; n <= count; ++n) {
      bytes += blank.count(n) ? std::string(256, '\0') : verses::ToRecordBytes(Verse(n));
    }
    WriteFile("BACKREVW.DTA", bytes);
    shell::program.back_review_last = count - 1;
  }

 private:
  test_support::DataDir data_;  // removed with its files when the test ends
  console::Headless* keys_ = nullptr;
};

}  // namespace testing_support
