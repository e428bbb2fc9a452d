/*
 * Checks the dialog manager: creating dialogs from templates, keyboard navigation, default
 * buttons, item helpers and the modal loop. FormTemplate builds one form whose controls belong to
 * small test classes; these record selected messages in g_seen, while TestDialogProc logs all it
 * receives in g_dialog and asks an optional handler for the answer. Modeless tests inject keys and
 * then run PumpDialog, which passes messages through IsDialogMessageW. Modal tests block inside
 * the dialog call, so their actions are queued in steps beforehand and run from the owner's
 * WM_ENTERIDLE. The globals outlive a test, so SetUp resets them, and a test that needs a clean
 * log in between clears it itself.
 */
#include "UserFixture.h"
#include "usertest_activation.h"
#include "usertest_paint.h"

#include <deque>
#include <functional>

using namespace usertest;

namespace {

// Test controls answering WM_GETDLGCODE as buttons and edits do (the real controls live
// elsewhere). Styles: the low bits pick the kind, as button styles do.
constexpr DWORD kPush = 0x0;
// ButtonProc compares the kinds for equality after masking the low four style bits. They are
// values and not flags: kRadio, 0x9, contains the bit of kDefPush but is not a default button.
constexpr DWORD kDefPush = 0x1;
constexpr DWORD kRadio = 0x9;
constexpr DWORD kCheck = 0x3;
constexpr DWORD kLabel = 0x0;
// Read only by EditProc, and as independent flags, so sharing the low bits with the button kinds
// causes no clash.
constexpr DWORD kMultiLine = 0x4;
constexpr DWORD kWantTab = 0x8;
// These numbers have to equal the messages that the dialog functions send to real buttons and
// edits. With other values the messages would fall through to DefWindowProcW and the tests would
// see no checks, clicks or selections.
constexpr UINT kGetCheck = 0x00F0;
constexpr UINT kSetCheck = 0x00F1;
constexpr UINT kClick = 0x00F5;
constexpr UINT kSetSel = 0x00B1;

// One received message with its raw parameters. Handles and numbers can be compared later, but a
// pointer in lParam may be stale once the message has been handled.
struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Global because the window procedures have no access to the fixture. It holds only what the
// procedures push explicitly, in order of arrival and for all test controls together.
std::vector<Seen> g_seen;

// Stands in for push buttons, radio buttons and check boxes. The check state lives in
// GWLP_USERDATA, which starts at 0, so a new button is unchecked. A click is reported to the
// parent as WM_COMMAND before the click message returns.
LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD kind = GetWindowLongW(hwnd, GWL_STYLE) & 0xF;
    switch (message) {
    case WM_GETDLGCODE:
        if (kind == kRadio)
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (kind == kCheck)
            return DLGC_BUTTON;
        // The dialog manager finds the default button by this answer: Enter goes to a focused push
        // button or else to the default one.
        return DLGC_BUTTON | (kind == kDefPush ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case kGetCheck: return GetWindowLongPtrW(hwnd, GWLP_USERDATA);
    case kSetCheck:
        g_seen.push_back({ hwnd, message, wParam, lParam });
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(wParam));
        return 0;
    case kClick:
        g_seen.push_back({ hwnd, message, wParam, lParam });
        // Sets only the clicked button. The other buttons of the group are not cleared here; that
        // takes kSetCheck messages such as those CheckRadioButton sends.
        if (kind == kRadio)
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 1);
        // The high word of wParam is 0, the code for a click, so tests expect values like
        // MAKEWPARAM(IDOK, 0).
        SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), 0), reinterpret_cast<LPARAM>(hwnd));
        return 0;
    case WM_SETFONT: g_seen.push_back({ hwnd, message, wParam, lParam }); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// Records keys and characters without passing them on, so typing never changes the text. Text set
// by the item functions goes through DefWindowProcW and can be read back.
LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD style = GetWindowLongW(hwnd, GWL_STYLE);
    switch (message) {
    case WM_GETDLGCODE: {
        // These answers decide the navigation: the edit keeps plain characters from acting as
        // mnemonics, keeps its arrow keys, and has its text selected when the dialog manager gives
        // it the focus. kMultiLine also claims Enter and Tab.
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (style & kMultiLine)
            code |= DLGC_WANTALLKEYS;
        if (style & kWantTab)
            code |= DLGC_WANTTAB;
        return code;
    }
    case kSetSel:
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_SETFONT: g_seen.push_back({ hwnd, message, wParam, lParam }); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// Answering DLGC_STATIC marks the control as one that cannot take the focus itself, so its
// mnemonic leads to the control that follows.
LRESULT LabelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETDLGCODE)
        return DLGC_STATIC;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void RegisterControls()
{
    // Window classes stay registered for the life of the process while the fixture is set up for
    // each test. Registering a name a second time would fail.
    static bool done = false;
    if (done)
        return;
    done = true;
    struct Row {
        LPCWSTR name;
        WNDPROC proc;
    };
    for (const Row& r :
        { Row { u"TestButton", ButtonProc }, Row { u"TestEdit", EditProc }, Row { u"TestLabel", LabelProc } }) {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = r.proc;
        wc.lpszClassName = r.name;
        RegisterClassExW(&wc);
    }
}

