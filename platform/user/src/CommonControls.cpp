/*
 * Registers the tooltip, progress, up-down and trackbar window classes in one call; the public
 * init functions register nothing and at most check the structure's size.
 */
#include "commctrl.h"
#include "Controls.h"

namespace user::detail {

void RegisterCommonControlClasses()
{
    RegisterTooltipClass();
    RegisterProgressClass();
    RegisterUpDownClass();
    RegisterTrackbarClass();
}

} // namespace user::detail

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init)
{
    if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

void InitCommonControls()
{
}
