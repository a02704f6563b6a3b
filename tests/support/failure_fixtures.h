// Fixtures for the console's file and printer tests: a log of every failure the error handler is
// given, and a scratch data directory on the real file system.
//
//   class MyTest : public test_support::RealDataDirTest {};
//   TEST_F(MyTest, Something) {
//     std::ofstream(dir_ / "PREVDATA") << "...";
//     decide_ = [](const console::Failure&) { console::EndProgram(1); };  // optional
//     ...
//     EXPECT_EQ(Errors(), std::vector<int>{console::kFileNotFound});
//   }
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "console/env/posix_env.h"
#include "console/pc/errors.h"

namespace test_support {

// A test whose machine's error handler records every failure in failures_, then runs decide_ when
// it is set (which may end the program), and otherwise goes on with the next statement.
class FailureLogTest : public ::testing::Test {
 protected:
  void SetUp() override { RecordFailures(); }

  // Installs the recording handler on the current machine (again, after a new machine).
  void RecordFailures();
  // The error numbers of the failures recorded, in order.
  std::vector<int> Errors() const;

  std::vector<console::Failure> failures_;
  std::function<void(const console::Failure&)> decide_;
};

// A failure log over the real file system: the test's Env is a PosixEnv (env_), its fresh headless
// machine's data directory a new scratch directory under the system's temporary one (dir_), which
// is removed with all it holds when the test ends.
class RealDataDirTest : public FailureLogTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path dir_;
  console::env::PosixEnv* env_ = nullptr;
};

}  // namespace test_support
