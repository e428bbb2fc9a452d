/*
 * Runs the picker in a normally shown window and returns its exit code.
 */
#include "pixelpicker/HuepickerProgram.h"

#include "winuser.h"

int main()
{
    return pixelpicker::RunHuepicker(SW_SHOWNORMAL);
}
