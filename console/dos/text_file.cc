// Text files on the host's file system: read as a stream, rewritten whole or not at all, appended
// in one write at the close.
#include "console/dos/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "console/dos/disk.h"
#include "console/dos/dos_names.h"
#include "console/dos/file_calls.h"
#include "console/dos/files.h"
#include "console/dos/journal.h"
#include "console/env/atomic_file.h"
#include "console/pc/errors.h"
#include "console/pc/machine.h"
#include "console/pc/numbers.h"

namespace console::dos {
namespace {

// The 128-byte blocks an append finds its end mark in.
constexpr std::size_t kBlockSize = 128;
// How much of a text file is read at a time.
constexpr std::size_t kReadChunk = 4096;
// The PC's longest item: an item ends after this many characters.
constexpr std::size_t kMaxItem = 255;

}  // namespace

struct TextFile::Impl {
  std::string name;  // as the program wrote it
  DiskPath where;
  Mode mode = Mode::kInput;
  bool open = false;
  int exceptions_at_open = 0;
  env::Env::Handle handle = -1;

  // Input: a window of the file, read as the items need it, up to its first 0x1A.
  std::string window;
  std::int64_t window_offset = 0;  // where window[0] is in the file
  std::size_t position = 0;        // the next byte, in the window
  bool at_end = false;             // nothing of the file is beyond the window

  // Output and append.
  std::string target;  // output: the file replaced, where the entry's links lead
  std::unique_ptr<env::AtomicFile> output;  // output: the new file, which takes its place
  bool replaces = false;                    // output: there is an old file
  std::int64_t offset = 0;                  // append: where the next byte goes
  bool broken = false;                      // output: a line was lost, so the old file must stay
  std::int64_t size = 0;       // append: the file's length, and its bytes from `offset` on
  std::string tail;            //   (the end mark and what follows it), for undoing the append
  bool end_last_line = false;  // append: the file's last line has no CR LF yet
  std::string appended;        // append: the new lines, written with the end mark at the close

