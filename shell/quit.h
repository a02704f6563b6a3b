// F10, the normal way out of the program.
#pragma once

namespace shell {

// An empty grey-on-black 80-column screen, the printer closed, and the end of the program
// (status 0).
[[noreturn]] void Quit();

}  // namespace shell
