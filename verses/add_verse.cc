// Placeholder until the function is built: returns straight to the main menu.
#include "verses/menu_functions.h"

namespace verses {

void AddVerse() {}

}  // namespace verses
