// A command line read by the GNU conventions, as getopt_long reads it: --opt VALUE and
// --opt=VALUE, a long option abbreviated to any start that names it alone, -- ending the options,
// and the options ending at the first word that is none (whatever POSIXLY_CORRECT says).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace console::env {

struct LongOption {
  const char* name;  // without its dashes
  bool takes_value;
  int code;  // beyond 255, the codes of the short options' characters
};

// What the reading found, in the order of the words.
struct OptionFound {
  enum class Kind {
    kOption,      // the option `code`, with `value` when it takes one
    kNeedsValue,  // the option `code` came without the value it takes
    kNotTaken,    // a word no option of the list takes: `code` is the long option given a value
                  // it takes none of, or a short option's unknown character, or 0 for a long
                  // option unknown or ambiguous; `word` is the whole word
  };
  Kind kind;
  int code;
  std::string value;
  std::string word;
};

struct CommandLine {
  std::vector<OptionFound> found;     // up to the first that is no kOption
  std::vector<std::string> operands;  // the words after the options
};

// Reads `args` (without the program's name); `short_options` are the characters of the short
// options, none of which takes a value.
CommandLine ReadCommandLine(const std::vector<std::string_view>& args,
                            std::span<const LongOption> long_options,
                            std::string_view short_options);

}  // namespace console::env