// The log and the optional handler are kept together, so assigning an empty value resets both at
// once.
struct DialogLog {
    std::vector<Seen> messages;
    std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> handler;
};
DialogLog g_dialog;

// Logs before calling the handler, so a message is recorded even if the handler ends the dialog.
// Without a handler it returns TRUE only for WM_INITDIALOG, which lets the dialog manager set the
// first focus, and FALSE otherwise, which asks for default handling.
INT_PTR TestDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_dialog.messages.push_back({ hwnd, message, wParam, lParam });
    if (g_dialog.handler)
        return g_dialog.handler(hwnd, message, wParam, lParam);
    return message == WM_INITDIALOG;
}

std::vector<Seen> DialogMessages(UINT message)
{
    std::vector<Seen> out;
    for (auto& s : g_dialog.messages)
        if (s.message == message)
            out.push_back(s);
    return out;
}

// The radio ids must stay consecutive, 110 to 112, because CheckRadioButton works on the range
// from first to last id.
enum : WORD {
    kName = 100,
    kEdit = 101,
    kRadio1 = 110,
    kRadio2,
    kRadio3,
    kCheckBox = 120,
    kOff = 130,
    kHidden = 131,
    kNotes = 140
};

// A form: label, edit, three radio buttons in a group, a check box, a disabled and a hidden
// button, a multi-line edit, OK (default) and Cancel.
std::vector<WORD> FormTemplate(bool extended, DWORD extraStyle = 0)
{
    // WS_VISIBLE is left out on purpose of the tests: a modeless dialog stays hidden until
    // ShowWindow, while the modal loop shows it by itself.
    user::DialogTemplateBuilder b(
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | extraStyle, 10, 20, 200, 120, u"사진 설정");
    b.Font(9, u"굴림");
    // The order of the items is the tab order and the order in which the first test walks the
    // controls. Moving, adding or removing one changes the expected tables and the count of font
    // messages.
    b.Item(u"TestLabel", u"이름(&N):", kName, WS_VISIBLE | kLabel, 7, 7, 40, 8);
    b.Item(u"TestEdit", u"", kEdit, WS_VISIBLE | WS_TABSTOP | WS_GROUP, 50, 5, 100, 12);
    // WS_GROUP starts a group that lasts until the next control with WS_GROUP, here the check box.
    // Only the first radio button is a tab stop, so Tab enters the group once and the arrows move
    // inside it.
    b.Item(u"TestButton", u"원본(&O)", kRadio1, WS_VISIBLE | WS_TABSTOP | WS_GROUP | kRadio, 7, 25, 60, 10);
    b.Item(u"TestButton", u"편집본(&E)", kRadio2, WS_VISIBLE | kRadio, 7, 37, 60, 10);
    b.Item(u"TestButton", u"둘 다(&B)", kRadio3, WS_VISIBLE | kRadio, 7, 49, 60, 10);
    b.Item(u"TestButton", u"덮어쓰기(&W)", kCheckBox, WS_VISIBLE | WS_TABSTOP | WS_GROUP | kCheck, 80, 25, 80, 10);
    // This button and the next are tab stops that navigation must still pass over, one for being
    // disabled and one for lacking WS_VISIBLE. They sit in the check box's group, which runs on to
    // the multi-line edit.
    b.Item(u"TestButton", u"꺼짐", kOff, WS_VISIBLE | WS_TABSTOP | WS_DISABLED | kPush, 80, 37, 40, 14);
    b.Item(u"TestButton", u"숨김", kHidden, WS_TABSTOP | kPush, 80, 55, 40, 14);
    b.Item(u"TestEdit", u"", kNotes, WS_VISIBLE | WS_TABSTOP | kMultiLine, 7, 65, 150, 24);
    b.Item(u"TestButton", u"확인(&K)", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | kDefPush, 90, 100, 50, 14);
    b.Item(u"TestButton", u"취소", IDCANCEL, WS_VISIBLE | WS_TABSTOP | kPush, 145, 100, 50, 14);
    return extended ? b.BuildEx() : b.Build();
}

