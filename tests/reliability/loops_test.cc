// Every operation that writes, failed at every call with every fault, crashed at every call, and
// signalled at every call (the table is in operations.cc, the checks in loops.cc).
#include "tests/reliability/loops.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/reliability/operations.h"

namespace reliability {
namespace {

std::string ParamName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

// The counts go to the test's output, for the record of what the loops covered.
void Report(const char* loop, const std::string& name, const LoopCounts& counts) {
  std::printf("%s %s: %zu calls, %zu runs (%zu with known faults only)", loop, name.c_str(),
              counts.calls, counts.runs, counts.known);
  if (counts.leftovers + counts.journals + counts.refused > 0)
    std::printf(
        "; %zu left a temporary file, %zu an operation the next start undid, %zu "
        "next starts refused a damaged file",
        counts.leftovers, counts.journals, counts.refused);
  std::printf("\n");
  ::testing::Test::RecordProperty("calls", static_cast<int>(counts.calls));
  ::testing::Test::RecordProperty("runs", static_cast<int>(counts.runs));
}

class FaultLoopTest : public ::testing::TestWithParam<std::string> {};

TEST_P(FaultLoopTest, EveryFaultAtEveryCallEndsWithTheHandlersMessageAndWholeFiles) {
  Report("fault loop", GetParam(), RunFaultLoop(OperationNamed(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultLoopTest, ::testing::ValuesIn(OperationNames()),
                         ParamName);

class CrashLoopTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CrashLoopTest, APowerLossAtEveryCallLosesNothingSavedAndTheNextStartCopes) {
  Report("crash loop", GetParam(), RunCrashLoop(OperationNamed(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Operations, CrashLoopTest, ::testing::ValuesIn(OperationNames()),
                         ParamName);

class SignalLoopTest : public ::testing::TestWithParam<std::string> {};

TEST_P(SignalLoopTest, AnEndSignalAtEveryCallEndsTheProgramAtItsNextKeyWait) {
  Report("signal loop", GetParam(), RunSignalLoop(OperationNamed(GetParam())));
}

// The first run's install and the data tools run before any key wait (and before the signals
// are handled).
std::vector<std::string> ProgramOperations() {
  std::vector<std::string> names;
  for (const Operation& operation : Operations()) {
    if (operation.policy != Policy::kInstall && operation.policy != Policy::kTool)
      names.push_back(operation.name);
  }
  return names;
}

INSTANTIATE_TEST_SUITE_P(Operations, SignalLoopTest, ::testing::ValuesIn(ProgramOperations()),
                         ParamName);

}  // namespace
}  // namespace reliability
