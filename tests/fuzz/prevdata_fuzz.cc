// PREVDATA, any bytes: read and checked by the real start-up, rewritten by it, read again by the
// next start and by F7.
//
// Start-up takes every value it can read; a file it cannot read ends through the error handler
// with a line that names PREVDATA (or the back review file it names), and a value a screen
// cannot use ends the program at that screen, through the error handler. The file start-up
// writes back gives the same start again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/program.h"
#include "common/settings.h"
#include "console/env/memory_env.h"
#include "console/pc/console.h"
#include "tests/fuzz/harness.h"

namespace {

// A failure that names no file is a value start-up took and a screen could not use.
void RequireTakenOrNamed(const console::ProgramEnd& end, const common::Settings& settings) {
  if (end.message.starts_with("illegal function call; ") ||
      end.message.starts_with("subscript out of range; ")) {
    fuzz::RequireUsableOrHandled(end);
  } else {
    fuzz::RequireUsableOrNamed(end, {"PREVDATA", settings.back_review_file});
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  auto env = fuzz::InstalledEnv();
  fuzz::WriteData(*env, "PREVDATA", bytes);
  fuzz::WriteData(*env, "CURFILE.DTA", "\"LOVE\",\"1 John 4:8\",\"God is love.\"\r\n\x1A");

  {
    fuzz::Process first(*env);
    first.keys().Type(fuzz::kKeysToMenu).Press(console::FKey(10));
    const console::ProgramEnd end = first.Run();
    RequireTakenOrNamed(end, first.run().settings);
    if (end.status != 0) return 0;
  }

  // What start-up wrote is one line of ten items, read back as a normal start, after which every
  // screen and printout that takes its colours from the settings works or fails through the
  // handler: the menu, a drill, the profile, the misses and the printouts of a verse.
  const std::string written = fuzz::ReadData(*env, "PREVDATA");
  int lines = 0;
  fuzz::Require(fuzz::WellFormedTextFile(written, lines) && lines == 1,
                "PREVDATA as written is not one line and the end-of-file byte");
  {
    env->Restart();
    fuzz::Process second(*env);
    second.keys().Type(fuzz::kKeysToMenu);
    second.keys().Press(console::FKey(2)).Press(console::FKey(10)).Type("I");
    second.keys().Press(console::FKey(4)).Type(" ");
    second.keys().Press(console::FKey(5)).Type("P");
    second.keys().Press(console::FKey(8)).Press(console::FKey(1)).Press(console::FKey(10));
    second.keys().Press(console::FKey(9)).Type("GOD\rV\r ");
    second.keys().Press(console::FKey(10));
    const console::ProgramEnd end = second.Run();
    RequireTakenOrNamed(end, second.run().settings);
  }

  // F7 reads PREVDATA afresh: the same bytes again, put there behind the running program's back.
  {
    env->Restart();
    fuzz::Process third(*env);
    third.keys()
        .Type(fuzz::kKeysToMenu)
        .Then([&env, &bytes] { fuzz::WriteData(*env, "PREVDATA", bytes); })
        .Press(console::FKey(7))
        .Type("N");
    const console::ProgramEnd end = third.Run();
    RequireTakenOrNamed(end, third.run().settings);
  }
  return 0;
}
