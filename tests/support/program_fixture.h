// Running the whole program headlessly, from the title screen on, in a scratch data directory.
//
//   class MenuTest : public test_support::ProgramTest {};
//   TEST_F(MenuTest, Something) {
//     keys().Type(test_support::kKeysToMenu)          // title, acknowledgement, date, month end
//         .Then([] { EXPECT_EQ(console::RowText(1), "    K O L V A N D R A"); })
//         .Press(console::FKey(10));
//     console::ProgramEnd end = RunProgram();        // shell::StartUp until it ends
//     EXPECT_EQ(end.status, 0);
//     EXPECT_EQ(data().Read("PREVDATA"), test_support::TextFileBytes({...}));
//   }
//
// Before each test the data directory holds copies of the installed data files (PREVDATA,
// CURFILE.DTA, BV.DTA, BACKREVW.DTA and HVR.DTA as built), with PREVDATA replaced by
// kDefaultPrevdataLine; no history file exists. The machine's date is kDefaultDate (the day
// after the last run of that PREVDATA, so no missed days are offered) and the display is colour
// (40-column layout) unless the test calls UseMono() before RunProgram. A script that runs out
// of keys ends the run with console::kScriptEnded.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/program.h"
#include "common/verse_record.h"
#include "console/env/memory_env.h"
#include "console/pc/errors.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/run_records.h"

namespace test_support {

// PREVDATA of the tests: year 2026, last run 01-01, start 1, BACKREVW.DTA, count 5, colours
// 14, 11, 15 on 1.
inline constexpr std::string_view kDefaultPrevdataLine =
    "\"2026\",\"01\",\"01\",1,\"BACKREVW.DTA\",5,14,11,15,1";
inline constexpr std::string_view kDefaultDate = "01-02-2026";
// Any key for the title and the acknowledgement screens, Y for the system date, and a key
// that is not L at the month-end question: the keys from the start to the main menu when no
// missed days are offered.
inline constexpr std::string_view kKeysToMenu = "  Yx";
// The keys of the title and acknowledgement screens: those a start reads before the settings.
inline constexpr std::string_view kKeysToSettings = "  ";

inline constexpr int kColourEquipment = 0x20;  // 80 x 25 colour: 40-column layout
inline constexpr int kMonoEquipment = 0x30;    // monochrome: 80-column layout

// The bytes of a text file as the program writes it: each line ended by CR LF, then 0x1A.
std::string TextFileBytes(const std::vector<std::string>& lines);

// The bytes of CURFILE.DTA holding the verses as lines 1 up, the rest of the ten empty.
std::string CurrentFileBytes(const std::vector<common::VerseRecord>& verses);

// Verse n of the tests' verse sets: "TOPIC n", "REF n", a short text.
common::VerseRecord Verse(int n);

// The data files installed with the program, as built (the build's data directory): name to
// bytes, read once.
const std::map<std::string, std::string>& InstalledFiles();

// The data directory of a test: /data in the test's in-memory file system (a fresh one for every
// test), the machine's data directory once the fixture has set it.
class DataDir {
 public:
  DataDir();
  DataDir(const DataDir&) = delete;
  DataDir& operator=(const DataDir&) = delete;

  const std::string& path() const { return path_; }
  std::string PathOf(std::string_view name) const { return path_ + "/" + std::string(name); }
  console::env::MemoryEnv& env() const;
  // Copies the data files installed with the program (the build's data directory).
  void CopyInstalledFiles() const;
  bool Exists(std::string_view name) const;
  // The bytes of a file; a missing file fails the test and gives "".
  std::string Read(std::string_view name) const;
  void Write(std::string_view name, std::string_view bytes) const;
  void Remove(std::string_view name) const;
  // A directory inside it (a drive's folder A to D, for one).
  void MakeDirectory(std::string_view name) const;
  // The names of the files in the directory, sorted.
  std::vector<std::string> Names() const;

 private:
  std::string path_;
};

// A fresh headless machine on a scratch data directory, ready to run the program.
class ProgramTest : public HeadlessTest, protected RunRecords {
 protected:
  void SetUp() override;

  DataDir& data() { return data_; }
  // A fresh key script and machine for another run in the same test (the data directory, date
  // and display stay); keys() then returns it.
  console::Headless& NewRun();
  // The 80-column layout of a monochrome adapter (the default is the colour adapter's).
  void UseMono();
  void SetDate(std::string_view date);
  // Runs shell::StartUp with the script given to keys() and returns how the run ended. The run's
  // records are the fixture's (RunRecords), for the test to look at while and after it runs.
  console::ProgramEnd RunProgram(const shell::StartOptions& options = {});
  // A fresh run with PREVDATA holding `prevdata_bytes` (or the one line `prevdata_line`) and the
  // keys to the menu and then F10; returns how the run ended.
  console::ProgramEnd RunWithPrevdataBytes(std::string_view prevdata_bytes);
  console::ProgramEnd RunWithPrevdata(const std::string& prevdata_line);
  // The same for a start that ends on its settings: only the keys before they are read.
  console::ProgramEnd FailWithPrevdataBytes(std::string_view prevdata_bytes);
  console::ProgramEnd FailWithPrevdata(const std::string& prevdata_line);

 private:
  DataDir data_;
};

}  // namespace test_support
