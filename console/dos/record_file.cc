// Record files on the host's file system: 256-byte records read through a block of 40.
#include "console/dos/record_file.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <string>

#include "console/dos/dos_names.h"
#include "console/dos/file_calls.h"
#include "console/pc/errors.h"
#include "console/pc/machine.h"

namespace console {
namespace {

// A block of the word search: it reads 40 records for every opening of the file.
constexpr std::int64_t kReadAheadRecords = 40;

}  // namespace

struct RecordFile::Impl {
  std::string name;
  DiskPath where;
  Env::Handle handle = -1;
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
  // Where it cannot be written it is still read.
  f.open = OpenAnyCase(f.name, f.where, Env::OpenMode::kReadWrite, f.handle, &f.read_only);
}

RecordFile::~RecordFile() noexcept(false) {
  Impl& f = *impl_;
  if (!f.open) return;
  if (std::uncaught_exceptions() == f.exceptions_at_open) {
    Close();
    return;
  }
  Env& env = TheEnv();
  if (f.written) env.Sync(f.handle);  // nothing may be reported while unwinding
  env.Close(f.handle);
  f.open = false;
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
  const std::uint64_t generation = machine().write_generation;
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
  const bool written = Attempt(f.name, true, [&] {
    ++machine().write_generation;
    return TheEnv().WriteAt(f.handle, (n - 1) * kRecordSize, record);
  });
  if (written) f.written = true;
}

void RecordFile::Close() {
  Impl& f = *impl_;
  if (!f.open) return;
  if (f.written) Attempt(f.name, true, [&] { return TheEnv().Sync(f.handle); });
  TheEnv().Close(f.handle);
  f.handle = -1;
  f.open = false;
  f.block_first = 0;
}

}  // namespace console
