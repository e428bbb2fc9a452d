/*
 * Drives modal message boxes from inside their own loop and checks the answers, texts, layout,
 * icons and owner state. MessageBoxW blocks its caller, so a test first queues callbacks in steps.
 * The owner window then runs one each time the open box reports itself idle through WM_ENTERIDLE,
 * with the box's handle in lParam. A callback records what it sees in the test's locals and sends
 * a key or a click, and the assertions on those locals run once MessageBoxW has returned. The test
 * without an owner has nobody to receive that message and answers its boxes through a thread hook.
 */
#include "UserFixture.h"
#include "usertest_paint.h"

#include <deque>
#include <functional>

using namespace usertest;

namespace {

void Press(int vk)
{
    user::test::Key(vk, true);
    user::test::Key(vk, false);
}

// Aims at the middle of the control in screen coordinates: one reaching from 100 to 180 is hit at
// 140. The move has to come first because Click takes no position. The id must belong to a control
// of the dialog.
void ClickItem(HWND dialog, int id)
{
    RECT r {};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    user::test::MouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    user::test::Click();
}

std::u16string TextOf(HWND hwnd)
{
    // Room for 255 characters and the terminator; a longer text is cut. The zeroed buffer gives an
    // empty string when nothing is written.
    WCHAR buffer[256] {};
    GetWindowTextW(hwnd, buffer, 256);
    return buffer;
}

class MessageBoxes : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, { 100, 100, 900, 700 });
        SetForegroundWindow(owner);
        // Messages from creating and activating the owner are handled here, before the idle
        // handler exists.
        Pump();
        rec.handlers[WM_ENTERIDLE] = [this](HWND, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            HWND box = reinterpret_cast<HWND>(lParam);
            if (steps.empty()) {
                // No button has the id -5, so the test's check of the answer fails instead of the
                // box waiting for ever.
                EndDialog(box, -5); // a test that runs out of steps ends
            } else {
                // Taken off the queue before it runs, so an idle message arriving during the step
                // would get the next step and not this one again.
                auto step = std::move(steps.front());
                steps.pop_front();
                step(box);
                // A message that does nothing wakes the box's loop. It then goes idle once more
                // and the next step gets its turn, even if this one caused no input.
                PostMessageW(owner, WM_NULL, 0, 0);
            }
            return 0;
        };
    }

    HWND owner { nullptr };
    std::deque<std::function<void(HWND)>> steps;
};

} // namespace

