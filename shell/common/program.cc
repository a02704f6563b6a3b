#include "shell/common/program.h"

#include <cstdio>
#include <cstdlib>

namespace shell {

RunState run_state;

void ResetRun() { run_state = RunState{}; }

}  // namespace shell

namespace verses {

VerseRecord& VerseTable::operator[](int slot) {
  if (slot < 0 || slot > kSpareSlot) {
    // A slot outside the table is a fault in the program itself, not in its data.
    std::fprintf(stderr, "kolvandra: verse table slot %d does not exist\n", slot);
    std::abort();
  }
  return slots_[static_cast<std::size_t>(slot)];
}

void VerseTable::Clear() {
  for (VerseRecord& slot : slots_) slot = VerseRecord{};
}

}  // namespace verses
