// The journal file: a title line, then one record for each change, each with its own checksum, so
// that a record torn by a crash (whose change was never begun) is told from a whole one.
//
//   C|R|M LENGTH OFFSET PLACE DEVICE INODE NAME-SIZE BYTES-SIZE CHECKSUM\n NAME BYTES \n
//
// NAME is the file's DOS name as the program wrote it; PLACE says which directory it was in: 0
// the data directory (or, for a name with a drive, that drive's folder inside it), 1 a drive
// directory elsewhere, whose identity DEVICE and INODE are (they are noted for every record).
#include "console/dos/journal.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>
#include <map>
#include <vector>

#include "console/dos/disk.h"
#include "console/dos/dos_names.h"
#include "console/dos/file_calls.h"
#include "console/dos/locks.h"
#include "console/env/atomic_file.h"
#include "console/pc/cp437.h"
#include "console/pc/errors.h"
#include "console/pc/machine.h"

namespace console::dos {
namespace {

constexpr std::string_view kTitle = "kolvandra journal 2: undone by the next start\n";
// No path a file system takes is longer: a longer name is no name at all.
constexpr std::size_t kLongestName = 4096;

enum class Place : std::uint64_t { kInside = 0, kElsewhere = 1 };

// A change as the journal holds it.
struct Record {
  Undo undo;
  Place place = Place::kInside;
  std::uint64_t device = 0, inode = 0;  // of the directory the name was in
};

}  // namespace

struct JournalState {
  env::Env::Handle handle = -1;
  bool made = false;          // the journal file is there (and not removed yet)
  std::int64_t size = 0;      // of the journal file as written
  bool name_flushed = false;  // its directory flushed since it was made
  // The changes in their order, each with the directory its file was in.
  std::vector<std::pair<Undo, std::string>> changes;
};

namespace {

std::string JournalPath() { return machine().data_directory() + "/" + std::string(kJournalName); }

std::uint64_t Checksum(std::string_view head, std::string_view name, std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (std::string_view part : {head, name, bytes}) {
    for (unsigned char c : part) hash = (hash ^ c) * 1099511628211ull;
  }
  return hash;
}

std::string Head(const Record& record) {
  const Undo& undo = record.undo;
  std::string head(1, static_cast<char>(undo.kind));
  for (std::uint64_t n :
       {static_cast<std::uint64_t>(undo.length), static_cast<std::uint64_t>(undo.offset),
        static_cast<std::uint64_t>(record.place), record.device, record.inode,
        static_cast<std::uint64_t>(undo.name.size()),
        static_cast<std::uint64_t>(undo.bytes.size())})
    head += " " + std::to_string(n);
  return head;
}

std::string Encode(const Record& record) {
  const std::string head = Head(record);
  return head + " " + std::to_string(Checksum(head, record.undo.name, record.undo.bytes)) + "\n" +
         record.undo.name + record.undo.bytes + "\n";
}

// The directory a change's file is in, as noted: a name with a drive is in the drive's
// directory, which is elsewhere when the run names one for it.
Place PlaceOf(std::string_view name) {
  char drive = 0;
  std::string_view base;
  if (!ParseDosName(name, drive, base) || drive == 0) return Place::kInside;
  return disk().drive_directories[static_cast<std::size_t>(drive - 'A')].empty()
             ? Place::kInside
             : Place::kElsewhere;
}

// What a journal file holds: its whole records, and whether a last one was torn as the crash cut
// its writing short; or why it is no journal the program wrote.
struct Decoded {
  std::vector<Record> records;
  bool torn = false;
  std::string problem;
};

bool AllZero(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\0'; });
}

// What a head line may begin as: a record's kind, then digits and blanks.
bool HeadPrefix(std::string_view text) {
  if (text.empty()) return true;
  if (text[0] != 'C' && text[0] != 'R' && text[0] != 'M') return false;
  return text.size() < 200 && text.find_first_not_of(" 0123456789", 1) == std::string_view::npos;
}

// The numbers of a head line after its kind: blank and digits each, no sign, in range.
bool Numbers(std::string_view text, std::uint64_t* numbers, int count) {
  const char* at = text.data();
  const char* end = at + text.size();
  for (int i = 0; i < count; ++i) {
    if (at == end || *at != ' ' || at + 1 == end || at[1] < '0' || at[1] > '9') return false;
    const auto [stop, error] = std::from_chars(at + 1, end, numbers[i]);
    if (error != std::errc{}) return false;
    at = stop;
  }
  return at == end;
}

Decoded Decode(std::string_view journal) {
  Decoded decoded;
  if (!journal.starts_with(kTitle)) {
    // A journal is made empty and its title written with its first record.
    if (kTitle.starts_with(journal) || AllZero(journal))
      decoded.torn = !journal.empty();
    else
      decoded.problem = "it is not a journal this version of the program writes";
    return decoded;
  }
  constexpr auto kMaxLength = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  std::size_t at = kTitle.size();
  for (int number = 1; at < journal.size(); ++number) {
    const std::string_view rest = journal.substr(at);
    const std::string damaged = "record " + std::to_string(number) + " is damaged";
    // The last record's writing cut short: its change was never begun.
    if (AllZero(rest)) {
      decoded.torn = true;
      break;
    }
    const std::size_t line_end = rest.find('\n');
    if (line_end == std::string_view::npos) {
      if (HeadPrefix(rest)) {
        decoded.torn = true;
      } else {
        decoded.problem = damaged;
      }
      break;
    }
    const std::string_view line = rest.substr(0, line_end);
    const std::size_t last_blank = line.rfind(' ');
    std::uint64_t n[7];
    std::uint64_t checksum = 0;
    const char kind = line.empty() ? '\0' : line[0];
    if ((kind != 'C' && kind != 'R' && kind != 'M') || last_blank == 0 ||
        last_blank == std::string_view::npos || !Numbers(line.substr(1, last_blank - 1), n, 7) ||
        !Numbers(line.substr(last_blank), &checksum, 1)) {
      decoded.problem = damaged;
      break;
    }
    const std::uint64_t name_size = n[5], bytes_size = n[6];
    if (n[0] > kMaxLength || n[1] > kMaxLength || n[2] > 1 || name_size == 0 ||
        name_size > kLongestName || bytes_size > static_cast<std::uint64_t>(kLargestJournal)) {
      decoded.problem = damaged;
      break;
    }
    const std::size_t body = line_end + 1;
    const std::size_t end = body + name_size + bytes_size;
    if (end >= rest.size()) {  // its name, its bytes or its closing line end are not all there
      decoded.torn = true;
      break;
    }
    Record record{{static_cast<Undo::Kind>(kind), std::string(rest.substr(body, name_size)),
                   static_cast<std::int64_t>(n[0]), static_cast<std::int64_t>(n[1]),
                   std::string(rest.substr(body + name_size, bytes_size))},
                  static_cast<Place>(n[2]),
                  n[3],
                  n[4]};
    if (rest[end] != '\n' ||
        Checksum(line.substr(0, last_blank), record.undo.name, record.undo.bytes) != checksum) {
      // Only the last record can have been torn.
      if (end + 1 == rest.size()) {
        decoded.torn = true;
      } else {
        decoded.problem = damaged;
      }
      break;
    }
    decoded.records.push_back(std::move(record));
    at += end + 1;
  }
  if (!decoded.problem.empty()) decoded.records.clear();
  return decoded;
}

// --- Finding a change's file, as the file layer finds a name: its spelling in any case, and
// through a symbolic link only when the link and all it leads to are the user's own.

// The directory the file is in and its name there, through the links of its entry.
struct Found {
  std::string directory;
  std::string name;
  std::string path() const { return directory + "/" + name; }
};

// 0, or the errno of a look that failed; `foreign` says why the entry may not be followed.
int FindFile(env::Env& env, const std::string& directory, std::string_view base, Found& found,
             std::string& foreign) {
  DiskPath where{directory, std::string(base), "", ""};
  if (const int error = FindEntry(where)) return error == kForeignLinkError ? 0 : error;
  if (const int error = ForeignLink(env, where.path, foreign)) return error;
  std::string target;
  if (const int error = env::ResolveLink(env, where.path, target)) return error;
  found.directory = env::DirectoryOf(target);
  found.name = target.substr(target.rfind('/') + 1);
  return 0;
}

// --- Undoing

// A file written back whole, as a rewrite does it. An existing file keeps its permission bits;
// a file brought back gets those of a new file.
int Restore(env::Env& env, const Found& file, std::string_view bytes) {
  env::FileInfo old;
  const int looked = env.LinkStat(file.path(), old);
  if (looked != 0 && looked != ENOENT) return looked;
  env::AtomicFile restored(env, file.path(), disk().temporary_counter);
  int error = restored.Open(looked == 0 ? std::optional<std::uint32_t>(old.mode) : std::nullopt);
  if (!error) error = restored.Write(bytes);
  return error ? error : restored.Replace();
}

// A file the program may change back: a regular file of the user running it, never a link.
int Changeable(env::Env& env, const env::FileInfo& info) {
  if (info.kind != env::FileKind::kRegular) return EINVAL;
  return info.owner == env.UserId() ? 0 : EPERM;
}

int Apply(env::Env& env, const Undo& undo, const std::string& directory) {
  char drive;
  std::string_view base;
  if (!ParseDosName(undo.name, drive, base)) return EINVAL;
  Found file;
  std::string foreign;
  if (const int error = FindFile(env, directory, base, file, foreign)) return error;
  if (!foreign.empty()) return EPERM;
  switch (undo.kind) {
    case Undo::Kind::kCut: {
      env::Env::Handle handle = -1;
      env::FileInfo info;
      if (const int error =
              env.OpenInside(file.directory, file.name, env::Env::OpenMode::kUpdate, handle, &info))
        return error == ENOENT ? 0 : error;  // made by the operation and gone with it
      int error = Changeable(env, info);
      if (!error) error = CutBack(env, handle, undo.length, undo.offset, undo.bytes);
      env.Close(handle);
      return error;
    }
    case Undo::Kind::kRestore:
      return Restore(env, file, undo.bytes);
    case Undo::Kind::kRemove: {
      env::FileInfo info;
      const int looked = env.LinkStat(file.path(), info);
      if (looked == ENOENT) return 0;
      if (looked) return looked;
      if (const int error = Changeable(env, info)) return error;
      const int error = env.RemoveInside(file.directory, file.name);
      if (error && error != ENOENT) return error;
      return env.SyncDirectory(file.directory);
    }
  }
  return EINVAL;
}

// Undoes the changes in reverse order; the name and the error of the first that fails.
int UndoAll(env::Env& env, const std::vector<std::pair<Undo, std::string>>& changes,
            std::string& failed) {
  for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
    if (const int error = Apply(env, it->first, it->second)) {
      char drive;
      std::string_view base = it->first.name;
      ParseDosName(it->first.name, drive, base);
      failed = it->second + "/" + std::string(base);
      return error;
    }
  }
  return 0;
}

int RemoveJournal(env::Env& env) {
  const int error = env.RemoveInside(machine().data_directory(), std::string(kJournalName));
  if (error && error != ENOENT) return error;
  return env.SyncDirectory(machine().data_directory());
}

// --- Reading a journal found at start

// A journal found: its changes, each with the directory its file is in now, or why it may not
// be undone.
struct Reading {
  bool present = false;
  Decoded decoded;
  std::vector<std::pair<Undo, std::string>> changes;
  std::string problem;  // "": it may be undone
};

// The directory of a record's file as this run finds it, or "" with `problem`.
std::string DirectoryOfRecord(env::Env& env, const Record& record, std::string& problem) {
  char drive;
  std::string_view base;
  ParseDosName(record.undo.name, drive, base);
  const Machine& m = machine();
  if (drive == 0) return m.data_directory();
  if (record.place == Place::kInside) return m.data_directory() + "/" + drive;
  const std::string& directory = disk().drive_directories[static_cast<std::size_t>(drive - 'A')];
  env::FileInfo info;
  if (!directory.empty() && env.Stat(directory, info) == 0 &&
      info.kind == env::FileKind::kDirectory && info.device == record.device &&
      info.inode == record.inode)
    return directory;
  problem = "drive " + std::string(1, drive) +
            ": is not the directory it names (the directory of the drive was changed since)";
  return "";
}

// Whether a record names one of the program's own files.
bool OwnName(std::string_view name, const std::vector<std::string>& own_names) {
  char drive;
  std::string_view base;
  if (!ParseDosName(name, drive, base)) return false;
  return std::any_of(own_names.begin(), own_names.end(), [&](const std::string& own) {
    char own_drive;
    std::string_view own_base;
    return ParseDosName(own, own_drive, own_base) && own_drive == drive &&
           SameDosName(own_base, base);
  });
}

// Reads the journal of the data directory as untrusted input and checks every record against
// the files as they are, in the order they would be undone, changing nothing.
Reading ReadJournal(const std::vector<std::string>& own_names) {
  env::Env& env = TheEnv();
  Reading reading;
  env::Env::Handle handle = -1;
  env::FileInfo info;
  const int opened = env.OpenInside(machine().data_directory(), std::string(kJournalName),
                                    env::Env::OpenMode::kRead, handle, &info);
  if (opened == ENOENT) return reading;
  reading.present = true;
  std::string journal;
  int error = opened;
  if (!error) {
    if (info.kind != env::FileKind::kRegular) {
      reading.problem = "it is not a regular file";
    } else if (info.owner != env.UserId()) {
      reading.problem = "it belongs to user " + std::to_string(info.owner);
    } else if (info.size > kLargestJournal) {
      reading.problem =
          "it holds " + std::to_string(info.size) + " bytes, more than any journal of the program";
    } else {
      error = env.ReadAt(handle, 0, static_cast<std::size_t>(kLargestJournal) + 1, journal);
      if (!error && static_cast<std::int64_t>(journal.size()) > kLargestJournal)
        reading.problem = "it grew past the size of a journal as it was read";
    }
    env.Close(handle);
  }
  if (error == ELOOP) reading.problem = "it is a symbolic link";
  if (error && reading.problem.empty())
    reading.problem = "it cannot be read: " + env.ErrorText(error);
  if (!reading.problem.empty()) return reading;

  reading.decoded = Decode(journal);
  if (!reading.decoded.problem.empty()) {
    reading.problem = reading.decoded.problem;
    return reading;
  }
  // The files as the undoing would leave them, record by record from the last.
  struct Seen {
    bool exists = false;
    std::int64_t size = 0;
  };
  std::map<std::string, Seen> files;
  const std::vector<Record>& records = reading.decoded.records;
  reading.changes.resize(records.size());
  for (std::size_t i = records.size(); i-- > 0;) {
    const Record& record = records[i];
    const Undo& undo = record.undo;
    const std::string named = "record " + std::to_string(i + 1) + " ";
    if (!OwnName(undo.name, own_names)) {
      reading.problem = named + "names " + VisibleText(undo.name) +
                        ", which is not one of the program's own files";
      return reading;
    }
    std::string problem;
    const std::string directory = DirectoryOfRecord(env, record, problem);
    if (directory.empty()) {
      reading.problem = named + "names " + undo.name + ", but " + problem;
      return reading;
    }
    char drive;
    std::string_view base;
    ParseDosName(undo.name, drive, base);
    Found file;
    std::string foreign;
    if (const int found = FindFile(env, directory, base, file, foreign);
        found || !foreign.empty()) {
      reading.problem =
          named + "names " + undo.name + ": " + (found ? env.ErrorText(found) : foreign);
      return reading;
    }
    auto [seen, first] = files.try_emplace(file.path());
    if (first) {
      env::FileInfo now;
      const int looked = env.LinkStat(file.path(), now);
      if (looked != 0 && looked != ENOENT) {
        reading.problem = named + "names " + file.path() + ": " + env.ErrorText(looked);
        return reading;
      }
      if (looked == 0 && Changeable(env, now) != 0) {
        reading.problem = named + "names " + file.path() + ", which is not a regular file of " +
                          "the user running the program";
        return reading;
      }
      seen->second = {looked == 0, now.size};
    }
    Seen& state = seen->second;
    switch (undo.kind) {
      case Undo::Kind::kCut:
        if (undo.offset + static_cast<std::int64_t>(undo.bytes.size()) > undo.length) {
          reading.problem = named + "puts bytes back past the length it cuts " + undo.name + " to";
          return reading;
        }
        if (!state.exists) break;  // made by the operation and gone with it
        if (undo.length > state.size) {
          reading.problem = named + "would grow " + undo.name + " from " +
                            std::to_string(state.size) + " to " + std::to_string(undo.length) +
                            " bytes: undoing a change never does";
          return reading;
        }
        state.size = undo.length;
        break;
      case Undo::Kind::kRestore:
        state = {true, static_cast<std::int64_t>(undo.bytes.size())};
        break;
      case Undo::Kind::kRemove:
        state = {false, 0};
        break;
    }
    reading.changes[i] = {undo, directory};
  }
  return reading;
}

std::string Refusal(const std::string& why) {
  return JournalPath() + ": " + why +
         ": nothing undone, every file left as it is (remove the journal to start without "
         "undoing the operation it holds)";
}

}  // namespace

