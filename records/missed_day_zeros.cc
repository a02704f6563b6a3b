// Placeholder until the function is built: returns straight to the main menu.
#include "records/menu_functions.h"

namespace records {

void MissedDayZeros() {}

}  // namespace records
