// The keyboard: the key poll, the function-key bindings and the beep.
#pragma once

#include <functional>
#include <string>

namespace console {

// A key as the poll returns it: "" for none, one byte, or two bytes: NUL and the scan code.
using Key = std::string;

inline constexpr int kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanLeft = 75, kScanRight = 77,
                     kScanEnd = 79, kScanDown = 80, kScanPgDn = 81, kScanIns = 82, kScanDel = 83,
                     kScanF11 = 133, kScanF12 = 134;
constexpr int ScanOfF(int n) { return n <= 10 ? 58 + n : 122 + n; }  // F1 59 ... F10 68
inline Key Extended(int scan) { return Key{'\0', static_cast<char>(scan)}; }
inline Key FKey(int n) { return Extended(ScanOfF(n)); }

// INKEY$: returns at once. An enabled bound function key never arrives here: it is remembered
// as fired (RunFiredBinding). F12 never arrives either: the console prints the screen.
Key Inkey();

// ON KEY(n) GOSUB: binds F1-F10 to a function; a new binding replaces the old one.
void KeyBind(int n, std::function<void()> function);
// KEY(n) ON / KEY(n) OFF. A disabled key reaches Inkey as NUL plus its scan code.
void KeyOn(int n);
void KeyOff(int n);
// Runs the function of a binding that fired since the last call, if any, and says whether one
// ran. Waiting loops call it between two polls: do { Inkey(); } while (!RunFiredBinding());
bool RunFiredBinding();

// A binding of F1-F10 for the life of a scope: binds the key to `function` (disabled or enabled
// as it was), and at the end of the scope disables the key and binds it again to the function it
// had before. Whoever enabled that earlier binding enables it again.
class ScopedKeyBinding {
 public:
  ScopedKeyBinding(int n, std::function<void()> function);
  ~ScopedKeyBinding();
  ScopedKeyBinding(const ScopedKeyBinding&) = delete;
  ScopedKeyBinding& operator=(const ScopedKeyBinding&) = delete;

 private:
  int n_;  // 0 for a key out of range, refused
  std::function<void()> earlier_;
};

// BEEP.
void Beep();

}  // namespace console
