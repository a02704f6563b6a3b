// The reliability loops: every operation that writes, run once to count its file-system calls,
// then again with a fault at every call, with a crash at every call, and with an end signal
// noted at every call; after each run the files are judged against every version the
// operation passes through, and the program is started again on what is left.
//
// An operation is one entry of the table in operations.h: how to set up the file system, the
// run that performs it (calling `begin` just before its first file-system call and `end` just
// after its last), and what a start of the program afterwards looks like. The engine is the same
// for every entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/env/memory_env.h"

namespace reliability {

// Every regular file under the checked directories, by path.
using Files = std::map<std::string, std::string>;

// What a run showed wrong, one line each; a good run shows nothing.
using Problems = std::vector<std::string>;

// How a run ended.
struct Outcome {
  int status = 0;
  std::string message;            // the standard-error line (or the installer's problem)
  int beeps = 0;                  // of the run's last machine
  std::vector<std::string> rows;  // the screen at the end, trailing blanks removed
  int width = 0;
  Problems problems;  // what the run's own checks found
};

// Who answers a failed call, and so what a fault must lead to.
enum class Policy {
  kDisk,         // the error handler ends the program with the message of the error
  kPrinter,      // the printer's file: a line that cannot be opened is lost (24), the run goes on
  kPrintScreen,  // the print-screen image: a failure only beeps
  kInstall,      // the first run's install: it gives up with a problem line, the launcher ends (1)
  kTool,         // a data tool: it ends with status 1 and the failure's line
};

// What the files must show, beyond being whole versions, given the files before the operation,
// after it, now, and whether the operation's own save had been completed.
using Invariant = std::function<void(const Files& before, const Files& after, const Files& now,
                                     bool saved, Problems& problems)>;

struct Operation {
  std::string name;
  Policy policy = Policy::kDisk;
  std::vector<std::string> roots;  // the directories whose files are checked
  // A fresh file system (console::TestMemoryEnv) and machine, the files in place.
  std::function<void()> prepare;
  // The run. `begin` and `end` are called around the operation's file-system calls.
  std::function<Outcome(const std::function<void()>& begin, const std::function<void()>& end)> run;
  // The program started again on the files left, every first-run or clean-up step the launcher
  // would take included; with `reviews`, a review of each kind drilled and recorded too.
  std::function<Outcome(bool reviews)> next_start;
  Invariant invariant;
  // The call (counted from the operation's first) after which the operation's own data counts as
  // saved, from the calls of the counting run; 0 when nothing of it must survive a failure.
  std::function<std::size_t(const std::vector<console::env::MemoryEnv::Call>&)> saved_after;
};

// What the counting run found: the operation's calls, and the files at every call boundary from
// its start to the end of the run (versions[k]: after k calls; versions[calls.size()]: as the
// operation leaves them; versions.back(): at the end of the run).
struct Counted {
  std::vector<console::env::MemoryEnv::Call> calls;
  std::vector<Files> versions;
  const Files& before() const { return versions.front(); }
  const Files& after() const { return versions[calls.size()]; }
  const Files& final() const { return versions.back(); }
  Outcome outcome;
  std::size_t saved_after = 0;
  std::size_t last_change = 0;  // the last call that changes the file system (0: none)
  // Every path of the versions, and the versions of each that are whole (see loops.cc).
  std::set<std::string> paths;
  std::map<std::string, std::vector<std::optional<std::string>>> whole;
};

Counted CountCalls(const Operation& operation);

// A fault of the program that a loop found and that is not mended yet. The runs it explains
// are counted instead of failed; once no run shows it any more the loop fails, so that the entry
// goes when the fault is mended.
struct KnownFault {
  std::string loop;                     // "fault", "crash" or "signal"
  std::vector<std::string> operations;  // where it shows (in each of them)
  std::string run;                      // a part of the run's description ("" for any run)
  std::string problem;                  // a part of the problem's text
  std::string what;                     // the fault, and how to see it
};
// The table of them (operations.cc).
const std::vector<KnownFault>& KnownFaults();

// The numbers a loop ran, for the closing note.
struct LoopCounts {
  std::size_t calls = 0;  // of the operation
  std::size_t runs = 0;   // runs of the operation (each followed by a start of the program)
  std::size_t known = 0;  // runs that showed only known faults
  // Runs that left a temporary file (which the next start cleared), or an operation in the
  // journal (which the next start undid), and next starts that refused a damaged file by name.
  std::size_t leftovers = 0;
  std::size_t journals = 0;
  std::size_t refused = 0;
};

// Bytes as visible text (console::VisibleText), cut after 300 bytes; "(missing)" for none.
std::string Visible(const std::optional<std::string>& bytes);

// Every call failed once and from then on, with each of ENOSPC, EROFS, EIO and ENOMEDIUM; and
// every write cut short by a full disk after some of its bytes.
LoopCounts RunFaultLoop(const Operation& operation);
// A power loss at every call, for both models of what names survive, and writes torn at a few
// byte boundaries.
LoopCounts RunCrashLoop(const Operation& operation);
// SIGINT, SIGTERM and SIGHUP in turn, noted as each call begins.
LoopCounts RunSignalLoop(const Operation& operation);

// The files under `roots` in the test's file system now.
Files FilesUnder(const std::vector<std::string>& roots);

// The entries of a history file as a reader takes them (up to its first 0x1A); empty when the
// file is missing.
std::vector<std::string> Entries(const std::optional<std::string>& bytes);
std::optional<std::string> Find(const Files& files, const std::string& path);

}  // namespace reliability
