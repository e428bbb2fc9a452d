/*
 * Drives a bitmap button with messages and checks its focus and hover flags and when the space bar
 * clicks it. Each test gets a new parent window and a child button, and the parent's message map
 * counts the BN_CLICKED notifications. Flags are read straight from the button, clicks through
 * that counter.
 */
#include "atlctrlx.h"
#include "usertest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Superclasses the system BUTTON, whose procedure can still turn the space bar into a click; the
// empty DoPaint means no image list is needed.
class StateButton : public CBitmapButtonImpl<StateButton> {
public:
    DECLARE_WND_SUPERCLASS(u"AtlTestStateButton", u"BUTTON")
    void DoPaint(HDC) { }
};

// Counts the clicks its buttons report.
class ButtonParent : public CWindowImpl<ButtonParent, CWindow, CFrameWinTraits> {
public:
    DECLARE_WND_CLASS(u"AtlTestButtonParent")
    int clicks { 0 };
    BEGIN_MSG_MAP(ButtonParent)
    COMMAND_CODE_HANDLER(BN_CLICKED, OnClicked)
    END_MSG_MAP()
    LRESULT OnClicked(WORD, WORD, HWND, BOOL&)
    {
        ++clicks;
        return 0;
    }
};

class AtlBitmapButtons : public ::testing::Test {
protected:
    void SetUp() override
    {
        user::test::ResetInputState();
        // A fatal failure here makes gtest skip the test body.
        ASSERT_NE(parent.Create(nullptr, nullptr, u"Parent"), nullptr);
        RECT r { 0, 0, 40, 20 };
        ASSERT_NE(button.Create(parent, r, u"", WS_CHILD | WS_VISIBLE, 0, 7), nullptr);
    }
    // Destroys the child button along with the parent, before the fixture's members are
    // destructed.
    void TearDown() override { parent.DestroyWindow(); }
    ButtonParent parent;
    StateButton button;
};

} // namespace

TEST_F(AtlBitmapButtons, FocusAndHoverAreKeptAsTheyCome)
{
    EXPECT_EQ(button.m_fFocus, 0u);
    button.SendMessage(WM_SETFOCUS);
    EXPECT_EQ(button.m_fFocus, 1u);
    button.SendMessage(WM_KILLFOCUS);
    EXPECT_EQ(button.m_fFocus, 0u);

    // Without the hover style a move is no hover.
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(button.m_fMouseOver, 0u);
    button.SetBitmapButtonExtendedStyle(BMPBTN_HOVER);
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(button.m_fMouseOver, 1u);
    button.SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(button.m_fMouseOver, 0u);
}

// With its images the button takes no keyboard click; before it has any, the system button's
// space bar still clicks.
TEST_F(AtlBitmapButtons, TheSpaceBarClicksOnlyAButtonWithoutImages)
{
    button.SendMessage(WM_KEYDOWN, VK_SPACE);
    button.SendMessage(WM_KEYUP, VK_SPACE);
    EXPECT_EQ(parent.clicks, 1);
    button.SetImages(0, 1, 2, 3);
    button.SendMessage(WM_KEYDOWN, VK_SPACE);
    button.SendMessage(WM_KEYUP, VK_SPACE);
    // Still 1: the second pair of key messages added no click.
    EXPECT_EQ(parent.clicks, 1);
}
