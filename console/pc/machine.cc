/*
 * Holds the pointer through which console operations reach their state: MakeCurrent sets it, and
 * machine() aborts while it is null.
 */
#include "console/pc/machine.h"

#include <cstdio>
#include <cstdlib>

#include "console/pc/printer.h"

namespace console {
namespace {

Machine* current = nullptr;

}  // namespace

Machine::Machine(env::Env& host) : env(host) {}

Machine::~Machine() {
  // Another machine may be current by now and must stay so.
  if (current == this) current = nullptr;
}

void Machine::MakeCurrent() { current = this; }

Machine& machine() {
  if (current == nullptr) {
    std::fprintf(stderr, "kolvandra: a console operation without a machine\n");
    std::abort();
  }
  return *current;
}

}  // namespace console
