// BV.DTA, any bytes: its first item on the acknowledgement screen of the real start-up.
//
// A file the program can use shows its heading and the start goes on to the menu; one it cannot
// use (empty, missing its item) ends through the error handler with a line naming BV.DTA.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/env/memory_env.h"
#include "console/pc/console.h"
#include "tests/fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  auto env = fuzz::InstalledEnv();
  fuzz::WriteData(*env, "BV.DTA", bytes);
  for (const int equipment : {0x20, 0x30}) {
    env->Restart();
    fuzz::Process process(*env);
    process.machine().SetEquipmentByte(equipment);
    bool shown = false;
    process.keys().Type(" ").Then([&shown] {
      // The acknowledgement screen is 80 columns wide, whatever the heading did to the cursor.
      shown = console::machine().screen().text.width == 80;
    });
    process.keys().Type(fuzz::kKeysToMenu.substr(1)).Press(console::FKey(10));
    const console::ProgramEnd end = process.Run();
    fuzz::RequireUsableOrNamed(end, {"BV.DTA"});
    if (end.status == 0 && !shown) fuzz::Fault("the acknowledgement screen was not shown");
    fuzz::Require(fuzz::ReadData(*env, "BV.DTA") == bytes, "BV.DTA was changed");
  }
  return 0;
}
