// Running a data tool on a test's data directory: its status, standard output and standard
// error as the launcher would leave them.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/verse_record.h"
#include "console/pc/cp437.h"
#include "console/pc/errors.h"
#include "console/pc/machine.h"
#include "datatools/bible_tools.h"
#include "datatools/import_verses.h"
#include "tests/datatools/fake_bibles.h"
#include "tests/support/program_fixture.h"

namespace datatools {

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

using Tool = int (*)(console::env::Env& env, const std::string& file, std::istream& in,
                     std::ostream& out, std::ostream& err);

// Runs a tool's body as the launcher runs a tool: a failure that ends it is its status and its
// line.
inline ToolRun RunToolBody(
    const std::function<int(std::istream& in, std::ostream& out, std::ostream& err)>& body,
    const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  ToolRun run;
  try {
    run.status = body(in, out, err);
  } catch (const console::ProgramEnd& end) {
    run.status = end.status;
    err << "kolvandra: " << console::VisibleText(end.message) << "\n";
  }
  run.out = out.str();
  run.err = err.str();
  return run;
}

// Runs the tool on FILE (and `input` as standard input) as the launcher does.
inline ToolRun RunTool(Tool tool, const std::string& file = "", const std::string& input = "") {
  return RunToolBody(
      [&](std::istream& in, std::ostream& out, std::ostream& err) {
        return tool(console::TestEnv(), file, in, out, err);
      },
      input);
}

// --import as the launcher runs it, with Bibles that hold none: a line without a text finds no
// verse.
inline int ImportWithoutBibles(console::env::Env& env, const std::string& file, std::istream& in,
                               std::ostream& out, std::ostream& err) {
  FakeBibles none;
  Bibles bibles(none, "");
  return ImportVerses(env, file, in, out, err, bibles);
}

// The 256-byte records of the verses, one after the other.
inline std::string RecordsOf(const std::vector<common::VerseRecord>& verses) {
  std::string bytes;
  for (const common::VerseRecord& verse : verses) bytes += common::ToRecordBytes(verse);
  return bytes;
}

inline const std::string kBlankRecord(256, '\0');

// Every file of the data directory with its bytes, to show that a tool changed nothing.
inline std::vector<std::pair<std::string, std::string>> Snapshot(test_support::DataDir& data) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& name : data.Names()) {
    if (auto bytes = data.env().Get(data.PathOf(name))) files.emplace_back(name, *bytes);
  }
  return files;
}

}  // namespace datatools
