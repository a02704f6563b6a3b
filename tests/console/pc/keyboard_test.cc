// The key poll, function-key bindings, F12 and the headless script.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/pc/backend.h"
#include "console/pc/console.h"
#include "console/pc/machine.h"
#include "tests/support/headless_fixture.h"

namespace {

using console::FKey;
using console::Inkey;
using console::Key;
using console::machine;

// The fixture hands out the headless back-end as keys(): a test queues its key presses there
// first, and the Inkey calls that follow take them in that order.
class KeyboardTest : public test_support::HeadlessTest {};

// Traces a, F2, b. The first pass of the loop reads "a" and finds nothing fired. On the second,
// Inkey swallows F2 and returns an empty key, and RunFiredBinding then runs the action and ends
// the loop. The "b" is still queued for the last poll.
TEST_F(KeyboardTest, EnabledBindingRunsBetweenPollsAndNeverReachesInkey) {
  std::vector<Key> seen;
  int runs = 0;
  console::KeyBind(2, [&] { ++runs; });
  console::KeyOn(2);
  keys().Type("a").Press(FKey(2)).Type("b");
  Key key;
  do {
    key = Inkey();
    if (!key.empty()) seen.push_back(key);
  } while (!console::RunFiredBinding());
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(seen, std::vector<Key>{"a"});
  EXPECT_FALSE(console::RunFiredBinding());  // cleared once run
  EXPECT_EQ(Inkey(), "b");
}

// A function key comes through as two bytes, a zero and a code: F3 is 61 and F10 is 68. Neither
// KeyOn without an action nor an action switched off again holds the key back.
TEST_F(KeyboardTest, DisabledOrUnboundKeyArrivesAsItsCode) {
  int runs = 0;
  console::KeyBind(10, [&] { ++runs; });
  console::KeyOn(10);
  console::KeyOff(10);
  console::KeyOn(3);  // enabled but bound to nothing
  keys().Press(FKey(10)).Press(FKey(3)).Press(FKey(11));
  EXPECT_EQ(Inkey(), (Key{'\0', 68}));
  EXPECT_EQ(Inkey(), (Key{'\0', 61}));
  // The cast is needed because 133 does not fit a signed char, and a braced list refuses a
  // narrowing constant.
  EXPECT_EQ(Inkey(), (Key{'\0', static_cast<char>(133)}));
  EXPECT_FALSE(console::RunFiredBinding());
  EXPECT_EQ(runs, 0);
}

TEST_F(KeyboardTest, BindingArgumentsOutOfRangeAreError5) {
  int errors = 0;
  // The handler returns, so the test runs on past each refused call. The comparison adds 1 for the
  // expected error and 0 for another.
  console::OnError(
      [&](const console::Failure& f) { errors += f.error == console::kIllegalFunctionCall; });
  console::KeyBind(0, [] {});
  console::KeyOn(11);
  console::KeyOff(-1);
  {
    // A refused scoped binding reports once, when it is made; its end must add nothing, or the
    // count would pass 4.
    const console::ScopedKeyBinding refused(11, [] {});
  }
  EXPECT_EQ(errors, 4);
}

// The scope gives back the outer action but not the inner KeyOn: afterwards the key is off and has
// to be switched on again before "outer" can run.
TEST_F(KeyboardTest, ScopedBindingLeavesTheKeyOffAndBoundAsBefore) {
  std::vector<std::string> runs;
  console::KeyBind(3, [&] { runs.push_back("outer"); });
  {
    const console::ScopedKeyBinding inner(3, [&] { runs.push_back("inner"); });
    console::KeyOn(3);
    keys().Press(FKey(3));
    EXPECT_EQ(Inkey(), "");
    // Has to run inside the scope, while the inner action is still the bound one.
    EXPECT_TRUE(console::RunFiredBinding());
  }
  EXPECT_FALSE(machine().keyboard().bindings[3].enabled);
  console::KeyOn(3);
  keys().Press(FKey(3));
  EXPECT_EQ(Inkey(), "");
  EXPECT_TRUE(console::RunFiredBinding());
  EXPECT_EQ(runs, (std::vector<std::string>{"inner", "outer"}));
}

// F12 uses up one poll, which returns an empty key, so "x" arrives at the second.
TEST_F(KeyboardTest, F12PrintsTheScreenAndIsNotSeen) {
  console::Print("on the screen");
  keys().Press(console::Extended(console::kScanF12)).Type("x");
  EXPECT_EQ(Inkey(), "");
  EXPECT_EQ(Inkey(), "x");
  ASSERT_FALSE(keys().printer_lines.empty());
  EXPECT_EQ(keys().printer_lines[0], "on the screen");
}

TEST_F(KeyboardTest, ThenChecksRunWhenReachedAndTheEmptyScriptEndsTheRun) {
  std::vector<std::string> order;
  // The check sits between two keys and runs during the poll that goes on to fetch "b", which is
  // why order is still empty after "a".
  keys().Type("a").Then([&] { order.push_back("check"); }).Type("b");
  EXPECT_EQ(Inkey(), "a");
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(Inkey(), "b");
  EXPECT_EQ(order, std::vector<std::string>{"check"});
  const console::ProgramEnd end = test_support::RunToEnd([] { Inkey(); });
  EXPECT_EQ(end.status, console::kScriptEnded);
}

TEST_F(KeyboardTest, BeepReachesTheBackEnd) {
  console::Beep();
  console::Print("\a\a");
  EXPECT_EQ(keys().beeps, 3);
}

// A back-end with keys typed ahead, as the terminal has while the program is busy.
class TypedAhead : public console::Backend {
 public:
  std::deque<Key> typed;
  std::optional<Key> PollKey() override {
    if (typed.empty()) return std::nullopt;
    Key key = typed.front();
    typed.pop_front();
    return key;
  }
  // Draws on the same queue as PollKey, so a key taken here is not polled a second time.
  std::optional<Key> TakeTypedKey() override { return PollKey(); }
  void Beep() override {}
};

// The same key means two things by the time it was typed: the F1 waiting before KeyOn comes back
// as a plain key, and the F1 queued after it fires the action.
TEST_F(KeyboardTest, KeyTypedBeforeKeyOnArrivesAsAPlainKey) {
  TypedAhead backend;
  machine().SetBackend(&backend);
  int runs = 0;
  console::KeyBind(1, [&] { ++runs; });
  backend.typed = {FKey(1), "z"};
  console::KeyOn(1);
  backend.typed.push_back(FKey(1));  // pressed after the key was on
  EXPECT_EQ(Inkey(), FKey(1));
  EXPECT_EQ(Inkey(), "z");
  EXPECT_EQ(Inkey(), "");
  EXPECT_TRUE(console::RunFiredBinding());
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(Inkey(), "");
  // The machine was given the address of a local object, so the fixture's back-end goes back in
  // before that object dies. The checks above are EXPECTs, which do not return early and skip this
  // line.
  machine().SetBackend(headless_);
}

}  // namespace
