/*
 * Keeps one pointer to the current disk, which nested DiskScope objects set and restore in stack
 * order; disk() aborts when it is null.
 */
#include "console/dos/disk.h"

#include <cstdio>
#include <cstdlib>

namespace console::dos {
namespace {

Disk* current = nullptr;

}  // namespace

DiskScope::DiskScope(Disk& disk) : previous_(current) { current = &disk; }

DiskScope::~DiskScope() { current = previous_; }

Disk& disk() {
  if (current == nullptr) {
    std::fprintf(stderr, "kolvandra: a file operation without a disk\n");
    std::abort();
  }
  return *current;
}

}  // namespace console::dos
