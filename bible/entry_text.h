// The words of a verse, read from the entry a Bible module stores for it, in each markup the
// SWORD modules use. The library's own plain rendering is not used: it keeps a Strong's number
// written in a form its filter does not know, and runs together words that only markup
// separates. This reading sees bytes alone, no SWORD header.
#pragma once

#include <string>
#include <string_view>

namespace bible {

enum class Markup { kPlain, kOsis, kThml, kGbf, kTei };

// The markup a module's SourceType names (OSIS, ThML, GBF or TEI, in any case); plain text for
// any other and for none.
Markup MarkupOf(std::string_view source_type);

// The words of the verse an entry holds (UTF-8), as one text: its words and punctuation as they
// stand, one blank between words, none at the ends.
//
// Left out: the markup, with the attributes that carry Strong's numbers and morphology; the
// content of notes, cross-references, titles, headings and speakers' names; a number in angle
// brackets written as text (<G5547>) and a USFM marker left in the text (\nd); and, where an OSIS
// entry holds more than its verse, all after the end of its book or the start of a glossary or
// an appendix. White space of every kind and the paragraph mark are a blank; the end of a line
// or a paragraph is one; two word elements, added words or quotations with nothing between them
// but markup or a note are two words. The name of God (OSIS divineName) is in capitals, a
// possessive's ending as written (LORD's). Entities are read in the XML markups (OSIS, ThML,
// TEI). Typographic quotes, dashes and ellipses are kept.
std::string VerseWords(std::string_view entry, Markup markup);

}  // namespace bible
