// The text forms of a verse list: tab-separated values and RFC 4180 CSV written and read, and
// the fields' code page 437 bytes as Unicode and back.
#include "datatools/verse_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace datatools {
namespace {

using Rows = std::vector<std::vector<std::string>>;

TEST(VerseText, FormatFollowsTheFileName) {
  EXPECT_EQ(FormatOf("verses.csv"), TextFormat::kCsv);
  EXPECT_EQ(FormatOf("/a/b/VERSES.CSV"), TextFormat::kCsv);
  EXPECT_EQ(FormatOf("verses.tsv"), TextFormat::kTabs);
  EXPECT_EQ(FormatOf("verses.txt"), TextFormat::kTabs);
  EXPECT_EQ(FormatOf("csv"), TextFormat::kTabs);
  EXPECT_EQ(FormatOf("-"), TextFormat::kTabs);
}

TEST(VerseText, Written) {
  const Rows rows = {{"topic", "reference", "text", "review"},
                     {"Love", "John 3:16 KJV", "For God so loved, the world", "back"},
                     {"Q", "R", "said \"x\"", "current"},
                     {"", "", "", ""}};
  EXPECT_EQ(FormatTable(rows, TextFormat::kTabs),
            "topic\treference\ttext\treview\n"
            "Love\tJohn 3:16 KJV\tFor God so loved, the world\tback\n"
            "Q\tR\tsaid \"x\"\tcurrent\n"
            "\t\t\t\n");
  EXPECT_EQ(FormatTable(rows, TextFormat::kCsv),
            "topic,reference,text,review\r\n"
            "Love,John 3:16 KJV,\"For God so loved, the world\",back\r\n"
            "Q,R,\"said \"\"x\"\"\",current\r\n"
            ",,,\r\n");
}

TEST(VerseText, ReadAsWritten) {
  const Rows rows = {{"topic", "reference", "text", "review"},
                     {"Love", "John 3:16", "a, b \"c\"", "back"},
                     {"", "x", "", "current"}};
  for (TextFormat format : {TextFormat::kTabs, TextFormat::kCsv}) {
    const std::vector<TableRecord> records = ParseTable(FormatTable(rows, format), format);
    ASSERT_EQ(records.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(records[i].fields, rows[i]);
      EXPECT_EQ(records[i].line, static_cast<int>(i) + 1);
      EXPECT_EQ(records[i].fault, "");
    }
  }
}

TEST(VerseText, CsvRecords) {
  struct Case {
    std::string text;
    std::vector<TableRecord> records;
  };
  for (const Case& c : std::vector<Case>{
           {"a,b,c", {{1, {"a", "b", "c"}, ""}}},
           {"a,b,c\nd,e,f\n", {{1, {"a", "b", "c"}, ""}, {2, {"d", "e", "f"}, ""}}},
           // A byte order mark at the start, as spreadsheets write one.
           {"\xEF\xBB\xBF"
            "a,b\r\n",
            {{1, {"a", "b"}, ""}}},
           // A quoted field holds commas, line ends and doubled quotes; the next record's line
           // counts them.
           {"\"a,\n1\",\"b\"\"\"\r\nc\n", {{1, {"a,\n1", "b\""}, ""}, {3, {"c"}, ""}}},
           // Empty lines hold no record.
           {"a\n\n\r\nb\n", {{1, {"a"}, ""}, {4, {"b"}, ""}}},
           {"a,\"b\n", {{1, {"a", "b\n"}, "a quoted field is not closed"}}},
           {"\"a\"x,b\n", {{1, {"ax", "b"}, "text after the closing quote of field 1"}}},
           // A quote inside an unquoted field is a character of it.
           {"a\"b,c\n", {{1, {"a\"b", "c"}, ""}}},
       }) {
    const std::vector<TableRecord> records = ParseTable(c.text, TextFormat::kCsv);
    ASSERT_EQ(records.size(), c.records.size()) << c.text;
    for (std::size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].line, c.records[i].line) << c.text;
      EXPECT_EQ(records[i].fields, c.records[i].fields) << c.text;
      EXPECT_EQ(records[i].fault, c.records[i].fault) << c.text;
    }
  }
}

TEST(VerseText, TabRecords) {
  const std::vector<TableRecord> records =
      ParseTable("\xEF\xBB\xBFt\tr\tx\r\n\na\t\"b\",c\n\tlast", TextFormat::kTabs);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].fields, (std::vector<std::string>{"t", "r", "x"}));
  EXPECT_EQ(records[1].line, 3);
  EXPECT_EQ(records[1].fields, (std::vector<std::string>{"a", "\"b\",c"}));
  EXPECT_EQ(records[2].line, 4);
  EXPECT_EQ(records[2].fields, (std::vector<std::string>{"", "last"}));
}

TEST(VerseText, CodePage437AndUnicode) {
  EXPECT_EQ(ToUnicode("caf\x82 \x9b \xe1"), "café ¢ ß");
  std::string fault;
  EXPECT_EQ(FromUnicode("café ¢ ß", &fault), "caf\x82 \x9b \xe1");
  // Every double quote an apostrophe, as a typed verse gets; typographic quotes as typed.
  EXPECT_EQ(FromUnicode("\"a\" \u201Cb\u201D \u2018c\u2019", &fault), "'a' 'b' 'c'");
  // Every byte the program writes comes back.
  std::string printable;
  for (int b = 32; b < 256; ++b) {
    if (b != '"' && b != 127) printable += static_cast<char>(b);
  }
  EXPECT_EQ(FromUnicode(ToUnicode(printable), &fault), printable);

  struct Refused {
    std::string utf8;
    std::string fault;
  };
  for (const Refused& r : std::vector<Refused>{
           {"\u4E2D", "holds the character U+4E2D, which code page 437 does not have"},
           {"a\tb", "holds the character U+0009, which code page 437 does not have"},
           // The glyph of a control byte, which typing never gives either.
           {"\u263A", "holds the character U+263A, which code page 437 does not have"},
           {"\xE9t\xE9", "holds the byte 0xE9, which is not UTF-8"},
           {"\xC0\xA0", "holds the byte 0xC0, which is not UTF-8"},      // overlong
           {"\xED\xA0\x80", "holds the byte 0xED, which is not UTF-8"},  // a surrogate
           {"ab\xE2\x82", "holds the byte 0xE2, which is not UTF-8"},    // cut short
       }) {
    std::string why;
    EXPECT_EQ(FromUnicode(r.utf8, &why), std::nullopt) << r.utf8;
    EXPECT_EQ(why, r.fault);
  }
}

TEST(VerseText, Trimmed) {
  EXPECT_EQ(Trimmed("  a b  "), "a b");
  EXPECT_EQ(Trimmed("Love            "), "Love");
  EXPECT_EQ(Trimmed(std::string("cut\0\0\0", 6)), "cut");
  EXPECT_EQ(Trimmed("   "), "");
}

}  // namespace
}  // namespace datatools
