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

// The Bibles a run looks verses up in: the library of the installed Bibles, opened at its first
// use (so that a run that looks nothing up never opens it), and the Bible chosen.
class Bibles {
 public:
  // Opens the library; null, with `problem` saying why, when it cannot.
  using Open = std::function<std::unique_ptr<bible::Library>(std::string* problem)>;
  // `chosen`: --bible NAME or KOLVANDRA_BIBLE, an abbreviation or a module name in any case;
  // "": the King James Version when it is installed, else the only Bible installed.
  Bibles(Open open, std::string chosen);
  // Over a library opened already, which outlives them (a tool's or a test's own).
  Bibles(bible::Library& library, std::string chosen);
  ~Bibles();

  // The library, opened now if it is not yet; null, with `problem`, when it cannot be.
  bible::Library* Library(std::string* problem);
  const std::string& chosen() const { return chosen_; }

 private:
  Open open_;
  std::string chosen_;
  std::unique_ptr<bible::Library> opened_;
  bible::Library* library_ = nullptr;
  std::string problem_;  // why it could not be opened
};

// The verse of `reference` in the chosen Bible, in the forms stored: the reference as the
// module names it with the Bible's abbreviation (Heb 11:1 KJV; without it when that is over 16
// characters), the verses' words joined by blanks (typographic quotes, dashes and ellipses in
// their ASCII forms), and the topic `topic` ("": the book's name in capitals, cut to 16).
// Nothing, with the line that says why in `problem` ("John 99:1: names no verse: ...", "WEB has
// no text for Acts 8:37"), when the reference names no verse, the Bible has no text for it, or a
// field breaks the rules of --import.
std::optional<common::VerseRecord> LookUpVerse(Bibles& bibles, std::string_view reference,
                                               std::string_view topic, std::string* problem);

// --bibles: the installed Bibles one a line (abbreviation, module name, description, separated
// by tabs); status 1 with the Debian package to install when there is none.
int ListBibles(Bibles& bibles, std::ostream& out, std::ostream& err);
// --lookup REFERENCE: the reference and the text as they would be stored, separated by a tab.
// Nothing is opened or written.
int LookUpReference(Bibles& bibles, const std::string& reference, std::ostream& out,
                    std::ostream& err);
// --add REFERENCE [--topic TOPIC], in two steps, so that the data directory is opened only once
// the verse is found and a refusal changes no file. First the verse to add, or nothing with the
// reason said on `err` (a topic F1 never stores, a reference that names no verse)...
std::optional<common::VerseRecord> VerseToAdd(Bibles& bibles, const std::string& reference,
                                              const std::string& topic, std::ostream& err);
// ... then, the data directory opened, it becomes the newest verse of the current review as F1
// makes it one, and `out` says what was added and what moved to the back review.
int AddVerse(const common::VerseRecord& verse, std::ostream& out);

}  // namespace datatools
