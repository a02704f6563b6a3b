// The journal file: a title line, then one record for each change, each with its own checksum, so
// that a record torn by a crash (whose change was never begun) is told from a whole one.
//
//   C|R|M LENGTH OFFSET PATH-SIZE BYTES-SIZE CHECKSUM\n PATH BYTES \n
#include "console/dos/journal.h"

#include <cerrno>
#include <charconv>
#include <vector>

#include "console/dos/file_calls.h"
#include "console/pc/machine.h"

namespace console::dos {

// Belongs to the outermost Journal; machine().journal points to it while that one lives. The
// journal file is made by the first NoteChange, so an operation without changes writes nothing.
struct JournalState {
  env::Env::Handle handle = -1;
  bool made = false;          // the journal file is there (and not removed yet)
  std::int64_t size = 0;      // of the journal file as written
  bool name_flushed = false;  // its directory flushed since it was made
  std::vector<Undo> undos;    // in the order of the changes
};

namespace {

// Decode wants this text exactly; a journal with another title yields no records, and
// RecoverJournal then removes it with nothing undone.
constexpr std::string_view kTitle = "kolvandra journal 1: undone by the next start\n";

std::string JournalPath() { return machine().data_directory + "/" + std::string(kJournalName); }

std::uint64_t Checksum(std::string_view head, std::string_view path, std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (std::string_view part : {head, path, bytes}) {
    for (unsigned char c : part) hash = (hash ^ c) * 1099511628211ull;
  }
  return hash;
}

// Cutting /d/A.DAT back to 512 with 256 bytes put back at 256 gives "C 512 256 8 256".
std::string Head(const Undo& undo) {
  return std::string(1, static_cast<char>(undo.kind)) + " " + std::to_string(undo.length) + " " +
         std::to_string(undo.offset) + " " + std::to_string(undo.path.size()) + " " +
         std::to_string(undo.bytes.size());
}

std::string Encode(const Undo& undo) {
  const std::string head = Head(undo);
  return head + " " + std::to_string(Checksum(head, undo.path, undo.bytes)) + "\n" + undo.path +
         undo.bytes + "\n";
}

// The numbers of a record's first line, in order; false when it is not one.
bool Numbers(std::string_view text, std::int64_t* numbers, int count) {
  const char* at = text.data();
  const char* end = at + text.size();
  for (int i = 0; i < count; ++i) {
    if (at == end || *at != ' ') return false;
    const auto [stop, error] = std::from_chars(at + 1, end, numbers[i]);
    if (error != std::errc{} || numbers[i] < 0) return false;
    at = stop;
  }
  return at == end;
}

// The whole records of a journal, up to the first that is not.
std::vector<Undo> Decode(std::string_view journal) {
  std::vector<Undo> undos;
  if (!journal.starts_with(kTitle)) return undos;
  std::size_t at = kTitle.size();
  for (;;) {
    const std::size_t line_end = journal.find('\n', at);
    if (line_end == std::string_view::npos || line_end == at) break;
    const std::string_view line = journal.substr(at, line_end - at);
    const char kind = line[0];
    std::int64_t n[4];
    const std::size_t last_blank = line.rfind(' ');
    // For the line "C 512 256 8 256 SUM", Numbers gets " 512 256 8 256": the leading blank stays
    // because each number must follow one.
    if ((kind != 'C' && kind != 'R' && kind != 'M') || last_blank == 0 ||
        !Numbers(line.substr(1, last_blank - 1), n, 4))
      break;
    std::uint64_t checksum = 0;
    const auto [stop, error] = std::from_chars(line.data() + last_blank + 1, line.end(), checksum);
    if (error != std::errc{} || stop != line.end()) break;
    // The path, the bytes and the closing line end are all there.
    const std::size_t body = line_end + 1, rest = journal.size() - body;
    const auto path_size = static_cast<std::size_t>(n[2]);
    const auto bytes_size = static_cast<std::size_t>(n[3]);
    // One byte must remain for the closing line end: sizes 8 and 256 need a rest of at least 265.
    // Subtracting rather than adding keeps huge sizes from overflowing.
    if (path_size >= rest || bytes_size >= rest - path_size ||
        journal[body + path_size + bytes_size] != '\n')
      break;
    Undo undo{static_cast<Undo::Kind>(kind), std::string(journal.substr(body, path_size)), n[0],
              n[1], std::string(journal.substr(body + path_size, bytes_size))};
    if (Checksum(line.substr(0, last_blank), undo.path, undo.bytes) != checksum) break;
    undos.push_back(std::move(undo));
    at = body + path_size + bytes_size + 1;
  }
  return undos;
}

// A file written back whole, as a rewrite does it: a temporary beside it, flushed, renamed.
int Restore(env::Env& env, const Undo& undo) {
  const std::string directory = env::DirectoryOf(undo.path);
  const std::string name = undo.path.substr(undo.path.rfind('/') + 1);
  std::string temporary;
  env::Env::Handle handle = -1;
  int error;
  do {
    temporary = TemporaryPath(env, directory, name, ++machine().temporary_counter);
    error = env.Open(temporary, env::Env::OpenMode::kCreateNew, handle);
  } while (error == EEXIST);
  if (error) return error;
  // Mode and bytes are flushed in the temporary before the rename, so the path never names a
  // half-written file. For this kind undo.offset holds the permission bits.
  error = env.SetMode(handle, static_cast<std::uint32_t>(undo.offset));
  if (!error) error = env.WriteAt(handle, 0, undo.bytes);
  if (!error) error = env.Sync(handle);
  env.Close(handle);
  if (!error) error = env.Rename(temporary, undo.path);
  if (error) {
    env.Remove(temporary);
    return error;
  }
  return env.SyncDirectory(directory);
}

// An undo may run twice, when a crash interrupts the undoing and the next start begins again;
// cutting, restoring and removing give the same result the second time.
int Apply(env::Env& env, const Undo& undo) {
  switch (undo.kind) {
    case Undo::Kind::kCut: {
      env::Env::Handle handle = -1;
      if (const int error = env.Open(undo.path, env::Env::OpenMode::kUpdate, handle))
        return error == ENOENT ? 0 : error;  // made by the operation and gone with it
      const int error = CutBack(env, handle, undo.length, undo.offset, undo.bytes);
      env.Close(handle);
      return error;
    }
    case Undo::Kind::kRestore:
      return Restore(env, undo);
    case Undo::Kind::kRemove: {
      const int error = env.Remove(undo.path);
      if (error && error != ENOENT) return error;
      return env.SyncDirectory(env::DirectoryOf(undo.path));
    }
  }
  return EINVAL;
}

// Undoes the changes in reverse order; the path and the error of the first that fails.
int UndoAll(env::Env& env, const std::vector<Undo>& undos, std::string& failed) {
  // A record changed from A to B to C has notes A and B; newest first ends at A, oldest first
  // would leave B.
  for (auto it = undos.rbegin(); it != undos.rend(); ++it) {
    if (const int error = Apply(env, *it)) {
      failed = it->path;
      return error;
    }
  }
  return 0;
}

// Without the directory flush a power loss could bring the journal back, and the next start would
// then undo work done since.
int RemoveJournal(env::Env& env) {
  const std::string path = JournalPath();
  const int error = env.Remove(path);
  if (error && error != ENOENT) return error;
  return env.SyncDirectory(env::DirectoryOf(path));
}

}  // namespace

// A joined Journal keeps state_ null, which makes its Commit and destructor do nothing; the outer
// one decides.
Journal::Journal() {
  Machine& m = machine();
  if (m.journal != nullptr) return;
  state_ = std::make_unique<JournalState>();
  m.journal = state_.get();
}

// After a finished Commit made is false and nothing is undone. If UndoAll fails the journal is
// left in place, since RecoverJournal needs its records.
Journal::~Journal() {
  if (state_ == nullptr) return;
  env::Env& env = TheEnv();
  if (state_->handle >= 0) env.Close(state_->handle);
  std::string failed;
  if (state_->made && UndoAll(env, state_->undos, failed) == 0) RemoveJournal(env);
  machine().journal = nullptr;
}

// The caller flushes its data files first: removing the journal is what makes the changes final,
// and nothing can undo them after that. If the handler gives up, made stays true and the
// destructor undoes the operation.
void Journal::Commit() {
  if (state_ == nullptr || !state_->made) return;
  env::Env& env = TheEnv();
  env.Close(state_->handle);
  state_->handle = -1;
  const std::string path = JournalPath();
  const bool removed = Attempt(kJournalName, true, [&] {
    const int error = env.Remove(path);
    return error == ENOENT ? 0 : error;
  });
  if (!removed) return;
  // Cleared before the directory flush, so a failure reported there does not make the destructor
  // undo changes whose journal is gone.
  state_->made = false;
  state_->undos.clear();
  FlushDirectoryOf(kJournalName, path);
}

bool InJournal() { return machine().journal != nullptr; }

bool NoteChange(std::string_view name, Undo undo) {
  JournalState& state = *machine().journal;
  env::Env& env = TheEnv();
  const std::string path = JournalPath();
  if (state.handle < 0) {
    const bool opened = Attempt(name, true, [&] {
      if (const int error = env.Open(path, env::Env::OpenMode::kReadWrite, state.handle))
        return error;
      // Set as soon as the file exists, so that the destructor removes it even if the truncation
      // fails.
      state.made = true;
      state.size = 0;
      return env.Truncate(state.handle, 0);
    });
    if (!opened) return false;
  }
  const std::string record = (state.size == 0 ? std::string(kTitle) : "") + Encode(undo);
  const bool noted = Attempt(name, true, [&] {
    // A retry writes at the same size, over whatever a failed try left; size and undos move on
    // only after the flush.
    int error = env.WriteAt(state.handle, state.size, record);
    if (!error) error = env.Sync(state.handle);
    if (!error && !state.name_flushed) error = env.SyncDirectory(env::DirectoryOf(path));
    return error;
  });
  if (!noted) return false;
  state.name_flushed = true;
  state.size += static_cast<std::int64_t>(record.size());
  state.undos.push_back(std::move(undo));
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

std::string RecoverJournal() {
  env::Env& env = TheEnv();
  const std::string path = JournalPath();
  std::string journal;
  int error = ReadWholeFile(env, path, journal);
  if (error == ENOENT) return "";
  // A failure to read is blamed on the journal itself; UndoAll replaces this with the data file it
  // could not undo.
  std::string failed = path;
  if (!error) error = UndoAll(env, Decode(journal), failed);
  if (!error) error = RemoveJournal(env);
  if (!error) return "";
  return "cannot undo the operation cut short that " + path + " holds: " + failed + ": " +
         env.ErrorText(error);
}

// An error other than ENOENT counts as a journal left, so true may also mean that it could not be
// looked at.
bool JournalLeft() {
  env::FileInfo info;
  return TheEnv().Stat(JournalPath(), info) != ENOENT;
}

}  // namespace console::dos
