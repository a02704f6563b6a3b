// The text forms of a verse list: tab-separated values and RFC 4180 CSV written and read, and
// the fields' code page 437 bytes as Unicode and back.
#include "datatools/verse_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace datatools {
namespace {

using Rows = std::vector<std::vector<std::string>>;

std::string FormatTable(const Rows& rows, TextFormat format) {
  std::string text;
  for (const std::vector<std::string>& row : rows) text += FormatRow(row, format);
  return text;
}

std::vector<std::string> Texts(const TableRecord& record) {
  std::vector<std::string> texts;
  for (const TableField& field : record.fields) texts.push_back(field.text);
  return texts;
}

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
                     {"", "x", "", "current"},
                     {"  two blanks", "x  ", "", "back"}};
  for (TextFormat format : {TextFormat::kTabs, TextFormat::kCsv}) {
    const std::vector<TableRecord> records = ParseTable(FormatTable(rows, format), format);
    ASSERT_EQ(records.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(Texts(records[i]), rows[i]);
      EXPECT_EQ(records[i].line, static_cast<int>(i) + 1);
      EXPECT_EQ(records[i].fault, "");
    }
  }
}

TEST(VerseText, CsvRecords) {
  struct Expected {
    std::int64_t line;
    std::vector<std::string> fields;
    std::string fault;
  };
  struct Case {
    std::string text;
    std::vector<Expected> records;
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
           // Lines ended by CR alone, as old Macintosh programs write them.
           {"a,b\rc\r\r\"d\re\",f\rg",
            {{1, {"a", "b"}, ""}, {2, {"c"}, ""}, {4, {"d\re", "f"}, ""}, {6, {"g"}, ""}}},
           {"a,\"b\n", {{1, {"a", "b\n"}, "a quoted field is not closed"}}},
           {"\"a\"x,b\n", {{1, {"ax", "b"}, "text after the closing quote of field 1"}}},
           {"\"a\"", {{1, {"a"}, ""}}},
           // A quote inside an unquoted field is a character of it.
           {"a\"b,c\n", {{1, {"a\"b", "c"}, ""}}},
       }) {
    // Read whole, and a byte at a time: a block may end anywhere.
    std::vector<TableRecord> by_bytes;
    TableReader reader(TextFormat::kCsv,
                       [&](const TableRecord& record) { by_bytes.push_back(record); });
    for (const char b : c.text) reader.Feed(std::string_view(&b, 1));
    reader.Finish();
    for (const std::vector<TableRecord>& records :
         {ParseTable(c.text, TextFormat::kCsv), by_bytes}) {
      ASSERT_EQ(records.size(), c.records.size()) << c.text;
      for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].line, c.records[i].line) << c.text;
        EXPECT_EQ(Texts(records[i]), c.records[i].fields) << c.text;
        EXPECT_EQ(records[i].fault, c.records[i].fault) << c.text;
      }
    }
  }
}

TEST(VerseText, TabRecords) {
  for (const std::string text : {"\xEF\xBB\xBFt\tr\tx\r\n\na\t\"b\",c\n\tlast",
                                 "\xEF\xBB\xBFt\tr\tx\r\ra\t\"b\",c\r\tlast"}) {
    const std::vector<TableRecord> records = ParseTable(text, TextFormat::kTabs);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(Texts(records[0]), (std::vector<std::string>{"t", "r", "x"}));
    EXPECT_EQ(records[1].line, 3);
    EXPECT_EQ(Texts(records[1]), (std::vector<std::string>{"a", "\"b\",c"}));
    EXPECT_EQ(records[2].line, 4);
    EXPECT_EQ(Texts(records[2]), (std::vector<std::string>{"", "last"}));
  }
  // Only a byte order mark's whole three bytes are dropped.
  EXPECT_EQ(Texts(ParseTable("\xEF\xBBx", TextFormat::kTabs).at(0)),
            std::vector<std::string>{"\xEF\xBBx"});
}

// A line of any length is read a field's first bytes at a time: the rest is only counted.
TEST(VerseText, LongFieldsAndLinesAreCountedNotHeld) {
  const std::string long_text(5000, 'x');
  const std::string padded = "ok" + std::string(5000, ' ');
  const std::string many(100, '\t');
  const std::vector<TableRecord> records =
      ParseTable(long_text + "\t\u00E9\u00E9 \t" + padded + "\n" + many + "\n", TextFormat::kTabs);
  ASSERT_EQ(records.size(), 2u);
  const std::vector<TableField>& fields = records[0].fields;
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].text, std::string(kHeldFieldBytes, 'x'));
  EXPECT_TRUE(fields[0].cut);
  EXPECT_EQ(fields[0].characters, 5000);
  // Characters, not bytes; blanks at the end not counted.
  EXPECT_FALSE(fields[1].cut);
  EXPECT_EQ(fields[1].characters, 2);
  // Blanks beyond what is held are padding: the field is whole.
  EXPECT_FALSE(fields[2].cut);
  EXPECT_EQ(fields[2].characters, 2);
  EXPECT_EQ(records[1].field_count, 101);
  EXPECT_EQ(records[1].fields.size(), kHeldFields);
}

TEST(VerseText, CodePage437AndUnicode) {
  EXPECT_EQ(ToUnicode("caf\x82 \x9b \xe1"), "café ¢ ß");
  std::string fault;
  EXPECT_EQ(FromUnicode("café ¢ ß", &fault), "caf\x82 \x9b \xe1");
  // Every double quote an apostrophe, as a typed verse gets; typographic quotes as typed.
  EXPECT_EQ(FromUnicode("\"a\" \u201Cb\u201D \u2018c\u2019", &fault), "'a' 'b' 'c'");
  // Every byte 01-FF comes back from its glyph, the control bytes' glyphs too, except the double
  // quote, which no field of the program holds: it becomes an apostrophe.
  std::string bytes, expected;
  for (int b = 1; b < 256; ++b) {
    bytes += static_cast<char>(b);
    expected += b == '"' ? '\'' : static_cast<char>(b);
  }
  EXPECT_EQ(FromUnicode(ToUnicode(bytes), &fault), expected);
  EXPECT_EQ(FromUnicode("\u263A\u25CB\u2302", &fault), "\x01\x09\x7F");

  struct Refused {
    std::string utf8;
    std::string fault;
  };
  for (const Refused& r : std::vector<Refused>{
           {"\u4E2D", "holds the character U+4E2D, which code page 437 does not have"},
           // A control character itself is no glyph.
           {"a\tb", "holds the character U+0009, which code page 437 does not have"},
           {"a\rb", "holds the character U+000D, which code page 437 does not have"},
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

TEST(VerseText, TrimmedAndWithoutPadding) {
  EXPECT_EQ(Trimmed("  a b  "), "a b");
  EXPECT_EQ(Trimmed("   "), "");
  EXPECT_EQ(WithoutPadding("  Love            "), "  Love");
  EXPECT_EQ(WithoutPadding(std::string("cut\0\0\0", 6)), "cut");
  EXPECT_EQ(WithoutPadding("   "), "");
}

}  // namespace
}  // namespace datatools
