#include "internal.h"
#include "controls.h"

namespace user::detail {

// Each control's source file provides its registration; one line per control here.
void RegisterSystemClasses()
{
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterScrollBarClass();
    RegisterListBoxClasses();
    RegisterComboBoxClass();
    RegisterCommonControlClasses();
    user::RegisterEditClasses();
}

} // namespace user::detail
