// The module's entry, which the program finds by its name (bible/library.h).
#include <type_traits>

#include "bible/library.h"
#include "bible/sword/sword_library.h"

extern "C" bible::Library* KolvandraOpenBibles(const bible::ModulePlaces* places) {
  return bible::OpenSwordLibrary(*places).release();
}

// The entry's type is the one the program calls it by.
static_assert(std::is_same_v<decltype(&KolvandraOpenBibles), bible::OpenLibraryFunction>);
