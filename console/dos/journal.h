// The journal: one operation over the data files, all of it kept or none.
//
// Before each change a file gets in an operation, what undoes the change (the file's length and
// the bytes an append writes over, or the whole of a file rewritten or deleted) is written to the
// journal, a small file in the data directory, and flushed; once every change is flushed the
// journal goes. A run that ends through a failure undoes the operation as it unwinds; a crash
// leaves the journal, and the next start undoes what it lists before anything else
// (RecoverJournal). So after a crash at any point every file holds what it held before the
// operation or after it: nothing lost, nothing twice.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/env/env.h"

namespace console::dos {

inline constexpr std::string_view kJournalName = ".kolvandra-journal";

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

// At start, after the lock and before anything else is read or written: undoes the operation a
// crash cut short, if the journal holds one, and removes the journal. "" when done, else the line
// for standard error (the journal then stays for the next start).
std::string RecoverJournal();

// Whether the data directory holds a journal: an operation cut short, which the next start undoes.
bool JournalLeft();

// --- For the file layer.

// What undoes one change.
struct Undo {
  enum class Kind : char {
    kCut = 'C',      // the file is cut back to `length` and `bytes` put back at `offset`
    kRestore = 'R',  // the file is written back whole: `bytes`, permission bits `offset`
    kRemove = 'M',   // the file did not exist
  };
  Kind kind = Kind::kCut;
  std::string path;
  std::int64_t length = 0;
  std::int64_t offset = 0;
  std::string bytes;
};

// Whether an operation is open (a rewrite or a deletion then notes what undoes it).
bool InJournal();
// Notes `undo` in the open operation's journal and flushes it, before the change is made.
// Failures go to the handler under `name`; false when it gave up (the change must not be made).
bool NoteChange(std::string_view name, Undo undo);
// A write that failed is undone at once: the open file cut back to `length` and `bytes` put back
// at `offset`, flushed. 0 or an errno.
int CutBack(env::Env& env, env::Env::Handle handle, std::int64_t length, std::int64_t offset,
            std::string_view bytes);

}  // namespace console::dos
