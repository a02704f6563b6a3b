// A fixture for calling the drill, review and recording functions directly: a scratch data
// directory, a fresh headless machine, and the records of a run just started (RunRecords).
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/program.h"
#include "common/verse_record.h"
#include "console/pc/errors.h"
#include "records/history_files.h"
#include "tests/support/headless.h"
#include "tests/support/program_fixture.h"
#include "tests/support/run_records.h"
#include "verses/review_misses.h"

namespace test_support {

class DrillFixture : public ::testing::Test, protected RunRecords {
 protected:
  void SetUp() override {
    keys_ = &console::UseHeadless();
    console::SetDataDirectory(data_.path());
    console::Width(80);

    ResetRunState("1986", "03", "04");
    program.today_month = "03";
    program.today_day = "05";
  }

  console::Headless& keys() { return *keys_; }

  test_support::DataDir& data() { return data_; }
  bool Exists(std::string_view name) const { return data_.Exists(name); }
  void WriteFile(std::string_view name, std::string_view bytes) const { data_.Write(name, bytes); }
  // The bytes of a file, "" when it is missing.
  std::string ReadFile(std::string_view name) const {
    return data_.env().Get(data_.PathOf(name)).value_or("");
  }
  void RemoveFile(std::string_view name) const { data_.Remove(name); }

  // A history file holding the given entry lines, as the program writes it.
  void WriteHistory(std::string_view name, const std::vector<std::string>& lines) const {
    WriteFile(name, TextFileBytes(lines));
  }

  // CURFILE.DTA with the verses in lines 1 up; the other lines of the ten empty.
  void WriteCurrentFile(const std::vector<common::VerseRecord>& verses) const {
    WriteFile("CURFILE.DTA", test_support::CurrentFileBytes(verses));
  }

  // BACKREVW.DTA of `count` records, Verse(n) as record n, except the blank records listed.
  void WriteBackFile(int count, const std::set<int>& blank = {}) const {
    std::string bytes;
    for (int n = 1; n <= count; ++n) {
      bytes += blank.count(n) ? std::string(256, '\0') : common::ToRecordBytes(Verse(n));
    }
    WriteFile("BACKREVW.DTA", bytes);
    program.back_review_last = count - 1;
  }

 private:
  test_support::DataDir data_;
  console::Headless* keys_ = nullptr;
};

}  // namespace test_support
