// References, any bytes: the lookup layer's reading of them, without a module and in the tests'
// King James module (tests/bibles).
//
// A text is read as a reference or refused with a reason, never both; a reference read reads
// back as itself (so it names verses the versification has); the module reads a text as the
// versification alone does, and gives one verse for each of the range's verses.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "bible/library.h"
#include "bible/sword/sword_library.h"
#include "tests/fuzz/harness.h"

namespace {

constexpr const char* kKjv = "engKJV2006eb";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string problem;
  const std::string reference = bible::ReadReference(text, &problem);
  if (reference.empty() == problem.empty())
    fuzz::Fault("a text is neither read nor refused, or both", text);
  if (!reference.empty()) {
    std::string again_problem;
    if (bible::ReadReference(reference, &again_problem) != reference)
      fuzz::Fault("a reference read does not read back as itself", reference);
  }

  static const std::unique_ptr<bible::Library> library =
      bible::OpenSwordLibrary(bible::FolderAlone(KOLVANDRA_TEST_BIBLES));
  static const bool has_kjv = [] {
    for (const bible::Module& module : library->Modules()) {
      if (module.name == kKjv) return true;
    }
    return false;
  }();
  fuzz::Require(has_kjv, "no King James module among the tests' Bibles in " KOLVANDRA_TEST_BIBLES);
  const bible::Lookup lookup = library->Look(kKjv, text);
  if (lookup.passage) {
    fuzz::Require(lookup.passage->reference == reference,
                  "the module reads a reference otherwise than the versification");
    fuzz::Require(!lookup.passage->verses.empty() && !lookup.passage->book.empty(),
                  "a passage without verses or a book");
  } else if (lookup.problem != problem) {
    fuzz::Fault("the module refuses a text otherwise than the versification", text);
  }
  return 0;
}
