/*
 * Logs the failures the error handler receives and can place a test in a real scratch directory,
 * made in SetUp and removed in TearDown.
 */
#include "tests/support/failure_fixtures.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "tests/support/headless.h"

namespace test_support {

namespace fs = std::filesystem;

void FailureLogTest::RecordFailures() {
  console::OnError([this](const console::Failure& failure) {
    failures_.push_back(failure);
    if (decide_) decide_(failure);
  });
}

std::vector<int> FailureLogTest::Errors() const {
  std::vector<int> errors;
  for (const console::Failure& failure : failures_) errors.push_back(failure.error);
  return errors;
}

void RealDataDirTest::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "kolvandra-test-XXXXXX").string();
  // A failed assertion returns from SetUp with dir_ still empty, so TearDown removes nothing.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dir_ = pattern;
  auto env = std::make_unique<console::env::PosixEnv>();
  env_ = env.get();
  console::UseTestEnv(std::move(env));
  console::UseHeadless();
  console::SetDataDirectory(dir_.string());
  // Last, because UseHeadless has just replaced the machine, and a handler installed earlier would
  // go with the old one.
  FailureLogTest::SetUp();
}

void RealDataDirTest::TearDown() {
  if (!dir_.empty()) fs::remove_all(dir_);
}

}  // namespace test_support
