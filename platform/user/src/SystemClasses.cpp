#include "WindowManager.h"
#include "Controls.h"

namespace user::detail {

// Each control's source file provides its registration; one line per control here.
void RegisterMenuClass();
void RegisterDialogClass();

void RegisterSystemClasses()
{
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterScrollBarClass();
    RegisterListBoxClasses();
    RegisterComboBoxClass();
    RegisterCommonControlClasses();
    user::RegisterEditClasses();
    RegisterMenuClass();
    RegisterDialogClass();
}

} // namespace user::detail
