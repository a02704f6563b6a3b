#include "tests/reliability/loops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string_view>

#include "console/dos/files.h"
#include "console/dos/journal.h"
#include "console/env/end_signal.h"
#include "console/pc/cp437.h"
#include "console/pc/machine.h"
#include "datatools/backups.h"
#include "shell/error_trap.h"
#include "tests/support/headless.h"

namespace reliability {
namespace {

using console::env::MemoryEnv;
using Call = MemoryEnv::Call;

constexpr int kFaults[] = {ENOSPC, EROFS, EIO, ENOMEDIUM};
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// What a file is, for judging whether what is left of it is whole.
enum class Kind {
  kTemporary,  // a rewrite's or a first run's scratch file, or the journal: cleared (or undone)
               // by the next start
  kReplaced,   // a text file written afresh and renamed into place: old or new, nothing between
  kHistory,    // a history file, appended to: its whole versions end with their 0x1A
  kRecords,    // a record file, appended to by whole records
  kImage,      // a print-screen image: written once, under a name of its own
  kPrinter,    // the printer's file: whole lines, each printed line there or lost
  kOther,      // anything else: one of its versions
};

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

Kind KindOf(const std::string& path) {
  if (path.find("/" + std::string(console::env::kTemporaryPrefix)) != std::string::npos ||
      path.find("/.kolvandra-new-") != std::string::npos ||  // a first run's directory
      path.ends_with("/" + std::string(console::dos::kJournalName)))
    return Kind::kTemporary;
  const std::string name = BaseName(path);
  if (name == "PREVDATA" || name == "CURFILE.DTA" || name == "BV.DTA") return Kind::kReplaced;
  if (name == "MONTHCUR" || name == "MONTHBAK" || name == "YEARCUR" || name == "YEARBAK")
    return Kind::kHistory;
  if (name == "BACKREVW.DTA" || name == "HVR.DTA") return Kind::kRecords;
  if (name.starts_with("SCREEN") && name.ends_with(".PNG")) return Kind::kImage;
  if (name == "PRINTER.TXT") return Kind::kPrinter;
  return Kind::kOther;
}

bool IsWrite(std::string_view op) { return op == "write" || op == "append"; }

bool Changes(std::string_view op) {
  for (std::string_view changing : {"write", "append", "truncate", "sync", "mode", "syncdir",
                                    "rename", "remove", "mkdir", "rmdir"}) {
    if (op == changing) return true;
  }
  return false;
}

std::string ErrnoName(int error) {
  switch (error) {
    case ENOSPC:
      return "ENOSPC";
    case EROFS:
      return "EROFS";
    case EIO:
      return "EIO";
    case ENOMEDIUM:
      return "ENOMEDIUM";
    default:
      return std::to_string(error);
  }
}

std::string SignalName(int signal) {
  return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
}

std::string CallText(const std::vector<Call>& calls, std::size_t n) {
  const Call& call = calls[n - 1];
  return "call " + std::to_string(n) + " of " + std::to_string(calls.size()) + " (" + call.op +
         " " + call.path + ")";
}

// The bytes of a file up to its first 0x1A: what a reader takes as its data.
std::string DataPart(const std::string& bytes) { return bytes.substr(0, bytes.find('\x1a')); }

bool IsPrefix(std::string_view prefix, std::string_view of) { return of.starts_with(prefix); }

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Every path that any version or the present holds.
std::set<std::string> AllPaths(const Counted& counted, const Files& now) {
  std::set<std::string> paths = counted.paths;
  for (const auto& entry : now) paths.insert(entry.first);
  return paths;
}

// The versions of a file that are whole: as the operation found it and left it, at the end of
// the run, and between them those a reader takes as finished (a text file with its end mark, a
// record file of whole records) or a missing file.
std::vector<std::optional<std::string>> FindWholeVersions(const Counted& counted,
                                                          const std::string& path) {
  std::vector<std::optional<std::string>> whole;
  const Kind kind = KindOf(path);
  for (std::size_t k = 0; k < counted.versions.size(); ++k) {
    const std::optional<std::string> bytes = Find(counted.versions[k], path);
    bool ok = k == 0 || k == counted.calls.size() || k + 1 == counted.versions.size() || !bytes;
    if (!ok && (kind == Kind::kReplaced || kind == Kind::kHistory))
      ok = !bytes->empty() && bytes->back() == '\x1a';
    if (!ok && kind == Kind::kRecords) ok = bytes->size() % 256 == 0;
    if (ok && std::find(whole.begin(), whole.end(), bytes) == whole.end()) whole.push_back(bytes);
  }
  return whole;
}

// The whole versions found when counting; a file no version holds has one: missing.
const std::vector<std::optional<std::string>>& WholeVersions(const Counted& counted,
                                                             const std::string& path) {
  static const std::vector<std::optional<std::string>> kMissing = {std::nullopt};
  auto it = counted.whole.find(path);
  return it == counted.whole.end() ? kMissing : it->second;
}

bool IsWhole(const Counted& counted, const std::string& path,
             const std::optional<std::string>& bytes) {
  const auto& whole = WholeVersions(counted, path);
  return std::find(whole.begin(), whole.end(), bytes) != whole.end();
}

// The printer's file holds the lines it held, then printed lines in their order, each whole; a
// line may be missing (one the printer did not take), never cut, unless a disk that refuses
// every call cut it (`refused`): it can then not be taken off again.
void CheckPrintedLines(const Counted& counted, const std::string& path,
                       const std::optional<std::string>& now, bool refused, Problems& problems) {
  const std::string before = Find(counted.before(), path).value_or("");
  const std::string after = Find(counted.final(), path).value_or("");
  const std::string text = now.value_or("");
  if (!IsPrefix(before, text)) {
    problems.push_back(path + " lost lines it held: " + Visible(now));
    return;
  }
  const bool cut = !text.empty() && text.back() != '\n';
  if (cut && !refused) problems.push_back(path + " ends in a cut line: " + Visible(now));
  const std::vector<std::string> printed = Lines(std::string_view(after).substr(before.size()));
  std::size_t next = 0;
  std::vector<std::string> lines = Lines(std::string_view(text).substr(before.size()));
  if (cut) lines.pop_back();
  for (const std::string& line : lines) {
    while (next < printed.size() && printed[next] != line) ++next;
    if (next == printed.size()) {
      problems.push_back(path + " holds a line never printed: " + Visible(line));
      return;
    }
    ++next;
  }
}

// After a failure: every file is one of its whole versions. Only where the file system refused
// the removal too may an image stay as far as it was written.
void CheckWholeFiles(const Counted& counted, const Files& now, bool refuses_removal,
                     Problems& problems) {
  for (const std::string& path : AllPaths(counted, now)) {
    const Kind kind = KindOf(path);
    if (kind == Kind::kTemporary) continue;
    const std::optional<std::string> bytes = Find(now, path);
    if (kind == Kind::kPrinter) {
      CheckPrintedLines(counted, path, bytes, refuses_removal, problems);
      continue;
    }
    if (IsWhole(counted, path, bytes)) continue;
    if (kind == Kind::kImage && refuses_removal && bytes &&
        IsPrefix(*bytes, Find(counted.after(), path).value_or("")))
      continue;
    const bool version =
        std::any_of(counted.versions.begin(), counted.versions.end(),
                    [&](const Files& files) { return Find(files, path) == bytes; });
    problems.push_back(
        path +
        (version ? " is a version cut before its end: " : " is not one of its whole versions: ") +
        Visible(bytes));
  }
}

// After a power loss and the next start's undoing of the operation it cut short: every file is
// one of its whole versions, an appended one too (never a torn append). The printer's file is
// never flushed: a power loss may take its last lines.
void CheckCrashFiles(const Counted& counted, const Files& now, Problems& problems) {
  for (const std::string& path : AllPaths(counted, now)) {
    const Kind kind = KindOf(path);
    if (kind == Kind::kTemporary || kind == Kind::kPrinter) continue;
    const std::optional<std::string> bytes = Find(now, path);
    if (!IsWhole(counted, path, bytes))
      problems.push_back(path + " is not one of its whole versions: " + Visible(bytes));
  }
}

// What a start does first: an operation the run left in the journal (cut short by a crash, or
// by a failure whose undoing failed too) is undone. True when there was one.
bool UndoneAsTheNextStartDoes(const std::vector<std::string>& roots, Problems& problems) {
  const std::string journal = roots.front() + "/" + std::string(console::dos::kJournalName);
  if (!console::TestMemoryEnv().Exists(journal)) return false;
  const std::string directory = console::dos::DataDirectory();
  console::SetDataDirectory(roots.front());
  if (const console::dos::Recovery recovery =
          console::dos::RecoverJournal(datatools::DataFileNames());
      recovery.refused)
    problems.push_back(recovery.line);
  console::SetDataDirectory(directory);
  return true;
}

// Files as the operation (or the whole run) left them, but the scratch files (and, where it says
// so, the printer's file).
void CheckSameFiles(const Counted& counted, const Files& now, const Files& expected,
                    bool with_printer, const std::string& why, Problems& problems) {
  for (const std::string& path : AllPaths(counted, now)) {
    const Kind kind = KindOf(path);
    if (kind == Kind::kTemporary || (kind == Kind::kPrinter && !with_printer)) continue;
    if (Find(now, path) != Find(expected, path))
      problems.push_back(path + " " + why + ": " + Visible(Find(now, path)) + " for " +
                         Visible(Find(expected, path)));
  }
}

// Every name in the checked directories and their parents, for leftover scratch files.
std::vector<std::string> NamesAround(const std::vector<std::string>& roots) {
  std::vector<std::string> names;
  for (const std::string& root : roots) {
    const std::string parent = root.substr(0, root.rfind('/'));
    for (const std::string& directory : {root, parent.empty() ? std::string("/") : parent}) {
      for (const std::string& name : console::TestMemoryEnv().Names(directory))
        names.push_back(directory + "/" + name);
    }
  }
  return names;
}

void CheckNoTemporaries(const std::vector<std::string>& roots, Problems& problems) {
  for (const std::string& path : NamesAround(roots)) {
    if (KindOf(path) == Kind::kTemporary) problems.push_back("left behind: " + path);
  }
  for (const auto& entry : FilesUnder(roots)) {
    if (KindOf(entry.first) == Kind::kTemporary) problems.push_back("left behind: " + entry.first);
  }
}

// The error number and location of a standard-error line "... (error N at location L)".
bool ErrorOf(const std::string& message, int& error, int& location) {
  const std::size_t at = message.rfind(" (error ");
  return at != std::string::npos &&
         std::sscanf(message.c_str() + at, " (error %d at location %d)", &error, &location) == 2;
}

// The screen the error handler leaves for error `error` at `location`: a message on a cleared
// 80-column screen, or the two numbers where the cursor stood.
void CheckHandlerScreen(const Outcome& outcome, int error, int location, Problems& problems) {
  if (outcome.width != 80) problems.push_back("the screen is not 80 columns wide");
  const char* message = error == console::kDiskFull         ? shell::kDiskFull
                        : error == console::kWriteProtected ? shell::kDiskWriteProtected
                        : error == console::kFileNotFound   ? shell::kOverlayMissing
                                                            : nullptr;
  if (message != nullptr) {
    std::vector<std::string> rows(25);
    rows[0] = message;
    if (outcome.rows != rows)
      problems.push_back(std::string("the screen is not \"") + message +
                         "\" alone: " + (outcome.rows.empty() ? "" : outcome.rows[0]));
    return;
  }
  // " L", blanks to the next zone, " N" (on the next row when the zone is past the last column).
  std::string screen;
  for (const std::string& row : outcome.rows) screen += row + std::string(80 - row.size(), ' ');
  const std::string first = " " + std::to_string(location) + " ";
  const std::string second = " " + std::to_string(error) + " ";
  std::size_t at = screen.find(first);
  if (at != std::string::npos) at = screen.find_first_not_of(' ', at + first.size());
  if (at == std::string::npos || (screen + " ").compare(at - 1, second.size(), second) != 0)
    problems.push_back("the numbers " + std::to_string(location) + " and " + std::to_string(error) +
                       " are not on the screen");
}

// The PC's error numbers a system error may give: ENOSPC a full disk, EROFS write protection
// where the call writes and a device error where it reads, ENOMEDIUM a drive that is not ready,
// EIO a device error.
std::set<int> DiskErrors(int system_error, const std::string& op) {
  switch (system_error) {
    case ENOSPC:
      return {console::kDiskFull};
    case EROFS:
      if (Changes(op)) return {console::kWriteProtected};
      if (op == "read" || op == "size") return {console::kDeviceIoError};
      return {console::kWriteProtected, console::kDeviceIoError};
    case ENOMEDIUM:
      return {console::kDiskNotReady};
    default:
      return {console::kDeviceIoError};
  }
}

// The DOS name a call's path stands for (a rewrite's temporary file stands for the file it
// replaces; the printer's file for the device PRN), or "" for a directory.
std::string DosNameOf(const std::string& path) {
  std::string name = BaseName(path);
  if (name == "PRINTER.TXT") return "PRN";
  if (name.starts_with(console::env::kTemporaryPrefix)) {
    name.erase(0, console::env::kTemporaryPrefix.size());
    name.erase(name.rfind('.', name.rfind('.') - 1));
  }
  const bool dos =
      !name.empty() && name.size() <= 12 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
      });
  return dos ? name : "";
}

