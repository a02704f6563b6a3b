// Placeholder until the function is built: returns straight to the main menu.
#include "params/menu_functions.h"

namespace params {

void WordSearch() {}

}  // namespace params
