#include "tests/support/program_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include "console/pc/machine.h"
#include "shell/start_up.h"

namespace test_support {

namespace fs = std::filesystem;

std::string TextFileBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes + '\x1A';
}

DataDir::DataDir() {
  std::random_device random;
  path_ = fs::temp_directory_path() /
          ("kolvandra-program-" + std::to_string(random()) + "-" + std::to_string(random()));
  fs::create_directories(path_);
}

DataDir::~DataDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void DataDir::CopyInstalledFiles() const {
  for (const fs::directory_entry& entry : fs::directory_iterator(KOLVANDRA_DATA_BUILD_DIR))
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), path_ / entry.path().filename(),
                    fs::copy_options::overwrite_existing);
}

bool DataDir::Exists(std::string_view name) const { return fs::exists(path_ / name); }

std::string DataDir::Read(std::string_view name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  EXPECT_TRUE(in) << "no file " << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void DataDir::Write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void DataDir::Remove(std::string_view name) const { fs::remove(path_ / name); }

std::vector<std::string> DataDir::Names() const {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void ProgramTest::SetUp() {
  HeadlessTest::SetUp();
  data_.CopyInstalledFiles();
  data_.Write("PREVDATA", TextFileBytes({std::string(kDefaultPrevdataLine)}));
  console::Machine& machine = console::machine();
  machine.data_directory = data_.path().string();
  machine.date = std::string(kDefaultDate);
  machine.equipment_byte = kColourEquipment;
}

console::Headless& ProgramTest::NewRun() { return console::UseHeadless(); }

void ProgramTest::UseMono() { console::machine().equipment_byte = kMonoEquipment; }

void ProgramTest::SetDate(std::string_view date) { console::machine().date = std::string(date); }

console::ProgramEnd ProgramTest::RunProgram() {
  return RunToEnd([] { shell::StartUp(); });
}

}  // namespace test_support
