#include "verse_fixture.h"

#include <fstream>
#include <iterator>

#include "console/pc/errors.h"
#include "console/pc/machine.h"
#include "shell/common/program.h"
#include "tests/support/run_state.h"

namespace testing_support {

namespace {

std::string ReadPath(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

void VerseFixture::SetUp() {
  keys_ = &console::UseHeadless();
  console::machine().data_directory = data_.path().string();

  WriteFile("CURFILE.DTA", "\x1a");
  WriteFile("BACKREVW.DTA", std::string(256, '\0'));
  WriteFile("HVR.DTA", SeedFileBytes());

  ResetRunState("2026", "01", "01");
}

int VerseFixture::Run(const std::function<void()>& function) {
  end_message_.clear();
  try {
    function();
  } catch (const console::ProgramEnd& end) {
    end_message_ = end.message;
    return end.status;
  }
  return -1;
}

bool VerseFixture::Exists(std::string_view name) const {
  return std::filesystem::exists(PathOf(name));
}

void VerseFixture::WriteFile(std::string_view name, std::string_view bytes) const {
  std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string VerseFixture::ReadFile(std::string_view name) const { return ReadPath(PathOf(name)); }

void VerseFixture::RemoveFile(std::string_view name) const {
  std::filesystem::remove(PathOf(name));
}

std::string VerseFixture::CurrentFileBytes(const std::vector<verses::VerseRecord>& verses) {
  std::string bytes;
  for (std::size_t line = 0; line < 10; ++line) {
    const verses::VerseRecord verse = line < verses.size() ? verses[line] : verses::VerseRecord{};
    bytes += "\"" + verse.topic + "\",\"" + verse.reference + "\",\"" + verse.text + "\"\r\n";
  }
  return bytes + '\x1a';
}

std::string VerseFixture::SeedFileBytes() {
  return ReadPath(std::filesystem::path(KOLVANDRA_DATA_BUILD_DIR) / "HVR.DTA");
}

verses::VerseRecord VerseFixture::SeedVerse(int n) {
  const std::string bytes = SeedFileBytes();
  return verses::FromRecordBytes(
      std::string_view(bytes).substr(static_cast<std::size_t>(n - 1) * 256, 256));
}

}  // namespace testing_support
