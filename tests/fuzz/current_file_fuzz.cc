// CURFILE.DTA, any bytes: LoadCurrentReview under the error handler, the file the program writes
// back from what it loaded, and the drill, the misses and their printing of the verses loaded.
//
// A file the program can use loads ten slots and is written back as ten lines that load the same
// verses again; one it cannot use ends through the error handler with a line naming CURFILE.DTA.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/locations.h"
#include "common/program.h"
#include "common/verse_files.h"
#include "common/verse_table.h"
#include "console/env/memory_env.h"
#include "console/pc/console.h"
#include "tests/fuzz/harness.h"

namespace {

constexpr int kSlots = 10;

std::array<common::VerseRecord, kSlots + 1> Slots(const common::VerseTable& verse_table) {
  std::array<common::VerseRecord, kSlots + 1> slots;
  for (int slot = 1; slot <= kSlots; ++slot) slots[slot] = verse_table[slot];
  return slots;
}

bool HoldsQuote(const common::VerseRecord& verse) {
  return (verse.topic + verse.reference + verse.text).find('"') != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  auto env = fuzz::InstalledEnv();
  fuzz::WriteData(*env, "CURFILE.DTA", bytes);

  {
    fuzz::Process process(*env);
    common::VerseTable verse_table;
    std::array<common::VerseRecord, kSlots + 1> loaded;
    const console::ProgramEnd end =
        process.RunWithErrorTrap(common::kLocLoadCurrentReview, [&loaded, &verse_table] {
          common::LoadCurrentReview(verse_table);
          loaded = Slots(verse_table);
          common::SaveCurrentReview(verse_table, 1);
        });
    fuzz::RequireUsableOrNamed(end, {"CURFILE.DTA"});
    if (end.status != 0) return 0;

    // Ten lines of three quoted fields, exactly the verses loaded.
    std::string expected;
    for (int slot = 1; slot <= kSlots; ++slot) {
      const common::VerseRecord& verse = loaded[slot];
      expected += "\"" + verse.topic + "\",\"" + verse.reference + "\",\"" + verse.text + "\"\r\n";
      // A double quote read into a field becomes an apostrophe: no field can hold one.
      if (HoldsQuote(verse)) fuzz::Fault("a field loaded from CURFILE.DTA holds a double quote");
    }
    expected += '\x1A';
    if (fuzz::ReadData(*env, "CURFILE.DTA") != expected)
      fuzz::Fault("CURFILE.DTA as written is not the ten slots loaded");
    const console::ProgramEnd again = process.RunWithErrorTrap(
        common::kLocLoadCurrentReview, [&verse_table] { common::LoadCurrentReview(verse_table); });
    if (again.status != 0) fuzz::Fault("CURFILE.DTA as written does not load", again.message);
    if (Slots(verse_table) != loaded) fuzz::Fault("CURFILE.DTA as written loads other verses");
  }

  // The verses of the damaged file through the drill, the misses and the printer.
  fuzz::WriteData(*env, "CURFILE.DTA", bytes);
  env->Restart();
  fuzz::Process process(*env);
  process.keys().Type(fuzz::kKeysToMenu).Press(console::FKey(2));
  for (int n = 0; n < kSlots; ++n) process.keys().Press(console::FKey(10)).Type("I");
  process.keys().Press(console::FKey(5)).Type(std::string(kSlots, 'P'));
  const console::ProgramEnd end = process.Run();
  fuzz::RequireUsableOrNamed(end, {"CURFILE.DTA"});
  return 0;
}
