#pragma once

// Markup dialogs run modally over a test owner on the null backend, with the built asset
// package and the program fonts. Steps run while the dialog waits for input.

#include "MarkupDialogTest.h"

#include "xamlui/FrameworkElement.h"

#include "usertest.h"
#include "winuser.h"

#include <cstdint>
#include <string>

namespace viewer {

namespace dialogtest {

using glimmora::test::BinFolder;

class DialogTest : public glimmora::test::MarkupDialogTest {
protected:
    static bool Blue(uint32_t c) { return (c & 0xFF) > ((c >> 16) & 0xFF) + 60; }

    // A real click in the middle of an element's window.
    static void Click(XamlUi::FrameworkElement* element)
    {
        ASSERT_NE(element, nullptr);
        ClickWindow(element->GetHwnd());
    }
};

// The text of a combo box's selected entry, empty without one.
inline std::u16string SelectedText(HWND combo)
{
    const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR)
        return {};
    std::u16string text(size_t(SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(index), 0)) + 1, u'\0');
    SendMessageW(combo, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(text.size() - 1);
    return text;
}

} // namespace dialogtest

} // namespace viewer
