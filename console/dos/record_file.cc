// Record files on the host's file system: 256-byte records read through a block of 40.
#include "console/dos/record_file.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <string>

#include "console/dos/disk.h"
#include "console/dos/dos_names.h"
#include "console/dos/file_calls.h"
#include "console/dos/journal.h"
#include "console/pc/errors.h"
#include "console/pc/machine.h"

namespace console::dos {
namespace {

// A block of the word search: it reads 40 records for every opening of the file.
constexpr std::int64_t kReadAheadRecords = 40;

}  // namespace

struct RecordFile::Impl {
  std::string name;
  DiskPath where;
  env::Env::Handle handle = -1;
  bool open = false;
  bool read_only = false;
  bool written = false;
  int exceptions_at_open = 0;
  // Writing: the file's length as far as this file knows it (-1: not measured), and the
  // operation the writes belong to (their own unless one was open), with the length noted in it.
  std::int64_t length = -1;
  std::unique_ptr<Journal> journal;
  std::int64_t noted_length = -1;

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
  if (!ResolveName(name, f.where, /*links_at_open=*/true)) return;
  // Where it cannot be written it is still read.
  f.open = OpenAnyCase(f.name, f.where, env::Env::OpenMode::kReadWrite, f.handle, &f.read_only);
}

RecordFile::~RecordFile() noexcept(false) {
  Impl& f = *impl_;
  if (!f.open) return;
  if (std::uncaught_exceptions() == f.exceptions_at_open) {
    Close();
    return;
  }
  // Nothing may be reported while unwinding; what was written is undone.
  TheEnv().Close(f.handle);
  f.open = false;
  f.journal.reset();
}

bool RecordFile::IsOpen() const { return impl_->open; }

std::int64_t RecordFile::Length() {
  Impl& f = *impl_;
  if (f.NotOpen()) return 0;
  std::int64_t size = 0;
  if (!Attempt(f.name, false, [&] { return TheEnv().Size(f.handle, size); })) return 0;
  return size;
}

std::string RecordFile::Get(std::int64_t n) {
  std::string record;
  Get(n, record);
  return record;
}

void RecordFile::Get(std::int64_t n, std::string& record) {
  Impl& f = *impl_;
  record.assign(kRecordSize, '\0');
  if (f.NotOpen()) return;
  if (n <= 0 || n > std::numeric_limits<std::int64_t>::max() / kRecordSize) {
    Fail(kBadRecordNumber, f.name, "record " + std::to_string(n));
    return;
  }
  const std::uint64_t generation = disk().write_generation;
  const bool held = f.block_first > 0 && f.block_generation == generation && n >= f.block_first &&
                    n < f.block_first + kReadAheadRecords;
  if (!held) {
    f.block_first = 0;
    const bool read = Attempt(f.name, false, [&] {
      return TheEnv().ReadAt(f.handle, (n - 1) * kRecordSize, kReadAheadRecords * kRecordSize,
                             f.block);
    });
    if (!read) return;
    f.block_first = n;
    f.block_generation = generation;
  }
  const std::size_t start = static_cast<std::size_t>(n - f.block_first) * kRecordSize;
  if (start < f.block.size()) {
    const std::size_t available = std::min<std::size_t>(kRecordSize, f.block.size() - start);
    record.replace(0, available, f.block, start, available);
  }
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
  env::Env& env = TheEnv();
  const std::int64_t offset = (n - 1) * kRecordSize;
  if (f.length < 0 && !Attempt(f.name, false, [&] { return env.Size(f.handle, f.length); })) return;
  // The bytes the record writes over, for undoing it.
  std::string over;
  if (offset < f.length &&
      !Attempt(f.name, false, [&] { return env.ReadAt(f.handle, offset, kRecordSize, over); }))
    return;
  if (!f.journal) f.journal = std::make_unique<Journal>();
  if (f.noted_length < 0 || offset < f.noted_length) {
    if (!NoteChange({Undo::Kind::kCut, f.name, f.length, offset, over})) return;
    if (f.noted_length < 0) f.noted_length = f.length;
  }
  // A record that fails (a disk that filled up during it wrote a part) is undone before the
  // handler hears of it.
  const bool written = Attempt(f.name, true, [&] {
    ++disk().write_generation;
    const int error = env.WriteAt(f.handle, offset, record);
    if (error) CutBack(env, f.handle, f.length, offset, over);
    return error;
  });
  if (!written) return;
  f.written = true;
  f.length = std::max(f.length, offset + kRecordSize);
}

void RecordFile::Close() {
  Impl& f = *impl_;
  if (!f.open) return;
  const bool flushed = f.written && Attempt(f.name, true, [&] { return TheEnv().Sync(f.handle); });
  TheEnv().Close(f.handle);
  f.handle = -1;
  f.open = false;
  f.block_first = 0;
  if (flushed) f.journal->Commit();
  f.journal.reset();
}

}  // namespace console::dos
