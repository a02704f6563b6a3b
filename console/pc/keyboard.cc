// The key poll, the print-screen key, function-key bindings and the beep.
#include "console/pc/keyboard.h"

#include <cstdint>
#include <string>
#include <utility>

#include "console/pc/backend.h"
#include "console/pc/console.h"
#include "console/pc/machine.h"
#include "console/pc/print_screen.h"

namespace console {
namespace {

constexpr int kScanF1 = 59, kScanF10 = 68;

bool ValidBinding(int n) {
  if (n >= 1 && n <= 10) return true;
  Fail(kIllegalFunctionCall, {}, "key " + std::to_string(n) + " is not 1 to 10");
  return false;
}

// The cast matters where char is signed: scan code 134 (F12) would otherwise read as -122 and
// never match.
bool IsExtended(const Key& key, int scan) {
  return key.size() == 2 && key[0] == '\0' && static_cast<std::uint8_t>(key[1]) == scan;
}

}  // namespace

Key Inkey() {
  Machine& m = machine();
  Key key;
  bool typed_earlier = false;
  // Keys that KeyOn set aside are older than those still in the back-end, so they go first to keep
  // the typed order.
  if (!m.keyboard().buffer.empty()) {
    key = std::move(m.keyboard().buffer.front());
    m.keyboard().buffer.pop_front();
    typed_earlier = true;
  } else if (m.backend()) {
    std::optional<Key> polled = m.backend()->PollKey();
    if (!polled) return {};
    key = std::move(*polled);
  } else {
    return {};
  }
  if (IsExtended(key, kScanF12)) {
    PrintScreen();
    return {};
  }
  // Keys taken from the buffer were typed while their binding was off: they arrive as keys.
  if (!typed_earlier && key.size() == 2 && key[0] == '\0') {
    const int scan = static_cast<std::uint8_t>(key[1]);
    if (scan >= kScanF1 && scan <= kScanF10) {
      // F1 is scan code 59 and gives 1, F10 is 68 and gives 10, the index into bindings.
      const int n = scan - kScanF1 + 1;
      const Binding& binding = m.keyboard().bindings[n];
      if (binding.enabled && binding.function) {
        m.keyboard().fired = n;
        return {};
      }
    }
  }
  return key;
}

void KeyBind(int n, std::function<void()> function) {
  if (!ValidBinding(n)) return;
  machine().keyboard().bindings[n].function = std::move(function);
}

void KeyOn(int n) {
  if (!ValidBinding(n)) return;
  Machine& m = machine();
  if (m.backend()) {
    // Keys typed before this point are moved to the buffer first, where Inkey lets none of them
    // fire the binding about to be enabled.
    while (std::optional<Key> key = m.backend()->TakeTypedKey())
      m.keyboard().buffer.push_back(*key);
  }
  m.keyboard().bindings[n].enabled = true;
}

void KeyOff(int n) {
  if (!ValidBinding(n)) return;
  machine().keyboard().bindings[n].enabled = false;
}

bool RunFiredBinding() {
  Machine& m = machine();
  const int n = m.keyboard().fired;
  if (n == 0) return false;
  // Cleared before the call, so a function that itself polls keys and calls RunFiredBinding does
  // not start itself again, and a key that fires meanwhile is kept for a later call.
  m.keyboard().fired = 0;
  // A copy: the function may bind its key anew.
  std::function<void()> function = m.keyboard().bindings[n].function;
  if (function) function();
  return true;
}

// A refused key leaves n_ at 0 when the error handler returns, and constructor and destructor then
// both leave the bindings alone.
ScopedKeyBinding::ScopedKeyBinding(int n, std::function<void()> function)
    : n_(ValidBinding(n) ? n : 0) {
  if (n_ != 0)
    earlier_ = std::exchange(machine().keyboard().bindings[n_].function, std::move(function));
}

ScopedKeyBinding::~ScopedKeyBinding() {
  if (n_ == 0) return;
  Binding& binding = machine().keyboard().bindings[n_];
  binding.enabled = false;
  binding.function = std::move(earlier_);
}

void Beep() {
  if (machine().backend()) machine().backend()->Beep();
}

}  // namespace console