// Only reinterprets the vector's storage, so the words must stay alive and unchanged until the
// dialog function has read them.
LPCDLGTEMPLATEW AsTemplate(const std::vector<WORD>& words)
{
    return reinterpret_cast<LPCDLGTEMPLATEW>(words.data());
}

// Injects the key only; the dialog reacts when its messages are pumped, by PumpDialog or by the
// modal loop.
void Press(int vk)
{
    user::test::Key(vk, true);
    user::test::Key(vk, false);
}

class Dialogs : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        RegisterControls();
        g_seen.clear();
        g_dialog = {};
        owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, { 100, 100, 900, 700 });
        SetForegroundWindow(owner);
        Pump();
        // Discards the messages caused by creating and activating the owner, so that tests see
        // only what the dialog does.
        rec.Clear();
        // The modal loop sends WM_ENTERIDLE to the owner when its queue has run dry, with the
        // dialog handle in lParam. Each step therefore runs after the effects of the one before it
        // have been processed.
        rec.handlers[WM_ENTERIDLE] = [this](HWND, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            HWND dialog = reinterpret_cast<HWND>(lParam);
            if (steps.empty()) {
                EndDialog(dialog, -2); // safety: a test that runs out of steps ends
            } else {
                // Taken out of the queue before it is called, so that a step which leads to
                // another idle message cannot run twice.
                auto step = std::move(steps.front());
                steps.pop_front();
                step(dialog);
                // The loop reports idleness once and then waits for a message. This empty one
                // wakes it, so that it goes idle again and the next step gets its turn.
                PostMessageW(owner, WM_NULL, 0, 0);
            }
            return 0;
        };
    }
    void TearDown() override
    {
        // Drops the handler before the base class cleans up, because it may hold captures from the
        // test and would otherwise still answer messages sent during that cleanup.
        g_dialog = {};
        UserTest::TearDown();
    }
    // The message loop of a program with a modeless dialog.
    void PumpDialog(HWND dialog)
    {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            // IsDialogMessageW has already translated and dispatched a message for which it
            // returns true; dispatching it again would deliver it twice. PeekMessageW ends the
            // loop when the queue is empty, so this never waits.
            if (IsDialogMessageW(dialog, &m))
                continue;
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    // Creates the form with the parameter 77 for WM_INITDIALOG, shows it and pumps until it is
    // idle, so that focus and activation have settled when the caller goes on. The caller destroys
    // the dialog.
    HWND Modeless(const std::vector<WORD>& words)
    {
        HWND dialog = CreateDialogIndirectParamW(nullptr, AsTemplate(words), owner, TestDialogProc, 77);
        EXPECT_NE(dialog, nullptr);
        ShowWindow(dialog, SW_SHOW);
        PumpDialog(dialog);
        return dialog;
    }
    // Returns the wParam of each logged WM_COMMAND, with the id in the low and the code in the
    // high word. Tests clear the log before their input to leave out earlier commands.
    std::vector<WPARAM> Commands() const
    {
        std::vector<WPARAM> out;
        for (auto& s : g_dialog.messages)
            if (s.message == WM_COMMAND)
                out.push_back(s.wParam);
        return out;
    }

    // The window that modal dialogs disable and enable again; its handler for WM_ENTERIDLE runs
    // the steps.
    HWND owner { nullptr };
    // Must be filled before a modal call, since that call does not return until the dialog ends.
    // An empty queue ends the dialog with -2, a result no test expects.
    std::deque<std::function<void(HWND)>> steps;
};

} // namespace

