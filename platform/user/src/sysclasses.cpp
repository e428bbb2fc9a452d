#include "internal.h"

namespace user::detail {

// Each control's source file provides its registration; one line per control here.
void RegisterMenuClass();
void RegisterDialogClass();

void RegisterSystemClasses()
{
    RegisterMenuClass();
    RegisterDialogClass();
}

} // namespace user::detail