// A failure the program ends on: status 1, the handler's screen for an error the fault may give,
// and, when the fault was on this one call and on a file, a line naming it.
void CheckEndedByHandler(const Counted& counted, const Outcome& outcome, std::set<int> errors,
                         const Call& failed, bool once, Problems& problems) {
  const bool on_file =
      KindOf(failed.path) == Kind::kTemporary ||
      std::any_of(counted.versions.begin(), counted.versions.end(),
                  [&](const Files& files) { return files.count(failed.path) != 0; });
  // A drive whose directory cannot be looked at is not ready.
  if (!on_file && failed.op == "stat") errors.insert(console::kDiskNotReady);
  if (outcome.status != 1) {
    problems.push_back("status " + std::to_string(outcome.status) + ", not 1: " + outcome.message);
    return;
  }
  int error = 0, location = 0;
  if (!ErrorOf(outcome.message, error, location)) {
    problems.push_back("no error number in the line: " + outcome.message);
    return;
  }
  if (!errors.count(error))
    problems.push_back("error " + std::to_string(error) + " for this fault: " + outcome.message);
  CheckHandlerScreen(outcome, error, location, problems);
  const std::string name = DosNameOf(failed.path);
  if (once && on_file && !name.empty() && outcome.message.find(name + ": ") == std::string::npos)
    problems.push_back("the line does not name " + name + ": " + outcome.message);
}

