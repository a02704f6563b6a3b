/*
 * Keeps one pointer to the current machine, which scopes set and put back in nested order, so
 * console operations find their state without being passed it; with none set, the process aborts.
 */
#include "console/pc/machine.h"

#include <cstdio>
#include <cstdlib>

#include "console/pc/printer.h"

namespace console {
namespace {

Machine* current = nullptr;

}  // namespace

Machine::Machine(env::Env& host) : env_(host) {}

Machine::~Machine() {
  if (current == this) current = nullptr;
}

MachineScope::MachineScope(Machine& machine) : previous_(current) { current = &machine; }

MachineScope::~MachineScope() { current = previous_; }

Machine& machine() {
  if (current == nullptr) {
    std::fprintf(stderr, "kolvandra: a console operation without a machine\n");
    std::abort();
  }
  return *current;
}

}  // namespace console
