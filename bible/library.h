// The Bibles installed on the machine, and the verses of a reference in one of them: the only
// part of the program that sees the SWORD library, behind an interface of our own.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bible/entry_text.h"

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
  std::string book;       // the book's short name: Heb, 1Cor, Ps
  std::string book_name;  // its English name: Hebrews, I Corinthians
  std::string reference;  // Heb 11:1, 1Cor 13:4-5, John 3:16-4:2
  // The words of each verse (UTF-8) as VerseWords reads them from the module's entry: no
  // markup, one blank between words; "" for a verse the Bible leaves out.
  std::vector<std::string> verses;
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
  // chapter or verse the versification does not have is refused, never moved to another, and
  // so is a passage the module's files cannot give whole (they are damaged).
  virtual Lookup Look(const std::string& module, std::string_view reference) = 0;

  // Every verse of the versification of the module named `module`, in order: its reference
  // (Gen 1:1, as Look names it), the entry the module stores for it (UTF-8) and its markup. For a
  // check of the reading of every verse of a Bible (make bible-check); nothing for a name that is
  // no Bible's.
  using EntryVisitor =
      std::function<void(const std::string& reference, std::string_view entry, Markup markup)>;
  virtual void EachEntry(const std::string& module, const EntryVisitor& visit) = 0;
};

// Where the SWORD modules are looked for: folders that each hold mods.d/ (the modules'
// configurations) and the modules' files. The current directory, where the library itself would
// look first, is never looked in.
struct ModulePlaces {
  // $SWORD_PATH: when it is set, its folder alone.
  std::optional<std::string> sword_path;
  // Else the system's folder, the DataPath of this configuration's [Install] section
  // (/usr/share/sword/ on Debian; /usr/share/sword when it names none) ...
  std::string system_configuration = "/etc/sword.conf";
  // ... and then the user's, ~/.sword ($HOME/.sword).
  std::optional<std::string> home;
};

// The places of the modules of `folder` alone, as $SWORD_PATH names it.
inline ModulePlaces FolderAlone(std::string folder) {
  ModulePlaces places;
  places.sword_path = std::move(folder);
  return places;
}

// The Bibles are read through the SWORD library by a module of the program's own
// (bible/sword), loaded only by the commands that look a verse up: the drill never loads the
// library. The module's file, and the function in it that opens the Bible modules of `places`
// (the caller owns the library it returns).
inline constexpr const char* kSwordModuleFile = "kolvandra-sword.so";
inline constexpr const char* kOpenLibraryFunction = "KolvandraOpenBibles";
using OpenLibraryFunction = Library* (*)(const ModulePlaces* places);

}  // namespace bible
