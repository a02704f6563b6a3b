/*
 * Reads single cells of the current machine's screen and turns a program end, which arrives as an
 * exception, into a value tests can compare.
 */
#include "tests/support/headless_fixture.h"

#include "console/pc/backend.h"
#include "console/pc/errors.h"

namespace test_support {

const console::Cell& CellAt(int row, int column) {
  return console::machine().screen().text.at(row, column);
}
char CharAt(int row, int column) { return static_cast<char>(CellAt(row, column).ch); }
int Fg(int row, int column) { return CellAt(row, column).fg; }
int Bg(int row, int column) { return CellAt(row, column).bg; }

console::ProgramEnd RunToEnd(const std::function<void()>& body) {
  try {
    body();
  } catch (const console::ProgramEnd& end) {
    return end;
  }
  return console::ProgramEnd{-1, "returned"};
}

void HeadlessTest::SetUp() { headless_ = &console::UseHeadless(); }

console::Headless& HeadlessTest::keys() {
  // Asked of the machine on each call, because headless_ dangles once a test has made a new
  // machine.
  auto* headless = dynamic_cast<console::Headless*>(console::machine().backend());
  if (headless == nullptr) {
    ADD_FAILURE() << "the machine's back-end is not the headless one";
    return console::UseHeadless();
  }
  return *headless;
}

}  // namespace test_support
