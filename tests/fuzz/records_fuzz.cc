// The back review file, any bytes and any length: its 256-byte records (FromRecordBytes and
// ReadBackRecord), its record count, and the real start-up that measures it, then the back
// review, the printout of today's slice and the word search over it.
//
// The first byte of the input chooses the verses per back review (1 to 40) and today's start;
// the rest is the file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/locations.h"
#include "common/program.h"
#include "common/verse_files.h"
#include "common/verse_record.h"
#include "console/dos/files.h"
#include "console/env/memory_env.h"
#include "console/pc/console.h"
#include "tests/fuzz/harness.h"

namespace {

constexpr std::size_t kRecord = console::dos::kRecordSize;

// Record n (from 1) as the file holds it, zero bytes past its end.
std::string RecordOf(const std::string& file, std::int64_t n) {
  std::string record(kRecord, '\0');
  const std::size_t first = static_cast<std::size_t>(n - 1) * kRecord;
  for (std::size_t i = 0; i < kRecord && first + i < file.size(); ++i) record[i] = file[first + i];
  return record;
}

void CheckRecordForm(const std::string& record) {
  const common::VerseRecord verse = common::FromRecordBytes(record);
  fuzz::Require(
      verse.topic.size() == 16 && verse.reference.size() == 16 && verse.text.size() == 224,
      "a record's fields are not 16, 16 and 224 bytes");
  fuzz::Require(common::ToRecordBytes(verse) == record, "a record does not come back whole");
  fuzz::Require(common::IsBlankRecord(verse) == (record[16] == '\0'),
                "a blank record is not told by its reference");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int count = data[0] % 40 + 1;
  const int start = data[0] / 40 + 1;
  const std::string file(reinterpret_cast<const char*>(data + 1), size - 1);

  // Any prefix of a record reads as that prefix and zero bytes.
  for (std::size_t length : {std::size_t{0}, file.size() % kRecord, std::min(file.size(), kRecord)})
    CheckRecordForm(RecordOf(file.substr(0, length), 1));

  auto env = fuzz::InstalledEnv();
  fuzz::WriteData(*env, "BACKREVW.DTA", file);
  fuzz::WriteData(*env, "PREVDATA",
                  "\"2026\",\"01\",\"01\"," + std::to_string(start) + ",\"BACKREVW.DTA\"," +
                      std::to_string(count) + ",14,11,15,1\r\n\x1A");

  const auto records =
      static_cast<std::int64_t>(std::round(static_cast<double>(file.size()) / kRecord));
  {
    fuzz::Process process(*env);
    const console::ProgramEnd end = process.RunWithErrorTrap(common::kLocReadBackRecord, [&] {
      fuzz::Require(common::RecordCount("BACKREVW.DTA") == records,
                    "the record count is not the length over 256, rounded");
      for (std::int64_t n = 1; n <= records + 1; ++n) {
        const std::string record = RecordOf(file, n);
        CheckRecordForm(record);
        if (common::ReadBackRecord("BACKREVW.DTA", n) != common::FromRecordBytes(record))
          fuzz::Fault("ReadBackRecord gives another record than the file holds");
      }
    });
    if (end.status != 0) fuzz::Fault("reading the records failed", end.message);
    fuzz::Require(fuzz::ReadData(*env, "BACKREVW.DTA") == file, "reading changed the file");
  }

  // The program's own path: measured at start-up, drilled, printed and searched.
  env->Restart();
  fuzz::Process process(*env);
  process.keys().Type(fuzz::kKeysToMenu).Press(console::FKey(3));
  for (int n = 0; n <= count; ++n) process.keys().Press(console::FKey(10)).Type(n % 2 ? "C" : "I");
  process.keys().Press(console::FKey(8)).Press(console::FKey(2)).Press(console::FKey(10));
  process.keys().Press(console::FKey(9)).Type("E\rVP ").Press(console::FKey(10));
  const console::ProgramEnd end = process.Run();
  fuzz::RequireUsableOrNamed(end, {"BACKREVW.DTA"});
  return 0;
}
