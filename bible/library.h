// The Bibles installed on the machine, and the verses of a reference in one of them: the only
// part of the program that sees the SWORD library, behind an interface of our own.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bible {

// An installed Bible module, its fields as its configuration gives them (UTF-8).
struct Module {
  std::string name;          // engKJV2006eb
  std::string abbreviation;  // KJV (the name when the module gives none)
  std::string description;   // King James Version
  std::string language;      // en
};

// One verse or one range of verses of a book, as the module's versification names it.
struct Passage {
  std::string book;                 // the book's short name: Heb, 1Cor, Ps
  std::string book_name;            // its English name: Hebrews, I Corinthians
  std::string reference;            // Heb 11:1, 1Cor 13:4-5, John 3:16-4:2
  std::vector<std::string> verses;  // the plain text of each verse (UTF-8), as the module has it
};

// A passage, or why there is none: the words of `problem` follow the reference in a message
// ("names no verse: John has 21 chapters").
struct Lookup {
  std::optional<Passage> passage;
  std::string problem;
};

class Library {
 public:
  virtual ~Library() = default;
  // The installed Bible modules (no commentaries or dictionaries), by name.
  virtual std::vector<Module> Modules() = 0;
  // The verses of `reference` in the module named `module` (its exact name). A reference names
  // one book, a chapter, and a verse or a range of verses within the book (Heb 11:1,
  // 1 Cor 13:4-5, John 3:16-4:2, or a whole chapter: Ps 23); anything else is refused, and a
  // chapter or verse the versification does not have is refused, never moved to another.
  virtual Lookup Look(const std::string& module, std::string_view reference) = 0;
};

// The SWORD modules in `module_path` (a directory holding mods.d/) alone, or, without one,
// where the library looks by default (SWORD_PATH, ~/.sword, the system's /usr/share/sword).
std::unique_ptr<Library> OpenSwordLibrary(const std::optional<std::string>& module_path);

// How a reference reads in the King James versification, with no module at all: the stored
// form of the reference ("John 3:16-4:2"), or "" with `problem` saying why there is none. The
// same reading as Look's.
std::string ReadReference(std::string_view reference, std::string* problem);

}  // namespace bible
