// The Bibles of the SWORD library: the only part of the program that sees the library, built into
// a module of its own that the commands that look a verse up load (see bible/library.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "bible/library.h"

namespace bible {

// The Bible modules of `places`, read by the SWORD library. The library's own messages on
// standard error are kept from it: a failure is said once, by the caller.
std::unique_ptr<Library> OpenSwordLibrary(const ModulePlaces& places);

// How a reference reads in the King James versification, with no module at all: the stored
// form of the reference ("John 3:16-4:2"), or "" with `problem` saying why there is none. The
// same reading as Look's.
std::string ReadReference(std::string_view reference, std::string* problem);

}  // namespace bible

// The module's entry, found by its name, bible::kOpenLibraryFunction: a new library of the
// Bible modules of `places`, which the caller owns.
extern "C" bible::Library* KolvandraOpenBibles(const bible::ModulePlaces* places);