TEST_F(Dialogs, TemplatesGiveTheWindowsTextsIdsStylesAndDialogUnits)
{
    for (bool extended : { false, true }) {
        // Both logs start empty for each template format; otherwise the second pass would count
        // the font and init messages of the first.
        g_seen.clear();
        g_dialog = {};
        std::vector<WORD> words = FormTemplate(extended);
        HWND dialog = CreateDialogIndirectParamW(nullptr, AsTemplate(words), owner, TestDialogProc, 77);
        ASSERT_NE(dialog, nullptr) << extended;

        WCHAR text[64];
        GetClassNameW(dialog, text, 64);
        EXPECT_EQ(std::u16string(text), u"#32770");
        GetWindowTextW(dialog, text, 64);
        EXPECT_EQ(std::u16string(text), u"사진 설정");
        EXPECT_FALSE(IsWindowVisible(dialog)); // no WS_VISIBLE in the template
        EXPECT_EQ(GetWindowLongW(dialog, GWL_STYLE) & (WS_CAPTION | DS_MODALFRAME | DS_SETFONT),
            WS_CAPTION | DS_MODALFRAME | DS_SETFONT);

        // The controls in template order, with ids, texts and styles.
        struct Expect {
            WORD id;
            LPCWSTR cls;
            LPCWSTR text;
            short x, y, cx, cy;
        };
        const Expect expect[] = {
            { kName, u"TestLabel", u"이름(&N):", 7, 7, 40, 8 },
            { kEdit, u"TestEdit", u"", 50, 5, 100, 12 },
            { kRadio1, u"TestButton", u"원본(&O)", 7, 25, 60, 10 },
            { kRadio2, u"TestButton", u"편집본(&E)", 7, 37, 60, 10 },
            { kRadio3, u"TestButton", u"둘 다(&B)", 7, 49, 60, 10 },
            { kCheckBox, u"TestButton", u"덮어쓰기(&W)", 80, 25, 80, 10 },
            { kOff, u"TestButton", u"꺼짐", 80, 37, 40, 14 },
            { kHidden, u"TestButton", u"숨김", 80, 55, 40, 14 },
            { kNotes, u"TestEdit", u"", 7, 65, 150, 24 },
            { IDOK, u"TestButton", u"확인(&K)", 90, 100, 50, 14 },
            { IDCANCEL, u"TestButton", u"취소", 145, 100, 50, 14 },
        };
        // Follows the sibling chain from the first child, which has to match the template order.
        // The null check after the loop shows that no further control was created.
        HWND c = GetWindow(dialog, GW_CHILD);
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
        EXPECT_NE(font, nullptr);
        for (const Expect& e : expect) {
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(GetDlgCtrlID(c), e.id);
            EXPECT_EQ(GetDlgItem(dialog, e.id), c);
            GetClassNameW(c, text, 64);
            EXPECT_EQ(std::u16string(text), e.cls);
            GetWindowTextW(c, text, 64);
            EXPECT_EQ(std::u16string(text), e.text);
            EXPECT_TRUE(GetWindowLongW(c, GWL_STYLE) & WS_CHILD);
            // The right and bottom edges are position plus size before scaling. For the label that
            // is 7, 7, 47, 15 in dialog units.
            RECT units { e.x, e.y, e.x + e.cx, e.y + e.cy };
            ASSERT_TRUE(MapDialogRect(dialog, &units));
            RECT actual;
            GetWindowRect(c, &actual);
            // Two points make up one rectangle, so this converts the window rectangle from screen
            // to dialog client coordinates.
            MapWindowPoints(nullptr, dialog, reinterpret_cast<LPPOINT>(&actual), 2);
            EXPECT_TRUE(EqualRect(&actual, &units)) << e.id;
            c = GetWindow(c, GW_HWNDNEXT);
        }
        EXPECT_EQ(c, nullptr);
        // Every control got the dialog's font.
        size_t fonts = std::count_if(g_seen.begin(), g_seen.end(),
            [&](const Seen& s) { return s.message == WM_SETFONT && reinterpret_cast<HFONT>(s.wParam) == font; });
        EXPECT_EQ(fonts, 10u); // the label does not record

        // Dialog units come from the font: 4 horizontal units are one average character.
        RECT unit { 0, 0, 4, 8 };
        // A rectangle of 4 by 8 units maps to exactly the base units of the font, since x is
        // scaled by a fourth and y by an eighth of them.
        MapDialogRect(dialog, &unit);
        EXPECT_GT(unit.right, 3);
        EXPECT_GT(unit.bottom, 8);
        RECT client;
        GetClientRect(dialog, &client);
        // The template size describes the client area, so caption and frame come on top of the 200
        // by 120 units.
        RECT size { 0, 0, 200, 120 };
        MapDialogRect(dialog, &size);
        EXPECT_EQ(client.right, size.right);
        EXPECT_EQ(client.bottom, size.bottom);
        // Placed at (10, 20) units from the owner's client corner.
        RECT pos { 10, 20, 0, 0 };
        MapDialogRect(dialog, &pos);
        POINT corner { 0, 0 };
        ClientToScreen(owner, &corner);
        POINT dlgClient { 0, 0 };
        ClientToScreen(dialog, &dlgClient);
        EXPECT_EQ(dlgClient.x, corner.x + pos.left);
        EXPECT_EQ(dlgClient.y, corner.y + pos.top);

        // WM_SETFONT, then WM_INITDIALOG with the first tab stop and the parameter.
        auto init = DialogMessages(WM_INITDIALOG);
        ASSERT_EQ(init.size(), 1u);
        EXPECT_EQ(reinterpret_cast<HWND>(init[0].wParam), GetDlgItem(dialog, kEdit));
        EXPECT_EQ(init[0].lParam, 77);
        EXPECT_EQ(g_dialog.messages.front().message, WM_SETFONT);
        DestroyWindow(dialog);
    }
    EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(8, 16));
}