  void OpenInput();
  void OpenOutput();
  void OpenAppend();
  void Abandon();
  bool WriteOrGiveUp(std::string_view bytes);
  bool NoteRewrite();
  void CloseAppend();
  bool Fill();
  int Peek();
  bool ReadItem(std::string& item);
  bool ReadLine(std::string& line);
};

void TextFile::Impl::OpenInput() {
  if (!OpenAnyCase(name, where, env::Env::OpenMode::kRead, handle)) return;
  open = true;
}

// Reads the next chunk into the window; false at the end of the data (the end of the file or a
// 0x1A). A read that fails and is given up ends the data there.
bool TextFile::Impl::Fill() {
  if (at_end) return false;
  // Drop what was read already: the window never holds more than an item and a chunk.
  window_offset += static_cast<std::int64_t>(position);
  window.erase(0, position);
  position = 0;
  std::string chunk;
  if (!Attempt(name, false, [&] {
        return TheEnv().ReadAt(handle, window_offset + static_cast<std::int64_t>(window.size()),
                               kReadChunk, chunk);
      })) {
    at_end = true;
    return false;
  }
  const std::size_t mark = chunk.find(kEndOfFile);
  if (mark != std::string::npos) {
    chunk.resize(mark);
    at_end = true;
  } else if (chunk.empty()) {
    at_end = true;
  }
  window += chunk;
  return !chunk.empty();
}

// The next byte without taking it, or -1 at the end of the data.
int TextFile::Impl::Peek() {
  while (position >= window.size()) {
    if (!Fill()) return -1;
  }
  return static_cast<unsigned char>(window[position]);
}

// The new file is made beside the one it replaces, so that a rename puts it in place: a symbolic
// link stays a link and its target is replaced (a dangling link's target is created). It gets
// the old file's permission bits; a new file gets 0666 under the umask.
void TextFile::Impl::OpenOutput() {
  env::Env& env = TheEnv();
  env::FileInfo old;
  const bool found = Attempt(name, true, [&] {
    EntryStat seen;
    if (const int error = FindEntry(where, &seen)) return error;
    if (const int error = ResolveLink(env, where.path, target)) return error;
    if (target != where.path) seen.error = env.Stat(target, seen.info);  // where a link leads
    old = seen.info;
    replaces = seen.error == 0;
    return seen.error == ENOENT ? 0 : seen.error;
  });
  if (!found) return;
  if (replaces && old.kind != env::FileKind::kRegular) {
    Fail(kDeviceIoError, name, target + " is not a regular file");
    return;
  }
  output = std::make_unique<env::AtomicFile>(env, target, disk().temporary_counter);
  const bool made = Attempt(name, true, [&] {
    return output->Open(replaces ? std::optional<std::uint32_t>(old.mode) : std::nullopt);
  });
  if (!made) return Abandon();
  open = true;
}

void TextFile::Impl::OpenAppend() {
  env::Env& env = TheEnv();
  if (!OpenAnyCase(name, where, env::Env::OpenMode::kReadWrite, handle)) return;
  std::int64_t size = 0;
  std::string block;
  const bool measured = Attempt(name, false, [&] {
    int error = env.Size(handle, size);
    if (error || size == 0) return error;
    const std::int64_t start = (size - 1) / kBlockSize * kBlockSize;
    if ((error = env.ReadAt(handle, start, kBlockSize, block))) return error;
    const std::size_t mark = block.find(kEndOfFile);
    offset = mark == std::string::npos ? size : start + static_cast<std::int64_t>(mark);
    this->size = std::min(size, start + static_cast<std::int64_t>(block.size()));
    tail = block.substr(static_cast<std::size_t>(std::min(this->size, offset) - start));
    // What comes before the new lines must end its line, or the first new line would join it.
    // The two bytes before it are in the block unless it is within two bytes of the block's
    // start (or the file was cut short since it was measured).
    std::string last;
    const std::int64_t in_block = offset - start;
    if (in_block >= 2 && in_block <= static_cast<std::int64_t>(block.size())) {
      last = block.substr(static_cast<std::size_t>(in_block - 2), 2);
    } else if (offset > 0 &&
               (error = env.ReadAt(handle, std::max<std::int64_t>(offset - 2, 0), 2, last))) {
      return error;
    }
    end_last_line = offset > 0 && last != "\r\n";
    return 0;
  });
  if (!measured) {
    env.Close(handle);
    handle = -1;
    return;
  }
  open = true;
}

// Output: the old file stays as it was and the temporary file goes. Append: the file stays as
// it was.
void TextFile::Impl::Abandon() {
  TheEnv().Close(handle);
  handle = -1;
  output.reset();
  open = false;
}

// Writes at `offset`; false when the handler gave up (the bytes are lost). An append that fails
// (a disk that filled up during it wrote a part) is undone before the handler hears of it: the
// file is cut back to its length and its end mark put back.
bool TextFile::Impl::WriteOrGiveUp(std::string_view bytes) {
  env::Env& env = TheEnv();
  return Attempt(name, true, [&] {
    ++disk().write_generation;
    if (output) return output->Write(bytes);
    const int error = env.WriteAt(handle, offset, bytes);
    if (!error) {
      offset += static_cast<std::int64_t>(bytes.size());
    } else if (mode == Mode::kAppend) {
      CutBack(env, handle, size, offset, tail);
    }
    return error;
  });
}

// In an operation of several files, a rewrite first notes the old file (or that there was none),
// so that the operation can be undone; false when the handler gave up.
bool TextFile::Impl::NoteRewrite() {
  Undo undo{Undo::Kind::kRemove, name, 0, 0, {}};
  if (replaces) {
    undo.kind = Undo::Kind::kRestore;
    if (!Attempt(name, false, [&] { return ReadWholeFile(TheEnv(), target, undo.bytes); }))
      return false;
  }
  return NoteChange(std::move(undo));
}

// The new lines and the end mark in one write where the old mark stood, the file cut after them
// and flushed: an operation of its own unless one is open.
void TextFile::Impl::CloseAppend() {
  env::Env& env = TheEnv();
  Journal append;
  const bool written = NoteChange({Undo::Kind::kCut, name, size, offset, tail}) &&
                       WriteOrGiveUp(appended + kEndOfFile);
  // Bytes after the old end mark in its block were never data; the file ends at the new mark.
  const bool flushed = written && Attempt(name, true, [&] {
                         const int error = env.Truncate(handle, offset);
                         return error ? error : env.Sync(handle);
                       });
  env.Close(handle);
  handle = -1;
  open = false;
  if (flushed) append.Commit();
}

// One item: blanks and line ends before it skipped; a quoted item is the text between the
// quotes and the rest up to the separator is dropped; any other item ends at a comma or line end
// with its trailing blanks dropped. The separator (a comma, or CR, CR LF or LF) is taken too. An
// item ends after 255 characters as well, and the next one starts there.
bool TextFile::Impl::ReadItem(std::string& item) {
  item.clear();
  if (!open || mode != Mode::kInput) {
    Fail(kBadFileNumber, name);
    return false;
  }
  auto is_separator = [](int c) { return c == ',' || c == '\r' || c == '\n'; };
  int c = Peek();
  while (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
    ++position;
    c = Peek();
  }
  if (c < 0) {
    Fail(kInputPastEnd, name);
    return false;
  }
  if (c == '"') {
    ++position;
    while ((c = Peek()) >= 0 && c != '"' && item.size() < kMaxItem) {
      item.push_back(static_cast<char>(c));
      ++position;
    }
    if (c == '"') {
      ++position;
      while ((c = Peek()) >= 0 && !is_separator(c)) ++position;
    } else if (c >= 0) {
      return true;  // cut after 255 characters
    }
  } else {
    while ((c = Peek()) >= 0 && !is_separator(c) && item.size() < kMaxItem) {
      item.push_back(static_cast<char>(c));
      ++position;
    }
    const std::size_t last = item.find_last_not_of(" \t");
    item.resize(last == std::string::npos ? 0 : last + 1);
    if (c >= 0 && !is_separator(c)) return true;  // cut after 255 characters
  }
  if (c == ',' || c == '\n') {
    ++position;
  } else if (c == '\r') {
    ++position;
    if (Peek() == '\n') ++position;
  }
  return true;
}

bool TextFile::Impl::ReadLine(std::string& line) {
  line.clear();
  if (!open || mode != Mode::kInput) {
    Fail(kBadFileNumber, name);
    return false;
  }
  int c = Peek();
  if (c < 0) {
    Fail(kInputPastEnd, name);
    return false;
  }
  while ((c = Peek()) >= 0 && c != '\r' && c != '\n' && line.size() < kMaxItem) {
    line.push_back(static_cast<char>(c));
    ++position;
  }
  if (c == '\r') {
    ++position;
    if (Peek() == '\n') ++position;
  } else if (c == '\n') {
    ++position;
  }
  return true;
}

TextFile::TextFile(std::string_view name, Mode mode) : impl_(std::make_unique<Impl>()) {
  impl_->name = std::string(name);
  impl_->mode = mode;
  impl_->exceptions_at_open = std::uncaught_exceptions();
  // Input and append open through OpenAnyCase, which looks at a link as it opens it; a rewrite
  // follows the entry's links itself.
  if (!ResolveName(name, impl_->where, /*links_at_open=*/mode != Mode::kOutput)) return;
  switch (mode) {
    case Mode::kInput:
      impl_->OpenInput();
      break;
    case Mode::kOutput:
      impl_->OpenOutput();
      break;
    case Mode::kAppend:
      impl_->OpenAppend();
      break;
  }
}

TextFile::~TextFile() noexcept(false) {
  Impl& f = *impl_;
  if (!f.open) return;
  // An input file's close reports nothing, so it is closed as usual even while unwinding.
  if (std::uncaught_exceptions() == f.exceptions_at_open || f.mode == Mode::kInput) {
    Close();
    return;
  }
  // The program is ending through a failure: nothing may be reported any more. A half-written
  // output file is dropped, and so is an append not yet made (one that failed was undone).
  f.Abandon();
}

bool TextFile::IsOpen() const { return impl_->open; }

bool TextFile::Eof() {
  if (!impl_->open) {
    Fail(kBadFileNumber, impl_->name);
    return true;
  }
  if (impl_->mode != Mode::kInput) return true;
  return impl_->Peek() < 0;
}

std::string TextFile::ReadText() {
  std::string item;
  impl_->ReadItem(item);
  return item;
}

std::string TextFile::ReadLine() {
  std::string line;
  impl_->ReadLine(line);
  return line;
}

double TextFile::ReadNumber() {
  std::string item;
  if (!impl_->ReadItem(item)) return 0;
  return Val(item);
}

void TextFile::WriteItems(std::initializer_list<PrintItem> items) {
  Impl& f = *impl_;
  if (!f.open || f.mode == Mode::kInput) {
    Fail(kBadFileNumber, f.name);
    return;
  }
  std::string line;
  if (f.end_last_line) line = "\r\n";
  bool first = true;
  for (const PrintItem& item : items) {
    if (!first) line += ',';
    first = false;
    switch (item.kind()) {
      case PrintItem::Kind::kText:
        line += '"';
        line += item.text();
        line += '"';
        break;
      case PrintItem::Kind::kInteger:
        line += FileForm(item.integer());
        break;
      case PrintItem::Kind::kSingle:
        line += FileForm(item.single());
        break;
      default:
        std::abort();  // WRITE# takes texts and numbers only: a fault of the program
    }
  }
  line += "\r\n";
  f.end_last_line = false;
  // An append's lines go to the file with its end mark in one write: the lines of one append are
  // all there or none, and the mark is never missing after them.
  if (f.mode == Mode::kAppend) {
    f.appended += line;
    return;
  }
  if (f.broken) return;  // the file will not replace the old one anyway
  if (!f.WriteOrGiveUp(line)) f.broken = true;
}

void TextFile::Close() {
  Impl& f = *impl_;
  if (!f.open) return;
  env::Env& env = TheEnv();
  if (f.mode == Mode::kInput) {
    env.Close(f.handle);
    f.handle = -1;
    f.open = false;
    return;
  }
  if (f.mode == Mode::kAppend) return f.CloseAppend();
  // Output: end mark, flush, then the new file takes the old one's place in one step.
  if (f.broken || !f.WriteOrGiveUp(std::string_view(&kEndOfFile, 1))) return f.Abandon();
  if (!Attempt(f.name, true, [&] { return f.output->Flush(); })) return f.Abandon();
  if (InJournal() && !f.NoteRewrite()) return f.Abandon();
  Attempt(f.name, true, [&] {
    ++disk().write_generation;
    return f.output->Replace();
  });
  f.Abandon();
}

}  // namespace console::dos
