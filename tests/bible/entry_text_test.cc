// The words of a verse read from a module's entry, in each markup: tables of entries and the
// words they hold.
#include "bible/entry_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bible {
namespace {

struct Case {
  std::string entry;
  std::string words;
};

void ExpectWords(Markup markup, const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(VerseWords(c.entry, markup), c.words) << c.entry;
}

TEST(EntryText, TheMarkupASourceTypeNames) {
  EXPECT_EQ(MarkupOf("OSIS"), Markup::kOsis);
  EXPECT_EQ(MarkupOf("osis"), Markup::kOsis);
  EXPECT_EQ(MarkupOf("ThML"), Markup::kThml);
  EXPECT_EQ(MarkupOf("GBF"), Markup::kGbf);
  EXPECT_EQ(MarkupOf("TEI"), Markup::kTei);
  EXPECT_EQ(MarkupOf("Plaintext"), Markup::kPlain);
  EXPECT_EQ(MarkupOf(""), Markup::kPlain);
}

TEST(EntryText, WhiteSpaceParagraphMarksAndNumbersWrittenAsText) {
  ExpectWords(Markup::kPlain, {
                                  {"", ""},
                                  {"  \t\r\n ", ""},
                                  {"\u00B6 And God said,\n\tLet  there\u00A0be\u2003light. ",
                                   "And God said, Let there be light."},
                                  // A soft hyphen, a zero-width space: no part of the word.
                                  {"fir\u00ADma\u200Bment", "firmament"},
                                  // Numbers in angle brackets, in every form; runs inside runs;
                                  // brackets with a blank are no number.
                                  {"Jesucristo <G5547> es", "Jesucristo es"},
                                  {"God<WH0430>, created <0430>.", "God, created ."},
                                  {"a <<G1>2> b", "a b"},
                                  {"a < b and c > d", "a < b and c > d"},
                                  {"x > y <", "x > y <"},
                                  // USFM left in the text: the name of God's marker.
                                  {"the \\nd LORD\\+nd*, saith", "the LORD, saith"},
                                  {"a \\ b", "a \\ b"},
                                  // Typographic marks and entities are as written in plain text.
                                  {"\u201CYes\u201D \u2014 &amp;", "\u201CYes\u201D \u2014 &amp;"},
                                  // Bytes that are not UTF-8 are kept.
                                  {"caf\xE9 \xFF", "caf\xE9 \xFF"},
                              });
}

TEST(EntryText, OsisWordsNotesAndTitles) {
  ExpectWords(
      Markup::kOsis,
      {
          // Strong's numbers and morphology are attributes, with or without their prefix.
          {R"(<w lemma="strong:G2424 G5547">Jesucristo</w> <transChange type="added">es</transChange>)",
           "Jesucristo es"},
          {R"(<w lemma="G1401" morph="robinson:N-NSM" src="1">servant</w><w lemma="strong:G5547"/>,)",
           "servant,"},
          // Word elements with nothing, or only a note, between them are two words; a word
          // that goes on after its element is one.
          {"<w>God</w><w>created</w>", "God created"},
          {"<w>God</w><note>The \u201CGod\u201D.</note><w>created</w>", "God created"},
          {"<w>conceived</w>,<note>or, became pregnant</note><w>and</w>", "conceived, and"},
          {R"(<w>all&#237;</w><transChange type="added">tambi&#233;n</transChange><w>bdelio</w>)",
           "all\u00ED tambi\u00E9n bdelio"},
          {"<w>Yahweh</w>\u2019s <w>Lord</w>, <w>it</w>", "Yahweh\u2019s Lord, it"},
          {"Bethsphage<note>TR and NU read</note>, to", "Bethsphage, to"},
          {"<w><seg>\u05D1\u05BC</seg><seg>\u05E8\u05B5</seg></w>", "\u05D1\u05BC\u05E8\u05B5"},
          // Notes of every kind, nested ones and those holding words; cross-references.
          {R"(good.<note placement="foot"><reference type="annotateRef">1.4 </reference>Heb. <note>x</note> between</note>)",
           "good."},
          {R"(Olives,<note type="crossReference"><reference osisRef="Zech.14.4">Zech 14:4</reference></note> then)",
           "Olives, then"},
          {"a<note/>b", "ab"},
          // Titles, headings, speakers, figures; a title as a pair of milestones.
          {R"(<title canonical="true" type="psalm">A <w>Psalm</w> of David.</title> <lg sID="g1"/><l sID="g2"/>LORD, how)",
           "LORD, how"},
          {"<speaker>Beloved</speaker> <l>Let him kiss me</l>", "Let him kiss me"},
          {R"(<title sID="t1"/>Heading<title eID="t1"/>Text)", "Text"},
          {R"(<figure src="a.png"><caption>A map</caption></figure>Text)", "Text"},
          // Lines, paragraphs and divisions are blanks, where the text has none.
          {R"(mouth;<l eID="g1"/><l sID="g2"/>for<lb/>your<div eID="g3" type="x-p"/>love)",
           "mouth; for your love"},
          {R"(Amen.  <chapter eID="Rom.16"/> <title>Written to the Romans</title>)", "Amen."},
      });
}

TEST(EntryText, OsisQuotationsAndTheNameOfGod) {
  ExpectWords(
      Markup::kOsis,
      {
          // One quotation ends and the next begins: two words.
          {R"(<q marker="" who="Jesus"><w>only</w> born</q><note>The phrase</note><q marker=""><w>Son</w>, that</q>)",
           "only born Son, that"},
          {R"(<q marker="">“<w>me</w>?”</q><w>He</w> said)", "\u201Cme?\u201D He said"},
          // Markers, on a pair of milestones and on a quotation (written at both of its ends).
          {R"(<q sID="q1" marker="&#x201C;"/>Blessed<q eID="q1" marker="”"/>)",
           "\u201CBlessed\u201D"},
          {R"(said, <q marker="'">Come</q>.)", "said, 'Come'."},
          {R"(<q who="Jesus">Come</q>)", "Come"},
          // The name of God in capitals, a possessive's ending as written.
          {"the <divineName><w>Lord</w></divineName> yonder", "the LORD yonder"},
          {"<divineName>Jehov\u00E1</divineName>", "JEHOV\u00C1"},
          {"the <divineName><w>LORD\u2019s</w></divineName> passover", "the LORD\u2019s passover"},
          // A stray end of one (a module's slip) capitalises nothing after it.
          {"the \\nd <w>LORD</w></divineName> hath <divineName>Lord</divineName> sworn",
           "the LORD hath LORD sworn"},
      });
}

TEST(EntryText, OsisEntryHoldingMoreThanItsVerse) {
  ExpectWords(
      Markup::kOsis,
      {
          // The World English Bible's glossary after the end of Revelation.
          {R"(the saints. Amen. <chapter eID="Rev.22"/><div eID="g1" osisID="Rev" type="book"/> <div sID="g2" type="glossary"/><title>Glossary</title><list><item><seg type="keyword">Abba</seg> Father.</item></list>)",
           "the saints. Amen."},
          {R"(Amen.<div type="appendix"><p>More.</p></div>)", "Amen."},
          // A chapter's end inside an entry is no end of the verse (the Greek additions to
          // Esther: the verse goes on after it).
          {R"(my fear.] <chapter eID="EsthGr.4"/><div eID="g1" type="x-p"/> While they were)",
           "my fear.] While they were"},
          // A verse the Bible leaves out: its entry holds a note alone.
          {R"(<div type="x-milestone" subType="x-preverse" sID="pv1"/><div sID="g1" type="x-p"/><note placement="foot">TR adds <rdg type="alternate">Philip said.</rdg></note>)",
           ""},
      });
}

TEST(EntryText, XmlEntitiesCommentsAndWhatIsNoTag) {
  ExpectWords(
      Markup::kOsis,
      {
          {"TR &amp; NU &lt;G1&gt; &quot;x&quot; &apos;y&apos; &#8212; &#x2026;",
           "TR & NU \"x\" 'y' \u2014 \u2026"},
          {"caf&eacute;&nbsp;au&#160;lait", "caf\u00E9 au lait"},
          // Not known, out of range, unterminated: as written.
          {"&bogus; &#0; &#xD800; &#x110000; &amp", "&bogus; &#0; &#xD800; &#x110000; &amp"},
          // A CDATA section's text is text, its tags runs in angle brackets.
          {"a<!-- a comment -->b<?pi x?><![CDATA[ <w>c</w> &amp; ]]>", "ab c &amp;"},
          // A '<' that begins no tag is text; so is a tag never closed.
          {"a < b, 3<4", "a < b, 3<4"},
          {"a <w lemma=\"x>y\">b</w> <w c", "a b <w c"},
          {R"(<osis:w lemma="x">ns</osis:w>)", "ns"},
          // An unclosed note leaves out all after it.
          {"a <note>b c", "a"},
      });
}

TEST(EntryText, ThmlGbfAndTei) {
  ExpectWords(
      Markup::kThml,
      {
          {R"(<div class="sechead">The Creation</div>In the <sync type="Strongs" value="H07225" />beginning)",
           "In the beginning"},
          {R"(<H4>God&apos;s love</H4><font color="red">For God<note>Or, <i>thus</i></note> so,<BR>that<scripRef passage="John 1:12">Joh 1:12</scripRef> in&nbsp;him&mdash;but</font>)",
           "For God so, that in him\u2014but"},
          {"<p>One</p><p>two</p>", "One two"},
      });
  ExpectWords(
      Markup::kGbf,
      {
          {"<TS>The Creation<Ts>In the beginning<WH07225> God<WH0430> "
           "created<WH01254><WTH8804>.<CM>",
           "In the beginning God created."},
          {"<FR>For God<WG2316> so<WG3779>,<RF>Or, <FI>thus<Fi><Rf> that<Fr><CL>whosoever<RX>John "
           "1:12<Rx> in",
           "For God so, that whosoever in"},
          // Not GBF's: as written.
          {"a <b> &amp;", "a &amp;"},
          {"3 <4", "3 <4"},
      });
  ExpectWords(
      Markup::kTei,
      {
          {R"(<head>God's love</head><p>For God so <hi rend="italic">loved</hi> the world,<note>Or, thus</note> that<lb/>whosoever</p>)",
           "For God so loved the world, that whosoever"},
      });
}

}  // namespace
}  // namespace bible
