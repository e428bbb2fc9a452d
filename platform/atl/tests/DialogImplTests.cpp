/*
 * Runs dialog classes and menu wrappers against live windows. DoModal does not return until the
 * dialog ends, so the tests queue steps in s_steps first, and the owner's window procedure runs
 * one each time the dialog's loop goes idle. A step sends messages or keys to the dialog to drive
 * it to its end. The fixture registers the templates, switches to a manual clock and resets input
 * before each test, then destroys the owner and drains the message queue.
 */
#include "atlcrack.h"
#include "atluser.h"
#include "atlwin.h"
#include "usertest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr WORD kAskDialog = 262;
constexpr WORD kSimpleDialog = 263;
constexpr int kNameEdit = 1001;
constexpr UINT kQuery = WM_APP + 7;

// Asks for characters and arrow keys but not for all keys, so Return still goes to the dialog
// manager, which turns it into the IDOK that one test waits for.
LRESULT PlainControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETDLGCODE)
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Called from SetUp for each test, but the class and the templates need registering just once per
// process.
void RegisterTemplates()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PlainControlProc;
    wc.lpszClassName = u"AtlDialogTestControl";
    RegisterClassExW(&wc);

    user::DialogTemplateBuilder ask(WS_POPUP | WS_SYSMENU | DS_SHELLFONT, 0, 0, 120, 60);
    ask.Font(8, u"MS Shell Dlg");
    ask.Item(u"AtlDialogTestControl", u"", kNameEdit, WS_VISIBLE | WS_TABSTOP, 5, 5, 100, 12);
    user::RegisterDialogResource(MAKEINTRESOURCEW(kAskDialog), ask.Build());

    user::DialogTemplateBuilder simple(WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 100, 40, u"알림");
    simple.Font(9, u"굴림");
    user::RegisterDialogResource(MAKEINTRESOURCEW(kSimpleDialog), simple.Build());
}

class AskDialog : public CDialogImpl<AskDialog> {
public:
    // Names the template that DoModal and Create load; it must match an id registered above.
    enum { IDD = kAskDialog };
    std::vector<std::string> calls;
    HWND initFocus { nullptr };
    LPARAM initParam { 0 };
    bool finalSeen { false };

    BEGIN_MSG_MAP_EX(AskDialog)
    MSG_WM_INITDIALOG(OnInitDialog)
    MESSAGE_HANDLER(kQuery, OnQuery)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    END_MSG_MAP()

    BOOL OnInitDialog(HWND focus, LPARAM param)
    {
        calls.push_back("init");
        initFocus = focus;
        initParam = param;
        // TRUE lets the dialog manager set the focus itself.
        return TRUE;
    }
    LRESULT OnQuery(UINT, WPARAM wParam, LPARAM, BOOL&)
    {
        calls.push_back("query");
        return static_cast<LRESULT>(wParam * 2);
    }
    LRESULT OnOk(WORD, WORD, HWND, BOOL&)
    {
        calls.push_back("ok");
        EndDialog(IDOK);
        return 0;
    }
    LRESULT OnCancel(WORD, WORD, HWND, BOOL&)
    {
        calls.push_back("cancel");
        EndDialog(IDCANCEL);
        return 0;
    }
    void OnFinalMessage(HWND) override { finalSeen = true; }
};

class AtlDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTemplates();
        user::test::UseManualClock();
        user::test::ResetInputState();
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &OwnerProc;
        wc.lpszClassName = u"AtlDialogOwner";
        RegisterClassExW(&wc);
        owner = CreateWindowExW(0, u"AtlDialogOwner", u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 600, 400,
            nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        SetForegroundWindow(owner);
        // The queue is static and would otherwise carry unused steps into the next test.
        s_steps.clear();
    }
    void TearDown() override
    {
        DestroyWindow(owner);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) { }
        user::test::UseSystemClock();
    }
    // Steps run each time the modal loop goes idle.
    static LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // An empty queue ends the dialog with -2, so a test whose steps do not close it fails on
        // the return code instead of hanging.
        if (message == WM_ENTERIDLE) {
            HWND dialog = reinterpret_cast<HWND>(lParam);
            if (s_steps.empty()) {
                ::EndDialog(dialog, -2);
            } else {
                auto step = s_steps.front();
                // Taken off before it runs, so that an idle message arriving during the step
                // cannot run it twice.
                s_steps.erase(s_steps.begin());
                step(dialog);
                // The loop reports idle again only after handling another message, so an empty one
                // is posted to bring up the next step.
                PostMessageW(hwnd, WM_NULL, 0, 0);
            }
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    HWND owner { nullptr };
    // Static because OwnerProc, a plain window procedure, has no fixture object to reach it
    // through.
    static inline std::vector<std::function<void(HWND)>> s_steps;
};

} // namespace

