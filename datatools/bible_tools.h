// --bibles, --lookup REFERENCE and --add REFERENCE, and the look-ups of --import: verses taken
// from the Bibles installed on the machine, in the forms the program stores.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "bible/library.h"
#include "common/program.h"
#include "common/verse_record.h"

namespace datatools {

// The Bibles the tools look in: the SWORD library's installed modules, opened at the first use,
// unless UseBibles gave others (a test's).
bible::Library& Bibles();
void UseBibles(std::unique_ptr<bible::Library> library);

// The Bible the look-ups of this run use: `name` (--bible NAME or KOLVANDRA_BIBLE, an
// abbreviation or a module name in any case), or with "" the King James Version when it is
// installed, else the only Bible installed.
void ChooseBible(const std::string& name);

// The verse of `reference` in the chosen Bible, in the forms stored: the reference as the
// module names it with the Bible's abbreviation (Heb 11:1 KJV; without it when that is over 16
// characters), the verses' words joined by blanks (typographic quotes, dashes and ellipses in
// their ASCII forms), and the topic `topic` ("": the book's name in capitals, cut to 16).
// Nothing, with the line that says why in `problem` ("John 99:1: names no verse: ...", "WEB has
// no text for Acts 8:37"), when the reference names no verse, the Bible has no text for it, or a
// field breaks the rules of --import.
std::optional<common::VerseRecord> LookUpVerse(std::string_view reference, std::string_view topic,
                                               std::string* problem);

// Opens the data directory for a tool that writes, once it knows it will: the exit status when
// the tool must end there (the directory is in use), else nothing.
using OpenDirectory = std::function<std::optional<int>()>;

// --bibles: the installed Bibles one a line (abbreviation, module name, description, separated
// by tabs); status 1 with the Debian package to install when there is none.
int ListBibles(const std::string& reference, const std::string& topic, const OpenDirectory& open,
               std::ostream& out, std::ostream& err);
// --lookup REFERENCE: the reference and the text as they would be stored, separated by a tab.
// Nothing is opened or written.
int LookUpReference(const std::string& reference, const std::string& topic,
                    const OpenDirectory& open, std::ostream& out, std::ostream& err);
// --add REFERENCE [--topic TOPIC]: the looked-up verse becomes the newest of the current review
// as F1 makes it one, and `out` says what was added and what moved to the back review. The
// data directory is opened only once the verse is found: a refusal changes no file.
int AddByReference(const std::string& reference, const std::string& topic,
                   const OpenDirectory& open, std::ostream& out, std::ostream& err);

}  // namespace datatools