TEST_F(Dialogs, WithoutAFontTheSystemBaseUnitsApplyAndResourcesLoadById)
{
    // No font is set, so base units of 8 by 16 apply and both axes double: the button at 4, 8 with
    // size 20 by 10 becomes 8, 16, 48, 36, and the client area becomes 200 by 100.
    user::DialogTemplateBuilder b(WS_POPUP | WS_VISIBLE, 0, 0, 100, 50);
    b.Item(u"TestButton", u"OK", IDOK, WS_VISIBLE | WS_TABSTOP, 4, 8, 20, 10);
    user::RegisterDialogResource(MAKEINTRESOURCEW(262), b.Build());
    HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(262), owner, TestDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(IsWindowVisible(dialog));
    RECT r;
    GetWindowRect(GetDlgItem(dialog, IDOK), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<LPPOINT>(&r), 2);
    RECT expected { 8, 16, 48, 36 };
    EXPECT_TRUE(EqualRect(&r, &expected));
    GetClientRect(dialog, &r);
    expected = { 0, 0, 200, 100 };
    EXPECT_TRUE(EqualRect(&r, &expected));
    EXPECT_EQ(SendMessageW(dialog, WM_GETFONT, 0, 0), 0);
    // The background is the dialog face colour.
    user::test::PaintPending();
    // The point 150, 80 lies inside the client area but clear of the button, so only the
    // background shows there.
    uint32_t px = user::test::SurfacePixel(dialog, 150, 80);
    COLORREF face = GetSysColor(COLOR_3DFACE);
    EXPECT_EQ(px, 0xFF000000u | (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face));
    DestroyWindow(dialog);

    EXPECT_EQ(CreateDialogParamW(nullptr, MAKEINTRESOURCEW(263), owner, TestDialogProc, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    // A dialog that cannot be created makes the modal call return -1 at once, without running a
    // loop.
    EXPECT_EQ(DialogBoxParamW(nullptr, u"NoSuchDialog", owner, TestDialogProc, 0), -1);
}

TEST_F(Dialogs, InitDialogFocusRule)
{
    std::vector<WORD> words = FormTemplate(false);
    // TRUE: the first tab stop gets the focus, its text selected.
    HWND dialog = Modeless(words);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kEdit));
    // A selection whose end is -1 reaches to the end of the text, which tells the select-all on
    // focus from other selections.
    EXPECT_TRUE(std::any_of(g_seen.begin(), g_seen.end(),
        [&](const Seen& s) { return s.hwnd == GetDlgItem(dialog, kEdit) && s.message == kSetSel && s.lParam == -1; }));
    DestroyWindow(dialog);

    // FALSE after setting the focus itself: the procedure's choice stays.
    g_dialog.handler = [](HWND hwnd, UINT message, WPARAM, LPARAM) -> INT_PTR {
        if (message == WM_INITDIALOG) {
            // Returning FALSE is what keeps this focus; TRUE would let the dialog manager move it
            // to the first tab stop.
            SetFocus(GetDlgItem(hwnd, IDCANCEL));
            return FALSE;
        }
        return FALSE;
    };
    dialog = Modeless(words);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDCANCEL));
    DestroyWindow(dialog);
}