// Each row lists the buttons from left to right with their captions, the action and the answer
// wanted. Enter takes the default button, which the MB_DEFBUTTON flags move: MB_YESNOCANCEL with
// MB_DEFBUTTON3 answers IDCANCEL. Escape answers IDCANCEL where a Cancel button exists and IDOK
// where OK stands alone.
TEST_F(MessageBoxes, ButtonSetsAnswerKeysAndClicks)
{
    // EscapeThenClick is for the sets without a Cancel button, Yes/No and Abort/Retry/Ignore.
    // Escape must leave those open, so a second step has to answer them.
    enum Action { Enter, Escape, EscapeThenClick, ClickIt };
    struct Case {
        UINT type;
        std::vector<std::pair<int, std::u16string>> buttons;
        Action action;
        // Read by the two clicking actions; 0 in rows that only press a key.
        int clicked;
        int expected;
    } cases[] = {
        { MB_OK, { { IDOK, u"확인" } }, Enter, 0, IDOK },
        { MB_OK, { { IDOK, u"확인" } }, Escape, 0, IDOK },
        { MB_OKCANCEL, { { IDOK, u"확인" }, { IDCANCEL, u"취소" } }, Escape, 0, IDCANCEL },
        { MB_OKCANCEL | MB_DEFBUTTON2, { { IDOK, u"확인" }, { IDCANCEL, u"취소" } }, Enter, 0, IDCANCEL },
        { MB_YESNO, { { IDYES, u"예" }, { IDNO, u"아니요" } }, Enter, 0, IDYES },
        { MB_YESNO | MB_ICONQUESTION, { { IDYES, u"예" }, { IDNO, u"아니요" } }, EscapeThenClick, IDNO, IDNO },
        { MB_YESNOCANCEL | MB_DEFBUTTON3, { { IDYES, u"예" }, { IDNO, u"아니요" }, { IDCANCEL, u"취소" } }, Enter, 0,
            IDCANCEL },
        { MB_YESNOCANCEL, { { IDYES, u"예" }, { IDNO, u"아니요" }, { IDCANCEL, u"취소" } }, ClickIt, IDNO, IDNO },
        { MB_YESNOCANCEL, { { IDYES, u"예" }, { IDNO, u"아니요" }, { IDCANCEL, u"취소" } }, Escape, 0, IDCANCEL },
        { MB_RETRYCANCEL | MB_DEFBUTTON2, { { IDRETRY, u"다시 시도" }, { IDCANCEL, u"취소" } }, Enter, 0, IDCANCEL },
        { MB_RETRYCANCEL, { { IDRETRY, u"다시 시도" }, { IDCANCEL, u"취소" } }, ClickIt, IDRETRY, IDRETRY },
        { MB_ABORTRETRYIGNORE, { { IDABORT, u"중단" }, { IDRETRY, u"다시 시도" }, { IDIGNORE, u"무시" } },
            EscapeThenClick, IDIGNORE, IDIGNORE },
        { MB_ABORTRETRYIGNORE | MB_DEFBUTTON2,
            { { IDABORT, u"중단" }, { IDRETRY, u"다시 시도" }, { IDIGNORE, u"무시" } }, Enter, 0, IDRETRY },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        bool ownerDisabled = false;
        bool openAfterEscape = false;
        std::vector<std::pair<int, std::u16string>> seen;
        int prevRight = 0;
        bool leftToRight = true;
        steps.push_back([&](HWND box) {
            ownerDisabled = !IsWindowEnabled(owner);
            for (auto& b : c.buttons) {
                HWND button = GetDlgItem(box, b.first);
                // A missing button is left out of seen, so the comparison with c.buttons fails and
                // prints both lists.
                if (!button)
                    continue;
                seen.emplace_back(b.first, TextOf(button));
                RECT r {};
                GetWindowRect(button, &r);
                // One overlap makes this false for good. After a button ending at 200, one
                // starting at 200 or 206 passes and one starting at 190 fails.
                leftToRight = leftToRight && r.left >= prevRight;
                prevRight = r.right;
            }
            switch (c.action) {
            case Enter: Press(VK_RETURN); break;
            case Escape:
            case EscapeThenClick: Press(VK_ESCAPE); break;
            case ClickIt: ClickItem(box, c.clicked); break;
            }
        });
        if (c.action == EscapeThenClick)
            steps.push_back([&](HWND box) {
                // Must be read before the click, which closes the box.
                openAfterEscape = IsWindowVisible(box) != FALSE;
                ClickItem(box, c.clicked);
            });
        EXPECT_EQ(MessageBoxW(owner, u"저장하시겠습니까?", u"Glimmora", c.type), c.expected);
        EXPECT_TRUE(ownerDisabled);
        // The box disables its owner only while it is open; the owner has to take input again by
        // the time the call returns.
        EXPECT_TRUE(IsWindowEnabled(owner));
        EXPECT_EQ(seen, c.buttons);
        EXPECT_TRUE(leftToRight);
        if (c.action == EscapeThenClick) {
            EXPECT_TRUE(openAfterEscape);
        }
        // Steps the box never reached refer to this round's locals and would otherwise run against
        // the next row's box.
        steps.clear();
    }
    // An undefined button set must fail without opening a box. No step is queued, so a box that
    // did open would answer -5, not 0.
    EXPECT_EQ(MessageBoxW(owner, u"x", u"y", 0x0000000F), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(MessageBoxes, CloseButtonOfTheCaptionAnswersCancel)
{
    const struct {
        UINT type;
        int expected;
    } cases[] = {
        { MB_OK, IDOK },
        { MB_OKCANCEL, IDCANCEL },
        { MB_YESNOCANCEL, IDCANCEL },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        steps.push_back([](HWND box) {
            RECT close = HitArea(box, HTCLOSE);
            // A failure here leaves only the lambda. The box goes idle again, finds no step and
            // ends with -5, so the test fails without hanging.
            ASSERT_FALSE(IsRectEmpty(&close));
            user::test::MouseMove((close.left + close.right) / 2, (close.top + close.bottom) / 2);
            user::test::Click();
        });
        EXPECT_EQ(MessageBoxW(owner, u"닫을까요?", u"Glimmora", c.type), c.expected);
        steps.clear();
    }
}

// A control whose click opens the box can still hold the capture (an image button sends its
// click before letting go): the box's first click must answer it all the same. A capture held
// by a window outside the owner is not the box's to end.
TEST_F(MessageBoxes, TheFirstClickAnswersWhateverInsideTheOwnerHeldTheCapture)
{
    HWND child = Child(owner, { 10, 10, 60, 40 });
    HWND grandchild = Child(child, { 2, 2, 20, 20 });
    // A top-level window of its own, so it is not a descendant of the owner.
    HWND other = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, { 950, 100, 1100, 200 });
    const struct {
        const char* name;
        HWND holder;
        bool keptAfter;
    } cases[] = {
        { "owner", owner, false },
        { "child", child, false },
        { "grandchild", grandchild, false },
        { "another window", other, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetCapture(c.holder);
        ASSERT_EQ(GetCapture(), c.holder);
        // Neither null nor a real window, so a step that never ran cannot pass for "no capture".
        HWND heldDuringBox = reinterpret_cast<HWND>(1);
        steps.push_back([&](HWND box) {
            heldDuringBox = GetCapture();
            if (c.keptAfter)
                ReleaseCapture(); // the other window lets go, so the click reaches the box
            ClickItem(box, IDNO);
        });
        EXPECT_EQ(MessageBoxW(owner, u"저장하시겠습니까?", u"Glimmora", MB_YESNOCANCEL), IDNO);
        // A capture inside the owner's tree is already gone when the box first goes idle; the
        // other window still holds its own.
        EXPECT_EQ(heldDuringBox, c.keptAfter ? c.holder : nullptr);
        steps.clear();
        ReleaseCapture();
    }
}

TEST_F(MessageBoxes, TextWrapsCaptionAndTopmostFlags)
{
    const std::u16string longText = u"선택한 사진을 모두 휴지통으로 옮깁니다. 이 작업은 되돌릴 수 있지만 "
                                    u"원본 폴더에서 사진이 사라집니다. 계속하시겠습니까?";
    LONG_PTR exStyle = 0;
    std::u16string caption, shown;
    int textHeight = 0, textWidth = 0;
    RECT boxRect {}, ownerRect {};
    steps.push_back([&](HWND box) {
        HWND text = GetDlgItem(box, 0xFFFF);
        shown = TextOf(text);
        caption = TextOf(box);
        RECT r {};
        // A client rectangle starts at 0,0, so right and bottom are the width and the height.
        GetClientRect(text, &r);
        textHeight = r.bottom;
        textWidth = r.right;
        exStyle = GetWindowLongPtrW(box, GWL_EXSTYLE);
        GetWindowRect(box, &boxRect);
        GetWindowRect(owner, &ownerRect);
        Press(VK_RETURN);
    });
    // The null caption is deliberate: the box must then show its default title, the Korean word
    // for "Error".
    EXPECT_EQ(MessageBoxW(owner, longText.c_str(), nullptr, MB_OK | MB_TOPMOST | MB_SETFOREGROUND), IDOK);
    EXPECT_EQ(shown, longText);
    EXPECT_EQ(caption, u"오류");
    EXPECT_LE(textWidth, 421);
    EXPECT_GE(textHeight, 2 * 12); // wrapped onto several lines
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    // Centred on the owner.
    EXPECT_NEAR((boxRect.left + boxRect.right) / 2, (ownerRect.left + ownerRect.right) / 2, 1);
    // One pixel of slack covers integer halving: edges at 324 and 475 give 399 against a middle of
    // 400.
    EXPECT_NEAR((boxRect.top + boxRect.bottom) / 2, (ownerRect.top + ownerRect.bottom) / 2, 1);

    // Overwrites exStyle, so the last check speaks of this second box, opened without MB_TOPMOST.
    steps.push_back([&](HWND box) {
        exStyle = GetWindowLongPtrW(box, GWL_EXSTYLE);
        Press(VK_ESCAPE);
    });
    EXPECT_EQ(MessageBoxW(owner, u"짧은 글", u"제목", MB_OKCANCEL), IDCANCEL);
    EXPECT_FALSE(exStyle & WS_EX_TOPMOST);
}

TEST_F(MessageBoxes, IconsAreDrawn)
{
    struct Case {
        UINT icon;
        bool hasIcon;
    } cases[] = {
        { MB_ICONINFORMATION, true },
        { MB_ICONWARNING, true },
        { MB_ICONERROR, true },
        { MB_ICONQUESTION, true },
        { 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        HWND iconWindow = nullptr;
        uint32_t edge = 0, blueOrRed = 0, face = 0;
        int textLeft = 0;
        steps.push_back([&](HWND box) {
            // The box must be painted before its pixels are read.
            user::test::PaintPending();
            iconWindow = GetDlgItem(box, 20);
            RECT t {};
            GetWindowRect(GetDlgItem(box, 0xFFFF), &t);
            POINT p { t.left, t.top };
            ScreenToClient(box, &p);
            textLeft = p.x;
            face = user::test::SurfacePixel(box, 2, 2);
            if (iconWindow) {
                // Left middle of the disc / lower left of the triangle: the shape's colour.
                blueOrRed = user::test::SurfacePixel(iconWindow, 6, c.icon == MB_ICONWARNING ? 28 : 16);
                edge = user::test::SurfacePixel(iconWindow, 0, 0);
            }
            Press(VK_RETURN);
        });
        MessageBoxW(owner, u"사진을 열 수 없습니다.", u"Glimmora", MB_OK | c.icon);
        if (!c.hasIcon) {
            EXPECT_EQ(iconWindow, nullptr);
            EXPECT_EQ(textLeft, 20);
            continue;
        }
        ASSERT_NE(iconWindow, nullptr);
        EXPECT_GT(textLeft, 20 + 32);
        // Splits a 0xRRGGBB value: 0x0050C8 gives r 0, g 80 and b 200, which passes as blue.
        const uint32_t r = (blueOrRed >> 16) & 0xFF, g = (blueOrRed >> 8) & 0xFF, b = blueOrRed & 0xFF;
        switch (c.icon) {
        case MB_ICONINFORMATION:
        case MB_ICONQUESTION: EXPECT_TRUE(b > 150 && r < 100) << std::hex << blueOrRed; break;
        case MB_ICONERROR: EXPECT_TRUE(r > 150 && b < 100 && g < 100) << std::hex << blueOrRed; break;
        case MB_ICONWARNING: EXPECT_TRUE(r > 200 && g > 150 && b < 100) << std::hex << blueOrRed; break;
        }
        EXPECT_EQ(edge, face) << "the corner outside the shape keeps the dialog's face";
    }
}

TEST_F(MessageBoxes, WorksWithoutOwner)
{
    // The hook sees WM_INITDIALOG on its way to the box and posts Escape, which waits in the queue
    // until the box's own loop fetches it.
    HHOOK hook = SetWindowsHookExW(
        WH_CALLWNDPROC,
        [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
            auto* cwp = reinterpret_cast<CWPSTRUCT*>(lParam);
            if (cwp->message == WM_INITDIALOG)
                PostMessageW(cwp->hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
            return CallNextHookEx(nullptr, code, wParam, lParam);
        },
        nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(MessageBoxW(nullptr, u"소유자 없음", u"Glimmora", MB_YESNOCANCEL | MB_ICONWARNING), IDCANCEL);
    EXPECT_EQ(MessageBoxW(nullptr, u"소유자 없음", u"Glimmora", MB_OK | MB_TASKMODAL), IDOK);
    // MB_TASKMODAL without an owner disables the thread's top-level windows, so the fixture's
    // window must have been enabled again.
    EXPECT_TRUE(IsWindowEnabled(owner));
    UnhookWindowsHookEx(hook);
}