// A failure the program passes over (a probe for another spelling of a name, say) changes
// nothing: the run ends as it does without it, every file as it leaves it.
bool WentOnUnchanged(const Counted& counted, const Outcome& outcome, const Files& now,
                     Problems& problems) {
  if (outcome.status != counted.outcome.status || outcome.message != counted.outcome.message)
    return false;
  CheckSameFiles(counted, now, counted.final(), true,
                 "differs after a failure the run went on from", problems);
  return true;
}

void CheckFaultOutcome(const Operation& operation, const Counted& counted, std::size_t n,
                       int system_error, bool once, const Outcome& outcome, const Files& now,
                       Problems& problems) {
  const Call& failed = counted.calls[n - 1];
  const std::set<int> disk_errors = DiskErrors(system_error, failed.op);
  const bool printer_call = BaseName(failed.path) == "PRINTER.TXT";
  switch (operation.policy) {
    case Policy::kPrinter:
      if (printer_call && failed.op == "open") {
        // A printer that cannot be opened times out: the line is lost and the run goes on;
        // when every call fails from then on, a later file may end it.
        if (outcome.status == counted.outcome.status) return;
        if (!once)
          return CheckEndedByHandler(counted, outcome, disk_errors, failed, false, problems);
        problems.push_back("a printer that cannot be opened ended the run: " + outcome.message);
        return;
      }
      if (printer_call) {
        const int error = system_error == ENOSPC ? console::kOutOfPaper : console::kDeviceFault;
        return CheckEndedByHandler(counted, outcome, {error}, failed, once, problems);
      }
      [[fallthrough]];
    case Policy::kDisk:
      if (WentOnUnchanged(counted, outcome, now, problems)) return;
      return CheckEndedByHandler(counted, outcome, disk_errors, failed, once, problems);
    case Policy::kPrintScreen:
      // An image that cannot be saved is no failure of the program: the key only beeps.
      if (outcome.status != counted.outcome.status)
        problems.push_back("the print-screen key ended the run: " + outcome.message);
      if (outcome.beeps != counted.outcome.beeps + 1)
        problems.push_back("the print-screen key did not beep once");
      return;
    case Policy::kTool: {
      if (WentOnUnchanged(counted, outcome, now, problems)) return;
      // The import's scratch file is no file of the program's: the tool names it as such, in
      // the system's words.
      const bool scratch =
          BaseName(failed.path)
              .starts_with(std::string(console::env::kTemporaryPrefix) + "IMPORT.");
      const std::string name = scratch ? "the scratch file" : DosNameOf(failed.path);
      // When every call fails from then on, the scratch file's failure may only end the reading,
      // and the line then says the next file's failure, a write.
      std::set<int> said_errors = disk_errors;
      if (scratch && !once) said_errors.merge(DiskErrors(system_error, "write"));
      const bool said =
          (scratch && outcome.message.find(console::TestMemoryEnv().ErrorText(system_error)) !=
                          std::string::npos) ||
          std::any_of(said_errors.begin(), said_errors.end(), [&](int error) {
            return outcome.message.find(console::ErrorWords(error)) != std::string::npos;
          });
      if (outcome.status != 1 || !said)
        problems.push_back("status " + std::to_string(outcome.status) +
                           " and not the fault's words: " + outcome.message);
      const std::string named = scratch ? "scratch file" : name + ": ";
      if (once && !name.empty() && outcome.message.find(named) == std::string::npos)
        problems.push_back("the line does not name " + name + ": " + outcome.message);
      return;
    }
    case Policy::kInstall:
      if (outcome.status == 0) return;
      if (!outcome.message.starts_with("cannot make the data directory /") &&
          !outcome.message.starts_with("cannot fill the data directory /") &&
          !outcome.message.starts_with("the data files installed with the program cannot be "
                                       "read in /"))
        problems.push_back("the first run ended with: " + outcome.message);
      return;
  }
}

