// A file of 256-byte records of the PC: OPEN "R", LOF, GET, PUT. Names and failures as
// console/dos/files.h says.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace console::dos {

inline constexpr int kRecordSize = 256;

// A file of 256-byte records numbered from 1: OPEN "R". A missing file is created empty.
class RecordFile {
 public:
  explicit RecordFile(std::string_view name);
  ~RecordFile() noexcept(false);  // closes
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  bool IsOpen() const;
  // LOF: the length in bytes.
  std::int64_t Length();
  // GET: bytes (n - 1) * 256 to n * 256 - 1; zero bytes past the end. n <= 0 is error 63.
  std::string Get(std::int64_t n);
  // The same into `record`, whose storage is reused: for reading many records.
  void Get(std::int64_t n, std::string& record);
  // PUT: 256 bytes (shorter data is padded with zero bytes) at record n, extending the file.
  void Put(std::int64_t n, std::string_view record);
  void Close();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace console::dos