Journal::Journal() {
  Disk& d = disk();
  if (d.journal != nullptr) return;
  state_ = std::make_unique<JournalState>();
  d.journal = state_.get();
}

Journal::~Journal() {
  if (state_ == nullptr) return;
  env::Env& env = TheEnv();
  if (state_->handle >= 0) env.Close(state_->handle);
  std::string failed;
  if (state_->made && UndoAll(env, state_->changes, failed) == 0) RemoveJournal(env);
  disk().journal = nullptr;
}

void Journal::Commit() {
  if (state_ == nullptr || !state_->made) return;
  env::Env& env = TheEnv();
  env.Close(state_->handle);
  state_->handle = -1;
  const bool removed = Attempt(kJournalName, true, [&] {
    const int error = env.RemoveInside(machine().data_directory(), std::string(kJournalName));
    return error == ENOENT ? 0 : error;
  });
  if (!removed) return;
  state_->made = false;
  state_->changes.clear();
  FlushDirectoryOf(kJournalName, JournalPath());
}

bool InJournal() { return disk().journal != nullptr; }

bool NoteChange(Undo undo) {
  JournalState& state = *disk().journal;
  env::Env& env = TheEnv();
  const std::string& data_directory = machine().data_directory();
  char drive = 0;
  std::string_view base;
  ParseDosName(undo.name, drive, base);
  const std::string directory = drive ? DriveDirectory(drive) : data_directory;
  Record record{undo, PlaceOf(undo.name)};
  const bool looked = Attempt(undo.name, false, [&] {
    env::FileInfo info;
    const int error = env.Stat(directory, info);
    record.device = info.device;
    record.inode = info.inode;
    return error;
  });
  if (!looked) return false;
  const std::string bytes = (state.size == 0 ? std::string(kTitle) : "") + Encode(record);
  if (state.size + static_cast<std::int64_t>(bytes.size()) > kLargestJournal) {
    Fail(kDeviceIoError, undo.name, "the change is too large to be undone after a crash");
    return false;
  }
  if (state.handle < 0) {
    // Never through a link or over a file put there: the journal is new, and the user's alone.
    const bool opened = Attempt(undo.name, true, [&] {
      return env.OpenInside(data_directory, std::string(kJournalName),
                            env::Env::OpenMode::kCreatePrivate, state.handle);
    });
    if (!opened) return false;
    state.made = true;
    state.size = 0;
  }
  const bool noted = Attempt(undo.name, true, [&] {
    int error = env.WriteAt(state.handle, state.size, bytes);
    if (!error) error = env.Sync(state.handle);
    if (!error && !state.name_flushed) error = env.SyncDirectory(data_directory);
    return error;
  });
  if (!noted) return false;
  state.name_flushed = true;
  state.size += static_cast<std::int64_t>(bytes.size());
  state.changes.emplace_back(std::move(undo), directory);
  return true;
}

