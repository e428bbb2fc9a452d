// CContainedWindow hooked onto an existing window: the same subclassing steps as CWindowImpl.

#include "atlwin.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT kAsk = WM_APP + 40;

LRESULT AnswerProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == kAsk)
        return 7;
    return DefWindowProcW(h, m, w, l);
}

class Container : public CMessageMap {
public:
    int asked = 0;
    BEGIN_MSG_MAP(Container)
    ALT_MSG_MAP(2)
    MESSAGE_HANDLER(kAsk, OnAsk)
    END_MSG_MAP()
    LRESULT OnAsk(UINT, WPARAM, LPARAM, BOOL&)
    {
        ++asked;
        return child.DefWindowProc() * 10;
    }
    CContainedWindow child { this, 2 };
};

HWND MakeAnswerWindow()
{
    static const ATOM atom = [] {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = AnswerProc;
        wc.lpszClassName = u"AtlAnswer";
        return RegisterClassExW(&wc);
    }();
    return CreateWindowExW(0, MAKEINTATOM(atom), u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

} // namespace

TEST(AtlContainedWindow, SubclassesAndGivesTheWindowBack)
{
    HWND h = MakeAnswerWindow();
    ASSERT_NE(h, nullptr);
    Container c;
    ASSERT_TRUE(c.child.SubclassWindow(h));
    EXPECT_FALSE(c.child.SubclassWindow(h)); // already attached
    EXPECT_EQ(SendMessageW(h, kAsk, 0, 0), 70);
    EXPECT_EQ(c.asked, 1);

    // Someone hooked in after us: a plain unsubclass leaves the chain alone, a forced one does not.
    auto ours = GetWindowLongPtrW(h, GWLP_WNDPROC);
    SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AnswerProc));
    EXPECT_EQ(c.child.UnsubclassWindow(), nullptr);
    EXPECT_EQ(c.child.m_hWnd, h);
    SetWindowLongPtrW(h, GWLP_WNDPROC, ours);
    EXPECT_EQ(c.child.UnsubclassWindow(), h);
    EXPECT_EQ(c.child.m_hWnd, nullptr);
    EXPECT_EQ(SendMessageW(h, kAsk, 0, 0), 7);
    EXPECT_EQ(c.asked, 1);

    // Destroying a subclassed window detaches it.
    ASSERT_TRUE(c.child.SubclassWindow(h));
    DestroyWindow(h);
    EXPECT_EQ(c.child.m_hWnd, nullptr);
}
