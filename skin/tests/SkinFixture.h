#pragma once

// Windows for the skinned controls' tests on the null backend: a host window that records what
// its controls tell it, strips made in the test, and pixel probes.

#include "TempEnv.h"
#include "atlimage.h"
#include "usertest.h"
#include "usertest_paint.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace skintest {

struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class SkinTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A visible top-level host at (100, 100), 400 × 300, recording private and command messages.
    HWND Host() const { return m_host; }
    // Dispatches everything waiting, paints included.
    static void Pump();
    // Messages the host received (sent or posted, once dispatched) in range [first, last];
    // for WM_NOTIFY the lParam is the notification code.
    std::vector<Seen> SeenBetween(UINT first, UINT last) const;
    void ClearSeen();
    // Moves the mouse to a point of `hwnd`'s client area.
    static void MouseAt(HWND hwnd, int x, int y);
    static COLORREF Pixel(HWND hwnd, int x, int y);

    std::unique_ptr<glimmora::test::ScopedTempEnv> m_env;
    HWND m_host { nullptr };
};

// A strip of `frames` frames side by side (or stacked), frame i filled with colours[i % n].
std::unique_ptr<CImage> Strip(
    int frameWidth, int height, int frames, std::vector<COLORREF> colours, bool stacked = false);
// The four state colours the strips of these tests use: normal, hover, pressed, disabled.
extern const std::vector<COLORREF> kStateColours;

// One scroll request sent as WM_VSCROLL (code, position in the high word) and the offset the
// control must hold afterwards.
struct ScrollStep {
    WORD code;
    WORD position;
    int offset;
};
// Sends each step to `target` in order and checks `offset()` after each.
template <class Offset> void ExpectScrollSteps(HWND target, const std::vector<ScrollStep>& steps, Offset offset)
{
    for (const ScrollStep& s : steps) {
        SCOPED_TRACE(testing::Message() << "code " << s.code << " position " << s.position);
        SendMessageW(target, WM_VSCROLL, MAKEWPARAM(s.code, s.position), 0);
        EXPECT_EQ(offset(), s.offset);
    }
}

} // namespace skintest
