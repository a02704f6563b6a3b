/*
 * Prepares the files, the headless machine and the run records before a test, and turns a program
 * end into a status the test can compare. SetUp picks the machine and data directory first, then
 * writes the files and resets the records.
 */
#include "tests/support/verse_fixture.h"

#include "common/program.h"
#include "common/verse_record.h"
#include "console/pc/errors.h"
#include "tests/support/headless.h"
#include "tests/support/run_records.h"

namespace test_support {

void VerseFixture::SetUp() {
  keys_ = &console::UseHeadless();
  console::SetDataDirectory(data_.path());

  WriteFile("CURFILE.DTA", "\x1a");
  WriteFile("BACKREVW.DTA", std::string(256, '\0'));
  WriteFile("HVR.DTA", SeedFileBytes());

  ResetRunState("2026", "01", "01");
}

int VerseFixture::Run(const std::function<void()>& function) {
  // Cleared so that a message from an earlier Run is not taken for this one's.
  end_message_.clear();
  try {
    function();
  } catch (const console::ProgramEnd& end) {
    end_message_ = end.message;
    return end.status;
  }
  return -1;
}

bool VerseFixture::Exists(std::string_view name) const { return data_.Exists(name); }

void VerseFixture::WriteFile(std::string_view name, std::string_view bytes) const {
  data_.Write(name, bytes);
}

std::string VerseFixture::ReadFile(std::string_view name) const {
  // A missing file reads as empty here; Exists tells the two apart.
  return data_.env().Get(data_.PathOf(name)).value_or("");
}

void VerseFixture::RemoveFile(std::string_view name) const { data_.Remove(name); }

std::string VerseFixture::CurrentFileBytes(const std::vector<common::VerseRecord>& verses) {
  return test_support::CurrentFileBytes(verses);
}

std::string VerseFixture::SeedFileBytes() { return InstalledFiles().at("HVR.DTA"); }

common::VerseRecord VerseFixture::SeedVerse(int n) {
  const std::string bytes = SeedFileBytes();
  // Records are 256 bytes with no separator: n = 3 starts at byte 512. An n of 0 or one past the
  // end makes substr throw std::out_of_range.
  return common::FromRecordBytes(
      std::string_view(bytes).substr(static_cast<std::size_t>(n - 1) * 256, 256));
}

}  // namespace test_support
