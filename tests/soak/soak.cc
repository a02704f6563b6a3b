// The soak: the whole program on a machine without a terminal, fed random keys from a fixed seed
// for as long as it is asked, and started again (a new machine over the same file system, as a
// new process) whenever it ends.
//
//   kolvandra_soak [--keys N] [--seed S]
//
// Every time a menu function returns to the main menu, and every time the program ends, the data
// files are checked: CURFILE.DTA holds ten lines (or nothing, as installed), every record file is
// whole records, PREVDATA is one line of ten items, every history file is a text file as the
// program writes them, and no temporary file is left. The program may end through F10, or
// through the error handler on an impossible date typed at start-up; any other end, any broken
// check (and, in the sanitizer build, any sanitizer report) aborts with what was seen.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/dos/files.h"
#include "console/env/memory_env.h"
#include "console/pc/console.h"
#include "console/pc/machine.h"
#include "tests/fuzz/harness.h"

namespace {

// Any key for the title and acknowledgement screens, and Y for the system date.
constexpr std::string_view kKeysToDate = "  Y";
constexpr std::string_view kMenuTitle = "* * * MAIN MENU * * *";
constexpr std::string_view kHistoryFiles[] = {"MONTHCUR", "MONTHBAK", "YEARCUR", "YEARBAK"};
// The directories that hold files of the program: the data directory and the drive folders.
constexpr std::string_view kDrives = "ABCD";

struct Options {
  std::uint64_t keys = 20000;
  std::uint64_t seed = 1;
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::uint64_t value = std::strtoull(argv[i + 1], nullptr, 10);
    if (flag == "--keys") {
      options.keys = value;
    } else if (flag == "--seed") {
      options.seed = value;
    } else {
      std::fprintf(stderr, "usage: kolvandra_soak [--keys N] [--seed S]\n");
      std::exit(2);
    }
  }
  return options;
}

// Random keys with a mix that reaches every screen: the function keys, letters, digits, Enter,
// Esc, "#", the arrows, Backspace and F12, the space bar and the punctuation of verses. Now and
// then a whole answer is typed key by key (a year, a date, a count, NEXT, "#"), so that no
// question that insists on a valid answer holds the soak for good.
class KeyMix {
 public:
  explicit KeyMix(std::uint64_t seed) : random_(seed) {}

  console::Key Next() {
    if (!phrase_.empty()) {
      const char c = phrase_.front();
      phrase_.erase(0, 1);
      return One(c);
    }
    const unsigned roll = Below(100);
    if (roll < 12) return console::FKey(1 + static_cast<int>(Below(10)));
    if (roll < 14) return console::Extended(console::kScanF12);
    if (roll < 39) return One(static_cast<char>((Below(2) ? 'A' : 'a') + Below(26)));
    if (roll < 49) return One(static_cast<char>('0' + Below(10)));
    if (roll < 61) return One('\r');
    if (roll < 64) return One('\x1B');
    if (roll < 68) return One('#');
    if (roll < 76) {
      constexpr int kArrows[] = {console::kScanUp, console::kScanDown, console::kScanLeft,
                                 console::kScanRight};
      return console::Extended(kArrows[Below(4)]);
    }
    if (roll < 80) return One('\b');
    if (roll < 93) return One(' ');
    if (roll < 97) {
      constexpr std::string_view kPunctuation = ",.'\"-:;";
      return One(kPunctuation[Below(static_cast<unsigned>(kPunctuation.size()))]);
    }
    constexpr std::string_view kPhrases[] = {"2026\r", "2031\r", "01-15\r", "12-31\r", "5\r",
                                             "40\r",   "3\r",    "NEXT\r",  "#\r",     "L",
                                             "14\r",   "1\r",    "0\r"};
    phrase_ = kPhrases[Below(static_cast<unsigned>(std::size(kPhrases)))];
    return Next();
  }

 private:
  static console::Key One(char c) { return console::Key(1, c); }
  unsigned Below(unsigned n) { return static_cast<unsigned>(random_() % n); }