TEST_F(AtlDialogs, DoModalRunsTheMessageMapAndReturnsTheEndCode)
{
    AskDialog dlg;
    LRESULT queried = 0;
    HWND seen = nullptr;
    HWND edit = nullptr;
    s_steps = { [&](HWND dialog) {
        seen = dialog;
        edit = GetDlgItem(dialog, kNameEdit);
        EXPECT_EQ(dlg.m_hWnd, dialog);
        queried = SendMessageW(dialog, kQuery, 21, 0); // through DWLP_MSGRESULT
        // The dialog manager turns Return into an IDOK command, which runs OnOk and so ends the
        // modal loop.
        user::test::Key(VK_RETURN, true);
        user::test::Key(VK_RETURN, false);
    } };
    EXPECT_EQ(dlg.DoModal(owner, 5), IDOK);
    EXPECT_EQ(queried, 42);
    EXPECT_EQ(dlg.calls, (std::vector<std::string> { "init", "query", "ok" }));
    EXPECT_EQ(dlg.initParam, 5);
    // The edit is the template's only tab stop, so it is the control offered for the focus.
    EXPECT_EQ(dlg.initFocus, edit);
    EXPECT_NE(edit, nullptr);
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_TRUE(dlg.finalSeen);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_TRUE(IsWindowEnabled(owner));

    // The same class as a modeless dialog.
    AskDialog modeless;
    HWND hwnd = modeless.Create(owner, 9);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(modeless.initParam, 9);
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    EXPECT_EQ(modeless.calls.back(), "cancel");
    modeless.DestroyWindow();
    EXPECT_TRUE(modeless.finalSeen);
}

TEST_F(AtlDialogs, SimpleDialogCentresAndEndsWithTheButtonId)
{
    CSimpleDialog<kSimpleDialog> simple;
    RECT placed {};
    s_steps = { [&](HWND dialog) {
        GetWindowRect(dialog, &placed);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDNO, 0), 0);
    } };
    EXPECT_EQ(simple.DoModal(owner), IDNO);
    RECT ownerRect;
    GetWindowRect(owner, &ownerRect);
    // Halving integer edges can lose a pixel, hence the tolerance of 1.
    EXPECT_NEAR((placed.left + placed.right) / 2, (ownerRect.left + ownerRect.right) / 2, 1);
    EXPECT_NEAR((placed.top + placed.bottom) / 2, (ownerRect.top + ownerRect.bottom) / 2, 1);
}

TEST_F(AtlDialogs, MenuAndAcceleratorWrappersOwnTheirHandles)
{
    HMENU kept = nullptr;
    {
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        CMenu sub;
        sub.CreatePopupMenu();
        sub.AppendMenu(MF_STRING, 11, u"하나");
        menu.AppendMenu(MF_STRING, 1, u"열기(&O)");
        // Detach gives the submenu to its new parent; otherwise both sub and menu would destroy
        // it.
        menu.AppendMenu(MF_POPUP, sub.Detach(), u"더 보기");
        EXPECT_EQ(menu.GetMenuItemCount(), 2);
        CStringW text;
        // The ampersand counts too: two syllables and (&O) make 6 characters.
        EXPECT_EQ(menu.GetMenuString(1, text, MF_BYCOMMAND), 6);
        EXPECT_EQ(std::u16string(text.GetString()), u"열기(&O)");
        CMenuHandle handle = menu.GetSubMenu(1);
        EXPECT_EQ(handle.GetMenuItemID(0), 11u);
        kept = handle;
    }
    EXPECT_FALSE(IsMenu(kept)); // CMenu destroyed the menu and its submenu

    ACCEL rows[] = { { FVIRTKEY | FCONTROL, 'S', 5 } };
    HACCEL raw = nullptr;
    {
        CAccelerator accel;
        // raw only keeps the handle's value for the check after accel has gone out of scope.
        raw = accel.CreateAcceleratorTable(rows, 1);
        EXPECT_EQ(accel.GetEntriesCount(), 1);
    }
    EXPECT_EQ(CopyAcceleratorTableW(raw, nullptr, 0), 0); // destroyed
}
