#pragma once

// Markup dialogs run modally over a test owner on the null backend, with the built asset
// package and the program fonts. Steps run while the dialog waits for input.

#include "MarkupDialogTest.h"

#include "xamlui/FrameworkElement.h"

#include "usertest.h"
#include "winuser.h"

#include <cstdint>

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

} // namespace dialogtest
