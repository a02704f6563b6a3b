// A sequential text file of the PC: OPEN "I" / "O" / "A", INPUT#, LINE INPUT#, WRITE#, CLOSE.
// Names and failures as console/dos/files.h says.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "console/pc/print_item.h"

namespace console::dos {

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

template <class... Items>
void TextFile::Write(const Items&... items) {
  WriteItems({PrintItem(items)...});
}

}  // namespace console::dos
