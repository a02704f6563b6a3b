// No byte from a file or a key reaches the terminal raw: data files holding every byte in every
// field, and escape sequences a terminal would obey, shown by every screen that shows file text.
// Every frame the program waits on is turned into what the terminal is sent for its cells (each
// cell's glyph in UTF-8), and none of it may be a control code; the printer's file likewise.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/verse_record.h"
#include "console/pc/cp437.h"
#include "console/pc/machine.h"
#include "console/pc/printer_sinks.h"
#include "tests/reliability/loops.h"
#include "tests/support/headless.h"
#include "tests/support/program_fixture.h"

namespace reliability {
namespace {

using common::VerseRecord;
using console::FKey;

// Sequences a terminal obeys: a window title, the clipboard, a cleared screen, a device control
// string, the one-byte CSI of C1, and bytes that are no UTF-8.
const std::string kTitle = "\x1b]0;PWNED\x07";
const std::string kClipboard = "\x1b]52;c;cHduZWQ=\x07";
const std::string kClear = "\x1b[2J\x1b[H";
const std::string kDeviceControl = "\x1bP1$qm\x1b\\";
const std::string kC1 =
    "\x9b"
    "31m";
const std::string kNotUtf8 = "\xc3\x28\xa0\xa1\xe2\x28\xa1\xf0\x28\x8c\xbc\xfe\xff";

// What the console does with these bytes when they are printed, rather than drawing them: 7
// beeps, 9 tabs, 10 and 13 end the line, 12 clears, 28 and 29 move the cursor.
const std::set<std::uint8_t> kActedOn = {7, 9, 10, 12, 13, 28, 29};

// Every byte but those given, in order from 1 (0 comes last, so that no field begins with it: a
// verse whose topic or reference begins with 0 is a blank one, never shown). 12 and 29 are left
// out of the fields whose glyphs are counted, since they would clear or overwrite others.
std::string Alphabet(std::string_view without) {
  std::string bytes;
  for (int b = 1; b <= 256; ++b) {
    const char c = static_cast<char>(b & 0xFF);
    if (without.find(c) == std::string_view::npos) bytes += c;
  }
  return bytes;
}

// `count` fields of `width` bytes, going round `alphabet`, the next field going on where the one
// before stopped; none begins with byte 0.
std::vector<std::string> Fields(const std::string& alphabet, int count, int width, int start) {
  std::vector<std::string> fields;
  for (int i = 0; i < count; ++i) {
    std::string field;
    for (int j = 0; j < width; ++j) field += alphabet[(start + i * width + j) % alphabet.size()];
    if (field[0] == '\0') field = field.substr(1) + field[0];
    fields.push_back(field);
  }
  return fields;
}

// Verses whose topics, references and texts each go round the whole alphabet.
std::vector<VerseRecord> CoveringVerses(const std::string& alphabet, int count, int topic_width,
                                        int text_width) {
  const std::vector<std::string> topics = Fields(alphabet, count, topic_width, 0);
  const std::vector<std::string> references = Fields(alphabet, count, topic_width, 7);
  const std::vector<std::string> texts = Fields(alphabet, count, text_width, 13);
  std::vector<VerseRecord> verses;
  for (int i = 0; i < count; ++i) verses.push_back({topics[i], references[i], texts[i]});
  return verses;
}

// The two verses of escape sequences, and one of every byte in order (the console's own control
// bytes included).
std::vector<VerseRecord> PayloadVerses(const std::string& every_byte) {
  return {{kTitle, kClipboard, kClear + kDeviceControl + kC1 + kNotUtf8},
          {kC1 + "X", kNotUtf8, kTitle + " " + kClipboard},
          {every_byte.substr(0, 16), every_byte.substr(16, 16), every_byte.substr(32)}};
}

// What is wrong with bytes sent to a terminal: a C0 control (but `allowed`), DEL, a C1 control,
// or bytes that are not UTF-8. "" when nothing is.
std::string ControlIn(std::string_view bytes, std::string_view allowed) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b < 0x20 || b == 0x7F) {
      if (allowed.find(static_cast<char>(b)) == std::string_view::npos)
        return "control byte " + std::to_string(b) + " at " + std::to_string(i);
      ++i;
      continue;
    }
    const int length = b < 0x80         ? 1
                       : (b >> 5) == 6  ? 2
                       : (b >> 4) == 14 ? 3
                       : (b >> 3) == 30 ? 4
                                        : 0;
    if (length == 0 || i + length > bytes.size()) return "no UTF-8 at " + std::to_string(i);
    char32_t c = length == 1 ? b : b & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return "no UTF-8 at " + std::to_string(i);
      c = (c << 6) | (next & 0x3F);
    }
    if (c >= 0x80 && c < 0xA0)
      return "C1 control " + std::to_string(c) + " at " + std::to_string(i);
    i += length;
  }
  return "";
}

