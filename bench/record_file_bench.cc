// Reading a back review file as the word search does: 40 records for every opening of the file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "console/dos/files.h"
#include "console/env/posix_env.h"
#include "tests/support/headless.h"

namespace {

namespace fs = std::filesystem;

void BM_ReadRecordsFortyPerOpen(benchmark::State& state) {
  const std::int64_t records = state.range(0);
  std::string pattern = (fs::temp_directory_path() / "kolvandra-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    state.SkipWithError("no temporary directory");
    return;
  }
  // A machine of its own on the real file system: the file is written with std::ofstream.
  console::UseTestEnv(std::make_unique<console::env::PosixEnv>());
  console::UseHeadless();
  console::SetDataDirectory(pattern);
  {
    std::ofstream out(fs::path(pattern) / "BACKREVW.DTA", std::ios::binary);
    std::string record(console::dos::kRecordSize, 'a');
    for (std::int64_t i = 0; i < records; ++i) out << record;
  }
  for (auto _ : state) {
    std::int64_t seen = 0;
    for (std::int64_t start = 1; start <= records; start += 40) {
      console::dos::RecordFile file("BACKREVW.DTA");
      for (std::int64_t n = start; n < start + 40 && n <= records; ++n) {
        seen += file.Get(n)[32];
      }
      file.Close();
    }
    benchmark::DoNotOptimize(seen);
  }
  state.SetItemsProcessed(state.iterations() * records);
  fs::remove_all(pattern);
}
BENCHMARK(BM_ReadRecordsFortyPerOpen)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
