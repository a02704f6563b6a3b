#include "tests/reliability/operations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string_view>
#include <utility>

#include "common/verse_record.h"
#include "console/dos/files.h"
#include "console/dos/journal.h"
#include "console/pc/machine.h"
#include "console/pc/printer_sinks.h"
#include "datatools/backups.h"
#include "datatools/bible_tools.h"
#include "datatools/import_verses.h"
#include "launcher/install.h"
#include "shell/start_up.h"
#include "tests/datatools/fake_bibles.h"
#include "tests/support/headless.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/program_fixture.h"

namespace reliability {
namespace {

using console::FKey;
using console::Key;
using test_support::TextFileBytes;
using test_support::Verse;
using Script = std::vector<Key>;
using Names = std::map<std::string, std::string>;  // file name in the data directory: bytes

const std::string kData = "/data";
constexpr int kColour = test_support::kColourEquipment;

// One key a byte.
Script Keys(std::string_view text) {
  Script keys;
  for (char c : text) keys.emplace_back(1, c);
  return keys;
}

Script Join(std::initializer_list<Script> parts) {
  Script keys;
  for (const Script& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

Script F(int n) { return {FKey(n)}; }

std::vector<common::VerseRecord> Verses(int count) {
  std::vector<common::VerseRecord> verses;
  for (int n = 1; n <= count; ++n) verses.push_back(Verse(n));
  return verses;
}

// A fresh file system holding `files` in `directory`, and a fresh machine on it.
void FreshMachine(const std::string& directory, const Names& files, const std::string& date) {
  console::UseTestEnv(std::make_unique<console::env::MemoryEnv>());
  console::NewTestMachine();
  console::Machine& machine = console::machine();
  machine.SetDataDirectory(directory);
  machine.SetDate(date);
  machine.SetEquipmentByte(kColour);
  console::env::MemoryEnv& env = console::TestMemoryEnv();
  env.MakeDirectories(directory);
  for (const auto& [name, bytes] : files) env.Put(directory + "/" + name, bytes);
}

// The data directory with the installed files, the tests' PREVDATA and `files` over them.
void FreshDataDirectory(const Names& files, const std::string& date) {
  Names all = test_support::InstalledFiles();
  all["PREVDATA"] = test_support::TextFileBytes({std::string(test_support::kDefaultPrevdataLine)});
  for (const auto& [name, bytes] : files) all[name] = bytes;
  FreshMachine(kData, all, date);
}

console::Headless& Keyboard() {
  return dynamic_cast<console::Headless&>(*console::machine().backend());
}

// A run ends early (with a status other than 0) only through what a loop injected, or a start
// that refuses what that left; the loops judge the outcome, and the keys it never reached are
// dropped.
Outcome RunStartUp(void (*program)()) {
  const console::ProgramEnd end = test_support::RunToEnd(program);
  if (end.status != 0) Keyboard().DropUnread();
  Outcome outcome;
  outcome.status = end.status;
  outcome.message = end.message;
  outcome.beeps = Keyboard().beeps;
  outcome.rows = console::Rows();
  outcome.width = console::machine().screen().text.width;
  return outcome;
}

// The date of the last run in PREVDATA as the machine's date, so that a start offers no missed
// days; `fallback` when PREVDATA does not begin with it.
std::string LastRunDate(const std::string& directory, const std::string& fallback) {
  const std::string prevdata =
      console::TestMemoryEnv().Get(directory + "/PREVDATA").value_or(std::string());
  if (prevdata.size() < 20 || prevdata[0] != '"') return fallback;
  return prevdata.substr(8, 2) + "-" + prevdata.substr(13, 2) + "-" + prevdata.substr(1, 4);
}

constexpr std::string_view kDrill = "THE VERSE FOR YOU TO QUOTE IS";

bool Shows(std::string_view text) {
  for (const std::string& row : console::Rows())
    if (row.find(text) != std::string::npos) return true;
  return false;
}

// The reviews of `review_keys` in turn, then F10. Each review is answered as it shows itself
// when the program next waits: a drill has one verse graded correct, then is stopped with # if
// it goes on; a notice (too few verses) takes a key; a review without verses is back at the
// menu at once.
void Reviews(console::Headless& keys, std::vector<int> review_keys) {
  if (review_keys.empty()) {
    keys.Press(FKey(10));
    return;
  }
  keys.Press(FKey(review_keys.front()));
  review_keys.erase(review_keys.begin());
  keys.Then([&keys, review_keys] {
    if (!Shows(kDrill)) {
      if (!Shows("F10) QUIT")) keys.Type(" ");
      Reviews(keys, review_keys);
      return;
    }
    keys.Press(FKey(10)).Type("c").Then([&keys, review_keys] {
      if (Shows(kDrill)) keys.Type("#");
      Reviews(keys, review_keys);
    });
  });
}

// A new start of the program, as the launcher makes it: another process, an operation a crash
// cut short undone, leftover temporaries cleared, the title screens, the date of the last run
// taken, with `reviews` a current and a back review with one verse graded correct each (where
// there are verses enough), F10. Each month file is then appended as a reader sees it: after the
// last line it holds, that line ended first when it was cut.
Outcome NextStart(const std::string& directory, bool reviews) {
  console::env::MemoryEnv& env = console::TestMemoryEnv();
  env.SetProcessId(env.ProcessId() + 1);
  const std::string date = LastRunDate(directory, console::machine().date());
  console::Headless& keys = console::NewTestMachine(/*carry_over=*/true);
  console::machine().SetDate(date);
  keys.Type(test_support::kKeysToMenu);
  Reviews(keys, reviews ? std::vector<int>{2, 3} : std::vector<int>{});
  const std::vector<std::string> months = {directory + "/MONTHCUR", directory + "/MONTHBAK"};
  std::vector<std::optional<std::string>> before;
  for (const std::string& path : months) before.push_back(env.Get(path));
  Outcome outcome = RunStartUp([] {
    if (const console::dos::Recovery recovery =
            console::dos::RecoverJournal(datatools::DataFileNames());
        recovery.refused)
      console::EndProgram(1, recovery.line);
    console::dos::ClearLeftoverTemporaries();
    shell::StartUp();
  });
  for (std::size_t i = 0; i < months.size(); ++i) {
    const std::optional<std::string> appended = env.Get(months[i]);
    if (outcome.status != 0 || appended == before[i] || appended == "\x1a") continue;
    std::string data = before[i] ? before[i]->substr(0, before[i]->find('\x1a')) : "";
    if (!data.empty() && !data.ends_with("\r\n")) data += "\r\n";
    if (appended != data + "1\r\n\x1a")
      outcome.problems.push_back(months[i] +
                                 " was not appended after its last line: " + Visible(appended));
  }
  return outcome;
}

// An operation of the program as the loops drive it: its files, keys and what must hold after.
struct ProgramCase {
  std::string name;
  Policy policy = Policy::kDisk;
  Names files;  // on top of the installed files and the tests' PREVDATA
  std::string date = std::string(test_support::kDefaultDate);
  Script before, during, after;  // the keys to the operation, those that run it, those after
  bool printer_file = false;     // the printer is PRINTER.TXT rather than memory
  std::vector<std::string> directories;  // made in the data directory (a drive's folder)
  Invariant invariant;
  std::string saved_by;  // the file whose first flush saves the operation's own data
};

// The operation's own data counts as saved once the journal of the first flush of `path` is gone
// for good: removed, and its removal flushed with the directory.
std::function<std::size_t(const std::vector<console::env::MemoryEnv::Call>&)> SavedWith(
    const std::string& path) {
  return [path](const std::vector<console::env::MemoryEnv::Call>& calls) {
    const std::string journal = kData + "/" + std::string(console::dos::kJournalName);
    std::size_t n = 1;
    auto next = [&](std::string_view op, const std::string& of) {
      while (n <= calls.size() && !(calls[n - 1].op == op && calls[n - 1].path == of)) ++n;
      return n <= calls.size();
    };
    if (next("sync", path) && next("remove", journal) && next("syncdir", kData)) return n;
    ADD_FAILURE() << path << " is never flushed and its journal removed";
    return std::size_t{0};
  };
}

Operation ProgramOperation(ProgramCase program) {
  auto shared = std::make_shared<const ProgramCase>(std::move(program));
  Operation operation;
  operation.name = shared->name;
  operation.policy = shared->policy;
  operation.roots = {kData};
  operation.prepare = [shared] {
    FreshDataDirectory(shared->files, shared->date);
    for (const std::string& directory : shared->directories)
      console::TestMemoryEnv().MakeDirectories(kData + "/" + directory);
  };
  operation.run = [shared](const std::function<void()>& begin, const std::function<void()>& end) {
    console::Headless& keys = Keyboard();
    for (const Key& key : shared->before) keys.Press(key);
    keys.Then(begin);
    for (const Key& key : shared->during) keys.Press(key);
    keys.Then(end);
    for (const Key& key : shared->after) keys.Press(key);
    if (shared->printer_file) console::machine().printer().sink = console::MakePrinterSink("");
    return RunStartUp([] { shell::StartUp(); });
  };
  operation.next_start = [](bool reviews) { return NextStart(kData, reviews); };
  operation.invariant = shared->invariant;
  if (!shared->saved_by.empty()) operation.saved_after = SavedWith(kData + "/" + shared->saved_by);
  return operation;
}

// A data tool run on the files (beside the installed ones and the tests' PREVDATA), as the
// launcher runs it once the data directory is open.
Operation ToolOperation(const std::string& name, const Names& files,
                        std::function<int(std::ostream& err)> tool) {
  Operation operation;
  operation.name = name;
  operation.policy = Policy::kTool;
  operation.roots = {kData};
  operation.prepare = [files] {
    FreshDataDirectory(files, std::string(test_support::kDefaultDate));
  };
  operation.run = [tool](const std::function<void()>& begin, const std::function<void()>& end) {
    std::ostringstream err;
    Outcome outcome;
    begin();
    try {
      outcome.status = tool(err);
    } catch (const console::ProgramEnd& ended) {
      outcome.status = ended.status;
      err << ended.message;
    }
    end();
    outcome.message = err.str();
    return outcome;
  };
  operation.next_start = [](bool reviews) { return NextStart(kData, reviews); };
  return operation;
}

// The verse pushed out of the current review (line 10 before) is once in CURFILE.DTA or in the
// back review file (`back`, in the data directory): never in neither, never in both.
Invariant PushedVerseOnce(const std::string& back) {
  return [back](const Files&, const Files&, const Files& now, bool, Problems& problems) {
    const common::VerseRecord pushed = Verse(10);
    const std::string line =
        "\"" + pushed.topic + "\",\"" + pushed.reference + "\",\"" + pushed.text + "\"\r\n";
    const std::string record = common::ToRecordBytes(pushed);
    const std::string current = Find(now, kData + "/CURFILE.DTA").value_or("");
    const std::string records = Find(now, kData + "/" + back).value_or("");
    int in_back = 0;
    for (std::size_t at = 0; at + record.size() <= records.size(); at += record.size())
      in_back += records.compare(at, record.size(), record) == 0;
    const int in_current = current.find(line) != std::string::npos;
    if (in_current + in_back == 0)
      problems.push_back("the pushed verse is in neither CURFILE.DTA nor " + back);
    if (in_current + in_back > 1)
      problems.push_back("the pushed verse is " + std::to_string(in_current + in_back) +
                         " times in CURFILE.DTA and " + back);
  };
}

// The back review file holds what it held, or that and every verse imported once: never a part.
Invariant ImportedWholeOrNot(const std::string& records) {
  return [records](const Files& before, const Files&, const Files& now, bool saved,
                   Problems& problems) {
    const std::string path = kData + "/BACKREVW.DTA";
    const std::string old = Find(before, path).value_or("");
    const std::optional<std::string> bytes = Find(now, path);
    const bool none = bytes == old || (old.empty() && !bytes);
    if (!none && bytes != old + records)
      problems.push_back("BACKREVW.DTA holds a part of the import, or a verse twice: " +
                         Visible(bytes));
    if (saved && bytes != old + records)
      problems.push_back("the saved import is not in BACKREVW.DTA");
  };
}

// The month's scores are in the month file or folded into the year file (or, at a year's end,
// gone with the year as intended); once the new score was saved, it is too.
Invariant ScoresKept(const std::string& month_name, const std::string& year_name, bool year_ends,
                     const std::string& score) {
  return [=](const Files& before, const Files&, const Files& now, bool saved, Problems& problems) {
    const std::string month = kData + "/" + month_name, year = kData + "/" + year_name;
    const std::vector<std::string> old_month = Entries(Find(before, month));
    const std::vector<std::string> old_year = Entries(Find(before, year));
    const std::vector<std::string> month_now = Entries(Find(now, month));
    const std::vector<std::string> year_now = Entries(Find(now, year));
    auto starts_with = [](const std::vector<std::string>& all,
                          const std::vector<std::string>& head) {
      return all.size() >= head.size() && std::equal(head.begin(), head.end(), all.begin());
    };
    const bool folded = year_now.size() == old_year.size() + 1 && starts_with(year_now, old_year);
    const bool year_gone = year_ends && Find(before, year) && !Find(now, year);
    if (!starts_with(month_now, old_month) && !folded && !year_gone)
      problems.push_back(month_name + "'s scores are neither in it nor folded into " + year_name);
    if ((folded || year_gone) && !old_month.empty() && starts_with(month_now, old_month))
      problems.push_back(month_name + "'s scores are counted twice: still in it and folded into " +
                         year_name);
    if (!saved) return;
    std::vector<std::string> with_score = old_month;
    with_score.push_back(score);
    if (month_now != with_score && !folded && !year_gone)
      problems.push_back("the saved score is neither in " + month_name + " nor folded into " +
                         year_name);
  };
}

// The zeros for missed days are in both month files exactly when PREVDATA holds today as the last
// run: never without it, so that the next start cannot offer the same days again.
Invariant ZerosOnce(int zeros, const std::string& today) {
  return [=](const Files& before, const Files&, const Files& now, bool, Problems& problems) {
    const std::string prevdata = Find(now, kData + "/PREVDATA").value_or("");
    const bool today_saved = prevdata.find(",\"" + today + "\",") != std::string::npos;
    for (const char* name : {"MONTHCUR", "MONTHBAK"}) {
      const std::vector<std::string> old = Entries(Find(before, kData + "/" + name));
      std::vector<std::string> with_zeros = old;
      with_zeros.insert(with_zeros.end(), zeros, "0");
      const std::vector<std::string> entries = Entries(Find(now, kData + "/" + name));
      if (entries != (today_saved ? with_zeros : old))
        problems.push_back(std::string(name) + " holds " + std::to_string(entries.size()) +
                           " entries with PREVDATA " + Visible(prevdata));
    }
  };
}

std::vector<Operation> MakeOperations() {
  const Script to_menu = Keys(test_support::kKeysToMenu);
  const Script new_verse = Keys("NEW TOPIC\rNEW REF\rThe new words.\r");
  const Names history = {{"MONTHCUR", TextFileBytes({".5", "1"})},
                         {"YEARCUR", TextFileBytes({".75", ".5"})},
                         {"MONTHBAK", TextFileBytes({".6", ".8"})},
                         {"YEARBAK", TextFileBytes({".7"})}};
  Names with_verses = history;
  with_verses["CURFILE.DTA"] = test_support::CurrentFileBytes(Verses(3));
  std::string back_file(256, '\0');
  for (const common::VerseRecord& verse : Verses(5)) back_file += common::ToRecordBytes(verse);
  with_verses["BACKREVW.DTA"] = back_file;
  Names full_review = history;
  full_review["CURFILE.DTA"] = test_support::CurrentFileBytes(Verses(10));

  std::vector<Operation> operations;
  // An operation of the program: its name, the files it starts on (beside the installed ones),
  // the keys to it, the keys that run it and the keys after it.
  auto add = [&operations](const std::string& name, const Names& files, Script before,
                           Script during, Script after,
                           const std::function<void(ProgramCase&)>& more = nullptr) {
    ProgramCase program;
    program.name = name;
    program.files = files;
    program.before = std::move(before);
    program.during = std::move(during);
    program.after = std::move(after);
    if (more) more(program);
    operations.push_back(ProgramOperation(std::move(program)));
  };
  // The score of a drill of one verse graded correct and stopped in the next: 1.
  auto scores = [](const std::string& month, const std::string& year, bool year_ends) {
    return [=](ProgramCase& program) {
      program.invariant = ScoresKept(month, year, year_ends, "1");
      program.saved_by = month;
    };
  };
  add("SettingsAtStartUp", {}, Keys("  Y"), Keys("x"), F(10));
  add("SettingsAfterF7", {}, Join({to_menu, F(7), Keys("Y1999\rL5\r")}), Keys("\r"), F(10));
  add("ColoursAfterF7", {}, Join({to_menu, F(7), Keys("N2\r14\r11\r15\r")}), Keys("Y"), F(10));
  add("VerseAdded", with_verses, Join({to_menu, F(1), new_verse}), Keys(" "),
      Join({Keys("#\r"), F(10)}));
  add("EleventhVersePushed", full_review, Join({to_menu, F(1), new_verse}), Keys(" "),
      Join({Keys("#\r"), F(10)}),
      [](ProgramCase& program) { program.invariant = PushedVerseOnce("BACKREVW.DTA"); });
  // The back review on drive B (the folder B of the data directory), its file made by this
  // start: the first verse ever pushed there.
  Names on_drive_b = full_review;
  on_drive_b["PREVDATA"] =
      test_support::TextFileBytes({"\"2026\",\"01\",\"01\",1,\"B:BACKREVW.DTA\",5,14,11,15,1"});
  add("FirstVersePushedToDriveB", on_drive_b, Join({to_menu, F(1), new_verse}), Keys(" "),
      Join({Keys("#\r"), F(10)}), [](ProgramCase& program) {
        program.invariant = PushedVerseOnce("B/BACKREVW.DTA");
        program.directories = {"B"};
      });
  add("CurrentScore", with_verses, Join({to_menu, F(2), F(10), Keys("c")}), Keys("#"), F(10),
      scores("MONTHCUR", "YEARCUR", false));
  add("BackScore", with_verses, Join({to_menu, F(3), F(10), Keys("c")}), Keys("#"), F(10),
      scores("MONTHBAK", "YEARBAK", false));
  add("MonthFold", with_verses, Join({Keys("  YLn"), F(2), F(10), Keys("c")}), Keys("#"), F(10),
      scores("MONTHCUR", "YEARCUR", false));
  add("YearFold", with_verses, Join({Keys("  YLY"), F(3), F(10), Keys("c")}), Keys("#"), F(10),
      scores("MONTHBAK", "YEARBAK", true));
  // Last run 01-01, today 01-05: two zeros for the three missed days, saved with today as the
  // last run once the month-end question is answered.
  add("MissedDayZeros", history, Keys("  YY2"), Keys("\rx"), F(10), [](ProgramCase& program) {
    program.date = "01-05-2026";
    program.invariant = ZerosOnce(2, "05");
  });
  add("PrintScreenImage", history, Join({to_menu, F(4)}), F(12), Join({Keys(" "), F(10)}),
      [](ProgramCase& program) { program.policy = Policy::kPrintScreen; });
  add("PrinterFile", with_verses, Join({to_menu, F(8)}), F(1), Join({F(10), F(10)}),
      [](ProgramCase& program) {
        program.policy = Policy::kPrinter;
        program.printer_file = true;
      });

  // A data tool: its name, the files it starts on, its run, what must hold of the files, and the
  // file whose flush saves what it adds.
  auto tool = [&operations](const std::string& name, const Names& files,
                            std::function<int(std::ostream & err)> run, Invariant invariant,
                            const std::string& saved_by) {
    Operation operation = ToolOperation(name, files, std::move(run));
    operation.invariant = std::move(invariant);
    operation.saved_after = SavedWith(kData + "/" + saved_by);
    operations.push_back(std::move(operation));
  };
  std::string imported;
  for (int n = 11; n <= 13; ++n) imported += common::ToRecordBytes(Verse(n));
  tool(
      "Import", with_verses,
      [](std::ostream& err) {
        std::string lines = "topic\treference\ttext\n";
        for (int n = 11; n <= 13; ++n) {
          const common::VerseRecord verse = Verse(n);
          lines += verse.topic + "\t" + verse.reference + "\t" + verse.text + "\n";
        }
        std::istringstream in(lines);
        std::ostringstream out;
        datatools::FakeBibles none;
        datatools::Bibles bibles(none, "");
        return datatools::ImportVerses(console::TestEnv(), "-", in, out, err, bibles);
      },
      ImportedWholeOrNot(imported), "BACKREVW.DTA");
  // --add: a looked-up verse pushed into a full current review, the oldest to the back review,
  // as F1 pushes one.
  tool(
      "Add", full_review,
      [](std::ostream& err) {
        datatools::FakeBibles fake;
        fake.modules = {datatools::kKjvModule};
        fake.passages[{datatools::kKjvModule.name, "Heb 11:1"}] = {
            "Heb", "Hebrews", "Heb 11:1", {"Now faith is the substance of things hoped for."}};
        datatools::Bibles bibles(fake, "");
        const std::optional<common::VerseRecord> verse =
            datatools::VerseToAdd(bibles, "Heb 11:1", "FAITH", err);
        if (!verse) return 1;
        // The directory is open already, as the launcher opens it for the tool.
        std::ostringstream out;
        return datatools::AddVerse(*verse, out);
      },
      PushedVerseOnce("BACKREVW.DTA"), "BACKREVW.DTA");

  // The first run: the per-user data directory made from the installed files.
  Operation install;
  install.name = "FirstRunInstall";
  install.policy = Policy::kInstall;
  const std::string share = "/usr/share/kolvandra";
  const std::string target = "/home/user/.local/share/kolvandra";
  install.roots = {target};
  install.prepare = [share, target] {
    FreshMachine(share, test_support::InstalledFiles(), std::string(test_support::kDefaultDate));
    console::TestMemoryEnv().MakeDirectories("/home/user");
    console::SetDataDirectory(target);
  };
  install.run = [share, target](const std::function<void()>& begin,
                                const std::function<void()>& end) {
    std::string problem;
    begin();
    const bool made = launcher::InstallDataDirectory(console::TestMemoryEnv(), target, share, 2026,
                                                     1, 2, &problem);
    end();
    Outcome outcome;
    outcome.status = made ? 0 : 1;
    outcome.message = problem;
    return outcome;
  };
  install.next_start = [share, target](bool reviews) {
    console::env::MemoryEnv& env = console::TestMemoryEnv();
    env.SetProcessId(env.ProcessId() + 1);
    if (!env.Exists(target)) {
      std::string problem;
      EXPECT_TRUE(launcher::InstallDataDirectory(env, target, share, 2026, 1, 2, &problem))
          << problem;
    }
    return NextStart(target, reviews);
  };
  operations.push_back(std::move(install));
  return operations;
}

}  // namespace

const std::vector<KnownFault>& KnownFaults() {
  // Each entry: the loop, the operations where it shows, a part of the run's description and of
  // the problem, and what the program does wrong. Every fault the loops found has been mended.
  static const std::vector<KnownFault> faults = {};
  return faults;
}

const std::vector<Operation>& Operations() {
  static const std::vector<Operation> operations = MakeOperations();
  return operations;
}

std::vector<std::string> OperationNames() {
  std::vector<std::string> names;
  for (const Operation& operation : Operations()) names.push_back(operation.name);
  return names;
}

const Operation& OperationNamed(const std::string& name) {
  for (const Operation& operation : Operations()) {
    if (operation.name == name) return operation;
  }
  ADD_FAILURE() << "no operation " << name;
  std::abort();
}

}  // namespace reliability