TEST_F(Dialogs, KeysMoveOverTabStopsAndGroupsAsTheControlsAllow)
{
    HWND dialog = Modeless(FormTemplate(false));
    struct Case {
        std::vector<int> keys; // negative: with Shift
        WORD focused;
    };
    const Case cases[] = {
        { { VK_TAB }, kRadio1 }, { { VK_TAB }, kCheckBox }, // one stop per group; disabled and hidden skipped
        { { VK_TAB }, kNotes }, { { VK_TAB }, kNotes }, // a multi-line edit wants every key
    };
    // The cases build on each other: the first Tab starts from the edit focused at creation, and
    // each later one from where the previous case ended.
    for (const auto& c : cases) {
        for (int vk : c.keys)
            Press(vk);
        PumpDialog(dialog);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focused);
    }
    struct Move {
        HWND from;
        std::vector<int> keys;
        WORD focused;
    };
    const Move moves[] = {
        { GetDlgItem(dialog, IDOK), { VK_TAB }, IDCANCEL },
        { GetDlgItem(dialog, IDCANCEL), { VK_TAB }, kEdit }, // wraps
        { GetDlgItem(dialog, kEdit), { -VK_TAB }, IDCANCEL }, // Shift+Tab wraps back
        { GetDlgItem(dialog, kCheckBox), { -VK_TAB }, kRadio1 },
        { GetDlgItem(dialog, kRadio1), { VK_DOWN }, kRadio2 },
        { GetDlgItem(dialog, kRadio2), { VK_RIGHT, VK_DOWN }, kRadio1 }, // wraps inside the group
        { GetDlgItem(dialog, kRadio1), { VK_UP }, kRadio3 },
        { GetDlgItem(dialog, kEdit), { VK_DOWN }, kEdit }, // the edit keeps its arrows
        { GetDlgItem(dialog, IDOK), { VK_RIGHT }, IDCANCEL },
    };
    for (const auto& m : moves) {
        // With TRUE as lParam, wParam is a window handle to focus, so each move has its own
        // starting point and does not depend on the one before.
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m.from), TRUE);
        for (int vk : m.keys) {
            // Shift must be down before the key and released after it, and the negative sign is
            // removed before the code is sent. Without the release the next Tab would go backwards
            // too.
            if (vk < 0)
                user::test::Key(VK_SHIFT, true);
            Press(vk < 0 ? -vk : vk);
            if (vk < 0)
                user::test::Key(VK_SHIFT, false);
        }
        PumpDialog(dialog);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), m.focused) << "from " << GetDlgCtrlID(m.from);
    }
    // Arrows onto a radio button click it.
    EXPECT_EQ(IsDlgButtonChecked(dialog, kRadio3), 1u);

    // Without a starting control the search forward yields the first tab stop and the search
    // backward the last.
    EXPECT_EQ(GetNextDlgTabItem(dialog, nullptr, FALSE), GetDlgItem(dialog, kEdit));
    EXPECT_EQ(GetNextDlgTabItem(dialog, nullptr, TRUE), GetDlgItem(dialog, IDCANCEL));
    EXPECT_EQ(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, kRadio3), FALSE), GetDlgItem(dialog, kRadio1));
    EXPECT_EQ(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, kCheckBox), FALSE),
        GetDlgItem(dialog, kNotes)); // kOff, kHidden skipped
    DestroyWindow(dialog);
}

TEST_F(Dialogs, EnterEscapeAndMnemonicsBecomeCommands)
{
    HWND dialog = Modeless(FormTemplate(false));
    struct Case {
        WORD focus;
        std::function<void()> input;
        std::vector<WPARAM> commands;
        WORD focusAfter;
    };
    // Returns a closure holding its own copy of the key code, so the table can store the input and
    // run it after the focus has been set.
    auto key = [](int vk) { return [vk] { Press(vk); }; };
    auto alt = [](int vk) {
        return [vk] {
            user::test::Key(VK_MENU, true);
            Press(vk);
            user::test::Key(VK_MENU, false);
        };
    };
    const Case cases[] = {
        { kEdit, key(VK_RETURN), { MAKEWPARAM(IDOK, 0) }, kEdit }, // the default push button
        { IDCANCEL, key(VK_RETURN), { MAKEWPARAM(IDCANCEL, 0) }, IDCANCEL }, // a focused push button
        { kEdit, key(VK_ESCAPE), { MAKEWPARAM(IDCANCEL, 0) }, kEdit },
        { kNotes, key(VK_RETURN), {}, kNotes }, // the multi-line edit takes Enter
        { kCheckBox, alt('N'), {}, kEdit }, // a label's mnemonic: the control after it
        { kEdit, alt('W'), { MAKEWPARAM(kCheckBox, 0) }, kCheckBox }, // a button's mnemonic clicks it
        { kCheckBox, key('K'), { MAKEWPARAM(IDOK, 0) }, IDOK }, // without Alt when the focus takes no characters
        { kEdit, key('K'), {}, kEdit }, // an edit takes the character
    };
    for (const auto& c : cases) {
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, c.focus)), TRUE);
        // Cleared after the focus move and before the input, so that only commands caused by this
        // case are compared.
        g_dialog.messages.clear();
        c.input();
        PumpDialog(dialog);
        EXPECT_EQ(Commands(), c.commands) << "focus " << c.focus;
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focusAfter) << "focus " << c.focus;
    }
    // DM_SETDEFID moves Enter elsewhere; a disabled default does nothing.
    SendMessageW(dialog, DM_SETDEFID, kOff, 0);
    // The answer carries the id in the low word and DC_HASDEFID in the high word. The id is
    // reported although the button is disabled.
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(kOff, DC_HASDEFID));
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kEdit)), TRUE);
    g_dialog.messages.clear();
    Press(VK_RETURN);
    PumpDialog(dialog);
    EXPECT_TRUE(Commands().empty());
    SendMessageW(dialog, DM_SETDEFID, kCheckBox, 0);
    Press(VK_RETURN);
    PumpDialog(dialog);
    EXPECT_EQ(Commands(), std::vector<WPARAM> { MAKEWPARAM(kCheckBox, 0) });

    // WM_CLOSE is Cancel.
    g_dialog.messages.clear();
    // The command may be sent or posted by the close handling; pumping before the check covers
    // both.
    SendMessageW(dialog, WM_CLOSE, 0, 0);
    PumpDialog(dialog);
    EXPECT_EQ(Commands(), std::vector<WPARAM> { MAKEWPARAM(IDCANCEL, 0) });
    DestroyWindow(dialog);
}

