/*
 * Turns the command line and environment into one run of the program and its exit status.
 * RunProgram settles the options and the data directory, sets up the current machine, then
 * installs the signal handlers and opens the terminal before calling `program`. Failures up to
 * that point return at once with a line on stderr. Later ones arrive as exceptions, and the
 * terminal is restored before their message is printed. The printer is finished last, and its
 * failure can still change a zero status.
 */
#include "console/launcher/launcher.h"

#include <stdlib.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "console/env/posix_env.h"
#include "console/file_system.h"
#include "console/launcher/launch_options.h"
#include "console/pc/errors.h"
#include "console/pc/machine.h"
#include "console/pc/printer_sinks.h"
#include "console/terminal/terminal.h"
#include "console/terminal/terminal_restore.h"

namespace console {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHelp =
    "\n"
    "A full-screen drill for memorising verses, in a terminal of at least 80 x 25.\n"
    "\n"
    "  --dir DIR           the data directory (default: the current directory if it holds\n"
    "                      PREVDATA, else $XDG_DATA_HOME/kolvandra, made on the first run)\n"
    "  --mono, --color     the monochrome (80 columns) or the colour display\n"
    "  --printer PATH      append printed lines to PATH (default: PRINTER.TXT in DIR)\n"
    "  --printer '|CMD'    pipe printed lines to CMD, one job a page (for example '|lp')\n"
    "  --help, --version   this text, the version\n"
    "\n"
    "The variables KOLVANDRA_DIR, KOLVANDRA_DISPLAY (mono or color) and KOLVANDRA_PRINTER do\n"
    "the same; a flag wins over its variable. KOLVANDRA_DRIVE_A to _D name the drives.\n";

// A variable set to the empty string counts as unset, so an empty NO_COLOR does not turn colour
// off.
std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// Where the data files installed with the program are: beside the executable when it runs
// from the build tree, else the installed share directory.
fs::path InstalledData(const char* argv0) {
  std::error_code error;
  fs::path exe = fs::read_symlink("/proc/self/exe", error);
  // Without a readable /proc link, argv[0] helps only if it holds a slash: a bare name was found
  // through PATH and would resolve wrongly against the current directory.
  if (error && argv0 != nullptr && std::string_view(argv0).find('/') != std::string_view::npos) {
    exe = fs::absolute(argv0, error);
  }
  if (!exe.empty()) {
    fs::path beside = exe.parent_path() / "data";
    if (fs::is_regular_file(beside / "PREVDATA", error)) return beside;
  }
  return KOLVANDRA_SHARE_DIR;
}

// Makes the per-user data directory on the first run: filled in a temporary sibling that is
// renamed into place, so an interrupted first run leaves nothing half-made. Its PREVDATA
// carries today as the last run, so the first start offers no zero scores for missed days.
bool InstallDataDirectory(const fs::path& target, const fs::path& source, const std::tm& today,
                          std::string* problem) {
  std::error_code error;
  if (!fs::is_regular_file(source / "PREVDATA", error)) {
    *problem = "the data files installed with the program are missing from " + source.string();
    return false;
  }
  // The error is not checked here because a missing parent makes mkdtemp fail just below.
  fs::create_directories(target.parent_path(), error);
  // It has to be in the target's own parent, since rename cannot cross file systems. mkdtemp
  // writes the final name over the X's in this string.
  std::string temporary = (target.parent_path() / ".kolvandra-new-XXXXXX").string();
  if (mkdtemp(temporary.data()) == nullptr) {
    *problem = "cannot make the data directory " + target.string();
    return false;
  }
  bool ok = true;
  for (const fs::directory_entry& entry : fs::directory_iterator(source, error)) {
    if (!entry.is_regular_file(error)) continue;
    const fs::path to = fs::path(temporary) / entry.path().filename();
    if (entry.path().filename() == "PREVDATA") {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      std::ofstream out(to, std::ios::binary);
      out << WithLastRunDate(bytes.str(), today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
      // Closed before `out` is tested, so that a write failing only at the flush is noticed.
      out.close();
      ok = ok && in && out;
    } else {
      ok = ok && fs::copy_file(entry.path(), to, error);
    }
  }
  // A source that cannot be listed gives an empty loop with `ok` still true; only `error` shows
  // it.
  if (error) ok = false;
  if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
    // Another first run may have made it meanwhile: use that one.
    ok = fs::is_directory(target, error);
  }
  if (!ok) *problem = "cannot fill the data directory " + target.string();
  // After a successful rename this path is gone and nothing is removed; otherwise the partial or
  // surplus copy goes.
  fs::remove_all(temporary, error);
  return ok;
}

// From /srv, "data/../verses/" becomes "/srv/verses". The size test keeps "/" itself whole.
// Symbolic links are not resolved.
std::string Absolute(const std::string& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error).lexically_normal();
  if (error) return path;
  std::string text = absolute.string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// Runs in signal context, so anything added here must be async-signal-safe.
void OnEndSignal(int signal) { NoteEndSignal(signal); }

void InstallSignalHandlers() {
  // A printer command that exits early then causes a failed write instead of killing the process.
  std::signal(SIGPIPE, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a key wait wakes at once
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  RestoreTerminalOnEndingSignals();
}

// Silent for any status other than 1, even when there is a message.
void ReportEnd(const ProgramEnd& end) {
  if (end.status == 1 && !end.message.empty()) {
    std::fprintf(stderr, "kolvandra: %s\n", end.message.c_str());
  }
}

}  // namespace

int RunProgram(int argc, char** argv, void (*program)()) {
  // Skips the program name; with argc 0 the range is simply empty.
  std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  LaunchOptions options = ParseLaunchOptions(args, Variable);
  // Tested before help and version, so a faulty command line ends with status 2 even if it also
  // asks for those.
  if (!options.error.empty()) {
    std::fprintf(stderr, "kolvandra: %s\n%s\n", options.error.c_str(), kUsage);
    return 2;
  }
  if (options.help) {
    std::printf("%s\n%s", kUsage, kHelp);
    return 0;
  }
  if (options.version) {
    std::printf("kolvandra %s\n", KOLVANDRA_VERSION);
    return 0;
  }

  // Read once, so the date put in a new PREVDATA and the machine's date agree even if midnight
  // passes between them.
  std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);

