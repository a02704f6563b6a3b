// The PC's disk files on the Unix file system.
//
// Every failure goes to the handler through Fail(); when it asks for a retry the failed system
// call runs again. Failures that a retry cannot change (a bad name, a bad record number, input
// past the end, a file that is not open) are reported once and then given up.
#include "console/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "console/file_io.h"
#include "console/file_names.h"
#include "console/file_system.h"
#include "console/pc/errors.h"
#include "console/pc/machine.h"
#include "console/pc/numbers.h"

namespace console {

namespace {

constexpr std::string_view kTemporaryPrefix = ".kolvandra-tmp-";
// A block of the word search: it reads 40 records for every opening of the file.
constexpr std::int64_t kReadAheadRecords = 40;
constexpr std::size_t kBlockSize = 128;

// Grows with every write of the file layer: a read-ahead block older than the last write may be
// stale and is read again.
std::uint64_t write_generation = 0;

int ErrorNumber(int system_error, bool writing) {
  switch (system_error) {
    case ENOENT:
      return kFileNotFound;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
      return writing ? kWriteProtected : kDeviceIoError;
    default:
      return kDeviceIoError;
  }
}

// Reports a failed system call on the file `name`; true when the handler wants it run again.
// A system error that has no PC number of its own keeps the system's words in the detail.
bool Retry(int system_error, bool writing, std::string_view name) {
  int error = ErrorNumber(system_error, writing);
  std::string detail;
  if (error == kDeviceIoError && system_error != EIO) {
    detail = file_io::ErrorText(system_error);
  }
  return Fail(error, name, std::move(detail)) == Resume::kRetry;
}

}  // namespace

void ClearLeftoverTemporaries() {
  std::vector<std::string> directories = {machine().data_directory};
  for (char drive = 'A'; drive <= 'D'; ++drive) directories.push_back(DriveDirectory(drive));
  for (const std::string& directory : directories) {
    for (const std::string& name : file_io::List(directory)) {
      if (name.starts_with(kTemporaryPrefix)) file_io::RemoveQuietly(directory + "/" + name);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Text files

struct TextFile::Impl {
  std::string name;  // as the program wrote it
  DiskPath where;
  Mode mode = Mode::kInput;
  bool open = false;
  int exceptions_at_open = 0;

  // Input: the file's data up to its first 0x1A.
  std::string data;
  std::size_t position = 0;

  // Output and append.
  int fd = -1;
  std::string target;       // output: the file replaced, where the entry's links lead
  std::string temporary;    // output: the file being written in its place, in its directory
  std::int64_t offset = 0;  // where the next byte goes
  bool broken = false;      // output: a line was lost, so the old file must stay

  void OpenInput();
  void OpenOutput();
  void OpenAppend();
  void Abandon();
  bool WriteOrGiveUp(std::string_view bytes);
  bool ReadItem(std::string& item);
};

void TextFile::Impl::OpenInput() {
  for (;;) {
    int error = OpenAnyCase(where, file_io::OpenMode::kRead, fd);
    if (!error) break;
    if (!Retry(error, false, name)) return;
  }
  for (;;) {
    int error = file_io::ReadAll(fd, data);
    if (!error) break;
    if (!Retry(error, false, name)) {
      file_io::Close(fd);
      fd = -1;
      return;
    }
  }
  file_io::Close(fd);
  fd = -1;
  std::size_t end = data.find(kEndOfFile);
  if (end != std::string::npos) data.resize(end);
  open = true;
}

// The new file is made beside the one it replaces, so that a rename puts it in place: a symbolic
// link stays a link and its target is replaced (a dangling link's target is created). It gets
// the old file's permission bits; a new file gets 0666 under the umask.
void TextFile::Impl::OpenOutput() {
  static unsigned counter = 0;
  // Keeps the temporary's name within the system's 255 bytes whatever the target is called.
  constexpr std::size_t kMaxNameInTemporary = 200;
  file_io::FileInfo old;
  bool replaces = false;
  for (;;) {
    FindEntry(where);
    int error = file_io::ResolveLink(where.path, target);
    if (!error) {
      error = file_io::Stat(target, old);
      replaces = !error;
      if (error == ENOENT) error = 0;
    }
    if (!error) break;
    if (!Retry(error, true, name)) return;
  }
  const std::string directory = DirectoryOf(target);
  const std::string target_name = target.substr(target.rfind('/') + 1, kMaxNameInTemporary);
  for (;;) {
    temporary = directory + "/" + std::string(kTemporaryPrefix) + target_name + "." +
                std::to_string(file_io::ProcessId()) + "." + std::to_string(++counter);
    int error = file_io::Open(temporary, file_io::OpenMode::kCreateNew, fd);
    if (!error) break;
    if (error == EEXIST) continue;  // left by an earlier run of the same process id
    if (!Retry(error, true, name)) return;
  }
  while (replaces) {
    int error = file_io::SetMode(fd, old.mode);
    if (!error) break;
    if (!Retry(error, true, name)) return Abandon();
  }
  offset = 0;
  open = true;
}

void TextFile::Impl::OpenAppend() {
  for (;;) {
    int error = OpenAnyCase(where, file_io::OpenMode::kReadWrite, fd);
    if (!error) break;
    if (!Retry(error, true, name)) return;
  }
  std::int64_t size = 0;
  std::string block;
  for (;;) {
    int error = file_io::Size(fd, size);
    if (!error && size > 0) {
      std::int64_t start = (size - 1) / kBlockSize * kBlockSize;
      error = file_io::ReadAt(fd, start, kBlockSize, block);
      if (!error) {
        std::size_t mark = block.find(kEndOfFile);
        offset = mark == std::string::npos ? size : start + static_cast<std::int64_t>(mark);
      }
    }
    if (!error) break;
    if (!Retry(error, false, name)) {
      file_io::Close(fd);
      fd = -1;
      return;
    }
  }
  open = true;
}

// Output: the old file stays as it was and the temporary file goes.
void TextFile::Impl::Abandon() {
  file_io::Close(fd);
  fd = -1;
  if (!temporary.empty()) file_io::RemoveQuietly(temporary);
  temporary.clear();
  open = false;
}

// Writes at `offset`; false when the handler gave up (the bytes are lost).
bool TextFile::Impl::WriteOrGiveUp(std::string_view bytes) {
  for (;;) {
    ++write_generation;
    int error = file_io::WriteAt(fd, offset, bytes);
    if (!error) {
      offset += static_cast<std::int64_t>(bytes.size());
      return true;
    }
    if (!Retry(error, true, name)) return false;
  }
}

// One item: blanks and line ends before it skipped; a quoted item is the text between the
// quotes and the rest up to the separator is dropped; any other item ends at a comma or line end
// with its trailing blanks dropped. The separator (a comma, or CR, CR LF or LF) is taken too.
bool TextFile::Impl::ReadItem(std::string& item) {
  item.clear();
  if (!open || mode != Mode::kInput) {
    Fail(kBadFileNumber, name);
    return false;
  }
  auto at = [&](std::size_t i) { return i < data.size() ? data[i] : '\0'; };
  auto is_separator = [](char c) { return c == ',' || c == '\r' || c == '\n'; };
  while (position < data.size() && (at(position) == ' ' || at(position) == '\t' ||
                                    at(position) == '\r' || at(position) == '\n')) {
    ++position;
  }
  if (position >= data.size()) {
    Fail(kInputPastEnd, name);
    return false;
  }
  if (at(position) == '"') {
    std::size_t close = data.find('"', position + 1);
    if (close == std::string::npos) close = data.size();
    item = data.substr(position + 1, close - position - 1);
    position = close + 1;
    while (position < data.size() && !is_separator(at(position))) ++position;
  } else {
    std::size_t start = position;
    while (position < data.size() && !is_separator(at(position))) ++position;
    item = data.substr(start, position - start);
    std::size_t last = item.find_last_not_of(" \t");
    item.resize(last == std::string::npos ? 0 : last + 1);
  }
  if (at(position) == ',' || at(position) == '\n') {
    ++position;
  } else if (at(position) == '\r') {
    ++position;
    if (at(position) == '\n') ++position;
  }
  if (position > data.size()) position = data.size();
  return true;
}

TextFile::TextFile(std::string_view name, Mode mode) : impl_(std::make_unique<Impl>()) {
  impl_->name = std::string(name);
  impl_->mode = mode;
  impl_->exceptions_at_open = std::uncaught_exceptions();
  if (!ResolveName(name, impl_->where)) return;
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
  if (!impl_->open) return;
  if (std::uncaught_exceptions() == impl_->exceptions_at_open) {
    Close();
    return;
  }
  // The program is ending through a failure: nothing may be reported any more. A half-written
  // output file is dropped; an append keeps what it wrote and gets its end mark.
  if (impl_->mode == Mode::kAppend) {
    ++write_generation;
    if (file_io::WriteAt(impl_->fd, impl_->offset, std::string_view(&kEndOfFile, 1)) == 0) {
      file_io::Truncate(impl_->fd, impl_->offset + 1);
      file_io::Sync(impl_->fd);
    }
    file_io::Close(impl_->fd);
    impl_->open = false;
    return;
  }
  impl_->Abandon();
}

bool TextFile::IsOpen() const { return impl_->open; }

bool TextFile::Eof() {
  if (!impl_->open) {
    Fail(kBadFileNumber, impl_->name);
    return true;
  }
  if (impl_->mode != Mode::kInput) return true;
  return impl_->position >= impl_->data.size();
}

std::string TextFile::ReadText() {
  std::string item;
  impl_->ReadItem(item);
  return item;
}

double TextFile::ReadNumber() {
  std::string item;
  if (!impl_->ReadItem(item)) return 0;
  return Val(item);
}

void TextFile::WriteItems(std::initializer_list<PrintItem> items) {
  if (!impl_->open || impl_->mode == Mode::kInput) {
    Fail(kBadFileNumber, impl_->name);
    return;
  }
  std::string line;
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
  if (impl_->broken) return;  // the file will not replace the old one anyway
  if (!impl_->WriteOrGiveUp(line) && impl_->mode == Mode::kOutput) impl_->broken = true;
}

void TextFile::Close() {
  Impl& f = *impl_;
  if (!f.open) return;
  if (f.mode == Mode::kInput) {
    f.open = false;
    return;
  }
  if (f.mode == Mode::kAppend) {
    if (f.WriteOrGiveUp(std::string_view(&kEndOfFile, 1))) {
      // Bytes after the old end mark in its block were never data; the file ends at the new mark.
      for (;;) {
        int error = file_io::Truncate(f.fd, f.offset);
        if (!error) error = file_io::Sync(f.fd);
        if (!error || !Retry(error, true, f.name)) break;
      }
    }
    file_io::Close(f.fd);
    f.fd = -1;
    f.open = false;
    return;
  }
  // Output: end mark, flush, then the temporary file takes the old one's place in one step.
  if (f.broken || !f.WriteOrGiveUp(std::string_view(&kEndOfFile, 1))) return f.Abandon();
  for (;;) {
    int error = file_io::Sync(f.fd);
    if (!error) break;
    if (!Retry(error, true, f.name)) return f.Abandon();
  }
  file_io::Close(f.fd);
  f.fd = -1;
  for (;;) {
    ++write_generation;
    int error = file_io::Rename(f.temporary, f.target);
    if (!error) break;
    if (!Retry(error, true, f.name)) return f.Abandon();
  }
  f.temporary.clear();
  f.open = false;
  for (;;) {
    int error = file_io::SyncDirectory(DirectoryOf(f.target));
    if (!error || !Retry(error, true, f.name)) break;
  }
}

// ---------------------------------------------------------------------------------------------
// Record files

struct RecordFile::Impl {
  std::string name;
  DiskPath where;
  int fd = -1;
  bool open = false;
  bool read_only = false;
  bool written = false;
  int exceptions_at_open = 0;

  // Read-ahead: records first .. first + kReadAheadRecords - 1 as read (shorter at the end).
  std::string block;
  std::int64_t block_first = 0;  // 0: nothing held
  std::uint64_t block_generation = 0;

  bool NotOpen() {
    if (open) return false;
    Fail(kBadFileNumber, name);
    return true;
  }
};

RecordFile::RecordFile(std::string_view name) : impl_(std::make_unique<Impl>()) {
  Impl& f = *impl_;
  f.name = std::string(name);
  f.exceptions_at_open = std::uncaught_exceptions();
  if (!ResolveName(name, f.where)) return;
  for (;;) {
    int error = OpenAnyCase(f.where, file_io::OpenMode::kReadWrite, f.fd);
    if (error == EROFS || error == EACCES || error == EPERM) {
      // Where it cannot be written it is still read; a missing file cannot be made there.
      int read_error = file_io::Open(f.where.path, file_io::OpenMode::kRead, f.fd);
      if (!read_error) {
        f.read_only = true;
        error = 0;
      } else if (read_error != ENOENT) {
        error = read_error;
      }
    }
    if (!error) break;
    if (!Retry(error, true, f.name)) return;
  }
  f.open = true;
}

RecordFile::~RecordFile() noexcept(false) {
  if (!impl_->open) return;
  if (std::uncaught_exceptions() == impl_->exceptions_at_open) {
    Close();
    return;
  }
  if (impl_->written) file_io::Sync(impl_->fd);  // nothing may be reported while unwinding
  file_io::Close(impl_->fd);
  impl_->open = false;
}

bool RecordFile::IsOpen() const { return impl_->open; }

std::int64_t RecordFile::Length() {
  Impl& f = *impl_;
  if (f.NotOpen()) return 0;
  for (;;) {
    std::int64_t size = 0;
    int error = file_io::Size(f.fd, size);
    if (!error) return size;
    if (!Retry(error, false, f.name)) return 0;
  }
}

std::string RecordFile::Get(std::int64_t n) {
  Impl& f = *impl_;
  std::string record(kRecordSize, '\0');
  if (f.NotOpen()) return record;
  if (n <= 0 || n > std::numeric_limits<std::int64_t>::max() / kRecordSize) {
    Fail(kBadRecordNumber, f.name, "record " + std::to_string(n));
    return record;
  }
  bool held = f.block_first > 0 && f.block_generation == write_generation && n >= f.block_first &&
              n < f.block_first + kReadAheadRecords;
  if (!held) {
    f.block_first = 0;
    for (;;) {
      int error =
          file_io::ReadAt(f.fd, (n - 1) * kRecordSize, kReadAheadRecords * kRecordSize, f.block);
      if (!error) break;
      if (!Retry(error, false, f.name)) return record;
    }
    f.block_first = n;
    f.block_generation = write_generation;
  }
  std::size_t start = static_cast<std::size_t>(n - f.block_first) * kRecordSize;
  if (start < f.block.size()) {
    std::size_t available = std::min<std::size_t>(kRecordSize, f.block.size() - start);
    record.replace(0, available, f.block, start, available);
  }
  return record;
}

void RecordFile::Put(std::int64_t n, std::string_view data) {
  Impl& f = *impl_;
  if (f.NotOpen()) return;
  if (n <= 0 || n > std::numeric_limits<std::int64_t>::max() / kRecordSize) {
    Fail(kBadRecordNumber, f.name, "record " + std::to_string(n));
    return;
  }
  if (f.read_only) {
    Fail(kWriteProtected, f.name);
    return;
  }
  std::string record(data.substr(0, kRecordSize));
  record.resize(kRecordSize, '\0');
  for (;;) {
    ++write_generation;
    int error = file_io::WriteAt(f.fd, (n - 1) * kRecordSize, record);
    if (!error) break;
    if (!Retry(error, true, f.name)) return;
  }
  f.written = true;
}

void RecordFile::Close() {
  Impl& f = *impl_;
  if (!f.open) return;
  if (f.written) {
    for (;;) {
      int error = file_io::Sync(f.fd);
      if (!error || !Retry(error, true, f.name)) break;
    }
  }
  file_io::Close(f.fd);
  f.fd = -1;
  f.open = false;
  f.block_first = 0;
}

// ---------------------------------------------------------------------------------------------

// A symbolic link stays and the file it leads to goes, so that the file made again in its place
// (a history file begun afresh) is made where the link leads.
void Kill(std::string_view name) {
  DiskPath where;
  if (!ResolveName(name, where)) return;
  for (;;) {
    FindEntry(where);
    std::string target;
    int error = file_io::ResolveLink(where.path, target);
    if (!error) {
      ++write_generation;
      error = file_io::Unlink(target);
    }
    if (!error) return;
    if (!Retry(error, true, name)) return;
  }
}

bool FileExists(std::string_view name) {
  DiskPath where;
  if (!ResolveName(name, where)) return false;
  for (;;) {
    bool exists = false;
    where.path = where.directory + "/" + where.base;
    int error = file_io::Exists(where.path, exists);
    if (!error && !exists && FindOtherSpelling(where)) error = file_io::Exists(where.path, exists);
    if (!error) return exists;
    if (!Retry(error, false, name)) return false;
  }
}

bool DriveReady(char drive) {
  if (drive >= 'a' && drive <= 'd') drive = static_cast<char>(drive - 'a' + 'A');
  if (drive < 'A' || drive > 'D') return false;
  return file_io::IsDirectory(DriveDirectory(drive));
}

}  // namespace console
