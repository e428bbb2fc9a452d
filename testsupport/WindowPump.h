#pragma once

// Running a window test's queue and reading what its windows show on the null backend. Header
// only: included by the tests of modules that link the window manager.

#include "usertest.h"
#include "usertest_paint.h"
#include "winuser.h"

#include <cstdint>

namespace glimmora::test {

// Delivers the queued messages and the pending paints, a few rounds so that what they post
// in turn arrives too.
inline void PumpAndPaint()
{
    MSG msg;
    for (int round = 0; round < 8; ++round) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        user::test::PaintPending();
    }
}

// The colour (0xRRGGBB) a window shows at a client point.
inline uint32_t ShownColour(HWND hwnd, int x, int y)
{
    return user::test::SurfacePixel(hwnd, x, y) & 0xFFFFFF;
}

// Pixels of the window's client area whose colour passes the test.
template <class F> int CountShown(HWND hwnd, F test)
{
    RECT r {};
    GetClientRect(hwnd, &r);
    int n = 0;
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x)
            n += test(ShownColour(hwnd, x, y)) ? 1 : 0;
    return n;
}

} // namespace glimmora::test
