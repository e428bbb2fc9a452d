/*
 * Tests how windows of the suite are found by class and how notices, queries and logins are sent
 * to them. The fixture creates real windows in this process under the suite's class names, and
 * their shared window procedure records what arrives in g_seen. A test makes windows, calls a
 * function, then uses Delivered to run the queue and To to pick the receivers of one message.
 * Since this test program is not one of the suite's, plain notices must arrive while logins and
 * login requests must not. The rules for a valid login text are checked apart, without windows.
 */
#include "common/windows/SuiteWindows.h"
#include "common/windows/WindowUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace common;

namespace {

// One received message. The text is copied out at once, because the data behind a WM_COPYDATA
// pointer may be used only while that message is being handled.
struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::u16string copied; // WM_COPYDATA text up to its NUL
    DWORD copiedBytes;
};
// Global because the window procedure is a plain callback with no access to the fixture; SetUp
// empties it, so that a test sees no messages of an earlier one.
std::vector<Seen> g_seen;

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        g_seen.push_back(
            { hwnd, message, wParam, lParam, std::u16string(static_cast<const char16_t*>(cds->lpData)), cds->cbData });
        return 1;
    }
    // Records just the suite's own message numbers, so that creation, activation and other system
    // messages don't disturb the expected lists.
    if (message >= 37768 && message <= 37771)
        g_seen.push_back({ hwnd, message, wParam, lParam, {}, 0 });
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class SuiteWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Window classes stay registered for the life of the process, while SetUp runs for each
        // test; the static flag keeps registration to the first run.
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
        // Drains what is still queued after the windows are gone, so it does not reach the next
        // test.
        PumpMessages();
    }
    HWND Make(LPCWSTR cls)
    {
        HWND h = CreateWindowExW(0, cls, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        // EXPECT and not ASSERT, because a function that returns a value can't use ASSERT, which
        // returns without one.
        EXPECT_NE(h, nullptr);
        made.push_back(h);
        return h;
    }
    // Runs the posted messages and gives what the windows got, in order.
    std::vector<Seen> Delivered()
    {
        PumpMessages();
        // Takes the record and empties it, so each call gives what came since the last one. Sent
        // messages are included too, as the window procedure stored them during the call under
        // test.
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
    // One main window alone doesn't count as another; the viewer made later brings the count to
    // two. The tool window must not count although its class name begins with the editor's.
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
    // The sender has the editor class itself, so the editor target matches it by class and the
    // includeSelf value alone decides whether it gets the message.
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
        // Both lists are sorted because the order in which the windows are reached is not part of
        // what is tested.
        std::sort(got.begin(), got.end());
        auto expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << "target " << c.target << " self " << c.includeSelf;
    }
}

TEST_F(SuiteWindows, TheLoginGoesToNoWindowOfAnUnverifiedProgram)
{
    // These windows have the suite's classes, but this test program is not one of the suite's.
    HWND viewer = Make(kViewerWindowClass);
    HWND editor = Make(kEditorWindowClass);
    HWND own = Make(kEditorWindowClass);
    // The login and the notice take separate ways: the text needs a verified receiver, while
    // notice 37769 goes to each window of the target classes except the sender.
    BroadcastLoginChange(0, SuiteTargetBoth, u"SID=secret", own, 0);
    auto seen = Delivered();
    EXPECT_TRUE(To(seen, WM_COPYDATA).empty());
    auto posted = To(seen, 37769);
    std::sort(posted.begin(), posted.end());
    std::vector<HWND> expected { viewer, editor };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(posted, expected);
    for (auto& s : seen)
        EXPECT_EQ(s.lParam, 0) << "no buffer address goes with the notice";

    EXPECT_FALSE(SendLoginToSuiteWindow(viewer, own, u"SID=secret"));
    EXPECT_TRUE(To(Delivered(), WM_COPYDATA).empty());

    // The sender is an editor, so including itself has no effect when viewers are the target. The
    // first argument, here 1, must arrive as the notice's wParam.
    BroadcastLoginChange(1, SuiteTargetViewer, u"", own, 1);
    seen = Delivered();
    ASSERT_EQ(To(seen, 37769), std::vector<HWND> { viewer });
    EXPECT_EQ(seen[0].wParam, 1u);
}

TEST(SuiteLoginText, OnlyCookieHeaderValuesAreLoginTexts)
{
    struct Case {
        std::u16string text;
        bool login;
    };
    // A text needs a nonempty name without spaces or slashes, then an equals sign; the value may
    // be empty. Line breaks are refused because they could start another header. The last two rows
    // fix the length limit: 4093 + 2 = 4095 characters pass, 4096 do not. The \x7F literal is
    // split because the b after it would otherwise be read as a hex digit.
    const Case cases[] = {
        { u"SID=abc", true },
        { u"SID=abc; UID=kim; path=/", true },
        { u"SID=abc; ", true },
        { u"SID=", true },
        { u"", false },
        { u"SID=abc\r\nSet-Cookie: x=y", false },
        { u"SID=abc\nx=y", false },
        { u"SID=a\x7F" u"b", false },
        { u"=abc", false },
        { u"S ID=abc", false },
        { u"S/ID=abc", false },
        { u"SIDabc", false },
        { u"SID=abc;; UID=1", false },
        { std::u16string(4093, u'a') + u"=b", true },
        { std::u16string(4094, u'a') + u"=b", false },
    };
    // The failure message shows at most 40 characters, as the longest rows would flood the output.
    for (const Case& c : cases)
        EXPECT_EQ(IsSuiteLoginText(c.text), c.login) << std::string(c.text.begin(), c.text.begin() + std::min<size_t>(c.text.size(), 40));
}

TEST_F(SuiteWindows, QueriesAndLoginRequests)
{
    HWND own = Make(kViewerWindowClass);
    HWND e1 = Make(kEditorWindowClass);
    HWND e2 = Make(kEditorWindowClass);
    PostEditorQuery(own);
    auto seen = Delivered();
    // Both editors are asked but not the viewer that sends the query; its handle travels in
    // lParam.
    EXPECT_EQ(To(seen, 37770).size(), 2u);
    for (auto& s : seen)
        EXPECT_EQ(reinterpret_cast<HWND>(s.lParam), own);

    // Windows of a program that is not the suite's are never asked.
    for (int mode : { 0, 1 }) {
        // The false result tells the caller that nobody was asked, in either mode, although two
        // editor windows exist.
        EXPECT_FALSE(RequestLoginFromSuite(own, mode));
        EXPECT_TRUE(To(Delivered(), 37771).empty());
    }
    (void)e1, (void)e2;
}

} // namespace
