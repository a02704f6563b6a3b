/*
 * Reads the arguments in one pass into optionals, checks that the flags fit the chosen tool, then
 * fills the gaps from the environment; a separate function picks the data directory. Keeping flags
 * apart from variables until the end lets the checks judge flags alone and lets a flag win. The
 * first problem found ends the parse with the other fields partly filled, so a caller must look at
 * the error before using them. Variables and the home directory come through the functions passed
 * in.
 */
#include "console/launcher/launch_options.h"

#include <string>

#include "console/pc/cp437.h"

namespace console::launcher {
namespace {

// "mono", "color" or "colour", in any case.
std::optional<Display> DisplayNamed(std::string_view name) {
  const std::string lower = AsciiLower(name);
  if (lower == "mono") return Display::kMono;
  if (lower == "color" || lower == "colour") return Display::kColor;
  return std::nullopt;
}

// What is wrong with --topic, --bible or --dir beside the tool, if anything: --topic is for
// --add, --bible for the tools that look verses up, and the look-ups alone read no data
// directory.
std::optional<std::string> BibleOptionsProblem(DataTool tool, const std::string& tool_flag,
                                               bool dir, const std::optional<std::string>& topic,
                                               const std::optional<std::string>& bible) {
  // A run without a tool has kNone here, so it is refused --topic and --bible as well.
  if (topic && tool != DataTool::kAdd) return "--topic is for --add alone";
  if (bible && tool != DataTool::kLookup && tool != DataTool::kAdd && tool != DataTool::kImport)
    return "--bible is for --lookup, --add and --import";
  // Just the flag counts: with KOLVANDRA_DIR set, --lookup and --bibles still run.
  if (dir && (tool == DataTool::kBibles || tool == DataTool::kLookup))
    return tool_flag + " reads no data directory: --dir is not for it";
  return std::nullopt;
}

// The settings not given on the command line, from the environment: KOLVANDRA_BIBLE,
// KOLVANDRA_DIR, KOLVANDRA_DISPLAY, KOLVANDRA_PRINTER and KOLVANDRA_DRIVE_A to _D.
void TakeEnvironment(LaunchOptions& options, const Environment& environment,
                     const std::optional<std::string>& bible, const std::optional<std::string>& dir,
                     std::optional<Display> display, const std::optional<std::string>& printer) {
  options.bible = bible ? *bible : environment("KOLVANDRA_BIBLE").value_or("");
  options.dir = dir ? dir : environment("KOLVANDRA_DIR");
  // The variable is not read when a flag chose the display, so a bad value in it cannot stop a run
  // with --mono.
  if (!display) {
    if (std::optional<std::string> name = environment("KOLVANDRA_DISPLAY")) {
      display = DisplayNamed(*name);
      if (!display) {
        options.error = "KOLVANDRA_DISPLAY must be mono or color, not '" + *name + "'";
        return;
      }
    }
  }
  options.display = display.value_or(Display::kAuto);
  options.printer = printer ? *printer : environment("KOLVANDRA_PRINTER").value_or("");
  // The letter gives both the variable and the index: 'C' reads KOLVANDRA_DRIVE_C into drives[2].
  for (char drive = 'A'; drive <= 'D'; ++drive) {
    const std::string variable = std::string("KOLVANDRA_DRIVE_") + drive;
    options.drives[drive - 'A'] = environment(variable.c_str()).value_or("");
  }
}

}  // namespace

LaunchOptions ParseLaunchOptions(const std::vector<std::string_view>& args,
                                 const Environment& environment) {
  LaunchOptions options;
  std::optional<std::string> dir, printer;
  std::optional<Display> display;
  std::optional<std::string> topic, bible;
  std::string tool_flag;  // the data tool's flag as given, for the messages

  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // "--dir DIR" and "--dir=DIR" alike.
    auto value = [&](std::string_view name) -> std::optional<std::string> {
      // The separate form takes the next argument whatever it looks like: "--dir --mono" names a
      // directory "--mono". Advancing i keeps the loop from parsing that argument again as a flag.
      if (arg == name) {
        if (i + 1 >= args.size()) {
          options.error = std::string(name) + " needs a value";
          return std::nullopt;
        }
        return std::string(args[++i]);
      }
      // Reached just for the "=" form, which the callers have checked, so the skipped character is
      // the "=". "--dir=x" gives "x", and "--dir=" gives an empty text that the caller turns into
      // an error.
      return std::string(arg.substr(name.size() + 1));
    };
    auto is = [&](std::string_view name) {
      // Asking for "=" right after the name keeps a longer word such as "--directory" from passing
      // as --dir.
      return arg == name || (arg.size() > name.size() && arg.substr(0, name.size()) == name &&
                             arg[name.size()] == '=');
    };
    if (is("--dir")) {
      dir = value("--dir");
      if (dir && dir->empty()) options.error = "--dir needs a directory";
    } else if (is("--printer")) {
      printer = value("--printer");
      if (printer && (printer->empty() || *printer == "|")) {
        options.error = "--printer needs a path or |COMMAND";
      }
    } else if (arg == "--mono" || arg == "--color" || arg == "--colour") {
      const Display chosen = arg == "--mono" ? Display::kMono : Display::kColor;
      // Repeating the same choice is fine, and --color with --colour counts as the same.
      if (display && *display != chosen) options.error = "--mono and --color are alternatives";
      display = chosen;
    } else if (is("--export") || is("--import") || arg == "--check" || arg == "--bibles" ||
               is("--lookup") || is("--add")) {
      // Without a "=", find gives npos and the whole argument is the flag; "--export=a.csv" is cut
      // to "--export", the name that value() and the messages need.
      const std::string flag(arg.substr(0, arg.find('=')));
      // The same tool given twice is accepted, and the later value replaces the earlier one.
      if (!tool_flag.empty() && tool_flag != flag) {
        options.error =
            "--export, --import, --check, --bibles, --lookup and --add are alternatives";
      } else if (flag == "--check" || flag == "--bibles") {
        options.tool = flag == "--check" ? DataTool::kCheck : DataTool::kBibles;
      } else if (flag == "--lookup" || flag == "--add") {
        if (std::optional<std::string> reference = value(flag)) {
          if (reference->empty()) options.error = flag + " needs a reference";
          options.tool = flag == "--lookup" ? DataTool::kLookup : DataTool::kAdd;
          options.reference = *reference;
        }
      } else if (std::optional<std::string> file = value(flag)) {
        if (file->empty())
          options.error =
              flag + " needs a file (- for standard " + (flag == "--export" ? "output)" : "input)");
        options.tool = flag == "--export" ? DataTool::kExport : DataTool::kImport;
        options.tool_file = *file;
      }
      tool_flag = flag;
    } else if (is("--topic") || is("--bible")) {
      const std::string flag(arg.substr(0, arg.find('=')));
      if (std::optional<std::string> text = value(flag)) {
        if (text->empty())
          options.error = flag + (flag == "--topic" ? " needs a topic" : " needs a name");
        (flag == "--topic" ? topic : bible) = *text;
      }
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else {
      options.error = "unknown argument '" + std::string(arg) + "'";
    }
    // Tested after each argument, so the message is about the leftmost problem. --help does not
    // stop the loop: an unknown argument after it is still an error.
    if (!options.error.empty()) return options;
  }
  // display and printer hold flags alone at this point, so KOLVANDRA_PRINTER or KOLVANDRA_DISPLAY
  // in the environment does not keep a tool from running.
  if (!tool_flag.empty() && (display || printer)) {
    options.error = tool_flag +
                    " runs without the screen: --mono, --color and --printer are not "
                    "for it";
    return options;
  }
  if (std::optional<std::string> problem =
          BibleOptionsProblem(options.tool, tool_flag, dir.has_value(), topic, bible)) {
    options.error = *problem;
    return options;
  }
  options.topic = topic.value_or("");
  // Must follow the checks above, which would otherwise take variables for flags. It can still set
  // the error, for a bad KOLVANDRA_DISPLAY.
  TakeEnvironment(options, environment, bible, dir, display, printer);
  return options;
}

DataDirectoryChoice ChooseDataDirectory(const std::optional<std::string>& dir,
                                        bool current_has_prevdata, const Environment& environment,
                                        const PasswordHome& password_home) {
  // A directory that was named, by flag or variable, wins even when the current one holds
  // PREVDATA. It is not marked as the default, so the launcher applies its rules for named
  // directories.
  if (dir) return {*dir, false};
  if (current_has_prevdata) return {".", false};
  std::optional<std::string> base = environment("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is invalid and is ignored, as the base directory rules say.
  if (!base || (*base)[0] != '/') {
    std::optional<std::string> home = environment("HOME");
    if (!home && password_home) home = password_home();
    // The caller recognises this case by the empty path, not by the flag beside it.
    if (!home) return {"", true};
    base = *home + "/.local/share";
  }
  // XDG_DATA_HOME=/data gives /data/kolvandra; with it unset or relative, HOME=/home/u gives
  // /home/u/.local/share/kolvandra.
  return {*base + "/kolvandra", true};
}

}  // namespace console::launcher
