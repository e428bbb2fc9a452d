#include "UserFixture.h"
#include "commctrl.h"
#include "richedit.h"
#include "winuserctl.h"
#include "winuseredit.h"

using namespace usertest;

namespace {

class ControlClasses : public UserTest { };

// Every system control class: the class styles and the cursor shown over it. The cursor is
// what a person sees when the pointer rests on the control (the edit classes show the text
// beam, all others the arrow).
TEST_F(ControlClasses, EveryClassHasItsStylesAndCursor)
{
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    const HCURSOR beam = LoadCursorW(nullptr, IDC_IBEAM);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(beam, nullptr);
    ASSERT_NE(arrow, beam);
    struct Case {
        LPCWSTR name;
        UINT style;
        HCURSOR cursor;
    };
    const UINT pushed = CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
    const Case cases[] = {
        { WC_BUTTONW, pushed, arrow },
        { WC_COMBOBOXW, pushed, arrow },
        { WC_SCROLLBARW, pushed, arrow },
        { WC_LISTBOXW, CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS, arrow },
        { WC_STATICW, CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS, arrow },
        { TOOLTIPS_CLASSW, CS_SAVEBITS | CS_DBLCLKS | CS_GLOBALCLASS, arrow },
        { PROGRESS_CLASSW, CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS, arrow },
        { UPDOWN_CLASSW, CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS, arrow },
        { TRACKBAR_CLASSW, CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS, arrow },
        { WC_EDITW, CS_DBLCLKS | CS_GLOBALCLASS, beam },
        { RICHEDIT_CLASSW, CS_DBLCLKS | CS_GLOBALCLASS, beam },
        { MSFTEDIT_CLASS, CS_DBLCLKS | CS_GLOBALCLASS, beam },
    };
    for (const auto& c : cases) {
        const std::u16string name(c.name);
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        ASSERT_TRUE(GetClassInfoExW(nullptr, c.name, &wc)) << std::string(name.begin(), name.end());
        EXPECT_EQ(wc.style, c.style) << std::string(name.begin(), name.end());
        EXPECT_EQ(wc.hCursor, c.cursor) << std::string(name.begin(), name.end());
    }
}

} // namespace
