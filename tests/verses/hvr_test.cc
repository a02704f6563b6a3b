// The installed seed set: HVR.DTA as built from data/halverin.txt, and the acknowledgement
// heading in BV.DTA. Both files are read as bytes, independently of the program's verse code.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// The three fields fill a record exactly, 16 + 16 + 224 = 256, so records follow one another
// without separators and record n, counted from 0, starts at byte n * 256.
constexpr std::size_t kTopicWidth = 16;
constexpr std::size_t kReferenceWidth = 16;
constexpr std::size_t kTextWidth = 224;
constexpr std::size_t kRecordSize = 256;
constexpr std::size_t kVerseCount = 60;

struct SourceVerse {
  int line_number;
  std::string topic, reference, text;
};

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A failed open only records a failure and the function returns an empty string, so each caller
  // checks the size fatally before cutting fields out.
  EXPECT_TRUE(in) << path << " cannot be read";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The verse lines of the source: TOPIC|REFERENCE|TEXT, skipping # comments and empty lines.
std::vector<SourceVerse> ReadSource() {
  std::ifstream in(KOLVANDRA_SOURCE_DIR "/data/halverin.txt", std::ios::binary);
  EXPECT_TRUE(in) << "data/halverin.txt cannot be read";
  std::vector<SourceVerse> verses;
  std::string line;
  // The number counts skipped lines too, so it matches the line an editor shows for the source.
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t bar1 = line.find('|');
    // Without a first bar, bar2 takes npos as well, so one check covers lines with no bar and
    // lines with only one.
    const std::size_t bar2 = bar1 == std::string::npos ? bar1 : line.find('|', bar1 + 1);
    EXPECT_NE(bar2, std::string::npos) << "line " << number << " has not three fields";
    if (bar2 == std::string::npos) continue;
    // For "A|B|C" the bars are at 1 and 3: the topic is substr(0, 1), the reference substr(2, 1)
    // and the text substr(4). Further bars stay in the text.
    verses.push_back({number, line.substr(0, bar1), line.substr(bar1 + 1, bar2 - bar1 - 1),
                      line.substr(bar2 + 1)});
  }
  return verses;
}

std::string Padded(const std::string& value, std::size_t width) {
  std::string padded = value;
  // resize pads a short value and cuts a long one, so the result has exactly the width of a record
  // field.
  padded.resize(width, ' ');
  return padded;
}

std::string Trimmed(const std::string& field) {
  const std::size_t last = field.find_last_not_of(' ');
  return last == std::string::npos ? "" : field.substr(0, last + 1);
}

// The characters of a 224-byte text field that the verse screen leaves out: it breaks the text
// at a space between positions 50 and 80, then at a space within the next 80, and shows at most
// 80 further characters. Returns the positions (from 1) of every lost non-space character.
std::vector<std::size_t> HiddenCharacters(const std::string& text) {
  // Positions count from 1 as on the screen, while the string is indexed from 0.
  const auto is_space = [&](std::size_t position) { return text[position - 1] == ' '; };
  std::vector<std::size_t> hidden;
  // Stays 49 when positions 50 to 80 hold no space.
  std::size_t b1 = 49;
  for (std::size_t p = 80; p >= 50; --p) {
    if (is_space(p)) {
      b1 = p;
      break;
    }
  }
  // The character at the break itself is not displayed. A space there costs nothing, but the
  // fallback 49 may fall on a letter.
  if (!is_space(b1)) hidden.push_back(b1);
  std::size_t b2 = 0;
  // b1 is at most 80, so the search starts at 160 at the latest, inside a 224-byte text. A shorter
  // text would be read past its end.
  for (std::size_t p = b1 + 80; p > b1; --p) {
    if (is_space(p)) {
      b2 = p;
      break;
    }
  }
  if (b2 == 0) {  // no second break: nothing past the first line is laid out
    for (std::size_t p = b1 + 1; p <= text.size(); ++p) {
      if (!is_space(p)) hidden.push_back(p);
    }
    return hidden;
  }
  // The last line shows b2 + 1 to b2 + 80. With b2 = 120 that ends at 200, so anything but spaces
  // in 201 to 224 is lost; with b2 = 160 it reaches past 224 and nothing is.
  for (std::size_t p = b2 + 81; p <= text.size(); ++p) {
    if (!is_space(p)) hidden.push_back(p);
  }
  return hidden;
}

