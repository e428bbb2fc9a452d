/*
 * Checks how a window's update region grows, shrinks, reaches child windows and is used up by
 * painting, and which window a DC belongs to. Typically a test creates windows through the
 * fixture, pumps the queue to get the first paints out of the way, then makes one change and reads
 * the region back. That order matters, because another pump would paint the windows and empty the
 * regions under test. Sent messages are counted from the fixture's record, which is cleared before
 * the step being measured.
 */
#include "UserFixture.h"

using namespace usertest;

namespace {

class Paint : public UserTest {
protected:
    // Passing FALSE leaves the region and its erase state alone, so a test can call this
    // repeatedly. The result is the bounding rectangle in client coordinates, not the exact shape.
    RECT Update(HWND h)
    {
        RECT r {};
        GetUpdateRect(h, &r, FALSE);
        return r;
    }
};

bool Same(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b);
}

TEST_F(Paint, ChildrenShareInvalidationUnlessTheParentClipsThem)
{
    struct Case {
        const char* name;
        DWORD parentStyle;
        UINT flags;
        bool childTouched;
    };
    const Case cases[] = {
        { "plain parent", WS_POPUP | WS_VISIBLE, RDW_INVALIDATE, true },
        { "WS_CLIPCHILDREN", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, RDW_INVALIDATE, false },
        { "clip children, all children asked", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
            RDW_INVALIDATE | RDW_ALLCHILDREN, true },
        { "no children asked", WS_POPUP | WS_VISIBLE, RDW_INVALIDATE | RDW_NOCHILDREN, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND top = Top(c.parentStyle, { 0, 0, 200, 200 });
        HWND child = Child(top, { 50, 50, 150, 150 });
        Pump();
        EXPECT_FALSE(GetUpdateRect(top, nullptr, FALSE));
        RECT area { 0, 0, 100, 80 };
        RedrawWindow(top, &area, nullptr, c.flags);
        // The parent reports the full area in each case: even without the child's corner, what is
        // left still spans 100 by 80.
        EXPECT_TRUE(Same(Update(top), area));
        if (c.childTouched) {
            // The area ends at 100,80 and the child starts at 50,50, so they overlap from 50,50 to
            // 100,80. In the child's own coordinates that is 0,0 to 50,30.
            EXPECT_TRUE(Same(Update(child), (RECT { 0, 0, 50, 30 })));
        } else {
            EXPECT_FALSE(GetUpdateRect(child, nullptr, FALSE));
        }
        DestroyWindow(top);
    }
}

TEST_F(Paint, UpdateRegionGrowsShrinksAndIsTakenByBeginPaint)
{
    HWND h = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 300, 300 });
    Pump();
    RECT a { 10, 10, 50, 50 }, b { 100, 100, 120, 130 };
    InvalidateRect(h, &a, TRUE);
    InvalidateRect(h, &b, FALSE);
    // One rectangle round both areas: left and top come from a, right and bottom from b.
    EXPECT_TRUE(Same(Update(h), (RECT { 10, 10, 120, 130 })));
    ValidateRect(h, &a);
    EXPECT_TRUE(Same(Update(h), b));
    RECT outside { 400, 400, 500, 500 };
    InvalidateRect(h, &outside, FALSE); // clipped to the client area: nothing
    EXPECT_TRUE(Same(Update(h), b));

    PAINTSTRUCT ps;
    rec.Clear();
    EXPECT_NE(BeginPaint(h, &ps), nullptr);
    EXPECT_TRUE(Same(ps.rcPaint, b));
    // BeginPaint itself validates the window, so the region is already empty before EndPaint.
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
    EndPaint(h, &ps);
    // Erasing asked for once stays asked for while anything is invalid.
    EXPECT_EQ(rec.Of(WM_ERASEBKGND).size(), 1u);
    EXPECT_TRUE(ps.fErase); // the class has no brush, so the window must erase

    // The first BeginPaint used up the erase request, so an invalidation with FALSE starts without
    // one.
    InvalidateRect(h, nullptr, FALSE);
    rec.Clear();
    BeginPaint(h, &ps);
    EndPaint(h, &ps);
    EXPECT_TRUE(rec.Of(WM_ERASEBKGND).empty());
    EXPECT_FALSE(ps.fErase);
    EXPECT_TRUE(Same(ps.rcPaint, (RECT { 0, 0, 300, 300 })));
}