class TerminalBytesTest : public test_support::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    UseMono();
    const std::string counted = Alphabet("\"\x1a\x0c\x1d");  // a text file cannot hold " or 0x1A
    every_text_byte_ = Alphabet("\"\x1a");
    // The acknowledgement shows BV.DTA's first item.
    data().Write("BV.DTA", test_support::TextFileBytes({"\"" + counted + "\""}));
    // Ten current verses: seven going round the alphabet in fields of 37, the three others.
    std::vector<VerseRecord> current = CoveringVerses(counted, 7, 37, 37);
    for (const VerseRecord& verse : PayloadVerses(every_text_byte_)) current.push_back(verse);
    data().Write("CURFILE.DTA", test_support::CurrentFileBytes(current));
    // The back review: the three others first, then sixteen records going round every byte.
    std::string back_file;
    for (const VerseRecord& verse : PayloadVerses(Alphabet("")))
      back_file += common::ToRecordBytes(verse);
    counted_record_ = Alphabet("\x0c\x1d");
    for (const VerseRecord& verse : CoveringVerses(counted_record_, 16, 16, 60))
      back_file += common::ToRecordBytes(verse);
    data().Write("BACKREVW.DTA", back_file);
    data().Write("PREVDATA", test_support::TextFileBytes(
                                 {"\"2026\",\"01\",\"01\",1,\"BACKREVW.DTA\",19,14,11,15,1"}));
    counted_text_ = counted;
  }

  // The frame the terminal shows at this key wait: every cell's glyph, checked for control
  // codes, and its bytes noted for the part of the run in progress.
  void CheckFrame() {
    const console::TextScreen& text = console::machine().screen().text;
    std::string frame;
    for (int row = 1; row <= console::kRows; ++row) {
      for (int column = 1; column <= text.width; ++column) {
        const std::uint8_t byte = text.at(row, column).ch;
        seen_[part_].insert(byte);
        frame += console::Cp437ToUtf8(std::string(1, static_cast<char>(byte)));
      }
    }
    const std::string problem = ControlIn(frame, "");
    EXPECT_EQ(problem, "") << part_ << ": the cells would send " << Visible(frame);
    frames_[part_] += frame;
  }
  void Part(const std::string& part) {
    keys().Then([this, part] { part_ = part; });
  }
  void Key(const console::Key& key) {
    keys().Then([this] { CheckFrame(); }).Press(key);
  }
  void Keys(std::string_view text) {
    for (char c : text) Key(console::Key(1, c));
  }
  // Every byte of `alphabet` the console draws was shown in the part.
  void ExpectShown(const std::string& part, const std::string& alphabet) {
    for (unsigned char c : alphabet) {
      if (kActedOn.count(c)) continue;
      EXPECT_TRUE(seen_[part].count(c)) << part << " never shows " << int(c);
    }
  }
  // The escape sequences stand on the screen as glyphs: ESC as its arrow (BEL beeps).
  void ExpectGlyphsShown(const std::string& part) {
    EXPECT_NE(frames_[part].find("←]0;PWNED"), std::string::npos) << part;
    EXPECT_NE(frames_[part].find("←[2J←[H"), std::string::npos) << part;
    EXPECT_NE(frames_[part].find("¢31m"), std::string::npos) << part;
  }

  std::string part_;
  std::map<std::string, std::set<std::uint8_t>> seen_;
  std::map<std::string, std::string> frames_;
  std::string every_text_byte_, counted_text_, counted_record_;
};

TEST_F(TerminalBytesTest, EveryScreenShowingFileTextDrawsGlyphsAndSendsNoControlCode) {
  console::machine().printer().sink = console::MakePrinterSink("");  // PRINTER.TXT
  Part("title");
  Key(" ");
  Part("acknowledgement");
  Key(" ");
  Part("date");
  Keys("Yx");
  // The current review, every verse missed; the first one's typing area gets a title sequence
  // typed as keys.
  Part("current review");
  Key(FKey(2));
  Keys(kTitle);
  for (int verse = 1; verse <= 10; ++verse) {
    Key(FKey(10));
    Keys("i");
  }
  Part("current misses");
  Key(FKey(5));
  Keys(std::string(10, 'P'));
  Part("back review");
  Key(FKey(3));
  for (int verse = 1; verse <= 19; ++verse) {
    Key(FKey(10));
    Keys("i");
  }
  Part("back misses");
  Key(FKey(6));
  Keys(std::string(19, 'P'));
  // The word search with an empty key word matches every record: each shown, then all printed.
  Part("word search");
  Key(FKey(9));
  Keys("\rTx");
  Keys(std::string(19, '\r'));
  Keys(" ");
  Key(FKey(9));
  Keys("\rTP ");
  Part("printout");
  Key(FKey(8));
  Key(FKey(3));
  Key(FKey(10));
  Key(FKey(10));
  const console::ProgramEnd end = RunProgram();
  ASSERT_EQ(end.status, 0) << end.message;

  ExpectShown("acknowledgement", counted_text_);
  for (const std::string part : {"current review", "current misses"}) {
    ExpectShown(part, counted_text_);
    ExpectGlyphsShown(part);
  }
  for (const std::string part : {"back review", "back misses", "word search"}) {
    ExpectShown(part, counted_record_);
    ExpectGlyphsShown(part);
  }
  EXPECT_NE(frames_["current review"].find("←]0;PWNED"), std::string::npos);  // typed

  // The printer's file: UTF-8 glyphs, lines ended by LF, a form feed only as a line of its own
  // (a byte 12 in a verse ejects the page, as LPRINT does; every other byte is its glyph).
  const std::string printed = data().Read("PRINTER.TXT");
  std::string without_form_feeds;
  std::size_t form_feeds = 0;
  for (std::size_t start = 0; start < printed.size();) {
    std::size_t end_of_line = printed.find('\n', start);
    ASSERT_NE(end_of_line, std::string::npos) << "a cut last line";
    const std::string line = printed.substr(start, end_of_line - start);
    if (line == "\f") {
      ++form_feeds;
    } else {
      without_form_feeds += line + "\n";
    }
    start = end_of_line + 1;
  }
  EXPECT_EQ(ControlIn(without_form_feeds, "\n"), "");
  EXPECT_GE(form_feeds, 2u);  // the two listings of F8's "both" at least
  EXPECT_NE(printed.find("←]0;PWNED•"), std::string::npos);
  EXPECT_NE(printed.find("←P1$qm←\\"), std::string::npos);
}

}  // namespace
}  // namespace reliability