// The line that ends a start on a file it cannot use names the file.
void CheckNextStart(const Outcome& next, const Files& now, bool may_refuse, Problems& problems) {
  problems.insert(problems.end(), next.problems.begin(), next.problems.end());
  if (next.status == 0) return;
  const bool named = std::any_of(now.begin(), now.end(), [&](const auto& entry) {
    return next.message.starts_with(BaseName(entry.first) + ": ");
  });
  if (!may_refuse || next.status != 1 || !named)
    problems.push_back("the next start ended with status " + std::to_string(next.status) + ": " +
                       next.message);
}

bool Concerns(const KnownFault& fault, const std::string& loop, const Operation& operation) {
  return fault.loop == loop && std::find(fault.operations.begin(), fault.operations.end(),
                                         operation.name) != fault.operations.end();
}

// Reports the problems of one run: those a known fault explains are counted, the others fail
// the test. True when the run showed a problem no known fault explains.
bool Report(const std::string& loop, const Operation& operation, const std::string& run,
            const Problems& problems, std::set<const KnownFault*>& seen, LoopCounts& counts) {
  bool unknown = false;
  for (const std::string& problem : problems) {
    bool known = false;
    for (const KnownFault& fault : KnownFaults()) {
      if (Concerns(fault, loop, operation) && run.find(fault.run) != std::string::npos &&
          problem.find(fault.problem) != std::string::npos) {
        seen.insert(&fault);
        known = true;
      }
    }
    if (known) continue;
    ADD_FAILURE() << run << ": " << problem;
    unknown = true;
  }
  if (!problems.empty() && !unknown) ++counts.known;
  return unknown;
}

