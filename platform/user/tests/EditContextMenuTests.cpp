/*
 * Drives the edit control's context menu: each step opens it, records its items, presses one key
 * and then checks text, selection or clipboard. Choose stores the key and sends WM_CONTEXTMENU;
 * while the menu waits, WM_ENTERIDLE reaches the subclass procedure Watching, which fills g_states
 * and injects the key. The globals carry data between the two sides, so Make must have subclassed
 * a control before Choose is used on it.
 */
#include "UserFixture.h"
#include "usertest.h"
#include "winmem.h"

#include <cstring>
#include <string>
#include <utility>

using namespace usertest;

namespace {

// While the menu waits for input, the control (its owner) gets WM_ENTERIDLE: the test reads
// the shown menu's items there and presses the key of the step.
WNDPROC g_editProc = nullptr;
// The key still to be pressed. Zero means it has been used, so the next idle message ends the
// menu.
int g_key = 0;
std::u16string g_states; // per item: E enabled, G grayed, - separator

LRESULT CALLBACK Watching(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ENTERIDLE && g_key) {
        // Menus are shown by windows of the system class #32768; MN_GETHMENU returns the HMENU
        // behind such a window.
        HWND popup = FindWindowExW(nullptr, nullptr, u"#32768", nullptr);
        auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
        g_states.clear();
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
            g_states += (state & MF_SEPARATOR) ? u'-' : (state & MF_GRAYED) ? u'G' : u'E';
        }
        // Cleared before the key is injected, so a further WM_ENTERIDLE cannot press it twice.
        const int key = std::exchange(g_key, 0);
        user::test::Key(key, true);
        user::test::Key(key, false);
        PostMessageW(hwnd, WM_NULL, 0, 0);
        return 0;
    }
    if (message == WM_ENTERIDLE && !g_key)
        EndMenu(); // never loop forever on a step that did not close the menu
    return CallWindowProcW(g_editProc, hwnd, message, wParam, lParam);
}

class EditContextMenu : public UserTest {
protected:
    HWND top { nullptr };

    void SetUp() override
    {
        UserTest::SetUp();
        top = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 400, 300 });
        SetForegroundWindow(top);
        SetClipboard(nullptr);
    }
    void TearDown() override
    {
        UserTest::TearDown();
        SetClipboard(nullptr);
    }
    // One saved procedure serves several controls because each starts with that of the Edit class.
    // Subclassing the same window twice would store Watching itself and make it call itself
    // without end.
    HWND Make(DWORD style, LPCWSTR text)
    {
        HWND e = CreateWindowExW(0, u"Edit", text, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | style, 10, 10, 200, 30, top,
            nullptr, nullptr, nullptr);
        EXPECT_NE(e, nullptr);
        g_editProc
            = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Watching)));
        SetFocus(e);
        Pump();
        return e;
    }
    static void SetClipboard(const char16_t* text)
    {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        if (text) {
            // Counts the terminator: "x" needs (1 + 1) * 2 = 4 bytes.
            size_t bytes = (std::char_traits<char16_t>::length(text) + 1) * 2;
            HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes);
            std::memcpy(GlobalLock(h), text, bytes);
            GlobalUnlock(h);
            // The clipboard owns the memory from here on, so it is not freed.
            SetClipboardData(CF_UNICODETEXT, h);
        }
        CloseClipboard();
    }
    static std::u16string ClipboardText()
    {
        std::u16string out;
        if (!OpenClipboard(nullptr))
            return out;
        if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
            out = static_cast<const char16_t*>(GlobalLock(h));
            GlobalUnlock(h);
        }
        CloseClipboard();
        return out;
    }
    static std::u16string Text(HWND e)
    {
        std::u16string s(static_cast<size_t>(GetWindowTextLengthW(e)) + 1, u'\0');
        s.resize(static_cast<size_t>(GetWindowTextW(e, s.data(), static_cast<int>(s.size()))));
        return s;
    }
    static std::pair<int, int> Sel(HWND e)
    {
        DWORD from = 0, to = 0;
        SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        return { static_cast<int>(from), static_cast<int>(to) };
    }
    // Opens the menu as the keyboard's menu key would, and presses `key` in it.
    void Choose(HWND e, int key)
    {
        g_key = key;
        g_states.clear();
        // The position -1 marks a request from the keyboard. The expectations after Choose rely on
        // the menu being closed when this returns.
        SendMessageW(e, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(e), -1);
        Pump();
    }
};

TEST_F(EditContextMenu, ItemsAreGrayedAsTheStateAllowsAndCarryOutTheCommand)
{
    // Items: undo, -, cut, copy, paste, delete, -, select all.
    HWND e = Make(0, u"hello world");
    SendMessageW(e, EM_SETSEL, 0, 5);
    Choose(e, 'T');
    // Nothing to undo, five of eleven characters selected and an empty clipboard: undo and paste
    // are grayed, the rest is enabled.
    EXPECT_EQ(g_states, u"G-EEGE-E");
    EXPECT_EQ(Text(e), u" world");
    EXPECT_EQ(ClipboardText(), u"hello");

    Choose(e, 'U');
    EXPECT_EQ(g_states, u"E-GGEG-E"); // nothing selected after the cut
    EXPECT_EQ(Text(e), u"hello world");

    Choose(e, 'A');
    EXPECT_EQ(Sel(e), std::make_pair(0, 11));
    Choose(e, VK_ESCAPE);
    EXPECT_EQ(g_states, u"E-EEEE-G"); // all selected already
    EXPECT_EQ(Text(e), u"hello world");

    SendMessageW(e, EM_SETSEL, 6, 11);
    Choose(e, 'P');
    EXPECT_EQ(Text(e), u"hello hello");

    SendMessageW(e, EM_SETSEL, 0, 6);
    Choose(e, 'D');
    EXPECT_EQ(Text(e), u"hello");
    EXPECT_EQ(ClipboardText(), u"hello");
}

TEST_F(EditContextMenu, ReadOnlyAndPasswordControlsOfferLess)
{
    SetClipboard(u"x");
    HWND ro = Make(ES_READONLY, u"fixed");
    SendMessageW(ro, EM_SETSEL, 0, 2);
    Choose(ro, 'C');
    // Paste stays grayed although the clipboard holds "x", since the control is read-only.
    EXPECT_EQ(g_states, u"G-GEGG-E");
    EXPECT_EQ(ClipboardText(), u"fi");

    HWND pw = Make(ES_PASSWORD, u"secret");
    SendMessageW(pw, EM_SETSEL, 0, -1);
    // A grayed item leaves the menu open; the next idle message then closes it through EndMenu.
    Choose(pw, 'C'); // grayed: nothing happens
    EXPECT_EQ(g_states, u"G-GGEE-G");
    EXPECT_EQ(ClipboardText(), u"fi");
    Choose(pw, 'D');
    EXPECT_EQ(Text(pw), u"");
}

} // namespace
