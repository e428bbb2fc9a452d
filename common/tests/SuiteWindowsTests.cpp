#include "common/windows/SuiteWindows.h"
#include "common/windows/WindowUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::u16string copied; // WM_COPYDATA text up to its NUL
    DWORD copiedBytes;
};
std::vector<Seen> g_seen;

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        g_seen.push_back(
            { hwnd, message, wParam, lParam, std::u16string(static_cast<const char16_t*>(cds->lpData)), cds->cbData });
        return 1;
    }
    if (message >= 37768 && message <= 37771)
        g_seen.push_back({ hwnd, message, wParam, lParam, {}, 0 });
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class SuiteWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool registered = false;
        if (!registered) {
            for (LPCWSTR name : { kViewerWindowClass, kEditorWindowClass, u"VeloraBrushwellTool" }) {
                WNDCLASSEXW wc {};
                wc.cbSize = sizeof wc;
                wc.lpfnWndProc = Proc;
                wc.lpszClassName = name;
                RegisterClassExW(&wc);
            }
            registered = true;
        }
        g_seen.clear();
    }
    void TearDown() override
    {
        for (HWND h : made)
            DestroyWindow(h);
        PumpMessages();
    }
    HWND Make(LPCWSTR cls)
    {
        HWND h = CreateWindowExW(0, cls, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(h, nullptr);
        made.push_back(h);
        return h;
    }
    // Runs the posted messages and gives what the windows got, in order.
    std::vector<Seen> Delivered()
    {
        PumpMessages();
        auto out = g_seen;
        g_seen.clear();
        return out;
    }
    static std::vector<HWND> To(const std::vector<Seen>& seen, UINT message)
    {
        std::vector<HWND> out;
        for (auto& s : seen)
            if (s.message == message)
                out.push_back(s.hwnd);
        return out;
    }
    std::vector<HWND> made;
};

TEST_F(SuiteWindows, CountsMainWindowsByExactClass)
{
    HWND editor = Make(kEditorWindowClass);
    Make(u"VeloraBrushwellTool"); // a longer name is another class
    EXPECT_FALSE(HasOtherSuiteWindows()) << "the editor alone";
    EXPECT_TRUE(IsEditorWindowPresent());
    Make(kViewerWindowClass);
    EXPECT_TRUE(HasOtherSuiteWindows());
    DestroyWindow(editor);
    EXPECT_FALSE(IsEditorWindowPresent());
}

TEST_F(SuiteWindows, BroadcastReachesTheTargetsClasses)
{
    HWND viewer = Make(kViewerWindowClass);
    HWND editor = Make(kEditorWindowClass);
    HWND own = Make(kEditorWindowClass);
    Make(u"VeloraBrushwellTool");
    struct Case {
        int target;
        int includeSelf;
        std::vector<HWND> expected;
    };
    const Case cases[] = {
        { SuiteTargetViewer, 0, { viewer } },
        { SuiteTargetEditor, 0, { editor } },
        { SuiteTargetEditor, 1, { editor, own } },
        { SuiteTargetBoth, 0, { viewer, editor } },
    };
    for (auto& c : cases) {
        EXPECT_TRUE(BroadcastToSuiteWindows(0, c.target, own, c.includeSelf));
        auto got = To(Delivered(), 37768);
        std::sort(got.begin(), got.end());
        auto expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << "target " << c.target << " self " << c.includeSelf;
    }
}

TEST_F(SuiteWindows, LoginTextGoesToTheOtherMainWindowsWhole)
{
    HWND viewer = Make(kViewerWindowClass);
    HWND own = Make(kEditorWindowClass);
    HWND other = Make(u"VeloraBrushwellTool");
    std::u16string login(4095, u'가');
    BroadcastLoginChange(0, SuiteTargetBoth, login.c_str(), own, 0);
    auto seen = Delivered();
    ASSERT_EQ(To(seen, WM_COPYDATA), std::vector<HWND> { viewer });
    EXPECT_EQ(seen[0].copied, login);
    EXPECT_EQ(seen[0].copiedBytes, 8192u);
    EXPECT_EQ(reinterpret_cast<HWND>(seen[0].wParam), own);
    EXPECT_EQ(To(seen, 37769), std::vector<HWND> { viewer });
    EXPECT_NE(seen.back().lParam, 0) << "this process's windows get the buffer's address";
    (void)other;

    // Longer texts stop at the buffer's end; signing out sends no text.
    BroadcastLoginChange(0, SuiteTargetViewer, std::u16string(5000, u'x').c_str(), own, 0);
    seen = Delivered();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].copied, std::u16string(4095, u'x'));
    BroadcastLoginChange(1, SuiteTargetBoth, u"", own, 1);
    seen = Delivered();
    EXPECT_TRUE(To(seen, WM_COPYDATA).empty());
    EXPECT_EQ(To(seen, 37769).size(), 2u);
    EXPECT_EQ(seen[0].wParam, 1u);
}

TEST_F(SuiteWindows, QueriesAndLoginRequests)
{
    HWND own = Make(kViewerWindowClass);
    HWND e1 = Make(kEditorWindowClass);
    HWND e2 = Make(kEditorWindowClass);
    PostEditorQuery(own);
    auto seen = Delivered();
    EXPECT_EQ(To(seen, 37770).size(), 2u);
    for (auto& s : seen)
        EXPECT_EQ(reinterpret_cast<HWND>(s.lParam), own);

    for (int mode : { 0, 1 }) {
        RequestLoginFromSuite(own, mode);
        seen = Delivered();
        auto asked = To(seen, 37771);
        ASSERT_EQ(asked.size(), 1u) << "only the first window found, mode " << mode;
        EXPECT_TRUE(asked[0] == e1 || asked[0] == e2);
        EXPECT_EQ(reinterpret_cast<HWND>(seen[0].lParam), own);
    }
}

} // namespace