// Every known fault of this loop and operation must still show: a mended one leaves the table.
void CheckKnownFaultsSeen(const std::string& loop, const Operation& operation,
                          const std::set<const KnownFault*>& seen) {
  for (const KnownFault& fault : KnownFaults()) {
    if (Concerns(fault, loop, operation) && !seen.count(&fault))
      ADD_FAILURE() << operation.name
                    << ": a known fault no longer shows; take it from the table: " << fault.what;
  }
}

}  // namespace

std::string Visible(const std::optional<std::string>& bytes) {
  if (!bytes) return "(missing)";
  constexpr std::size_t kShown = 300;  // bytes; a longer file is cut there
  if (bytes->size() <= kShown) return console::VisibleText(*bytes);
  return console::VisibleText(std::string_view(*bytes).substr(0, kShown)) + "...";
}

std::optional<std::string> Find(const Files& files, const std::string& path) {
  auto it = files.find(path);
  if (it == files.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> Entries(const std::optional<std::string>& bytes) {
  std::vector<std::string> entries;
  if (!bytes) return entries;
  const std::string data = DataPart(*bytes);
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find("\r\n", start);
    if (end == std::string::npos) end = data.size();
    entries.push_back(data.substr(start, end - start));
    start = end + 2;
  }
  return entries;
}

Files FilesUnder(const std::vector<std::string>& roots) {
  const MemoryEnv& env = console::TestMemoryEnv();
  Files files;
  std::vector<std::string> directories(roots.begin(), roots.end());
  while (!directories.empty()) {
    const std::string directory = directories.back();
    directories.pop_back();
    for (const std::string& name : env.Names(directory)) {
      const std::string path = directory + "/" + name;
      if (std::optional<std::string> bytes = env.Get(path)) {
        files.emplace(path, std::move(*bytes));
      } else {
        directories.push_back(path);
      }
    }
  }
  return files;
}

Counted CountCalls(const Operation& operation) {
  Counted counted;
  bool ended = false;
  operation.prepare();
  // Each call, as it begins, records the files as the calls before it left them; the run's
  // calls after the operation too, for the versions its later steps make.
  auto observe = std::make_shared<std::function<void()>>();
  *observe = [&counted, &operation, next = std::weak_ptr(observe)] {
    MemoryEnv& env = console::TestMemoryEnv();
    counted.versions.push_back(FilesUnder(operation.roots));
    if (auto again = next.lock()) env.AtCall(env.CallCount() + 1, *again);
  };
  counted.outcome = operation.run(
      [&] {
        MemoryEnv& env = console::TestMemoryEnv();
        env.ResetCalls();
        env.AtCall(1, *observe);
      },
      [&] {
        counted.calls = console::TestMemoryEnv().Calls();
        ended = true;
      });
  console::TestMemoryEnv().AtCall(0, nullptr);
  counted.versions.push_back(FilesUnder(operation.roots));
  EXPECT_TRUE(ended) << operation.name
                     << ": the operation did not end: " << counted.outcome.message;
  EXPECT_TRUE(counted.outcome.problems.empty()) << counted.outcome.problems.front();
  EXPECT_GT(counted.versions.size(), counted.calls.size());
  for (std::size_t n = 1; n <= counted.calls.size(); ++n) {
    if (Changes(counted.calls[n - 1].op)) counted.last_change = n;
  }
  for (const Files& version : counted.versions) {
    for (const auto& entry : version) counted.paths.insert(entry.first);
  }
  for (const std::string& path : counted.paths)
    counted.whole[path] = FindWholeVersions(counted, path);
  counted.saved_after = operation.saved_after ? operation.saved_after(counted.calls) : 0;
  if (std::getenv("KOLVANDRA_LOOPS_VERBOSE")) {
    for (std::size_t n = 1; n <= counted.calls.size(); ++n)
      std::printf("%s: %s, %zu bytes\n", operation.name.c_str(), CallText(counted.calls, n).c_str(),
                  counted.calls[n - 1].bytes);
  }
  return counted;
}

LoopCounts RunFaultLoop(const Operation& operation) {
  const Counted counted = CountCalls(operation);
  LoopCounts counts{counted.calls.size(), 0, 0};
  if (::testing::Test::HasFailure()) return counts;
  std::set<const KnownFault*> seen;
  // One run with a fault at call n: `fail` sets it up; `partial` says how many bytes of a write
  // a full disk let through first (0 for none).
  auto run_failed = [&](std::size_t n, int system_error, bool once, std::size_t partial) {
    operation.prepare();
    const Outcome outcome = operation.run(
        [&] {
          MemoryEnv& env = console::TestMemoryEnv();
          env.ResetCalls();
          if (partial > 0) {
            env.ShortWriteAt(n, partial, !once);
          } else {
            env.FailCall(n, system_error, !once);
          }
        },
        [] {});
    ++counts.runs;
    console::TestMemoryEnv().ClearFaults();
    Problems problems = outcome.problems;
    // A failure undoes its operation as the program ends; where the disk refused that too, the
    // journal is left for the next start.
    if (UndoneAsTheNextStartDoes(operation.roots, problems)) ++counts.journals;
    const Files now = FilesUnder(operation.roots);
    CheckFaultOutcome(operation, counted, n, system_error, once, outcome, now, problems);
    CheckWholeFiles(counted, now, !once, problems);
    if (operation.invariant)
      operation.invariant(counted.before(), counted.after(), now,
                          counted.saved_after && n > counted.saved_after, problems);
    CheckNextStart(operation.next_start(false), now, false, problems);
    CheckNoTemporaries(operation.roots, problems);
    const std::string run = operation.name + ", " + ErrnoName(system_error) +
                            (partial > 0 ? " after " + std::to_string(partial) + " bytes" : "") +
                            (once ? " once at " : " from ") + CallText(counted.calls, n);
    return !Report("fault", operation, run, problems, seen, counts);
  };
  for (int system_error : kFaults) {
    for (bool once : {true, false}) {
      for (std::size_t n = 1; n <= counted.calls.size(); ++n) {
        if (!run_failed(n, system_error, once, 0)) return counts;
      }
    }
  }
  // A full disk writes what fits: a write cut short after its first byte, half of it, and all
  // but its last byte.
  for (bool once : {true, false}) {
    for (std::size_t n = 1; n <= counted.calls.size(); ++n) {
      const Call& call = counted.calls[n - 1];
      if (!IsWrite(call.op) || call.bytes < 2) continue;
      for (std::size_t partial : std::set<std::size_t>{1, call.bytes / 2, call.bytes - 1}) {
        if (!run_failed(n, ENOSPC, once, partial)) return counts;
      }
    }
  }
  CheckKnownFaultsSeen("fault", operation, seen);
  return counts;
}

LoopCounts RunCrashLoop(const Operation& operation) {
  const Counted counted = CountCalls(operation);
  LoopCounts counts{counted.calls.size(), 0, 0};
  if (::testing::Test::HasFailure()) return counts;
  std::set<const KnownFault*> seen;
  for (MemoryEnv::NamesKept names : {MemoryEnv::NamesKept::kSynced, MemoryEnv::NamesKept::kAll}) {
    for (std::size_t n = 1; n <= counted.calls.size(); ++n) {
      const Call& call = counted.calls[n - 1];
      // A write is torn before its first byte, after it, in its middle and before its last.
      std::set<std::size_t> tears = {0};
      if (IsWrite(call.op) && call.bytes > 1) tears.insert({1, call.bytes / 2, call.bytes - 1});
      for (std::size_t torn : tears) {
        operation.prepare();
        operation.run(
            [&] {
              MemoryEnv& env = console::TestMemoryEnv();
              env.ResetCalls();
              env.CrashAt(n, torn, names);
            },
            [] {});
        ++counts.runs;
        console::TestMemoryEnv().Restart();
        Problems problems;
        const std::vector<std::string> around = NamesAround(operation.roots);
        if (std::any_of(around.begin(), around.end(), [](const std::string& path) {
              return KindOf(path) == Kind::kTemporary &&
                     !path.ends_with(std::string(console::dos::kJournalName));
            }))
          ++counts.leftovers;
        if (UndoneAsTheNextStartDoes(operation.roots, problems)) ++counts.journals;
        const Files now = FilesUnder(operation.roots);
        // The calls finished before the power went (a write only when all of it landed).
        const std::size_t done = IsWrite(call.op) ? n - 1 : n;
        if (done >= counted.last_change) {
          // The operation had returned: everything it wrote is on the disk.
          CheckSameFiles(counted, now, counted.after(), false,
                         "is not as the operation left it, which had returned", problems);
        }
        CheckCrashFiles(counted, now, problems);
        if (operation.invariant)
          operation.invariant(counted.before(), counted.after(), now,
                              counted.saved_after && done >= counted.saved_after, problems);
        const Outcome next = operation.next_start(true);
        if (next.status == 1) ++counts.refused;
        CheckNextStart(next, now, true, problems);
        CheckNoTemporaries(operation.roots, problems);
        const std::string run =
            operation.name + ", power lost at " + CallText(counted.calls, n) +
            (IsWrite(call.op) ? " after " + std::to_string(torn) + " bytes" : "") +
            (names == MemoryEnv::NamesKept::kAll ? ", every name kept" : ", synced names kept");
        if (Report("crash", operation, run, problems, seen, counts)) return counts;
      }
    }
  }
  CheckKnownFaultsSeen("crash", operation, seen);
  // What the loop is for: the leftovers of a rewrite cleared, an operation cut short undone.
  const auto writes = [&](Kind kind, std::string_view op) {
    return std::any_of(counted.calls.begin(), counted.calls.end(), [&](const Call& call) {
      return KindOf(call.path) == kind && call.op == op;
    });
  };
  const bool temporaries =
      std::any_of(counted.calls.begin(), counted.calls.end(), [](const Call& call) {
        return call.op == "open" && KindOf(call.path) == Kind::kTemporary &&
               !call.path.ends_with(std::string(console::dos::kJournalName));
      });
  if (temporaries) {
    EXPECT_GT(counts.leftovers, 0u) << "no power loss left a temporary file";
  }
  if (writes(Kind::kHistory, "write") || writes(Kind::kRecords, "write")) {
    EXPECT_GT(counts.journals, 0u) << "no power loss left an operation for the next start to undo";
  }
  return counts;
}

LoopCounts RunSignalLoop(const Operation& operation) {
  const Counted counted = CountCalls(operation);
  LoopCounts counts{counted.calls.size(), 0, 0};
  if (::testing::Test::HasFailure()) return counts;
  std::set<const KnownFault*> seen;
  for (std::size_t n = 1; n <= counted.calls.size(); ++n) {
    const int signal = kSignals[n % 3];
    operation.prepare();
    const Outcome outcome = operation.run(
        [&] {
          MemoryEnv& env = console::TestMemoryEnv();
          env.ResetCalls();
          env.AtCall(n, [signal] { console::env::NoteEndSignal(signal); });
        },
        [] {});
    ++counts.runs;
    const int noted = console::env::EndSignal();
    console::env::NoteEndSignal(0);
    Problems problems = outcome.problems;
    if (noted != signal) problems.push_back("the signal was not noted");
    // The step in progress is finished; the program ends at its next key wait.
    if (outcome.status != 128 + signal)
      problems.push_back("status " + std::to_string(outcome.status) + ", not " +
                         std::to_string(128 + signal) + ": " + outcome.message);
    const Files now = FilesUnder(operation.roots);
    CheckSameFiles(counted, now, counted.after(), true, "is not as the whole operation leaves it",
                   problems);
    CheckNoTemporaries(operation.roots, problems);
    CheckNextStart(operation.next_start(false), now, false, problems);
    const std::string run =
        operation.name + ", " + SignalName(signal) + " at " + CallText(counted.calls, n);
    if (Report("signal", operation, run, problems, seen, counts)) return counts;
  }
  CheckKnownFaultsSeen("signal", operation, seen);
  return counts;
}

}  // namespace reliability
