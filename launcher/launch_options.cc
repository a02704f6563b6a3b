#include "launcher/launch_options.h"

#include <string>

#include "console/env/command_line.h"
#include "console/pc/cp437.h"

namespace launcher {

namespace {

// The options, as getopt_long reads them: GNU's conventions (--dir DIR and --dir=DIR, a long
// option abbreviated to any unambiguous start, -- ending the options). The codes of the long
// options lie beyond those of the characters (-h is 'h').
enum OptionCode : int {
  kOptionDir = 256,
  kOptionPrinter,
  kOptionMono,
  kOptionColor,
  kOptionExport,
  kOptionImport,
  kOptionCheck,
  kOptionBibles,
  kOptionLookup,
  kOptionAdd,
  kOptionTopic,
  kOptionBible,
  kOptionHelp,
  kOptionVersion,
  kOptionCompare,
};
constexpr console::env::LongOption kLongOptions[] = {
    {"dir", true, kOptionDir},          {"printer", true, kOptionPrinter},
    {"mono", false, kOptionMono},       {"color", false, kOptionColor},
    {"colour", false, kOptionColor},    {"export", true, kOptionExport},
    {"import", true, kOptionImport},    {"check", false, kOptionCheck},
    {"bibles", false, kOptionBibles},   {"lookup", true, kOptionLookup},
    {"add", true, kOptionAdd},          {"topic", true, kOptionTopic},
    {"bible", true, kOptionBible},      {"help", false, kOptionHelp},
    {"version", false, kOptionVersion}, {"compare", false, kOptionCompare},
};

// "--dir" for kOptionDir: the option's full name; "-x" for a character.
std::string FlagOf(int code) {
  for (const console::env::LongOption& o : kLongOptions) {
    if (o.code == code) return std::string("--") + o.name;
  }
  return std::string("-") + static_cast<char>(code);
}

// What getopt_long did not take: `code` is the long option given a value it takes none of, or
// the character of an unknown short option, or 0 for a long option that is unknown or the start
// of more than one (`word`, the argument it was in).
std::string Unrecognised(int code, std::string_view word) {
  if (code >= kOptionDir) return FlagOf(code) + " takes no value";
  if (code != 0) return "unknown argument '" + FlagOf(code) + "'";
  const std::string_view name = word.substr(2, word.find('=') - 2);
  std::string matches;
  for (const console::env::LongOption& o : kLongOptions) {
    if (std::string_view(o.name).starts_with(name))
      matches += (matches.empty() ? "--" : ", --") + std::string(o.name);
  }
  if (!matches.empty()) return "'--" + std::string(name) + "' is ambiguous: " + matches;
  return "unknown argument '" + std::string(word) + "'";
}

// "mono", "color" or "colour", in any case.
std::optional<Display> DisplayNamed(std::string_view name) {
  const std::string lower = console::AsciiLower(name);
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
  if (topic && tool != DataTool::kAdd) return "--topic is for --add alone";
  if (bible && tool != DataTool::kLookup && tool != DataTool::kAdd && tool != DataTool::kImport)
    return "--bible is for --lookup, --add and --import";
  if (dir && (tool == DataTool::kBibles || tool == DataTool::kLookup))
    return tool_flag + " reads no data directory: --dir is not for it";
  return std::nullopt;
}

// The settings not given on the command line, from the environment: KOLVANDRA_BIBLE,
// KOLVANDRA_DIR, KOLVANDRA_DISPLAY, KOLVANDRA_PRINTER, KOLVANDRA_COMPARE and KOLVANDRA_DRIVE_A to
// _D.
void TakeEnvironment(LaunchOptions& options, const Environment& environment,
                     const std::optional<std::string>& bible, const std::optional<std::string>& dir,
                     std::optional<Display> display, const std::optional<std::string>& printer,
                     bool compare) {
  options.bible = bible ? *bible : environment("KOLVANDRA_BIBLE").value_or("");
  options.dir = dir ? dir : environment("KOLVANDRA_DIR");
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
  options.compare = compare;
  if (std::optional<std::string> value = environment("KOLVANDRA_COMPARE"); value && !compare) {
    if (*value != "0" && *value != "1") {
      options.error = "KOLVANDRA_COMPARE must be 1 or 0, not '" + *value + "'";
      return;
    }
    options.compare = *value == "1";
  }
  options.printer = printer ? *printer : environment("KOLVANDRA_PRINTER").value_or("");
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
  bool compare = false;
  std::optional<std::string> topic, bible;
  std::string tool_flag;  // the data tool's flag, for the messages

  const console::env::CommandLine line = console::env::ReadCommandLine(args, kLongOptions, "h");
  for (const console::env::OptionFound& found : line.found) {
    if (!options.error.empty()) break;
    if (found.kind == console::env::OptionFound::Kind::kNeedsValue) {
      options.error = FlagOf(found.code) + " needs a value";
      break;
    }
    if (found.kind == console::env::OptionFound::Kind::kNotTaken) {
      options.error = Unrecognised(found.code, found.word);
      break;
    }
    const int code = found.code;
    const std::string& value = found.value;
    switch (code) {
      case kOptionDir:
        dir = value;
        if (value.empty()) options.error = "--dir needs a directory";
        break;
      case kOptionPrinter:
        printer = value;
        if (value.empty() || value == "|") options.error = "--printer needs a path or |COMMAND";
        break;
      case kOptionMono:
      case kOptionColor: {
        const Display chosen = code == kOptionMono ? Display::kMono : Display::kColor;
        if (display && *display != chosen) options.error = "--mono and --color are alternatives";
        display = chosen;
        break;
      }
      case kOptionExport:
      case kOptionImport:
      case kOptionCheck:
      case kOptionBibles:
      case kOptionLookup:
      case kOptionAdd: {
        const std::string flag = FlagOf(code);
        if (!tool_flag.empty() && tool_flag != flag) {
          options.error =
              "--export, --import, --check, --bibles, --lookup and --add are alternatives";
        } else if (code == kOptionCheck || code == kOptionBibles) {
          options.tool = code == kOptionCheck ? DataTool::kCheck : DataTool::kBibles;
        } else if (code == kOptionLookup || code == kOptionAdd) {
          if (value.empty()) options.error = flag + " needs a reference";
          options.tool = code == kOptionLookup ? DataTool::kLookup : DataTool::kAdd;
          options.reference = value;
        } else {
          if (value.empty())
            options.error = flag + " needs a file (- for standard " +
                            (code == kOptionExport ? "output)" : "input)");
          options.tool = code == kOptionExport ? DataTool::kExport : DataTool::kImport;
          options.tool_file = value;
        }
        tool_flag = flag;
        break;
      }
      case kOptionTopic:
        topic = value;
        if (value.empty()) options.error = "--topic needs a topic";
        break;
      case kOptionBible:
        bible = value;
        if (value.empty()) options.error = "--bible needs a name";
        break;
      case 'h':
      case kOptionHelp:
        options.help = true;
        break;
      case kOptionCompare:
        compare = true;
        break;
      case kOptionVersion:
        options.version = true;
        break;
    }
  }
  if (!options.error.empty()) return options;
  // The program takes no operands, after "--" neither.
  if (!line.operands.empty()) {
    options.error = "unknown argument '" + line.operands.front() + "'";
    return options;
  }
  if (!tool_flag.empty() && (display || printer || compare)) {
    options.error = tool_flag +
                    " runs without the screen: --mono, --color, --printer and --compare are not "
                    "for it";
    return options;
  }
  if (std::optional<std::string> problem =
          BibleOptionsProblem(options.tool, tool_flag, dir.has_value(), topic, bible)) {
    options.error = *problem;
    return options;
  }
  options.topic = topic.value_or("");
  TakeEnvironment(options, environment, bible, dir, display, printer, compare);
  return options;
}

DataDirectoryChoice ChooseDataDirectory(const std::optional<std::string>& dir,
                                        bool current_has_prevdata, const Environment& environment,
                                        const PasswordHome& password_home) {
  if (dir) return {*dir, false};
  if (current_has_prevdata) return {".", false};
  std::optional<std::string> base = environment("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is invalid and is ignored, as the base directory rules say.
  if (!base || (*base)[0] != '/') {
    std::optional<std::string> home = environment("HOME");
    if (!home && password_home) home = password_home();
    if (!home) return {"", true};
    base = *home + "/.local/share";
  }
  return {*base + "/kolvandra", true};
}

}  // namespace launcher
