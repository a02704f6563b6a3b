#include "console/env/command_line.h"

#include <getopt.h>

namespace console::env {

CommandLine ReadCommandLine(const std::vector<std::string_view>& args,
                            std::span<const LongOption> long_options,
                            std::string_view short_options) {
  // getopt_long takes the words as C strings, after the program's name: copies. "+": the options
  // end at the first word that is none; ":": a missing value is told apart.
  std::vector<std::string> words = {"kolvandra"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<option> options;
  for (const LongOption& o : long_options)
    options.push_back({o.name, o.takes_value ? required_argument : no_argument, nullptr, o.code});
  options.push_back({nullptr, 0, nullptr, 0});
  const std::string shorts = "+:" + std::string(short_options);
  const int argc = static_cast<int>(words.size());
  optind = 0;  // a fresh reading
  opterr = 0;  // the errors are the caller's to say

  CommandLine line;
  for (int code;
       (code = getopt_long(argc, argv.data(), shorts.c_str(), options.data(), nullptr)) != -1;) {
    if (code == ':') {
      line.found.push_back({OptionFound::Kind::kNeedsValue, optopt, "", ""});
      return line;
    }
    if (code == '?') {
      line.found.push_back({OptionFound::Kind::kNotTaken, optopt, "", argv[optind - 1]});
      return line;
    }
    line.found.push_back({OptionFound::Kind::kOption, code, optarg != nullptr ? optarg : "", ""});
  }
  for (int i = optind; i < argc; ++i) line.operands.push_back(words[static_cast<std::size_t>(i)]);
  return line;
}

}  // namespace console::env
