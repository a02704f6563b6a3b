// The DOS layer's state for a run, in an object of its own: where drives A: to D: are, the
// writes made, the operation of the journal open now, and the locks the run holds.
//
// A run makes one Disk beside its Machine and makes it current for its life (DiskScope); the
// file layer acts on the current disk. Only console code, the program's entry and tests include
// this header.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace console::dos {

struct JournalState;

struct Disk {
  // The directories of drives A to D (empty: the folder of the drive's letter inside the data
  // directory).
  std::array<std::string, 4> drive_directories;
  // Grows with every write of the file layer: a read-ahead block older than the last write may
  // be stale and is read again.
  std::uint64_t write_generation = 0;
  unsigned temporary_counter = 0;
  JournalState* journal = nullptr;  // the operation open now (console/dos/journal.h)

  // The locks of the directories the run writes in or reads (see console/dos/locks.h): how it
  // takes one (kNone: it takes none, as a test's run), and those it holds.
  enum class Locking { kNone, kShared, kExclusive };
  Locking locking = Locking::kNone;
  struct HeldLock {
    std::string directory;  // as it was named when locked (another name may lead there too)
    std::uint64_t device = 0, inode = 0;  // the lock file's
    int handle = -1;
  };
  std::vector<HeldLock> locks;
};

// Makes `disk` the current one for the scope's life; the disk current before it is current again
// after.
class DiskScope {
 public:
  explicit DiskScope(Disk& disk);
  ~DiskScope();
  DiskScope(const DiskScope&) = delete;
  DiskScope& operator=(const DiskScope&) = delete;

 private:
  Disk* previous_;
};

// The current disk. A file operation with none is a fault of the program.
Disk& disk();

}  // namespace console::dos