TEST_F(Dialogs, ItemHelpersSendButtonMessagesAndParseNumbers)
{
    HWND dialog = Modeless(FormTemplate(false));
    EXPECT_TRUE(CheckRadioButton(dialog, kRadio1, kRadio3, kRadio2));
    EXPECT_EQ(IsDlgButtonChecked(dialog, kRadio1), 0u);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kRadio2), 1u);
    EXPECT_TRUE(CheckDlgButton(dialog, kCheckBox, 1));
    EXPECT_EQ(IsDlgButtonChecked(dialog, kCheckBox), 1u);
    EXPECT_FALSE(CheckDlgButton(dialog, 999, 1));
    // CheckRadioButton sends one message to each of the three radio buttons and CheckDlgButton one
    // to the check box. The call for the unknown id 999 adds none.
    EXPECT_EQ(std::count_if(g_seen.begin(), g_seen.end(), [](const Seen& s) { return s.message == kSetCheck; }), 4);

    // The cases cover both ends of the 32-bit ranges. 4294967295 fits unsigned and one more does
    // not; 2147483648 is too large when signed, while -2147483648 just fits. A failed conversion
    // yields 0 with ok set to FALSE.
    struct IntCase {
        LPCWSTR text;
        BOOL isSigned;
        UINT value;
        BOOL ok;
    };
    const IntCase ints[] = {
        { u"42", FALSE, 42, TRUE },
        { u"  17  ", FALSE, 17, TRUE },
        { u"-5", TRUE, static_cast<UINT>(-5), TRUE },
        { u"-5", FALSE, 0, FALSE },
        { u"12a", FALSE, 0, FALSE },
        { u"", FALSE, 0, FALSE },
        { u"4294967295", FALSE, 4294967295u, TRUE },
        { u"4294967296", FALSE, 0, FALSE },
        { u"2147483648", TRUE, 0, FALSE },
        { u"-2147483648", TRUE, 0x80000000u, TRUE },
    };
    for (const auto& c : ints) {
        ASSERT_TRUE(SetDlgItemTextW(dialog, kEdit, c.text));
        // Starts as neither TRUE nor FALSE, so the check fails if the call does not write the
        // flag.
        BOOL ok = -1;
        EXPECT_EQ(GetDlgItemInt(dialog, kEdit, &ok, c.isSigned), c.value);
        EXPECT_EQ(ok, c.ok);
    }
    SetDlgItemInt(dialog, kEdit, static_cast<UINT>(-12), TRUE);
    WCHAR text[16];
    EXPECT_EQ(GetDlgItemTextW(dialog, kEdit, text, 16), 3u);
    EXPECT_EQ(std::u16string(text), u"-12");
    SetDlgItemTextW(dialog, kName, u"제목(&T)");
    GetDlgItemTextW(dialog, kName, text, 16);
    EXPECT_EQ(std::u16string(text), u"제목(&T)");
    // A missing item must also empty the buffer, which still holds the label text from the call
    // before.
    EXPECT_EQ(GetDlgItemTextW(dialog, 999, text, 16), 0u);
    EXPECT_EQ(text[0], 0);
    DestroyWindow(dialog);
}

