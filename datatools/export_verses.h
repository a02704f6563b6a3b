// --export FILE: every verse as UTF-8 text, one verse a line.
#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "common/program.h"
#include "common/verse_record.h"
#include "console/env/env.h"

namespace datatools {

struct ExportedVerse {
  common::VerseRecord verse;  // code page 437 bytes, without the padding at the end of each field
  bool current = false;       // in the current review, else in the back review
};

// Every verse of the current machine's data directory, oldest first, one at a time to `take`:
// the back review from record 1 on, then the current review from slot 10 (its oldest) to slot
// 1; blank records and empty slots left out. Reads the files without changing any (a missing
// back review file or CURFILE.DTA holds no verses), a record at a time; a failure goes to the
// installed handler.
void ForEachVerseToExport(const std::function<void(const ExportedVerse&)>& take);

// The tool: the verses as a table (header topic, reference, text, review) in the format FILE's
// name asks for, written a block at a time to FILE, which is replaced whole or not at all, or to
// `out` for "-". Status 0, or 1 with the reason on `err`.
int ExportVerses(console::env::Env& env, const std::string& file, std::istream& in,
                 std::ostream& out, std::ostream& err);

}  // namespace datatools
