// The journal a start finds, any bytes: whatever it holds, recovery changes nothing but the
// program's own files in the data directory (and its drive folder A), and a refusal changes
// nothing at all and says why.
//
// The first byte chooses the form of the rest: the journal's bytes as they are, or records written
// as the program writes them (so that their checksums hold), one a line of the rest:
//   KIND LENGTH OFFSET PLACE NAME BYTES...
// with the bytes up to the line's end.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/settings.h"
#include "console/dos/journal.h"
#include "console/env/memory_env.h"
#include "console/pc/cp437.h"
#include "tests/fuzz/harness.h"

namespace {

std::string Encoded(std::string_view text) {
  std::string journal = "kolvandra journal 2: undone by the next start\n";
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string kind, name;
    std::uint64_t length = 0, offset = 0, place = 0;
    fields >> kind >> length >> offset >> place >> name;
    if (fields.fail() || kind.empty()) continue;
    std::string bytes;
    std::getline(fields, bytes);
    const std::string head = kind.substr(0, 1) + " " + std::to_string(length) + " " +
                             std::to_string(offset) + " " + std::to_string(place) + " 0 0 " +
                             std::to_string(name.size()) + " " + std::to_string(bytes.size());
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::string& part : {head, name, bytes}) {
      for (unsigned char c : part) hash = (hash ^ c) * 1099511628211ull;
    }
    journal += head + " " + std::to_string(hash) + "\n" + name + bytes + "\n";
  }
  return journal;
}

using Files = std::map<std::string, std::optional<std::string>>;

Files FilesIn(const console::env::MemoryEnv& env, const std::vector<std::string>& directories) {
  Files files;
  for (const std::string& directory : directories) {
    for (const std::string& name : env.Names(directory))
      files[directory + "/" + name] = env.Get(directory + "/" + name);
  }
  return files;
}

bool OwnFile(const std::string& path, const std::vector<std::string>& own) {
  const std::string name = console::AsciiUpper(path.substr(path.rfind('/') + 1));
  for (const std::string& own_name : own) {
    const std::string base =
        own_name.size() > 2 && own_name[1] == ':' ? own_name.substr(2) : own_name;
    if (name == base) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string journal = (data[0] & 1) ? std::string(rest) : Encoded(rest);
  auto env = fuzz::InstalledEnv();
  fuzz::WriteData(*env, "MONTHCUR", ".5\r\n1\r\n\x1A");
  fuzz::WriteData(*env, "NOTES.TXT", "the user's");
  env->Put("/data/A/BACKREVW.DTA", std::string(512, 'r'));
  env->Put("/outside/x", "not the program's");
  fuzz::WriteData(*env, std::string(console::dos::kJournalName), journal);
  std::vector<std::string> own(std::begin(common::kOwnFiles), std::end(common::kOwnFiles));
  own.insert(own.end(), {"BACKREVW.DTA", "A:BACKREVW.DTA"});
  const std::vector<std::string> places = {"/", "/data", "/data/A", "/outside"};
  const Files before = FilesIn(*env, places);

  fuzz::Process process(*env);
  const std::optional<std::string> inspected = console::dos::InspectJournal(own);
  const console::dos::Recovery recovery = console::dos::RecoverJournal(own);
  const Files after = FilesIn(*env, places);

  fuzz::Require(inspected.has_value(), "a journal was not seen");
  if (recovery.refused) {
    fuzz::Require(!recovery.line.empty(), "a refusal says nothing");
    fuzz::Require(after == before, "a refused journal changed a file");
    return 0;
  }
  fuzz::Require(inspected->empty(), "a journal --check refuses was undone");
  for (const auto& [path, bytes] : after) {
    if (path.ends_with(console::dos::kJournalName)) fuzz::Fault("the journal stayed");
    const auto was = before.find(path);
    const bool same = was != before.end() && was->second == bytes;
    if (!same && !OwnFile(path, own)) fuzz::Fault("a file not the program's changed", path);
  }
  for (const auto& [path, bytes] : before) {
    if (!after.contains(path) && !OwnFile(path, own) && !path.ends_with(console::dos::kJournalName))
      fuzz::Fault("a file not the program's was removed", path);
  }
  return 0;
}
