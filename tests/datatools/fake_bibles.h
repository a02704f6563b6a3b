// Bibles for the data tools' tests: modules and passages given by the test, looked up by the
// reference exactly as typed.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bible/library.h"

namespace datatools {

class FakeBibles : public bible::Library {
 public:
  std::vector<bible::Module> modules;
  // (module name, reference as typed) to the passage it reads as.
  std::map<std::pair<std::string, std::string>, bible::Passage> passages;
  std::vector<std::string> looked_in;  // the module of every look-up, in order

  std::vector<bible::Module> Modules() override { return modules; }

  bible::Lookup Look(const std::string& module, std::string_view reference) override {
    looked_in.push_back(module);
    const auto found = passages.find({module, std::string(reference)});
    if (found == passages.end()) return {std::nullopt, "names no verse"};
    return {found->second, ""};
  }

  void EachEntry(const std::string&, const EntryVisitor&) override {}
};

inline const bible::Module kKjvModule{"engKJV2006eb", "KJV", "King James Version", "en"};
inline const bible::Module kWebModule{"engWEB", "WEB", "World English Bible", "en"};

}  // namespace datatools
