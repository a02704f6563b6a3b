// The journal: one operation over the data files, all of it kept or none.
//
// Before each change a file gets in an operation, what undoes the change (the file's length and
// the bytes an append writes over, or the whole of a file rewritten or deleted) is written to the
// journal, a small file in the data directory, and flushed; once every change is flushed the
// journal goes. A run that ends through a failure undoes the operation as it unwinds; a crash
// leaves the journal, and the next start undoes what it lists before anything else
// (RecoverJournal). So after a crash at any point every file holds what it held before the
// operation or after it: nothing lost, nothing twice.
//
// The journal names files, never paths: each change by the DOS name of its file, and the
// directory that name was in by its place (the data directory, a drive's folder inside it, or a
// drive directory elsewhere, with that directory's identity). A data directory moved or copied
// after a crash is recovered in place, on its own files. What a start finds in the journal is
// read as untrusted input: a journal that cannot be read, or names what it may not, refuses the
// run and touches nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/env/env.h"

namespace console::dos {

inline constexpr std::string_view kJournalName = ".kolvandra-journal";
// No operation of the program notes more; a journal larger than this is no journal of its own.
inline constexpr std::int64_t kLargestJournal = 16 << 20;

struct JournalState;

// One operation: the changes made while it is open are kept once Commit() has returned, or all
// undone. One opened while another is open joins it and commits with it. An append made outside
// any operation is an operation of its own; a rewrite is one anyway (its rename is all or
// nothing), and joins an open one.
class Journal {
 public:
  Journal();
  // Not committed: undoes the changes, here and now, without reporting (the run is ending
  // through a failure); what cannot be undone now stays in the journal for the next start.
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Every change is flushed: the journal goes.
  void Commit();

 private:
  std::unique_ptr<JournalState> state_;  // null when joined to another
};

// What a start makes of the journal of the data directory.
struct Recovery {
  // Whether the run must not go on: the journal cannot be read, names what it may not, or what
  // it lists cannot be undone now. `line` then says why, naming the journal; the files and the
  // journal are left as they are.
  bool refused = false;
  // Said on standard error: why the run is refused, or a note on what was found (a last record
  // torn as the crash cut its writing short: its change had never begun).
  std::string line;
};

// At start, after the lock and before anything else is read or written: undoes the operation a
// crash cut short, if the journal holds one, and removes the journal. `own_names` are the DOS
// names of the program's own files (the data files and the back review file of the settings):
// a record may name no other.
Recovery RecoverJournal(const std::vector<std::string>& own_names);

// Why the journal left in the data directory would be refused by the next start ("" when it
// would be undone), without taking a lock or changing anything; nothing when there is none.
std::optional<std::string> InspectJournal(const std::vector<std::string>& own_names);

// Whether the data directory holds a journal: an operation cut short, which the next start undoes.
bool JournalLeft();

// --- For the file layer.

// What undoes one change of the file the program calls `name` (a DOS name, with its drive).
struct Undo {
  enum class Kind : char {
    kCut = 'C',      // the file is cut back to `length` and `bytes` put back at `offset`
    kRestore = 'R',  // the file is written back whole: `bytes`
    kRemove = 'M',   // the file did not exist
  };
  Kind kind = Kind::kCut;
  std::string name;
  std::int64_t length = 0;
  std::int64_t offset = 0;
  std::string bytes;
};

// Whether an operation is open (a rewrite or a deletion then notes what undoes it).
bool InJournal();
// Notes `undo` in the open operation's journal and flushes it, before the change is made.
// Failures go to the handler under the file's name; false when it gave up (the change must not
// be made).
bool NoteChange(Undo undo);
// A write that failed is undone at once: the open file cut back to `length` and `bytes` put back
// at `offset`, flushed. 0 or an errno.
int CutBack(env::Env& env, env::Env::Handle handle, std::int64_t length, std::int64_t offset,
            std::string_view bytes);

}  // namespace console::dos