  std::error_code error;
  DataDirectoryChoice choice =
      ChooseDataDirectory(options.dir, fs::is_regular_file("PREVDATA", error), Variable);
  if (choice.path.empty()) {
    std::fprintf(stderr, "kolvandra: no data directory: use --dir DIR or set KOLVANDRA_DIR\n");
    return 1;
  }
  // Only the default directory is created here, never one the user named.
  if (choice.is_default && !fs::exists(choice.path, error)) {
    std::string problem;
    if (!InstallDataDirectory(choice.path, InstalledData(argc > 0 ? argv[0] : nullptr), today,
                              &problem)) {
      std::fprintf(stderr, "kolvandra: %s\n", problem.c_str());
      return 1;
    }
  }

  // Declared before the machine built over it, and so destroyed after it.
  PosixEnv env;
  Machine m(env);
  m.MakeCurrent();
  m.data_directory = Absolute(choice.path);
  char date[48];
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", today.tm_mon + 1, today.tm_mday,
                today.tm_year + 1900);
  m.date = date;
  m.printer = MakePrinterSink(options.printer);
  try {
    ClearLeftoverTemporaries();
  } catch (const ProgramEnd& end) {
    ReportEnd(end);
    return end.status;
  }

  // Before the terminal opens, so that curses leaves these signals to us.
  InstallSignalHandlers();
  std::string problem;
  std::unique_ptr<Terminal> terminal = Terminal::Open(&problem);
  if (!terminal) {
    std::fprintf(stderr, "kolvandra: %s\n", problem.c_str());
    return 1;
  }
  // An explicit display choice wins; NO_COLOR and a terminal with fewer than 8 colours matter only
  // for kAuto.
  bool mono = options.display == Display::kMono ||
              (options.display == Display::kAuto &&
               (Variable("NO_COLOR").has_value() || terminal->Colours() < 8));
  m.equipment_byte = mono ? 0x30 : 0x00;
  m.backend = terminal.get();

  int status = 0;
  try {
    program();
  } catch (const ProgramEnd& end) {
    // Restored first so that the message lands on the normal screen. Restore is called again
    // below, so it must bear a second call.
    terminal->Restore();
    ReportEnd(end);
    status = end.status;
  } catch (const std::exception& exception) {
    terminal->Restore();
    std::fprintf(stderr, "kolvandra: %s\n", exception.what());
    status = 1;
  }
  terminal->Restore();
  // The terminal is declared after the machine and destroyed before it, so the pointer must not
  // stay behind.
  m.backend = nullptr;
  try {
    if (m.printer) m.printer->Finish();
  } catch (const ProgramEnd& end) {
    ReportEnd(end);
    // The program's own failure wins: 1 stays 1, while 0 takes the printer's status.
    if (status == 0) status = end.status;
  }
  return status;
}

}  // namespace console
