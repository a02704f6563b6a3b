// A fixture for the verse files and the F1 screens: a scratch data directory holding the files
// as installed (CURFILE.DTA empty, BACKREVW.DTA one blank record, the built HVR.DTA), a fresh
// headless machine, and the records of a run just started (RunRecords).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/verse_record.h"
#include "tests/support/headless.h"
#include "tests/support/program_fixture.h"
#include "tests/support/run_records.h"

namespace test_support {

class VerseFixture : public ::testing::Test, protected RunRecords {
 protected:
  void SetUp() override;

  console::Headless& keys() { return *keys_; }

  // Runs `function` until it returns or the program ends; the ProgramEnd status, or -1 when
  // the function returned (a script that runs out of keys ends with console::kScriptEnded).
  int Run(const std::function<void()>& function);
  // The message of the last ProgramEnd that Run caught.
  const std::string& end_message() const { return end_message_; }

  test_support::DataDir& data() { return data_; }
  bool Exists(std::string_view name) const;
  void WriteFile(std::string_view name, std::string_view bytes) const;
  std::string ReadFile(std::string_view name) const;
  void RemoveFile(std::string_view name) const;

  // The bytes of CURFILE.DTA holding the verses as lines 1 up, the rest of the ten empty.
  static std::string CurrentFileBytes(const std::vector<common::VerseRecord>& verses);
  // The bytes of the built seed file, and its record n (counted from 1).
  static std::string SeedFileBytes();
  static common::VerseRecord SeedVerse(int n);

 private:
  test_support::DataDir data_;
  console::Headless* keys_ = nullptr;
  std::string end_message_;
};

}  // namespace test_support
