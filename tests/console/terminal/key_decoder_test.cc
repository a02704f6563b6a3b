#include "console/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace console::terminal {
namespace {

using namespace std::chrono_literals;
using Kind = KeyEvent::Kind;
const KeyDecoder::Clock::time_point t0{};

KeyEvent K(Key key) { return KeyEvent{Kind::kKey, std::move(key)}; }
const KeyEvent kBeep{Kind::kBeep, {}};
const KeyEvent kInterrupt{Kind::kInterrupt, {}};

// Everything the bytes decode to, fed at once and read after the Esc timeout.
std::vector<KeyEvent> Decode(std::string_view bytes, bool utf8 = true) {
  KeyDecoder decoder(utf8);
  decoder.Feed(bytes, t0);
  std::vector<KeyEvent> events;
  while (auto e = decoder.Next(t0 + 1s)) events.push_back(*e);
  return events;
}

TEST(KeyDecoder, EscapeSequencesOfCommonTerminals) {
  struct Case {
    const char* bytes;
    Key key;
  };
  // clang-format off
  for (const Case& c : std::vector<Case>{
           {"\x1bOP", FKey(1)},        {"\x1bOQ", FKey(2)},        {"\x1bOR", FKey(3)},
           {"\x1bOS", FKey(4)},        {"\x1b[11~", FKey(1)},      {"\x1b[12~", FKey(2)},
           {"\x1b[15~", FKey(5)},      {"\x1b[17~", FKey(6)},      {"\x1b[18~", FKey(7)},
           {"\x1b[19~", FKey(8)},      {"\x1b[20~", FKey(9)},      {"\x1b[21~", FKey(10)},
           {"\x1b[23~", Extended(133)}, {"\x1b[24~", Extended(134)}, {"\x1b[[A", FKey(1)},
           {"\x1b[[E", FKey(5)},       {"\x1b[1;2P", FKey(1)},     {"\x1b[H", Extended(71)},
           {"\x1b[1~", Extended(71)},  {"\x1b[7~", Extended(71)},  {"\x1bOH", Extended(71)},
           {"\x1b[F", Extended(79)},   {"\x1b[4~", Extended(79)},  {"\x1b[8~", Extended(79)},
           {"\x1b[A", Extended(72)},   {"\x1bOA", Extended(72)},   {"\x1b[B", Extended(80)},
           {"\x1b[C", Extended(77)},   {"\x1b[D", Extended(75)},   {"\x1b[1;5D", Extended(75)},
           {"\x1b[5~", Extended(73)},  {"\x1b[6~", Extended(81)},  {"\x1b[2~", Extended(82)},
           {"\x1b[3~", Extended(83)},  {"\x1bOM", "\r"},           {"\x1b[Z", Extended(15)},
       }) {
    // clang-format on
    EXPECT_EQ(Decode(c.bytes), std::vector<KeyEvent>{K(c.key)}) << c.bytes + 1;
  }
}

TEST(KeyDecoder, PlainKeysAndControlBytes) {
  EXPECT_EQ(Decode("aZ 9~"), (std::vector<KeyEvent>{K("a"), K("Z"), K(" "), K("9"), K("~")}));
  EXPECT_EQ(Decode("\r\n\r\n"), (std::vector<KeyEvent>{K("\r"), K("\r")}));  // CR LF is one
  EXPECT_EQ(Decode("\n\x08\x7f\t"), (std::vector<KeyEvent>{K("\r"), K("\b"), K("\b"), K("\t")}));
  // Other control bytes never become keys; Ctrl-C is the interrupt.
  EXPECT_EQ(Decode(std::string("\x01\x00\x1c\x07", 4)),
            (std::vector<KeyEvent>{kBeep, kBeep, kBeep, kBeep}));
  EXPECT_EQ(Decode("x\x03y"), (std::vector<KeyEvent>{K("x"), kInterrupt, K("y")}));
}

// Ctrl-Z used to be refused with a beep; it now asks for the program to be suspended.
TEST(KeyDecoder, CtrlZSuspendsInsteadOfBeeping) {
  const KeyEvent suspend{KeyEvent::Kind::kSuspend, {}};
  EXPECT_EQ(Decode("a\x1a"
                   "b"),
            (std::vector<KeyEvent>{K("a"), suspend, K("b")}));
}

TEST(KeyDecoder, AltWithLetter) {
  EXPECT_EQ(Decode("\x1b"
                   "a"),
            std::vector<KeyEvent>{K(Extended(30))});
  EXPECT_EQ(Decode("\x1b"
                   "B"),
            std::vector<KeyEvent>{K(Extended(48))});
  EXPECT_EQ(Decode("\x1bq\x1bz\x1bm"),
            (std::vector<KeyEvent>{K(Extended(16)), K(Extended(44)), K(Extended(50))}));
  // Esc typed just before a digit is the Esc key and the digit.
  EXPECT_EQ(Decode("\x1b"
                   "1"),
            (std::vector<KeyEvent>{K("\x1b"), K("1")}));
  // ESC O is the start of SS3 keys, so Alt-O is known only once nothing follows.
  EXPECT_EQ(Decode("\x1bO"), std::vector<KeyEvent>{K(Extended(24))});
  EXPECT_EQ(ScanOfLetter('s'), 31);
  EXPECT_EQ(ScanOfLetter('1'), 0);
}

TEST(KeyDecoder, LoneEscWaitsForItsTimeout) {
  KeyDecoder decoder;
  decoder.Feed("\x1b", t0);
  EXPECT_EQ(decoder.Next(t0), std::nullopt);
  EXPECT_EQ(decoder.Next(t0 + 10ms), std::nullopt);
  EXPECT_EQ(decoder.Deadline(), t0 + KeyDecoder::kEscTimeout);
  // The rest of a sequence arriving in a later read completes it.
  decoder.Feed("[2", t0 + 20ms);
  EXPECT_EQ(decoder.Next(t0 + 30ms), std::nullopt);
  decoder.Feed("1~", t0 + 40ms);
  EXPECT_EQ(decoder.Next(t0 + 40ms), K(FKey(10)));
  EXPECT_EQ(decoder.Deadline(), std::nullopt);

  decoder.Feed("\x1b", t0 + 100ms);
  EXPECT_EQ(decoder.Next(t0 + 100ms + KeyDecoder::kEscTimeout), K("\x1b"));
  EXPECT_EQ(decoder.Next(t0 + 1s), std::nullopt);
}

TEST(KeyDecoder, EscFollowedByOtherInput) {
  EXPECT_EQ(Decode("\x1b\x1b"), (std::vector<KeyEvent>{K("\x1b"), K("\x1b")}));
  EXPECT_EQ(Decode("\x1b\r"), (std::vector<KeyEvent>{K("\x1b"), K("\r")}));
  EXPECT_EQ(Decode("\x1b\x1b[A"), (std::vector<KeyEvent>{K("\x1b"), K(Extended(72))}));
}

TEST(KeyDecoder, UnknownOrBrokenSequencesBeep) {
  EXPECT_EQ(Decode("\x1b[99~x"), (std::vector<KeyEvent>{kBeep, K("x")}));
  EXPECT_EQ(Decode("\x1b[<0;3;4M"), std::vector<KeyEvent>{kBeep});  // a mouse report
  EXPECT_EQ(Decode("\x1b[12"), std::vector<KeyEvent>{kBeep});       // cut short
  EXPECT_EQ(Decode("\x1bOz"), std::vector<KeyEvent>{kBeep});
  EXPECT_EQ(Decode("\x1b[" + std::string(40, '1')), std::vector<KeyEvent>{kBeep});
}

TEST(KeyDecoder, TerminfoSequencesComeFirst) {
  KeyDecoder decoder;
  decoder.AddSequence("\x1b[M", FKey(12 - 2));  // a terminal's own F10
  decoder.AddSequence("\x1b[200x", FKey(3));
  decoder.AddSequence("\x7f", Extended(83));  // not an escape sequence: ignored
  decoder.Feed("\x1b[M\x1b[200x\x7f", t0);
  EXPECT_EQ(decoder.Next(t0), K(FKey(10)));
  EXPECT_EQ(decoder.Next(t0), K(FKey(3)));
  EXPECT_EQ(decoder.Next(t0), K("\b"));
  // A prefix of a table sequence waits for the rest.
  decoder.Feed("\x1b[20", t0);
  EXPECT_EQ(decoder.Next(t0), std::nullopt);
}

TEST(KeyDecoder, Utf8TextAsCp437) {
  EXPECT_EQ(Decode("caf\xc3\xa9"), (std::vector<KeyEvent>{K("c"), K("a"), K("f"), K("\x82")}));
  EXPECT_EQ(Decode("\xe2\x80\x9cHi\xe2\x80\x99"),
            (std::vector<KeyEvent>{K("\""), K("H"), K("i"), K("'")}));
  // No CP437 form, a control glyph, broken UTF-8: a beep each, the rest goes on.
  EXPECT_EQ(Decode("\xe2\x82\xac"
                   "a"),
            (std::vector<KeyEvent>{kBeep, K("a")}));                    // €
  EXPECT_EQ(Decode("\xe2\x98\xba"), std::vector<KeyEvent>{kBeep});      // ☺
  EXPECT_EQ(Decode("\xf0\x9f\x98\x80"), std::vector<KeyEvent>{kBeep});  // emoji
  EXPECT_EQ(Decode("\xc3"
                   "a"),
            (std::vector<KeyEvent>{kBeep, K("a")}));
  EXPECT_EQ(Decode("\xff\x80"), (std::vector<KeyEvent>{kBeep, kBeep}));
  EXPECT_EQ(Decode("\xc0\xaf"), (std::vector<KeyEvent>{kBeep, kBeep}));             // overlong '/'
  EXPECT_EQ(Decode("\xed\xa0\x80"), (std::vector<KeyEvent>{kBeep, kBeep, kBeep}));  // surrogate
}

TEST(KeyDecoder, Utf8SplitOverReads) {
  KeyDecoder decoder;
  decoder.Feed("\xc3", t0);
  EXPECT_EQ(decoder.Next(t0), std::nullopt);
  decoder.Feed("\xb1", t0 + 1ms);
  EXPECT_EQ(decoder.Next(t0 + 1ms), K("\xa4"));  // ñ
  decoder.Feed("\xc3", t0 + 2ms);
  EXPECT_EQ(decoder.Next(t0 + 1s), kBeep);  // never completed
}

TEST(KeyDecoder, Latin1Terminal) {
  EXPECT_EQ(Decode("\xe9\xd1", false), (std::vector<KeyEvent>{K("\x82"), K("\xa5")}));
  EXPECT_EQ(Decode("\x85\xa4", false), (std::vector<KeyEvent>{kBeep, kBeep}));  // C1, currency
}

}  // namespace
}  // namespace console::terminal
