// The command line and its environment forms, and the choice of the data directory: pure
// functions the launcher uses and the tests call directly.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

inline constexpr const char* kUsage =
    "usage: kolvandra [--dir DIR] [--mono | --color] [--compare]\n"
    "                 [--printer PATH | --printer '|COMMAND']\n"
    "       kolvandra [--dir DIR] --export FILE | --import FILE [--bible NAME] | --check\n"
    "       kolvandra [--dir DIR] --add REFERENCE [--topic TOPIC] [--bible NAME]\n"
    "       kolvandra --lookup REFERENCE [--bible NAME] | --bibles\n"
    "       kolvandra --help | --version";

enum class Display { kAuto, kMono, kColor };

// The data tools of the second form: each runs without the screen and ends. --bibles and
// --lookup need no data directory.
enum class DataTool { kNone, kExport, kImport, kCheck, kBibles, kLookup, kAdd };

struct LaunchOptions {
  std::optional<std::string> dir;  // --dir or KOLVANDRA_DIR
  Display display = Display::kAuto;
  bool compare = false;  // --compare or KOLVANDRA_COMPARE=1: the grading screen marks the typing
  std::string printer;   // --printer or KOLVANDRA_PRINTER; "" is PRINTER.TXT in the data directory
  std::array<std::string, 4> drives;  // KOLVANDRA_DRIVE_A to _D ("": the folder in the data dir)
  DataTool tool = DataTool::kNone;
  std::string tool_file;  // the FILE of --export and --import ("-": standard output or input)
  std::string reference;  // the REFERENCE of --lookup and --add
  std::string topic;      // --topic of --add ("": the book's name)
  std::string bible;      // --bible or KOLVANDRA_BIBLE ("": the default Bible)
  bool help = false;
  bool version = false;
  std::string error;  // a bad command line or variable: what is wrong ("" when all is well)
};

// A variable of the environment, or nothing when it is unset or empty.
using Environment = std::function<std::optional<std::string>(const char* name)>;

// `args` without the program's name. A flag wins over its variable.
LaunchOptions ParseLaunchOptions(const std::vector<std::string_view>& args,
                                 const Environment& environment);

struct DataDirectoryChoice {
  std::string path;
  bool is_default = false;  // the per-user default, to be made and filled when it is missing
};

// The home directory from the system's user database, asked only when HOME is unset.
using PasswordHome = std::function<std::optional<std::string>()>;

// --dir / KOLVANDRA_DIR, else the current directory when it holds PREVDATA, else
// $XDG_DATA_HOME/kolvandra, else $HOME/.local/share/kolvandra, where a HOME that is unset comes
// from the password database. Empty when no choice can be made (no home is known).
DataDirectoryChoice ChooseDataDirectory(const std::optional<std::string>& dir,
                                        bool current_has_prevdata, const Environment& environment,
                                        const PasswordHome& password_home);

}  // namespace launcher