  std::mt19937_64 random_;
  std::string phrase_;
};

std::string RowText(int row) {
  const console::TextScreen& text = console::machine().screen().text;
  std::string line;
  for (int c = 1; c <= text.width; ++c) line.push_back(static_cast<char>(text.at(row, c).ch));
  return line;
}

// At the main menu, waiting for a function key: its bindings on and its title shown.
bool AtMainMenu() {
  console::Machine& m = console::machine();
  return !m.screen().graphics_mode && m.keyboard().bindings[1].enabled &&
         m.keyboard().bindings[10].enabled && RowText(3).find(kMenuTitle) != std::string::npos;
}

// The items of one line of a text file: quoted texts (no quote inside) or unquoted items,
// separated by commas. Nothing when the line is not of that form.
std::optional<int> ItemCount(std::string_view line) {
  int items = 0;
  std::size_t at = 0;
  for (;;) {
    ++items;
    if (at < line.size() && line[at] == '"') {
      const std::size_t close = line.find('"', at + 1);
      if (close == std::string_view::npos) return std::nullopt;
      at = close + 1;
    } else {
      while (at < line.size() && line[at] != ',') {
        if (line[at] == '"') return std::nullopt;
        ++at;
      }
    }
    if (at == line.size()) return items;
    if (line[at] != ',') return std::nullopt;
    ++at;
  }
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  text.remove_suffix(1);  // the end-of-file byte
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  return lines;
}

class Soak {
 public:
  explicit Soak(const Options& options) : options_(options), keys_(options.seed) {
    env_ = fuzz::InstalledEnv();
    // Drive B is ready, so that F7 can move the back review file there.
    env_->MakeDirectories(fuzz::DataPath("B"));
  }

  int Run() {
    const auto start = std::chrono::steady_clock::now();
    while (delivered_ < options_.keys) RunOnce();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::uint64_t functions = 0;
    for (const auto& [key, count] : functions_) functions += count;
    std::printf("soak: seed %llu, %llu keys in %.1f s: %llu starts, %llu functions run",
                static_cast<unsigned long long>(options_.seed),
                static_cast<unsigned long long>(delivered_), seconds,
                static_cast<unsigned long long>(starts_),
                static_cast<unsigned long long>(functions));
    std::printf(" (");
    for (int n = 1; n <= 10; ++n) {
      std::printf("%sF%d %llu", n > 1 ? ", " : "", n,
                  static_cast<unsigned long long>(functions_[n]));
    }
    std::printf("), %llu checks of the files\n", static_cast<unsigned long long>(checks_));
    int verses = 0;
    const std::string current = fuzz::ReadData(*env_, "CURFILE.DTA");
    if (current != "\x1A") {
      for (std::string_view line : Lines(current)) verses += line != "\"\",\"\",\"\"";
    }
    std::printf(
        "  at the end: %d verses in CURFILE.DTA, %zu records in BACKREVW.DTA, %zu bytes in "
        "MONTHCUR, %zu names in the data directory\n",
        verses, fuzz::ReadData(*env_, "BACKREVW.DTA").size() / console::dos::kRecordSize,
        fuzz::ReadData(*env_, "MONTHCUR").size(),
        env_->Names(std::string(fuzz::kDataDirectory)).size());
    for (const auto& [how, count] : endings_)
      std::printf("  ended %llu times: %s\n", static_cast<unsigned long long>(count), how.c_str());
    return 0;
  }