TEST_F(Dialogs, ModalLoopEndsWithEndDialogsResultAndGivesTheOwnerBack)
{
    std::vector<WORD> words = FormTemplate(true);
    bool ownerDisabled = false;
    HWND seenDialog = nullptr;
    // The first step looks at the running dialog and the second ends it. Capturing locals by
    // reference works because the modal call returns before they go out of scope.
    steps = { [&](HWND dialog) {
                 seenDialog = dialog;
                 ownerDisabled = !IsWindowEnabled(owner);
                 EXPECT_TRUE(IsWindowVisible(dialog));
                 EXPECT_EQ(GetActiveWindow(), dialog);
                 EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kEdit));
             },
        [](HWND dialog) { EndDialog(dialog, 42); } };
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, AsTemplate(words), owner, TestDialogProc, 0), 42);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindow(seenDialog));
    EXPECT_EQ(GetActiveWindow(), owner);

    // Keys typed into the modal dialog reach it through the dialog manager.
    steps = { [](HWND) { Press(VK_ESCAPE); } };
    g_dialog.handler = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_COMMAND) {
            // Escape arrives as a command with IDCANCEL, and the handler passes that id on as the
            // dialog's result.
            EndDialog(hwnd, LOWORD(wParam));
            return TRUE;
        }
        return message == WM_INITDIALOG;
    };
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, AsTemplate(words), owner, TestDialogProc, 0), IDCANCEL);

    // Ended inside WM_INITDIALOG: never shown.
    g_dialog = {};
    g_dialog.handler = [](HWND hwnd, UINT message, WPARAM, LPARAM) -> INT_PTR {
        if (message == WM_INITDIALOG)
            EndDialog(hwnd, 7);
        return FALSE;
    };
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, AsTemplate(words), owner, TestDialogProc, 0), 7);
    EXPECT_TRUE(DialogMessages(WM_SHOWWINDOW).empty());

    // DWLP_MSGRESULT carries results; colour messages answer directly.
    g_dialog = {};
    HBRUSH brush = GetSysColorBrush(COLOR_WINDOW);
    g_dialog.handler = [brush](HWND hwnd, UINT message, WPARAM, LPARAM) -> INT_PTR {
        if (message == WM_USER + 5) {
            // For most messages a TRUE return only means handled, and the real result is taken
            // from DWLP_MSGRESULT. WM_CTLCOLORDLG below is an exception: the brush is the return
            // value itself.
            SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 1234);
            return TRUE;
        }
        if (message == WM_CTLCOLORDLG)
            return reinterpret_cast<INT_PTR>(brush);
        return message == WM_INITDIALOG;
    };
    HWND dialog = Modeless(words);
    EXPECT_EQ(SendMessageW(dialog, WM_USER + 5, 0, 0), 1234);
    EXPECT_EQ(SendMessageW(dialog, WM_CTLCOLORDLG, 0, 0), reinterpret_cast<LRESULT>(brush));
    DestroyWindow(dialog);

    // A quit message ends the loop and is posted again for the outer loop.
    g_dialog = {};
    steps = { [](HWND) { PostQuitMessage(3); } };
    DialogBoxIndirectParamW(nullptr, AsTemplate(words), owner, TestDialogProc, 0);
    EXPECT_TRUE(IsWindowEnabled(owner));
    MSG m;
    bool quit = false;
    // Drains the queue completely, because other messages, such as the one posted after each step,
    // may be waiting alongside WM_QUIT.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
        quit = quit || m.message == WM_QUIT;
    EXPECT_TRUE(quit);
}

// The ending dialog hands the activation straight to its owner: the owner is enabled before the
// dialog is hidden, the program stays the active one (no WM_ACTIVATEAPP either way) and the
// display is asked once to give the owner the keyboard.
TEST_F(Dialogs, TheOwnerTakesTheActivationStraightFromTheEndingDialog)
{
    std::vector<WORD> words = FormTemplate(true);
    // Being static, it can be used in the lambda without a capture. It also keeps its value
    // between runs, hence the reset on the next line.
    static BOOL ownerEnabledAtHide;
    ownerEnabledAtHide = FALSE;
    g_dialog.handler = [this](HWND, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        // A zero wParam means the window is about to be hidden. The owner's state is taken at that
        // moment, since after the modal call it would be enabled in either order.
        if (message == WM_SHOWWINDOW && !wParam)
            ownerEnabledAtHide = IsWindowEnabled(owner);
        return message == WM_INITDIALOG;
    };
    steps = { [](HWND dialog) { EndDialog(dialog, IDOK); } };
    // The activation in SetUp may already have been counted, so the test compares with this
    // starting value and expects exactly one more.
    const int asked = user::test::ActivationCount(owner);
    rec.Clear();
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, AsTemplate(words), owner, TestDialogProc, 0), IDOK);
    EXPECT_TRUE(ownerEnabledAtHide);
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(GetForegroundWindow(), owner);
    EXPECT_EQ(GetFocus(), owner);
    EXPECT_EQ(user::test::ActivationCount(owner), asked + 1);
    EXPECT_TRUE(rec.Of(WM_ACTIVATEAPP).empty());
}
