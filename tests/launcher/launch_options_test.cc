/*
 * Turns literal argument lists and made-up environment variables into LaunchOptions and compares
 * the fields, then does the same for the choice of data directory. Cases of the first kind go
 * through Parse, which hands ParseLaunchOptions a lookup callback, so a case sets just the
 * variables it names. A refusal comes back as text in the error field, which is empty on success.
 * Some tables ask for the exact message and others for a non-empty one. ChooseDataDirectory is
 * called directly, with a second callback that counts how often the password database is asked.
 */
#include "launcher/launch_options.h"

#include <gtest/gtest.h>

#include <map>

#include "launcher/install.h"

namespace launcher {
namespace {

using namespace console;  // machine(), env::, dos:: as the console's own tests name them

struct FakeEnvironment {
  std::map<std::string, std::string> vars;
  // The callback holds a pointer to this object, not a copy of the map, so the object must outlive
  // each call made through it.
  Environment get() const {
    return [this](const char* name) -> std::optional<std::string> {
      auto it = vars.find(name);
      // An empty value is turned into "unset" here, before the parser can see it; the
      // KOLVANDRA_DIR case with "" rests on this.
      if (it == vars.end() || it->second.empty()) return std::nullopt;
      return it->second;
    };
  }
};

// The first word of args is already an option, with no slot for a program name. Taking env by
// value keeps it alive until the parser returns, which the callback needs.
LaunchOptions Parse(std::vector<std::string_view> args, FakeEnvironment env = {}) {
  return ParseLaunchOptions(args, env.get());
}

TEST(LaunchOptions, FlagsAndDefaults) {
  LaunchOptions none = Parse({});
  EXPECT_EQ(none.error, "");
  EXPECT_EQ(none.dir, std::nullopt);
  EXPECT_EQ(none.display, Display::kAuto);
  EXPECT_EQ(none.printer, "");
  EXPECT_FALSE(none.help || none.version);

  // The printer value is one word with spaces in it and must come back unsplit, its leading bar
  // included.
  LaunchOptions all = Parse({"--dir", "/d", "--mono", "--printer", "|lp -d x", "--version"});
  EXPECT_EQ(all.error, "");
  EXPECT_EQ(all.dir, "/d");
  EXPECT_EQ(all.display, Display::kMono);
  EXPECT_EQ(all.printer, "|lp -d x");
  EXPECT_TRUE(all.version);

  // The same options with the value after "=". Asking for help does not stop the other words from
  // being stored.
  LaunchOptions equals = Parse({"--dir=/e", "--printer=/dev/lp0", "--color", "--help"});
  EXPECT_EQ(equals.dir, "/e");
  EXPECT_EQ(equals.printer, "/dev/lp0");
  EXPECT_EQ(equals.display, Display::kColor);
  EXPECT_TRUE(equals.help);
  // Repeating the same display is accepted; it is two different displays that clash.
  EXPECT_EQ(Parse({"--mono", "--mono"}).display, Display::kMono);
}

TEST(LaunchOptions, BadCommandLines) {
  // A value can be missing in two ways, with no next word or with nothing after "=", and both are
  // refused. A printer of "|" alone has no command after the bar and is refused as well.
  for (std::vector<std::string_view> args :
       std::vector<std::vector<std::string_view>>{{"--dir"},
                                                  {"--dir="},
                                                  {"--printer"},
                                                  {"--printer", "|"},
                                                  {"--printer="},
                                                  {"--mono", "extra"},
                                                  // alternatives, not a last-one-wins pair
                                                  {"--color", "--mono"},
                                                  {"--mono", "--colour"},
                                                  {"-x"},
                                                  {"--directory", "d"}}) {
    // The failure text reads args[0], so each row needs at least one word.
    EXPECT_NE(Parse(args).error, "") << args[0];
  }
  FakeEnvironment env{{{"KOLVANDRA_DISPLAY", "green"}}};
  EXPECT_NE(Parse({}, env).error, "");
  // A flag wins, so a bad variable it overrides does no harm.
  EXPECT_EQ(Parse({"--mono"}, env).error, "");
}

// GNU's conventions, as getopt_long reads them: a long option abbreviated to any start that names
// it alone, its value after "=" or as the next word (one beginning with "-" too), "--" ending the
// options; the program takes no operands.
TEST(LaunchOptions, TheGnuConventions) {
  // "--pr=|lp" combines both rules: the name is completed to --printer and the rest after "=" is
  // its value.
  const LaunchOptions short_forms = Parse({"--di", "/d", "--mon", "--pr=|lp", "--he", "--vers"});
  EXPECT_EQ(short_forms.error, "");
  EXPECT_EQ(short_forms.dir, "/d");
  EXPECT_EQ(short_forms.display, Display::kMono);
  EXPECT_EQ(short_forms.printer, "|lp");
  EXPECT_TRUE(short_forms.help && short_forms.version);
  // As the value of an option "-" is accepted and stored unchanged, while standing alone it is
  // refused in the table below.
  EXPECT_EQ(Parse({"--exp", "-"}).tool_file, "-");
  EXPECT_EQ(Parse({"--ch"}).tool, DataTool::kCheck);
  EXPECT_EQ(Parse({"--colo"}).display, Display::kColor);  // --color and --colour are one
  // An exact name is never ambiguous: --bible is not the start of --bibles.
  EXPECT_EQ(Parse({"--add", "Ps 1:1", "--bible", "KJV"}).bible, "KJV");
  EXPECT_EQ(Parse({"--mono", "--"}).error, "");
  EXPECT_EQ(Parse({"--"}).error, "");
  EXPECT_TRUE(Parse({"-h"}).help);
  EXPECT_EQ(Parse({"--add", "--mono"}).reference, "--mono");

  struct Refused {
    std::vector<std::string_view> args;
    std::string error;
  };
  // Abbreviation works one way: "--di" stands for --dir, but "--directory" is longer than the name
  // and is unknown. "--c" fits four names and the message lists both spellings of colour, though
  // "--colo" passes because its two matches mean the same. A missing value is reported under the
  // full name, so "--exp" gives "--export needs a value".
  for (const Refused& r : std::vector<Refused>{
           {{"--b"}, "'--b' is ambiguous: --bibles, --bible"},
           {{"--c"}, "'--c' is ambiguous: --color, --colour, --check, --compare"},
           {{"--directory", "d"}, "unknown argument '--directory'"},
           {{"--mono=yes"}, "--mono takes no value"},
           {{"--check=x"}, "--check takes no value"},
           {{"--help=x"}, "--help takes no value"},
           {{"--dir"}, "--dir needs a value"},
           {{"--exp"}, "--export needs a value"},
           {{"-x"}, "unknown argument '-x'"},
           {{"--mono", "extra"}, "unknown argument 'extra'"},
           {{"--", "--mono"}, "unknown argument '--mono'"},
           {{"-"}, "unknown argument '-'"},
       }) {
    EXPECT_EQ(Parse(r.args).error, r.error) << r.args[0];
  }
  // Each parse starts afresh.
  EXPECT_EQ(Parse({"--mono"}).error, "");
}

TEST(LaunchOptions, VariablesGiveWayToFlags) {
  FakeEnvironment env{
      {{"KOLVANDRA_DIR", "/env"}, {"KOLVANDRA_DISPLAY", "color"}, {"KOLVANDRA_PRINTER", "|cat"}}};
  LaunchOptions from_env = Parse({}, env);
  EXPECT_EQ(from_env.dir, "/env");
  EXPECT_EQ(from_env.display, Display::kColor);
  EXPECT_EQ(from_env.printer, "|cat");

  // The environment still holds all three variables, so each of these results shows a flag
  // replacing a value that was really there.
  LaunchOptions flags = Parse({"--dir", "/flag", "--mono", "--printer", "out.txt"}, env);
  EXPECT_EQ(flags.dir, "/flag");
  EXPECT_EQ(flags.display, Display::kMono);
  EXPECT_EQ(flags.printer, "out.txt");

  // Display names in the variable are matched without regard to case, and both spellings of colour
  // are taken.
  for (const char* name : {"mono", "MONO", "Mono"})
    EXPECT_EQ(Parse({}, {{{"KOLVANDRA_DISPLAY", name}}}).display, Display::kMono) << name;
  for (const char* name : {"color", "COLOR", "colour", "Colour"})
    EXPECT_EQ(Parse({}, {{{"KOLVANDRA_DISPLAY", name}}}).display, Display::kColor) << name;
  EXPECT_EQ(Parse({}, {{{"KOLVANDRA_DIR", ""}}}).dir, std::nullopt);  // empty is unset
}

// Off unless asked for; the flag wins over the variable, which takes 1 or 0 alone.
TEST(LaunchOptions, TheComparisonIsOptIn) {
  // In variable, nullopt means not set at all, which differs from a set "0" even though both leave
  // the comparison off.
  struct Case {
    std::vector<std::string_view> args;
    std::optional<std::string> variable;
    bool compare;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {{}, std::nullopt, false, ""},
           {{"--compare"}, std::nullopt, true, ""},
           {{"--comp"}, std::nullopt, true, ""},
           {{}, "1", true, ""},
           {{}, "0", false, ""},
           {{"--compare"}, "0", true, ""},
           {{}, "yes", false, "KOLVANDRA_COMPARE must be 1 or 0, not 'yes'"},
           {{"--compare=1"}, std::nullopt, false, "--compare takes no value"},
           {{"--check", "--compare"},
            std::nullopt,
            false,
            "--check runs without the screen: --mono, --color, --printer and --compare are not "
            "for it"},
       }) {
    FakeEnvironment env;
    // Without a variable the map stays empty, so the parser's lookup finds nothing.
    if (c.variable) env = FakeEnvironment{{{"KOLVANDRA_COMPARE", *c.variable}}};
    const LaunchOptions options = Parse(c.args, env);
    EXPECT_EQ(options.error, c.error) << c.variable.value_or("(unset)");
    // After an error the compare field is not checked, so its column has no effect in those rows.
    if (c.error.empty()) {
      EXPECT_EQ(options.compare, c.compare) << c.variable.value_or("(unset)");
    }
  }
}

TEST(LaunchOptions, DataDirectoryChoice) {
  FakeEnvironment env{{{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}}};
  const std::optional<std::string> no_entry;
  struct Case {
    std::optional<std::string> dir;
    bool current_has_prevdata;
    FakeEnvironment env;
    std::optional<std::string> password_home;
    std::string path;
    bool is_default;
    bool asks_password_database;
  };
  // The rows follow the order of preference: a given directory, the current one if it has
  // PREVDATA, XDG_DATA_HOME, HOME, then the password database. A relative XDG_DATA_HOME is passed
  // over, so "rel" with HOME "/h" gives "/h/.local/share/kolvandra". When nothing yields a home
  // the path is empty, yet is_default is still true.
  for (const Case& c : std::vector<Case>{
           {"/given", true, env, no_entry, "/given", false, false},
           {std::nullopt, true, env, no_entry, ".", false, false},
           {std::nullopt, false, env, "/pw", "/xdg/kolvandra", true, false},
           {std::nullopt,
            false,
            {{{"HOME", "/home/u"}}},
            "/pw",
            "/home/u/.local/share/kolvandra",
            true,
            false},
           {std::nullopt,
            false,
            {{{"XDG_DATA_HOME", "rel"}, {"HOME", "/h"}}},
            no_entry,
            "/h/.local/share/kolvandra",
            true,
            false},
           // No HOME: the password database's home, as other tools take it.
           {std::nullopt, false, {}, "/home/pw", "/home/pw/.local/share/kolvandra", true, true},
           {std::nullopt,
            false,
            {{{"XDG_DATA_HOME", "rel"}}},
            "/r",
            "/r/.local/share/kolvandra",
            true,
            true},
           {std::nullopt, false, {}, no_entry, "", true, true},
       }) {
    int asked = 0;
    DataDirectoryChoice choice =
        ChooseDataDirectory(c.dir, c.current_has_prevdata, c.env.get(), [&] {
          // Counting the calls shows that the password database is asked just once when needed,
          // and not at all when an earlier source settles the path.
          ++asked;
          return c.password_home;
        });
    EXPECT_EQ(choice.path, c.path);
    EXPECT_EQ(choice.is_default, c.is_default) << c.path;
    EXPECT_EQ(asked, c.asks_password_database ? 1 : 0) << c.path;
  }
}

TEST(LaunchOptions, DataTools) {
  LaunchOptions exported = Parse({"--dir", "/d", "--export", "out.csv"});
  EXPECT_EQ(exported.error, "");
  EXPECT_EQ(exported.tool, DataTool::kExport);
  EXPECT_EQ(exported.tool_file, "out.csv");
  EXPECT_EQ(exported.dir, "/d");
  LaunchOptions imported = Parse({"--import=-"});
  EXPECT_EQ(imported.tool, DataTool::kImport);
  EXPECT_EQ(imported.tool_file, "-");
  EXPECT_EQ(Parse({"--check"}).tool, DataTool::kCheck);
  // Naming the same tool twice is harmless, whereas two different tools in one command are refused
  // below.
  EXPECT_EQ(Parse({"--check", "--check"}).tool, DataTool::kCheck);
  EXPECT_EQ(Parse({}).tool, DataTool::kNone);
  // The variables of the screen and the printer do not concern a tool.
  EXPECT_EQ(
      Parse({"--check"}, {{{"KOLVANDRA_DISPLAY", "mono"}, {"KOLVANDRA_PRINTER", "|lp"}}}).error,
      "");

  // Tools refuse the screen and printer flags wherever they stand: "--printer p" comes before
  // --export and still fails. The variables for the same settings are ignored, as checked just
  // above.
  for (std::vector<std::string_view> args : std::vector<std::vector<std::string_view>>{
           {"--export"},
           {"--export="},
           {"--import"},
           {"--check", "--export", "x"},
           {"--import", "a", "--export", "b"},
           {"--check", "--mono"},
           {"--printer", "p", "--export", "x"},
           {"--check=x"},
       }) {
    EXPECT_NE(Parse(args).error, "") << args[0] << " " << args.back();
  }
}

TEST(LaunchOptions, TheToolsOfTheBibles) {
  // The Bible's name is kept as typed, so "kjv" stays in lower case here.
  LaunchOptions added =
      Parse({"--dir", "/d", "--add", "Heb 11:1", "--topic=FAITH", "--bible", "kjv"});
  EXPECT_EQ(added.error, "");
  EXPECT_EQ(added.tool, DataTool::kAdd);
  EXPECT_EQ(added.reference, "Heb 11:1");
  EXPECT_EQ(added.topic, "FAITH");
  EXPECT_EQ(added.bible, "kjv");
  // KOLVANDRA_BIBLE fills in the Bible when no flag names one; the next case has both, and the
  // flag wins.
  LaunchOptions looked = Parse({"--lookup=Ps 23:1"}, {{{"KOLVANDRA_BIBLE", "WEB"}}});
  EXPECT_EQ(looked.tool, DataTool::kLookup);
  EXPECT_EQ(looked.reference, "Ps 23:1");
  EXPECT_EQ(looked.bible, "WEB");
  EXPECT_EQ(Parse({"--lookup", "Ps 23:1", "--bible", "KJV"}, {{{"KOLVANDRA_BIBLE", "WEB"}}}).bible,
            "KJV");
  // --import takes a Bible too, while --check and --bibles refuse one in the table below.
  EXPECT_EQ(Parse({"--import", "-", "--bible", "KJV"}).bible, "KJV");
  EXPECT_EQ(Parse({"--bibles"}).tool, DataTool::kBibles);

  // Each row breaks one rule: a missing or empty value, two tools at once, or an option given to a
  // tool that has no use for it.
  for (std::vector<std::string_view> args : std::vector<std::vector<std::string_view>>{
           {"--add"},
           {"--add="},
           {"--lookup", "Ps 1:1", "--add", "Ps 1:1"},
           {"--bibles", "--check"},
           {"--lookup", "Ps 1:1", "--topic", "T"},  // --topic is for --add alone
           {"--topic", "T"},
           {"--add", "Ps 1:1", "--topic="},
           {"--add", "Ps 1:1", "--bible"},
           {"--check", "--bible", "KJV"},
           {"--bibles", "--bible", "KJV"},
           {"--dir", "/d", "--lookup", "Ps 1:1"},  // a look-up reads no data directory
           {"--dir", "/d", "--bibles"},
           {"--add", "Ps 1:1", "--mono"},
       }) {
    EXPECT_NE(Parse(args).error, "") << args[0] << " " << args.back();
  }
}

}  // namespace
}  // namespace launcher