TEST_F(Paint, PaintMessagesComeOnlyForVisibleInvalidWindows)
{
    HWND hidden = Top(WS_POPUP, { 0, 0, 100, 100 });
    InvalidateRect(hidden, nullptr, FALSE);
    EXPECT_FALSE(GetUpdateRect(hidden, nullptr, FALSE));
    HWND shown = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 100, 100 });
    HWND child = Child(shown, { 0, 0, 10, 10 });
    auto seen = Pump();
    std::vector<HWND> painted;
    for (auto& m : seen)
        if (m.message == WM_PAINT)
            painted.push_back(m.hwnd);
    // Comparing the whole list checks order and count together: one WM_PAINT each, and none for
    // the hidden window.
    EXPECT_EQ(painted, (std::vector<HWND> { shown, child })); // parents first
    EXPECT_FALSE(GetUpdateRect(child, nullptr, FALSE));

    // Hiding throws the update region away.
    InvalidateRect(shown, nullptr, FALSE);
    ShowWindow(shown, SW_HIDE);
    EXPECT_FALSE(GetUpdateRect(shown, nullptr, FALSE));
    MSG m;
    EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
}

TEST_F(Paint, UpdateWindowPaintsAtOnceAndOnlyWhenNeeded)
{
    HWND h = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 100, 100 });
    Pump();
    rec.Clear();
    UpdateWindow(h);
    EXPECT_TRUE(rec.Of(WM_PAINT).empty());
    InvalidateRect(h, nullptr, FALSE);
    UpdateWindow(h);
    // No pump runs between the calls, so this WM_PAINT went straight to the window procedure
    // instead of through the queue.
    EXPECT_EQ(rec.Of(WM_PAINT).size(), 1u);
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
    RedrawWindow(h, nullptr, nullptr, RDW_INTERNALPAINT);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_PAINT); // an internal paint with an empty region
    DispatchMessageW(&m);
    // Handling the message used up the internal paint request; if it stayed set, WM_PAINT would be
    // returned again here.
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Paint, MovingAndHidingAChildRepaintsWhatItUncovers)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 300, 300 });
    HWND child = Child(top, { 10, 10, 60, 60 });
    Pump();
    SetWindowPos(child, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The child is 50 by 50, so moving it away from 10,10 uncovers 10,10 to 60,60 in the parent.
    // The child itself must repaint in full at its new place.
    EXPECT_TRUE(Same(Update(top), (RECT { 10, 10, 60, 60 })));
    EXPECT_TRUE(Same(Update(child), (RECT { 0, 0, 50, 50 })));
    Pump();
    ShowWindow(child, SW_HIDE);
    EXPECT_TRUE(Same(Update(top), (RECT { 100, 100, 150, 150 })));
    Pump();
    SetWindowPos(top, nullptr, 50, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_FALSE(GetUpdateRect(top, nullptr, FALSE)); // a top-level window moves with its surface
    SetWindowPos(top, nullptr, 0, 0, 400, 400, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(Same(Update(top), (RECT { 0, 0, 400, 400 })));
}

} // namespace

namespace {

TEST_F(Paint, WindowFromDCNamesTheWindowOfEachWindowDC)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 200, 200 });
    HWND child = Child(top, { 20, 20, 120, 120 });
    Pump();
    for (HWND h : { top, child }) {
        HDC client = GetDC(h);
        EXPECT_EQ(WindowFromDC(client), h);
        ReleaseDC(h, client);
        EXPECT_EQ(WindowFromDC(client), nullptr) << "a released DC names nothing";
        HDC whole = GetWindowDC(h);
        EXPECT_EQ(WindowFromDC(whole), h);
        ReleaseDC(h, whole);
        InvalidateRect(h, nullptr, FALSE);
        PAINTSTRUCT ps;
        HDC painting = BeginPaint(h, &ps);
        EXPECT_EQ(WindowFromDC(painting), h);
        EndPaint(h, &ps);
    }
    HDC memory = CreateCompatibleDC(nullptr);
    // A memory DC draws into a bitmap, so there is no window to name.
    EXPECT_EQ(WindowFromDC(memory), nullptr);
    DeleteDC(memory);
    EXPECT_EQ(WindowFromDC(nullptr), nullptr);
    DestroyWindow(top);
}

} // namespace
