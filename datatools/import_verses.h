// --import FILE: verses from UTF-8 text appended to the back review file.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/program.h"
#include "common/verse_record.h"
#include "console/env/env.h"
#include "datatools/bible_tools.h"
#include "datatools/verse_text.h"

namespace datatools {

// Whether a record is the header line: topic, reference, text and an optional review, in that
// order, in any case, blanks around them allowed.
bool IsHeader(const TableRecord& record);

// The verse a record of the table gives, or nothing with every reason it is refused in
// `reasons`: not three or four fields; a topic or reference empty or over 16 characters, a text
// over 224; a character code page 437 does not have; a fourth field (where the verse was) that
// is neither empty nor current nor back. A field keeps its blanks, except those at its end,
// which are the padding of the record; a double quote (straight or typographic) becomes an
// apostrophe. Every verse goes to the back review, whatever the fourth field says.
std::optional<common::VerseRecord> VerseOfRecord(const TableRecord& record,
                                                 std::vector<std::string>& reasons);

// The tool: FILE ("-": standard input, tab-separated) read a block at a time and checked line
// by line before anything is written, each refused line said on `err` with its number and
// reasons as it is found; the verses wait in a scratch file of the data directory meanwhile. On
// any refusal nothing is written (status 1). Otherwise the verses are appended to the back
// review file in file order, in one call, and `out` says how many went to which file (status 0).
// A line whose text is empty is looked up by its reference in `bibles` (LookUpVerse).
int ImportVerses(console::env::Env& env, const std::string& file, std::istream& in,
                 std::ostream& out, std::ostream& err, Bibles& bibles);

}  // namespace datatools
