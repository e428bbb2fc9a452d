/*
 * Checks the dialogs built from XAML documents: where they are placed, which actions end them,
 * what they draw and how they are dragged, together with the name rules behind the rename dialog.
 * Elements are found by name through the dialog's loader, and each has a window of its own, so the
 * tests measure it, count its pixels and click it. Where a dialog must survive some input, a first
 * step sends that input and a second step, which runs just if the dialog is still open, ends it.
 */
#include "DialogFixture.h"

#include "dialogs/xaml/CDlgOk.h"
#include "dialogs/xaml/CDlgRename.h"
#include "dialogs/xaml/CDlgYesNo.h"

#include "xamlui/ButtonEx.h"
#include "xamlui/TextElements.h"

namespace viewer {

using namespace dialogtest;
using namespace suite;

namespace {

RECT WindowRect(HWND hwnd)
{
    RECT r {};
    GetWindowRect(hwnd, &r);
    return r;
}

// Passing no window with MONITOR_DEFAULTTOPRIMARY picks the primary monitor. The cbSize field must
// be set, or GetMonitorInfoW fails and the rectangle stays empty.
RECT WorkArea()
{
    MONITORINFO info {};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcWork;
}

// A top-level popup to size and centre.
HWND MakePopup(HWND owner)
{
    // With WS_POPUP the last window passed is the owner and not a parent, so the popup is placed
    // in screen coordinates and CenterDialog can find the owner by itself.
    return CreateWindowExW(0, u"DialogTestOwner", u"popup", WS_POPUP, 0, 0, 10, 10, owner, nullptr, nullptr, nullptr);
}

class XamlDialogs : public DialogTest { };

} // namespace

// The expected position is built in a fixed order: centre minus half the size, clamp to the work
// area, then add the shift of 22 and 40. Adding the shift last is why a clamped window still ends
// 22 pixels right of the edge. For a work area from 0 to 1920 and a width of 1970, the right clamp
// gives -50, the left clamp raises it to 0, and the shift makes 22.
TEST_F(XamlDialogs, CenterDialogShiftsTheCentreAndClampsToTheWorkArea)
{
    RECT work = WorkArea();
    RECT ownerRect = WindowRect(owner);
    struct Case {
        const char* name;
        // Show command for the owner. Hidden or minimised, it is no use as a reference, and the
        // work area's centre is taken.
        int ownerShow;
        int width, height;
        POINT expected;
    };
    // Measured once, before the owner is hidden or minimised; restoring it at the start of each
    // case brings it back to this place.
    const int ownerCx = (ownerRect.left + ownerRect.right) / 2, ownerCy = (ownerRect.top + ownerRect.bottom) / 2;
    const int workCx = (work.left + work.right) / 2, workCy = (work.top + work.bottom) / 2;
    const Case cases[] = {
        { "over a visible owner", SW_SHOW, 300, 200, { ownerCx - 150 + 22, ownerCy - 100 + 40 } },
        { "odd sizes round toward zero", SW_SHOW, 301, 201, { ownerCx - 150 + 22, ownerCy - 100 + 40 } },
        { "hidden owner: the work area", SW_HIDE, 300, 200, { workCx - 150 + 22, workCy - 100 + 40 } },
        { "minimised owner: the work area", SW_MINIMIZE, 300, 200, { workCx - 150 + 22, workCy - 100 + 40 } },
        { "wider than the work area: left clamp last", SW_SHOW, static_cast<int>(work.right - work.left + 50), 100,
            { work.left + 22, ownerCy - 50 + 40 } },
        { "taller than the work area: top clamp last", SW_SHOW, 100, static_cast<int>(work.bottom - work.top + 50),
            { ownerCx - 50 + 22, work.top + 40 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the state the previous case left, so that hiding or minimising does not add up
        // over the cases.
        ShowWindow(owner, SW_RESTORE);
        ShowWindow(owner, c.ownerShow);
        HWND popup = MakePopup(owner);
        // No reference window is passed, so the popup's owner decides the position.
        ASSERT_TRUE(CXamlBaseDlg::CenterDialog(popup, c.width, c.height, nullptr, 22, 40));
        RECT r = WindowRect(popup);
        EXPECT_EQ(r.left, c.expected.x);
        EXPECT_EQ(r.top, c.expected.y);
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, c.height);
        DestroyWindow(popup);
    }
    // The child check further down needs the owner visible and at its normal size again.
    ShowWindow(owner, SW_RESTORE);
    ShowWindow(owner, SW_SHOW);

    // Near the work area's right and bottom edges the window is pulled back inside first.
    const int cornerLeft = static_cast<int>(work.right) - 60, cornerTop = static_cast<int>(work.bottom) - 60;
    // The 40 pixel window has its centre 40 pixels from the right and bottom edges. A 300 by 200
    // popup centred there would reach 110 pixels past the right edge and 60 past the bottom one,
    // so both clamps act.
    HWND corner = CreateWindowExW(0, u"DialogTestOwner", u"corner", WS_POPUP | WS_VISIBLE, cornerLeft, cornerTop, 40,
        40, nullptr, nullptr, nullptr, nullptr);
    HWND popup = MakePopup(owner);
    // The reference window passed here takes precedence over the popup's owner.
    ASSERT_TRUE(CXamlBaseDlg::CenterDialog(popup, 300, 200, corner, 22, 40));
    RECT r = WindowRect(popup);
    EXPECT_EQ(r.left, work.right - 300 + 22);
    EXPECT_EQ(r.top, work.bottom - 200 + 40);
    DestroyWindow(popup);
    DestroyWindow(corner);

    // A child window is centred in its parent's client area, in the parent's coordinates.
    RECT client {};
    GetClientRect(owner, &client);
    HWND child
        = CreateWindowExW(0, u"DialogTestOwner", u"child", WS_CHILD, 0, 0, 10, 10, owner, nullptr, nullptr, nullptr);
    // With no shift, the 40 by 20 child starts 20 left of and 10 above the middle of the client
    // area.
    ASSERT_TRUE(CXamlBaseDlg::CenterDialog(child, 40, 20, nullptr, 0, 0));
    RECT placed = WindowRect(child);
    // WindowRect gives screen coordinates, while the expectation is in the owner's client
    // coordinates.
    MapWindowPoints(HWND_DESKTOP, owner, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, client.right / 2 - 20);
    EXPECT_EQ(placed.top, client.bottom / 2 - 10);
    DestroyWindow(child);
}

// The first step tries the three ways that must not work, the second proves the window is still
// there and clicks the button. If one of the three ended the dialog, the second step would stay
// queued and the check for empty steps would fail.
TEST_F(XamlDialogs, OkBoxShowsTheMessageAndEndsOnlyByItsButtons)
{
    CDlgOk dialog(u"사진을 저장했습니다.\n다음 사진으로 넘어갑니다.");
    std::string shot;
    steps = {
        [&](HWND hwnd) {
            // Escape, the close command and Enter are not its ways out.
            PostMessageW(hwnd, WM_SYSKEYUP, VK_ESCAPE, 0);
            // Sent and not posted, so these two are handled before Pump runs; the posted Escape is
            // handled by Pump itself.
            SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
            SendMessageW(hwnd, WM_COMMAND, IDOK, 0);
            Pump();
        },
        [&](HWND hwnd) {
            EXPECT_TRUE(IsWindow(hwnd));
            RECT r {};
            GetClientRect(hwnd, &r);
            EXPECT_EQ(r.right, 360);
            EXPECT_EQ(r.bottom, 180);
            auto* title = dialog.GetLoader().FindElementByPathAs<XamlUi::TextBlock>(u"TbTitle");
            ASSERT_NE(title, nullptr);
            shot = Shot(hwnd, "OkBox");
            // Both lines of the message are drawn: two bands of rows holding dark text.
            HWND text = title->GetHwnd();
            RECT tr {};
            GetClientRect(text, &tr);
            // A band begins at a row with dark pixels that follows a row without. Rows going
            // blank, inked, inked, blank, inked count as 2, one per line of text.
            int bands = 0;
            bool inBand = false;
            for (int y = 0; y < tr.bottom; ++y) {
                bool inked = false;
                // Stops at the first dark pixel, as one is enough to mark the row.
                for (int x = 0; x < tr.right && !inked; ++x)
                    inked = Dark(Pixel(text, x, y));
                bands += inked && !inBand ? 1 : 0;
                inBand = inked;
            }
            EXPECT_EQ(bands, 2);
            EXPECT_GT(Count(text, Dark), 80);
            EXPECT_GT(
                Count(dialog.GetLoader().FindElementByPathAs<XamlUi::FrameworkElement>(u"TbCaption")->GetHwnd(), Blue),
                20);
            Click(dialog.GetLoader().FindElementByPathAs<XamlUi::FrameworkElement>(u"BtnConfirm"));
        },
    };
    // The confirm button of this box ends it with IDCANCEL, so callers cannot read a yes out of
    // the return value.
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    EXPECT_TRUE(steps.empty());
    EXPECT_FALSE(shot.empty());
}

// The first showing's element windows go with its window: a second showing builds them again.
TEST_F(XamlDialogs, AMessageBoxShownAgainBuildsItsDocumentAgain)
{
    // Both showings use this one object, so whatever it keeps from the first is still there at the
    // second.
    CDlgOk dialog(u"두 번 보이는 상자");
    std::vector<HWND> titles;
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        steps = { [&](HWND hwnd) {
            RECT r {};
            GetClientRect(hwnd, &r);
            EXPECT_EQ(r.right, 360);
            EXPECT_EQ(r.bottom, 180);
            auto* title = dialog.GetLoader().FindElementByPathAs<XamlUi::TextBlock>(u"TbTitle");
            ASSERT_NE(title, nullptr);
            EXPECT_TRUE(IsWindow(title->GetHwnd()));
            EXPECT_TRUE(IsChild(hwnd, title->GetHwnd()));
            EXPECT_GT(Count(title->GetHwnd(), Dark), 40);
            // Kept beyond the showing, so the first handle can be tested once its dialog is gone.
            titles.push_back(title->GetHwnd());
            Click(dialog.GetLoader().FindElementByPathAs<XamlUi::FrameworkElement>(u"BtnConfirm"));
        } };
        EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
        EXPECT_TRUE(steps.empty());
    }
    // A step that stopped early adds no handle, so the count is checked before the first entry is
    // used.
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_FALSE(IsWindow(titles[0]));
}

// Just BtnConfirm gives IDOK; the large cancel button and the close button both give IDCANCEL. A
// new dialog is built per button, and Escape is tried first on each.
TEST_F(XamlDialogs, YesNoBoxAnswersByButton)
{
    struct Case {
        const char16_t* button;
        INT_PTR expected;
    };
    const Case cases[] = {
        { u"BtnConfirm", IDOK },
        { u"BtnLargeCancel", IDCANCEL },
        { u"BtnClose", IDCANCEL },
    };
    for (const auto& c : cases) {
        // Narrows the element name unit by unit for the trace text, which works because these
        // names are plain ASCII.
        SCOPED_TRACE(std::string(c.button, c.button + std::char_traits<char16_t>::length(c.button)));
        CDlgYesNo dialog(u"YESNO DIALOG\n TEST.");
        steps = {
            [&](HWND hwnd) {
                // Escape does not close it.
                SendMessageW(hwnd, WM_SYSKEYUP, VK_ESCAPE, 0);
                Pump();
            },
            [&](HWND hwnd) {
                EXPECT_TRUE(IsWindow(hwnd));
                if (c.expected == IDOK)
                    Shot(hwnd, "YesNoBox");
                Click(dialog.GetLoader().FindElementByPathAs<XamlUi::FrameworkElement>(c.button));
            },
        };
        EXPECT_EQ(dialog.DoModal(owner), c.expected);
        EXPECT_TRUE(steps.empty());
    }
}

// Looks for the captions by counting dark pixels, which shows that glyphs are really drawn and
// roughly centred without depending on their exact shape.
TEST_F(XamlDialogs, YesNoBoxDrawsKoreanCaptionsOnBothButtons)
{
    CDlgYesNo dialog(u"이 사진을 지우시겠습니까?");
    steps = { [&](HWND hwnd) {
        Pump();
        for (const char16_t* name : { u"BtnConfirm", u"BtnLargeCancel" }) {
            auto* button = dialog.GetLoader().FindElementByPathAs<XamlUi::FrameworkElement>(name);
            ASSERT_NE(button, nullptr);
            RECT r {};
            GetClientRect(button->GetHwnd(), &r);
            EXPECT_EQ(r.right, 88);
            EXPECT_EQ(r.bottom, 28);
            // Glyphs in the middle third of the button, none in its outer columns.
            int middle = 0, outer = 0;
            // Leaves out a border of 4 pixels, so the button's outline is not counted as text. For
            // the width of 88, columns 30 to 57 count as middle, and 4 to 29 and 58 to 83 as
            // outer.
            for (int y = 4; y < r.bottom - 4; ++y)
                for (int x = 4; x < r.right - 4; ++x)
                    (x > r.right / 3 && x < 2 * r.right / 3 ? middle : outer)
                        += Dark(Pixel(button->GetHwnd(), x, y)) ? 1 : 0;
            EXPECT_GT(middle, 10);
            EXPECT_EQ(outer, 0);
        }
        EXPECT_GT(
            Count(dialog.GetLoader().FindElementByPathAs<XamlUi::FrameworkElement>(u"TbTitle")->GetHwnd(), Dark), 40);
        // The step ends the dialog itself, since no button is clicked here; the return value is of
        // no interest.
        EndDialog(hwnd, IDCANCEL);
    } };
    dialog.DoModal(owner);
}

// Covers the three phases of a drag: a move without a press, moves while the button is down, and a
// move after release. Each simulated input is followed by Pump, because the window moves when the
// messages are handled and not when they are queued.
TEST_F(XamlDialogs, DraggingTheBackgroundMovesTheDialogUntilRelease)
{
    CDlgOk dialog(u"끌어서 옮기기");
    steps = { [&](HWND hwnd) {
        auto* bg = dialog.GetLoader().FindElementByPathAs<XamlUi::FrameworkElement>(u"BgMain");
        ASSERT_NE(bg, nullptr);
        RECT before = WindowRect(hwnd);
        // A move without a press does nothing.
        POINT start { 200, 30 };
        ClientToScreen(bg->GetHwnd(), &start);
        user::test::AdvanceClock(1000);
        user::test::MouseMove(start.x, start.y);
        Pump();
        user::test::MouseMove(start.x + 5, start.y + 5);
        Pump();
        EXPECT_EQ(WindowRect(hwnd).left, before.left);
        // Press, move far outside the dialog, release: moved by the cursor's offset.
        user::test::MouseMove(start.x, start.y);
        Pump();
        user::test::MouseButton(VK_LBUTTON, true);
        Pump();
        // The dialog is 360 by 180, so this point lies outside its starting rectangle. The drag
        // has to go on although the cursor has left the background element.
        user::test::MouseMove(start.x + 400, start.y + 250);
        Pump();
        RECT moved = WindowRect(hwnd);
        EXPECT_EQ(moved.left, before.left + 400);
        EXPECT_EQ(moved.top, before.top + 250);
        // Dragging changes the position alone, not the width.
        EXPECT_EQ(moved.right - moved.left, before.right - before.left);
        user::test::MouseButton(VK_LBUTTON, false);
        Pump();
        // Ten more pixels after the release: the dialog must stay where it was dropped.
        user::test::MouseMove(start.x + 410, start.y + 260);
        Pump();
        EXPECT_EQ(WindowRect(hwnd).left, moved.left);
        EndDialog(hwnd, IDCANCEL);
    } };
    dialog.DoModal(owner);
}

// Tests the rules without a window. A typed name is trimmed first and judged afterwards, so the
// verdicts hold for the trimmed text: " .jpg " becomes ".jpg" and counts as Empty, having nothing
// before its extension. Dots are refused when they are the whole name, as in "..", while
// "a..b.jpg" passes and "../up.jpg" fails for its separator. Both kinds of slash are refused.
TEST(RenameRules, NamesTheDialogAcceptsOrRefuses)
{
    struct Case {
        const char16_t* typed;
        const char16_t* trimmed;
        common::RenameVerdict verdict;
    };
    const Case cases[] = {
        { u"holiday.jpg", u"holiday.jpg", common::RenameVerdict::Ok },
        { u"  holiday.jpg \t", u"holiday.jpg", common::RenameVerdict::Ok },
        { u"여름 바다.png", u"여름 바다.png", common::RenameVerdict::Ok },
        { u"no extension", u"no extension", common::RenameVerdict::Ok },
        { u"a..b.jpg", u"a..b.jpg", common::RenameVerdict::Ok },
        { u"x", u"x", common::RenameVerdict::Ok },
        { u"", u"", common::RenameVerdict::Empty },
        { u"   ", u"", common::RenameVerdict::Empty },
        { u".jpg", u".jpg", common::RenameVerdict::Empty },
        { u" .jpg ", u".jpg", common::RenameVerdict::Empty },
        { u".", u".", common::RenameVerdict::DotName },
        { u"..", u"..", common::RenameVerdict::DotName },
        { u"../up.jpg", u"../up.jpg", common::RenameVerdict::Separator },
        { u"sub/name.jpg", u"sub/name.jpg", common::RenameVerdict::Separator },
        { u"sub\\name.jpg", u"sub\\name.jpg", common::RenameVerdict::Separator },
        { u"/", u"/", common::RenameVerdict::Separator },
    };
    for (const auto& c : cases) {
        std::u16string typed = c.typed;
        // Cuts each unit to one byte, so Korean names look garbled in the trace; it serves as a
        // label and nothing is compared with it.
        SCOPED_TRACE(std::string(typed.begin(), typed.end()));
        std::u16string trimmed = common::TrimBlanks(typed, common::Blanks::AllWhiteSpace);
        EXPECT_EQ(trimmed, c.trimmed);
        EXPECT_EQ(common::JudgeNewName(trimmed), c.verdict);
    }
    // The length 8 is given because the text has a NUL in it. Without it the string would end at
    // "cut", which is an acceptable name, and the NUL would not be tested.
    EXPECT_EQ(common::JudgeNewName(std::u16string(u"cut\0.jpg", 8)), common::RenameVerdict::HasNul);
}

// OK can end in three ways: a good name closes with IDOK and the trimmed name, an empty or
// extension-only name closes as cancelled, and a separator or dot name leaves the dialog open. In
// the last two GetName still gives the old name.
TEST_F(XamlDialogs, RenameDialogReturnsTheTrimmedNameOrStaysOpenOnABadOne)
{
    struct Case {
        const char16_t* typed;
        INT_PTR expected;
        const char16_t* name;
        bool staysOpen;
    };
    const Case cases[] = {
        { u"  새 이름.jpg  ", IDOK, u"새 이름.jpg", false },
        { u".jpg", IDCANCEL, u"old.jpg", false },
        { u"", IDCANCEL, u"old.jpg", false },
        { u"../escape.jpg", IDCANCEL, u"old.jpg", true },
        { u"..", IDCANCEL, u"old.jpg", true },
    };
    for (const auto& c : cases) {
        std::u16string typed = c.typed;
        SCOPED_TRACE(std::string(typed.begin(), typed.end()));
        CDlgRename dialog;
        dialog.SetName(u"old.jpg");
        bool stillOpen = false;
        // The second step tells the refusals apart: both give IDCANCEL in the end, but just a
        // dialog left open reaches this step and sets stillOpen.
        steps = {
            [&](HWND hwnd) {
                HWND edit = GetDlgItem(hwnd, kRenameEdit);
                EXPECT_EQ(glimmora::test::WindowText(edit), u"old.jpg");
                SetWindowTextW(edit, c.typed);
                SendMessageW(hwnd, WM_COMMAND, IDOK, 0);
            },
            // Reached only when OK left the dialog open.
            [&](HWND hwnd) {
                stillOpen = IsWindow(hwnd);
                EndDialog(hwnd, IDCANCEL);
            },
        };
        EXPECT_EQ(dialog.DoModal(owner), c.expected);
        EXPECT_EQ(dialog.GetName(), c.name);
        EXPECT_EQ(stillOpen, c.staysOpen);
        // If OK closed the dialog, the second step is still queued. It refers to locals of this
        // pass, so it is dropped before they go.
        steps.clear();
    }
}

} // namespace viewer