TEST(SeedSet, BuiltFileHoldsTheSourceVersesAsPaddedRecords) {
  const std::vector<SourceVerse> source = ReadSource();
  // Fatal, because the loop below indexes source up to record 60.
  ASSERT_EQ(source.size(), kVerseCount);
  const std::string bytes = ReadBytes(KOLVANDRA_DATA_BUILD_DIR "/HVR.DTA");
  ASSERT_EQ(bytes.size(), kVerseCount * kRecordSize);
  for (std::size_t n = 0; n < kVerseCount; ++n) {
    const SourceVerse& verse = source[n];
    SCOPED_TRACE("record " + std::to_string(n + 1) + ", source line " +
                 std::to_string(verse.line_number));
    const std::string record = bytes.substr(n * kRecordSize, kRecordSize);
    EXPECT_EQ(record.substr(0, 16), Padded(verse.topic, kTopicWidth));
    EXPECT_EQ(record.substr(16, 16), Padded(verse.reference, kReferenceWidth));
    EXPECT_EQ(record.substr(32), Padded(verse.text, kTextWidth));
  }
}

TEST(SeedSet, EveryFieldIsPrintableAsciiWithoutQuotesAndNotEmpty) {
  const std::string bytes = ReadBytes(KOLVANDRA_DATA_BUILD_DIR "/HVR.DTA");
  ASSERT_EQ(bytes.size(), kVerseCount * kRecordSize);
  for (std::size_t n = 0; n < kVerseCount; ++n) {
    SCOPED_TRACE("record " + std::to_string(n + 1));
    const std::string record = bytes.substr(n * kRecordSize, kRecordSize);
    const std::string fields[] = {record.substr(0, 16), record.substr(16, 16), record.substr(32)};
    for (const std::string& field : fields) {
      EXPECT_NE(Trimmed(field), "");
      EXPECT_NE(field[0], ' ') << field;
      for (const char c : field) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << "byte " << int{byte} << " in " << field;
        EXPECT_NE(c, '"') << field;
      }
    }
    EXPECT_TRUE(Trimmed(fields[1]).ends_with(" KJV"))
        << "reference names no version: " << fields[1];
  }
}

TEST(SeedSet, TopicsStandTogetherInTwelveGroupsOfFive) {
  const std::vector<SourceVerse> source = ReadSource();
  ASSERT_EQ(source.size(), kVerseCount);
  std::set<std::string> topics;
  for (std::size_t n = 0; n < kVerseCount; n += 5) {
    // insert reports false for a topic already seen in an earlier group, which catches five verses
    // of one topic placed in two separate groups.
    EXPECT_TRUE(topics.insert(source[n].topic).second) << source[n].topic << " comes twice";
    for (std::size_t k = n; k < n + 5; ++k) {
      EXPECT_EQ(source[k].topic, source[n].topic) << "source line " << source[k].line_number;
    }
  }
  EXPECT_EQ(topics.size(), 12u);
}

TEST(SeedSet, EveryTextShowsWholeOnTheVerseScreen) {
  const std::string bytes = ReadBytes(KOLVANDRA_DATA_BUILD_DIR "/HVR.DTA");
  ASSERT_EQ(bytes.size(), kVerseCount * kRecordSize);
  for (std::size_t n = 0; n < kVerseCount; ++n) {
    // Skips the two 16-byte fields and keeps the padding, since HiddenCharacters expects all 224
    // positions.
    const std::string text = bytes.substr(n * kRecordSize + 32, kTextWidth);
    EXPECT_EQ(HiddenCharacters(text), std::vector<std::size_t>{})
        << "record " << n + 1 << ": " << Trimmed(text);
  }
}

TEST(SeedSet, AcknowledgementHeadingIsOneQuotedLineThatFitsTheScreen) {
  const std::string bytes = ReadBytes(KOLVANDRA_DATA_BUILD_DIR "/BV.DTA");
  // Five bytes are the least possible: the opening quote and the closing quote, CR, LF and 0x1A.
  // The substr calls below rely on it.
  ASSERT_GE(bytes.size(), 5u);
  EXPECT_EQ(bytes.front(), '"');
  EXPECT_EQ(bytes.substr(bytes.size() - 4), "\"\r\n\x1A");
  // Drops one byte in front and four behind: a file of 15 bytes has a heading of 10.
  const std::string heading = bytes.substr(1, bytes.size() - 5);
  EXPECT_LE(heading.size(), 78u);
  EXPECT_NE(Trimmed(heading), "");
  EXPECT_EQ(heading.find_first_of("\",\r\n\x1A"), std::string::npos) << heading;
}

}  // namespace
