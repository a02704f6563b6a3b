#include "launcher/launcher.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bible/library.h"
#include "common/settings.h"
#include "console/dos/disk.h"
#include "console/env/host.h"
#include "console/env/module.h"
#include "console/env/posix_env.h"
#include "console/env/user_home.h"
#include "console/pc/cp437.h"
#include "console/pc/errors.h"
#include "console/pc/machine.h"
#include "console/pc/printer_sinks.h"
#include "console/terminal/terminal.h"
#include "datatools/backups.h"
#include "datatools/bible_tools.h"
#include "datatools/check_data.h"
#include "datatools/export_verses.h"
#include "datatools/import_verses.h"
#include "launcher/data_directory.h"
#include "launcher/install.h"
#include "launcher/launch_options.h"
#include "shell/start_up.h"

namespace launcher {
namespace {

namespace env = console::env;
namespace terminal = console::terminal;
using console::Machine;
using console::ProgramEnd;
using console::ReportLine;

constexpr const char* kHelp =
    "\n"
    "A full-screen drill for memorising verses, in a terminal of at least 80 x 25.\n"
    "\n"
    "  --dir DIR           the data directory (default: the current directory if it holds\n"
    "                      PREVDATA, else $XDG_DATA_HOME/kolvandra, made on the first run)\n"
    "  --mono, --color     the monochrome (80 columns) or the colour display\n"
    "  --compare           mark, when a drilled verse is shown, the words the typing missed\n"
    "                      and the words typed that are not in the verse\n"
    "  --printer PATH      append printed lines to PATH (default: PRINTER.TXT in DIR)\n"
    "  --printer '|CMD'    pipe printed lines to CMD, one job a page (for example '|lp')\n"
    "  --export FILE       write every verse to FILE as UTF-8 text: CSV when FILE ends in\n"
    "                      .csv, else tab-separated; - for standard output\n"
    "  --import FILE       append the verses of FILE (the same formats, a header line first)\n"
    "                      to the back review; nothing is written unless every line is sound\n"
    "  --check             read every data file, change none, and say what is damaged\n"
    "  --bibles            list the installed Bibles (SWORD modules: sword-text-kjv, ...)\n"
    "  --lookup REFERENCE  print the verse as --add would store it, for example\n"
    "                      --lookup \"1 Cor 13:4-5\"\n"
    "  --add REFERENCE     add the verse to the current review as F1 does, for example\n"
    "                      --add \"Heb 11:1\" --topic FAITH (default topic: the book's name)\n"
    "  --bible NAME        the Bible of --lookup, --add and of the lines of --import that\n"
    "                      have no text (default: KJV, else the only one installed)\n"
    "  --help, --version   this text, the version\n"
    "\n"
    "An option may be shortened to any start that names it alone (--exp for --export), its\n"
    "value may follow it after = (--dir=DIR), and -- ends the options.\n"
    "\n"
    "The variables KOLVANDRA_DIR, KOLVANDRA_DISPLAY (mono or color), KOLVANDRA_COMPARE (1 or\n"
    "0), KOLVANDRA_PRINTER and KOLVANDRA_BIBLE do the same; a flag wins over its variable.\n"
    "KOLVANDRA_DRIVE_A to _D name the drives. SWORD_PATH names the one folder of Bibles\n"
    "(default: /usr/share/sword, then ~/.sword). One program at a time uses a data directory.\n"
    "Each start (and --import and --add) first copies the data files into\n"
    "DIR/backups/YYYYMMDD-HHMMSS/ and keeps the last seven.\n"
    "\n"
    "Exit status: 0 done, 1 an error (said on standard error) or findings of --check,\n"
    "2 a bad command line. See kolvandra(1).\n";

// The program's own path, for finding the data files installed with it.
std::string Executable(env::Env& env, const char* argv0) {
  std::string exe;
  if (env.ReadLink("/proc/self/exe", exe) == 0) return exe;
  if (argv0 != nullptr && std::string_view(argv0).find('/') != std::string_view::npos)
    return env::AbsolutePath(argv0);
  return "";
}

void ReportEnd(const ProgramEnd& end) {
  if (end.status == 1 && !end.message.empty()) ReportLine(std::cerr, end.message);
}

// Standard output as written: a failed write (a full disk, a closed pipe) ends with status 1.
int FinishOutput(int status) {
  errno = 0;
  std::cout.flush();
  if (std::cout.good() && std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  const int error = errno;
  ReportLine(std::cerr, std::string("cannot write to standard output") +
                            (error != 0 ? std::string(": ") + std::strerror(error) : ""));
  return 1;
}

// The outcome of a step: go on, or end with this status.
using Step = std::optional<int>;

// The command line: the options, or the status for --help, --version or a bad line.
Step ReadCommandLine(int argc, char** argv, LaunchOptions& options) {
  std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  options = ParseLaunchOptions(args, env::Variable);
  if (!options.error.empty()) {
    ReportLine(std::cerr, options.error);
    std::cerr << kUsage << "\n";
    return 2;
  }
  if (options.help) {
    std::cout << kUsage << "\n" << kHelp;
    return FinishOutput(0);
  }
  if (options.version) {
    std::cout << "kolvandra " << KOLVANDRA_VERSION << "\n";
    return FinishOutput(0);
  }
  return std::nullopt;
}

// Whether the run writes to the data directory: the program, --import and --add do, and only
// they make the per-user default directory on the first run and take a backup at the start.
bool Writes(const LaunchOptions& options) {
  return options.tool == DataTool::kNone || options.tool == DataTool::kImport ||
         options.tool == DataTool::kAdd;
}

// Whether the directory holds PREVDATA, in any case of its letters, as the program opens it.
bool HoldsSettings(env::Env& env, const std::string& directory) {
  std::vector<std::string> names;
  if (env.List(directory, names) != 0) return true;  // the program's own opening says why
  for (const std::string& name : names) {
    if (console::AsciiUpper(name) == common::kSettingsFile) return true;
  }
  return false;
}

// The data directory by the rules of the command line and the environment; the per-user default
// is made and filled on the first run, and so is a directory named that does not exist yet or is
// empty. `hint` says how to begin a new one when a directory named holds files but no PREVDATA.
Step SettleDataDirectory(env::Env& env, const LaunchOptions& options, const std::tm& today,
                         const char* argv0, std::string& directory, std::string& hint) {
  env::FileInfo info;
  const bool here = env.Stat(std::string(common::kSettingsFile), info) == 0 &&
                    info.kind == env::FileKind::kRegular;
  const DataDirectoryChoice choice =
      ChooseDataDirectory(options.dir, here, env::Variable, &env::PasswordHomeDirectory);
  if (choice.path.empty()) {
    ReportLine(std::cerr, "no data directory: use --dir DIR or set KOLVANDRA_DIR");
    return 1;
  }
  // Taken first: a first run may replace an empty directory that is the current one.
  directory = env::AbsolutePath(choice.path);
  const int state = env.Stat(choice.path, info);
  // The default is made only when it does not exist; a directory named is also set up when empty.
  const bool is_new = choice.is_default ? state == ENOENT : IsNewDataDirectory(env, directory);
  if (Writes(options) && is_new) {
    // A start the terminal refuses makes nothing.
    std::string problem;
    if (options.tool == DataTool::kNone && !terminal::Terminal::Usable(&problem)) {
      ReportLine(std::cerr, problem);
      return 1;
    }
    const std::string source =
        InstalledDataDirectory(env, Executable(env, argv0), KOLVANDRA_SHARE_DIR);
    if (!InstallDataDirectory(env, directory, source, today.tm_year + 1900, today.tm_mon + 1,
                              today.tm_mday, &problem)) {
      ReportLine(std::cerr, problem);
      return 1;
    }
  } else if (!Writes(options) && (state != 0 || info.kind != env::FileKind::kDirectory)) {
    // A tool that only reads makes nothing: the program's first run makes the default.
    ReportLine(std::cerr, "no data directory " + choice.path +
                              (choice.is_default ? " (the program's first run makes it)" : ""));
    return 1;
  } else if (!choice.is_default && !HoldsSettings(env, directory)) {
    hint = directory + " has no PREVDATA; to begin a new data directory, name one that does not " +
           "exist yet";
  }
  return std::nullopt;
}

// The machine as the run starts it: its directories, the date, the printer.
void PrepareMachine(Machine& m, const LaunchOptions& options, const std::string& directory,
                    const std::tm& today) {
  m.SetDataDirectory(directory);
  for (std::size_t drive = 0; drive < options.drives.size(); ++drive) {
    if (!options.drives[drive].empty())
      console::dos::disk().drive_directories[drive] = env::AbsolutePath(options.drives[drive]);
  }
  char date[48];
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", today.tm_mon + 1, today.tm_mday,
                today.tm_year + 1900);
  m.SetDate(date);
  if (options.tool == DataTool::kNone) m.printer().sink = console::MakePrinterSink(options.printer);
}

// The data directory, as a run opens it: settled, locked, and for a run that writes recovered,
// backed up and cleared (launcher/data_directory.h). The backup made, when one was, goes to
// `made`, which removes the oldest ones once the run has started soundly.
struct Opened {
  std::string hint;  // said after the line of an end through the error handler
  std::optional<std::string> made;
};
Step OpenDataDirectory(Machine& m, const LaunchOptions& options, const std::tm& today,
                       const char* argv0, Opened& opened) {
  env::Env& env = m.env();
  std::string directory;
  if (Step end = SettleDataDirectory(env, options, today, argv0, directory, opened.hint))
    return end;
  PrepareMachine(m, options, directory, today);
  std::string refused = LockDataDirectory(Writes(options));
  if (refused.empty() && options.tool == DataTool::kNone) terminal::Terminal::Usable(&refused);
  if (!refused.empty()) {
    ReportLine(std::cerr, refused);
    return 1;
  }
  if (!Writes(options)) return std::nullopt;
  return PrepareToWrite(env, BackupName(today), std::cerr, &opened.made);
}

// A run that wrote what it was to, or reached its main menu, started soundly: only then go the
// oldest backups, so that failed starts never push good ones out.
void StartedSoundly(env::Env& env, const Opened& opened) {
  if (opened.made) datatools::PruneBackups(env, *opened.made);
}

// The Bibles' library, from the program's module beside it (the build tree) or in its library
// folder (installed: <bin>/../lib/kolvandra/modules), which alone loads the SWORD library.
std::unique_ptr<bible::Library> OpenBibles(env::Env& env, const std::string& executable,
                                           std::string* problem) {
  const std::string bin = env::DirectoryOf(executable);
  std::string tried;
  for (const std::string& path :
       {bin + "/" + bible::kSwordModuleFile,
        bin + "/../" + KOLVANDRA_MODULE_DIR + "/" + bible::kSwordModuleFile}) {
    env::FileInfo info;
    if (env.Stat(path, info) != 0) continue;
    auto open = reinterpret_cast<bible::OpenLibraryFunction>(
        env::ModuleFunction(path, bible::kOpenLibraryFunction, problem));
    if (open == nullptr) return nullptr;
    bible::ModulePlaces places;
    places.sword_path = env::Variable("SWORD_PATH");
    places.home = env::Variable("HOME");
    return std::unique_ptr<bible::Library>(open(&places));
  }
  *problem = std::string("the program's reader of the Bibles, ") + bible::kSwordModuleFile +
             ", is not installed beside it";
  return nullptr;
}

// Runs a data tool without the screen; what it writes on standard output must reach it. The
// data directory is opened only by the tools that use it, and --add opens it only once its
// verse is found, so that a refusal changes no file.
int RunDataTool(Machine& m, const LaunchOptions& options, const std::tm& today, const char* argv0) {
  datatools::Bibles bibles(
      [&](std::string* problem) {
        return OpenBibles(m.env(), Executable(m.env(), argv0), problem);
      },
      options.bible);
  Opened opened;
  int status = 1;
  try {
    switch (options.tool) {
      case DataTool::kBibles:
        status = datatools::ListBibles(bibles, std::cout, std::cerr);
        break;
      case DataTool::kLookup:
        status = datatools::LookUpReference(bibles, options.reference, std::cout, std::cerr);
        break;
      case DataTool::kAdd: {
        const std::optional<common::VerseRecord> verse =
            datatools::VerseToAdd(bibles, options.reference, options.topic, std::cerr);
        if (!verse) break;
        if (Step end = OpenDataDirectory(m, options, today, argv0, opened)) return *end;
        status = datatools::AddVerse(*verse, std::cout);
        break;
      }
      default:
        if (Step end = OpenDataDirectory(m, options, today, argv0, opened)) return *end;
        if (options.tool == DataTool::kImport) {
          status = datatools::ImportVerses(m.env(), options.tool_file, std::cin, std::cout,
                                           std::cerr, bibles);
        } else {
          const auto tool =
              options.tool == DataTool::kExport ? &datatools::ExportVerses : &datatools::CheckData;
          status = tool(m.env(), options.tool_file, std::cin, std::cout, std::cerr);
        }
        break;
    }
    if (status == 0) StartedSoundly(m.env(), opened);
  } catch (const ProgramEnd& end) {
    ReportEnd(end);
    status = end.status;
  } catch (const std::exception& exception) {
    ReportLine(std::cerr, exception.what());
    status = 1;
  }
  return FinishOutput(status);
}

// Runs the program on the terminal until it ends; the terminal is restored whatever the way out.
// `hint`, when there is one, is added to the line of an end through the error handler.
int RunOnTerminal(Machine& m, terminal::Terminal& terminal, const Opened& opened, bool compare) {
  m.SetBackend(&terminal);
  shell::RunState run;
  int status = 0;
  try {
    shell::StartUp(run, {.compare = compare});
  } catch (ProgramEnd& end) {
    terminal.Restore();
    if (end.status == 1 && !opened.hint.empty()) end.message += "; " + opened.hint;
    ReportEnd(end);
    status = end.status;
  } catch (const std::exception& exception) {
    terminal.Restore();
    ReportLine(std::cerr, exception.what());
    status = 1;
  }
  terminal.Restore();
  m.SetBackend(nullptr);
  if (run.menu_reached) StartedSoundly(m.env(), opened);
  return status;
}

// The end of the run for the printer: a command's pipe is closed, and a command that failed
// still ends the run with its message. Lines lost to a printer that could not be started are
// counted on standard error last.
int FinishPrinter(Machine& m, int status) {
  if (!m.printer().sink) return status;
  try {
    m.printer().sink->Finish();
  } catch (const ProgramEnd& end) {
    ReportEnd(end);
    if (status == 0) status = end.status;
  }
  if (const int lost = m.printer().sink->lost_lines(); lost > 0) {
    ReportLine(std::cerr, std::to_string(lost) +
                              (lost == 1 ? " printed line was" : " printed lines were") +
                              " lost: " + m.printer().sink->lost_reason());
  }
  return status;
}

}  // namespace

int RunProgram(int argc, char** argv) {
  LaunchOptions options;
  if (Step end = ReadCommandLine(argc, argv, options)) return *end;
  const char* argv0 = argc > 0 ? argv[0] : nullptr;

  const std::tm today = env::LocalTimeNow();

  env::PosixEnv env;
  Machine m(env);
  console::MachineScope use_machine(m);
  console::dos::Disk disk;
  console::dos::DiskScope use_disk(disk);
  if (options.tool != DataTool::kNone) return RunDataTool(m, options, today, argv0);

  Opened opened;
  if (Step end = OpenDataDirectory(m, options, today, argv0, opened)) return *end;
  // Before the terminal opens, so that curses leaves these signals to us.
  terminal::InstallSignalHandlers();
  std::string problem;
  std::unique_ptr<terminal::Terminal> terminal = terminal::Terminal::Open(m, &problem);
  if (!terminal) {
    ReportLine(std::cerr, problem);
    return 1;
  }
  const bool mono = options.display == Display::kMono ||
                    (options.display == Display::kAuto &&
                     (env::Variable("NO_COLOR").has_value() || terminal->Colours() < 8));
  m.SetEquipmentByte(mono ? 0x30 : 0x00);
  return FinishPrinter(m, RunOnTerminal(m, *terminal, opened, options.compare));
}

}  // namespace launcher