// Here bytes is empty when the change lay wholly past the old end. With length 600 and a record at
// 512, the 88 bytes written over go back and end at 600.
int CutBack(env::Env& env, env::Env::Handle handle, std::int64_t length, std::int64_t offset,
            std::string_view bytes) {
  int error = env.Truncate(handle, length);
  if (!error && !bytes.empty()) error = env.WriteAt(handle, offset, bytes);
  return error ? error : env.Sync(handle);
}

Recovery RecoverJournal(const std::vector<std::string>& own_names) {
  env::Env& env = TheEnv();
  const Reading reading = ReadJournal(own_names);
  if (!reading.present) return {};
  if (!reading.problem.empty()) return {true, Refusal(reading.problem)};
  // Every directory it changes is this run's, however it is named.
  for (const auto& [undo, directory] : reading.changes) {
    if (directory == machine().data_directory()) continue;
    const std::string refused = LockDirectory(directory, "the directory " + directory);
    if (!refused.empty()) return {true, Refusal(refused)};
  }
  std::string failed = JournalPath();
  int error = UndoAll(env, reading.changes, failed);
  if (!error) error = RemoveJournal(env);
  if (error) {
    return {true, "cannot undo the operation cut short that " + JournalPath() +
                      " holds: " + failed + ": " + env.ErrorText(error)};
  }
  if (!reading.decoded.torn) return {};
  return {false, JournalPath() + ": its last record was cut short as it was written (its change " +
                     "was never made); the " + std::to_string(reading.changes.size()) +
                     " changes before it were undone"};
}

std::optional<std::string> InspectJournal(const std::vector<std::string>& own_names) {
  const Reading reading = ReadJournal(own_names);
  if (!reading.present) return std::nullopt;
  return reading.problem;
}

bool JournalLeft() {
  env::FileInfo info;
  return TheEnv().LinkStat(JournalPath(), info) != ENOENT;
}

}  // namespace console::dos
