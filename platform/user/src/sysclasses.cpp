#include "internal.h"

namespace user::detail {

// Each control's source file provides its registration; one line per control here.
void RegisterSystemClasses()
{
    user::RegisterEditClasses();
}

} // namespace user::detail
