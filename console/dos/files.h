// The PC's disk files, in the data directory (the current directory of the current drive).
//
// Names are 8.3 DOS names with an optional drive A: to D:; anything else is error 64 before any
// file-system call. As on the PC a name has no case: it means the file spelled exactly so, else
// one spelled so in other ASCII letter cases; a new file is made as written. A file that is a
// symbolic link is read, written and deleted where its links lead, and the link stays; a data file
// that is not a regular file (a FIFO, a device, a directory) is refused, never waited on. Every
// failure is reported through Fail() with the PC's error number; when the handler asks for a retry
// the operation runs again, when it says kNext the operation returns an empty result (and a file
// that could not be opened stays closed).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "console/pc/print_item.h"

namespace console {

inline constexpr int kRecordSize = 256;
inline constexpr char kEndOfFile = 0x1A;

// A sequential text file: OPEN "I" / "O" / "A".
class TextFile {
 public:
  enum class Mode {
    kInput,   // a missing file is error 53
    kOutput,  // written afresh; replaces the old file atomically when closed
    kAppend,  // created when missing; continues at the first 0x1A of the last 128-byte block,
              // and first ends a last line that has no CR LF
  };

  TextFile(std::string_view name, Mode mode);
  // Closes, as Close() does (a failure of it may end the program, hence noexcept(false)). While
  // the program is ending through a failure an output file is dropped and the old file stays.
  ~TextFile() noexcept(false);
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  bool IsOpen() const;

  // EOF(n): no byte remains, or the next byte is 0x1A.
  bool Eof();
  // INPUT# into a text variable: blanks before the item skipped; a quoted item is the text
  // between the quotes; any other item ends at a comma or the line end (trailing blanks
  // dropped); as on the PC an item also ends after 255 characters, and reading goes on from
  // there. Past the last item is error 62. The file is read as far as the items go, never whole.
  std::string ReadText();
  // INPUT# into a number: the number the item's leading characters spell (none gives 0).
  double ReadNumber();
  // LINE INPUT#: the rest of the line up to CR, LF or CR LF (taken too), at most 255 characters
  // (a longer line goes on as the next). Past the last line is error 62.
  std::string ReadLine();

  // WRITE#: the items on one line, texts in double quotes, numbers in their file form, commas
  // between them, CR LF at the end.
  void WriteItems(std::initializer_list<PrintItem> items);
  template <class... Items>
  void Write(const Items&... items);

  // CLOSE: output and append files get one 0x1A after the last line.
  void Close();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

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

// KILL: deletes a file; a missing file is error 53.
void Kill(std::string_view name);
// Whether the file exists (a bad name is error 64).
bool FileExists(std::string_view name);
// Whether drive A to D (either case) is ready: its directory exists. Reports no failure; any
// other letter is not a drive and gives false.
bool DriveReady(char drive);

// The temporary files of a rewrite begin with this; their names end in ".PID.N".
inline constexpr std::string_view kTemporaryPrefix = ".kolvandra-tmp-";
// Removes the temporary files that a run ended by a crash or a power loss left behind in the
// data directory and the drive directories: those whose process is gone. Call it once at start,
// after the data directory is settled and before any file is opened.
void ClearLeftoverTemporaries();

template <class... Items>
void TextFile::Write(const Items&... items) {
  WriteItems({PrintItem(items)...});
}

}  // namespace console
