/*
 * Reads a control's text into a string of exactly its length; a null control gives an empty one.
 */
#include "dialogs/xaml/ControlText.h"

#include "winuser.h"

namespace viewer {

std::u16string ControlText(HWND control)
{
    if (!control)
        return {};
    // One extra character makes room for the terminator, and the resize below cuts it off again.
    std::u16string text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, u'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

} // namespace viewer
