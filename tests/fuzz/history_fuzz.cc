// The score history files, any bytes: LoadScoreSummary through the real start-up, the profile of
// what it read, and a drill whose score is appended to the month file, folded into the year file
// and read back (ReadScoreFile).
//
// The first byte of the input chooses which of the four files the rest becomes (or all four),
// and whether today closes the month and the year; the other files are empty.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/verse_record.h"
#include "console/env/memory_env.h"
#include "console/pc/console.h"
#include "records/history_files.h"
#include "records/score_records.h"
#include "tests/fuzz/harness.h"

namespace {

constexpr std::string_view kFiles[] = {records::kYearCurrent, records::kYearBack,
                                       records::kMonthCurrent, records::kMonthBack};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int choice = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  auto env = fuzz::InstalledEnv();
  for (int i = 0; i < 4; ++i)
    fuzz::WriteData(*env, kFiles[i], (choice & 4) || (choice & 3) == i ? bytes : "\x1A");
  // One verse in the current review, so that the drill has a score to record.
  fuzz::WriteData(*env, "CURFILE.DTA", "\"LOVE\",\"1 John 4:8\",\"God is love.\"\r\n\x1A");

  const std::string month_end = (choice & 8) ? ((choice & 16) ? "LY" : "Lx") : "x";
  const bool mono = (choice & 32) != 0;
  for (int run = 0; run < 2; ++run) {
    env->Restart();
    std::string before[4];
    for (int i = 0; i < 4; ++i) before[i] = fuzz::ReadData(*env, kFiles[i]);
    fuzz::Process process(*env);
    if (mono) process.machine().SetEquipmentByte(0x30);
    process.keys().Type("  Y").Type(run == 0 ? month_end : "x");
    process.keys().Press(console::FKey(4)).Type(" ");
    process.keys().Press(console::FKey(2)).Press(console::FKey(10)).Type((choice & 64) ? "C" : "I");
    process.keys().Press(console::FKey(4)).Type(" ").Press(console::FKey(10));
    const console::ProgramEnd end = process.Run();
    fuzz::RequireUsableOrNamed(end, {"YEARCUR", "YEARBAK", "MONTHCUR", "MONTHBAK"});
    if (end.status != 0) return 0;
    // What the program appended ends as a text file does.
    for (int i = 0; i < 4; ++i) {
      const std::string after = fuzz::ReadData(*env, kFiles[i]);
      if (after != before[i] && !after.empty() && after.back() != '\x1A')
        fuzz::Fault("a history file does not end with the end-of-file byte after the run");
    }
  }
  return 0;
}
