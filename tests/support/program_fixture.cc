/*
 * Builds the bytes of the data files and runs the program from start-up to its end over an
 * in-memory data directory. SetUp lays down the installed files, a default PREVDATA and the
 * machine's settings; a run then scripts its keys on a new machine, replaces PREVDATA if asked,
 * and starts.
 */
#include "tests/support/program_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "common/verse_record.h"
#include "console/pc/keyboard.h"
#include "console/pc/machine.h"
#include "shell/start_up.h"

namespace test_support {

namespace fs = std::filesystem;

// The lines "a" and "b" give a, CR LF, b, CR LF, then the end-of-file byte 1A; no lines give that
// byte alone.
std::string TextFileBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes + '\x1A';
}

std::string CurrentFileBytes(const std::vector<common::VerseRecord>& verses) {
  std::string bytes;
  for (std::size_t line = 0; line < 10; ++line) {
    const common::VerseRecord verse = line < verses.size() ? verses[line] : common::VerseRecord{};
    bytes += "\"" + verse.topic + "\",\"" + verse.reference + "\",\"" + verse.text + "\"\r\n";
  }
  return bytes + '\x1a';
}

common::VerseRecord Verse(int n) {
  const std::string number = std::to_string(n);
  return {"TOPIC " + number, "REF " + number, "The words of verse " + number + "."};
}

const std::map<std::string, std::string>& InstalledFiles() {
  // Read from disk on the first call only; later calls in the same process share the map.
  static const std::map<std::string, std::string> files = [] {
    std::map<std::string, std::string> read;
    for (const fs::directory_entry& entry : fs::directory_iterator(KOLVANDRA_DATA_BUILD_DIR)) {
      if (!entry.is_regular_file()) continue;
      // Binary, so that the bytes reach the tests unchanged.
      std::ifstream in(entry.path(), std::ios::binary);
      read[entry.path().filename().string()] =
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return read;
  }();
  return files;
}

DataDir::DataDir() : path_("/data") { env().MakeDirectories(path_); }

console::env::MemoryEnv& DataDir::env() const { return console::TestMemoryEnv(); }

void DataDir::CopyInstalledFiles() const {
  for (const auto& [name, bytes] : InstalledFiles()) Write(name, bytes);
}

bool DataDir::Exists(std::string_view name) const { return env().Exists(PathOf(name)); }

std::string DataDir::Read(std::string_view name) const {
  const std::optional<std::string> bytes = env().Get(PathOf(name));
  // A missing file fails the test but does not stop it: the caller goes on with an empty string.
  EXPECT_TRUE(bytes.has_value()) << "no file " << name;
  return bytes.value_or("");
}

void DataDir::Write(std::string_view name, std::string_view bytes) const {
  env().Put(PathOf(name), bytes);
}

void DataDir::Remove(std::string_view name) const { env().Delete(PathOf(name)); }

void DataDir::MakeDirectory(std::string_view name) const { env().MakeDirectories(PathOf(name)); }

std::vector<std::string> DataDir::Names() const { return env().Names(path_); }

void ProgramTest::SetUp() {
  HeadlessTest::SetUp();
  data_.CopyInstalledFiles();
  // Written after the copy, so that this line replaces any PREVDATA among the installed files.
  data_.Write("PREVDATA", TextFileBytes({std::string(kDefaultPrevdataLine)}));
  console::Machine& machine = console::machine();
  machine.SetDataDirectory(data_.path());
  machine.SetDate(std::string(kDefaultDate));
  machine.SetEquipmentByte(kColourEquipment);
}

// The files stay, and the data directory, date and equipment byte carry over, so SetUp's settings
// hold for a second run too.
console::Headless& ProgramTest::NewRun() { return console::UseHeadless(); }

void ProgramTest::UseMono() { console::machine().SetEquipmentByte(kMonoEquipment); }

void ProgramTest::SetDate(std::string_view date) { console::machine().SetDate(std::string(date)); }

console::ProgramEnd ProgramTest::RunProgram(const shell::StartOptions& options) {
  return RunToEnd([this, &options] { shell::StartUp(run, options); });
}

console::ProgramEnd ProgramTest::RunWithPrevdataBytes(std::string_view prevdata_bytes) {
  // The script goes in before the start, because a poll that finds no key ends the run. A run that
  // stops before it has read F10 fails the test for its unread keys.
  NewRun().Type(kKeysToMenu).Press(console::FKey(10));
  data_.Write("PREVDATA", prevdata_bytes);
  return RunProgram();
}

console::ProgramEnd ProgramTest::RunWithPrevdata(const std::string& prevdata_line) {
  return RunWithPrevdataBytes(TextFileBytes({prevdata_line}));
}

console::ProgramEnd ProgramTest::FailWithPrevdataBytes(std::string_view prevdata_bytes) {
  // No keys follow these, so a run that asks for more ends with kScriptEnded.
  NewRun().Type(kKeysToSettings);
  data_.Write("PREVDATA", prevdata_bytes);
  return RunProgram();
}

console::ProgramEnd ProgramTest::FailWithPrevdata(const std::string& prevdata_line) {
  return FailWithPrevdataBytes(TextFileBytes({prevdata_line}));
}

}  // namespace test_support