 private:
  // One process: start-up to its end, then the checks.
  void RunOnce() {
    env_->Restart();
    ++starts_;
    fuzz::Process process(*env_);
    running_ = 0;
    // Most starts take the system date, so that the keys reach the menu; every eighth types its
    // way through the date dialog too.
    if (starts_ % 8 != 0) {
      process.keys().Type(kKeysToDate);
      delivered_ += kKeysToDate.size();
    }
    process.keys().more = [this]() -> std::optional<console::Key> {
      const bool at_menu = AtMainMenu();
      if (at_menu && running_ != 0) {
        ++functions_[running_];
        running_ = 0;
        CheckFiles("after a function");
      }
      if (delivered_ >= options_.keys) return std::nullopt;
      ++delivered_;
      console::Key key = keys_.Next();
      if (at_menu && key.size() == 2 && key[0] == '\0') {
        const int scan = static_cast<std::uint8_t>(key[1]);
        if (scan >= console::ScanOfF(1) && scan <= console::ScanOfF(10))
          running_ = scan - console::ScanOfF(1) + 1;
      }
      return key;
    };
    const console::ProgramEnd end = process.Run();
    if (end.status == 0 && running_ == 10) ++functions_[10];
    Ending(end);
    CheckFiles("after the end of the program");
  }

  void Ending(const console::ProgramEnd& end) {
    if (end.status == fuzz::kKeysEnded) return;  // the soak's own end
    if (end.status == 0 && end.message.empty()) {
      ++endings_["F10"];
      return;
    }
    // A typed month and day that are no date with the working year.
    if (end.status == 1 && end.message.find("(error 5 at location 1105)") != std::string::npos) {
      ++endings_["an impossible date typed (error 5 at location 1105)"];
      return;
    }
    fuzz::Fault("the program ended unexpectedly after key " + std::to_string(delivered_),
                std::to_string(end.status) + ": " + end.message);
  }

  void CheckFiles(std::string_view when) {
    ++checks_;
    const std::string at = std::string(when) + " (key " + std::to_string(delivered_) + ")";
    int lines = 0;

    const std::string current = fuzz::ReadData(*env_, "CURFILE.DTA");
    if (current != "\x1A") {
      if (!fuzz::WellFormedTextFile(current, lines) || lines != 10)
        fuzz::Fault("CURFILE.DTA does not hold ten lines " + at, current);
      for (std::string_view line : Lines(current)) {
        if (ItemCount(line) != 3 || line.front() != '"' || line.back() != '"')
          fuzz::Fault("a line of CURFILE.DTA is not three quoted fields " + at, line);
      }
    }

    const std::string settings = fuzz::ReadData(*env_, "PREVDATA");
    if (!fuzz::WellFormedTextFile(settings, lines) || lines != 1 ||
        ItemCount(Lines(settings)[0]) != 10)
      fuzz::Fault("PREVDATA is not one line of ten items " + at, settings);

    for (std::string_view name : kHistoryFiles) {
      const std::optional<std::string> bytes = env_->Get(fuzz::DataPath(name));
      if (bytes && !fuzz::WellFormedTextFile(*bytes, lines))
        fuzz::Fault(std::string(name) + " is not a text file as the program writes it " + at,
                    *bytes);
    }

    std::vector<std::string> directories = {std::string(fuzz::kDataDirectory)};
    for (char drive : kDrives) directories.push_back(fuzz::DataPath(std::string(1, drive)));
    for (const std::string& directory : directories) {
      for (const std::string& name : env_->Names(directory)) {
        const std::string path = directory + "/" + name;
        if (name.starts_with(console::env::kTemporaryPrefix))
          fuzz::Fault("a temporary file is left " + at, path);
        if (name == "BACKREVW.DTA" || name == "HVR.DTA") {
          const std::size_t size = env_->Get(path).value_or("").size();
          if (size % console::dos::kRecordSize != 0)
            fuzz::Fault("a record file is not whole records " + at, path);
        }
      }
    }
  }

  Options options_;
  KeyMix keys_;
  std::unique_ptr<console::env::MemoryEnv> env_;
  std::uint64_t delivered_ = 0;
  std::uint64_t starts_ = 0;
  std::uint64_t checks_ = 0;
  std::map<int, std::uint64_t> functions_;
  std::map<std::string, std::uint64_t> endings_;
  int running_ = 0;  // the menu function started by the last key at the menu (0: none)
};

}  // namespace

int main(int argc, char** argv) {
  Soak soak(ParseOptions(argc, argv));
  return soak.Run();
}
