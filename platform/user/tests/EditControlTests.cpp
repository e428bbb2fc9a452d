/*
 * Checks the edit and rich edit controls through window messages and injected key, mouse and IME
 * input, then reads back text, selection, notifications, scroll state and pixels. Type and Press
 * pump messages after each key, so a test can look at the result as soon as they return. Notes
 * picks a control's notifications out of the WM_COMMAND messages held in rec, which is why tests
 * clear rec just before the step they judge. Within a test the steps build on each other: text,
 * caret, undo state and clipboard carry over from one block to the next, so inserting or moving a
 * step changes what later ones expect.
 */
#include "UserFixture.h"
#include "richedit.h"
#include "usertest_paint.h"
#include "winmem.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

using namespace usertest;
using user::test::SurfacePixel;

namespace {

// A COLORREF keeps red in its low byte, while the surface pixels compared here keep blue there and
// have an opaque alpha. RGB(44, 46, 52) becomes 0xFF2C2E34.
uint32_t Argb(COLORREF c)
{
    return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// Gives each test a popup as the parent of its controls, one font for them and an empty clipboard.
// The fixed font and control sizes matter to the tests that compare widths, visible lines or pixel
// counts.
class EditTest : public UserTest {
protected:
    HWND top { nullptr };
    HFONT font { nullptr };

    void SetUp() override
    {
        UserTest::SetUp();
        top = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 400, 300 });
        SetForegroundWindow(top);
        LOGFONTW lf {};
        // A negative height asks for the character height, here 13 pixels, rather than the height
        // of the whole cell.
        lf.lfHeight = -13;
        lf.lfWeight = FW_NORMAL;
        std::u16string face = u"DejaVu Sans";
        // No terminator is copied; the zero-initialised structure supplies it.
        std::copy(face.begin(), face.end(), lf.lfFaceName);
        font = CreateFontIndirectW(&lf);
        EmptyTheClipboard();
    }
    void TearDown() override
    {
        // WM_SETFONT does not hand the font over to a control, so the fixture deletes it, and does
        // so only after the base class has finished its own teardown.
        UserTest::TearDown();
        DeleteObject(font);
        EmptyTheClipboard();
    }
    // An ASSERT can only stand in a function that returns void, and it leaves just that function:
    // after a failed open the calling test still goes on.
    static void EmptyTheClipboard()
    {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        CloseClipboard();
    }

    // The rectangle holds edges in the parent's client area, not a size: { 10, 10, 210, 40 } gives
    // a control 200 wide and 30 high. The control gets the identifier 7, which Notes checks, and
    // does not take the focus; use MakeFocused before typing.
    HWND Make(DWORD style, LPCWSTR text = u"", RECT r = { 10, 10, 210, 40 }, LPCWSTR cls = u"Edit")
    {
        HWND e = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
            r.bottom - r.top, top, reinterpret_cast<HMENU>(static_cast<INT_PTR>(7)), nullptr, nullptr);
        EXPECT_NE(e, nullptr);
        SendMessageW(e, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        return e;
    }
    HWND MakeFocused(DWORD style, LPCWSTR text = u"", RECT r = { 10, 10, 210, 40 })
    {
        HWND e = Make(style, text, r);
        SetFocus(e);
        // Handles what the focus change left in the queue, so that typing starts from a settled
        // control.
        Pump();
        return e;
    }

    static std::u16string Text(HWND e)
    {
        // The length leaves out the terminator, so the buffer is one longer and is trimmed
        // afterwards: "ab" gives 2, a buffer of 3 and a string of 2.
        int n = GetWindowTextLengthW(e);
        std::u16string s(static_cast<size_t>(n) + 1, u'\0');
        GetWindowTextW(e, s.data(), n + 1);
        s.resize(static_cast<size_t>(n));
        return s;
    }
    // Gives the selection as start and end, whichever end the caret is on: in "abcd", two presses
    // of Shift+Left from the end give (2, 4). Equal values mean a bare caret.
    static std::pair<int, int> Sel(HWND e)
    {
        DWORD a = 0, b = 0;
        SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        return { static_cast<int>(a), static_cast<int>(b) };
    }
    // The modifiers go down before the key and come up after it in reverse order, and the queue is
    // pumped only at the end. No modifier stays held for the next call.
    void Press(int vk, bool shift = false, bool ctrl = false)
    {
        if (ctrl)
            user::test::Key(VK_CONTROL, true);
        if (shift)
            user::test::Key(VK_SHIFT, true);
        user::test::Key(vk, true);
        user::test::Key(vk, false);
        if (shift)
            user::test::Key(VK_SHIFT, false);
        if (ctrl)
            user::test::Key(VK_CONTROL, false);
        Pump();
    }
    // Characters are typed; {KEY} presses a key, with S- (shift), C- (ctrl) or CS- before it.
    void Type(std::u16string_view keys)
    {
        // Short names for the keys inside braces. Escape has none, so a test that needs it calls
        // Press directly.
        static const std::pair<std::u16string_view, int> kNames[] = { { u"L", VK_LEFT }, { u"R", VK_RIGHT },
            { u"U", VK_UP }, { u"D", VK_DOWN }, { u"H", VK_HOME }, { u"E", VK_END }, { u"BS", VK_BACK },
            { u"DEL", VK_DELETE }, { u"RET", VK_RETURN }, { u"INS", VK_INSERT }, { u"PGDN", VK_NEXT } };
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] != u'{') {
                user::test::TypeChar(keys[i]);
                Pump();
                continue;
            }
            // Every opening brace needs its closing one, and a literal brace cannot be typed this
            // way. Setting i to the closing brace lets the loop's own increment step past the
            // whole name.
            size_t close = keys.find(u'}', i);
            std::u16string_view name = keys.substr(i + 1, close - i - 1);
            i = close;
            bool shift = false, ctrl = false;
            if (name.starts_with(u"CS-"))
                shift = ctrl = true, name.remove_prefix(3);
            else if (name.starts_with(u"S-"))
                shift = true, name.remove_prefix(2);
            else if (name.starts_with(u"C-"))
                ctrl = true, name.remove_prefix(2);
            // With Ctrl, a single capital letter stands for its own key code, so {C-A} is Ctrl+A.
            // The table is searched afterwards and wins: {C-H} is Ctrl+Home and {C-E} is Ctrl+End,
            // not the letters H and E.
            int vk = name.size() == 1 && name[0] >= u'A' && name[0] <= u'Z' && ctrl ? name[0] : 0;
            for (auto& [n, v] : kNames)
                if (n == name)
                    vk = v;
            // A letter without Ctrl, such as {A}, also ends here. The rest of the string is then
            // not typed, but the calling test continues.
            ASSERT_NE(vk, 0) << "unknown key";
            Press(vk, shift, ctrl);
        }
    }
    // Returns the notification codes of one control in the order they arrived. WM_COMMAND carries
    // the control in lParam, its identifier in the low word of wParam and the code in the high
    // word.
    std::vector<WORD> Notes(HWND e) const
    {
        std::vector<WORD> out;
        for (auto& l : rec.Of(WM_COMMAND))
            if (reinterpret_cast<HWND>(l.lParam) == e) {
                EXPECT_EQ(LOWORD(l.wParam), 7);
                out.push_back(HIWORD(l.wParam));
            }
        return out;
    }
    static std::u16string ClipboardText()
    {
        std::u16string out;
        // The two marker strings differ, so a failed comparison shows whether the clipboard could
        // not be opened or held no Unicode text.
        if (!OpenClipboard(nullptr))
            return u"<not open>";
        if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
            out = static_cast<const char16_t*>(GlobalLock(h));
            GlobalUnlock(h);
        } else {
            out = u"<none>";
        }
        CloseClipboard();
        return out;
    }
    static void SetClipboardText(std::u16string_view text)
    {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        // The view need not end in a zero, so room for one is added and it is written by hand:
        // "abcdef" takes (6 + 1) * 2 = 14 bytes. After SetClipboardData the memory belongs to the
        // clipboard.
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * 2);
        auto* p = static_cast<char16_t*>(GlobalLock(h));
        std::copy(text.begin(), text.end(), p);
        p[text.size()] = 0;
        GlobalUnlock(h);
        SetClipboardData(CF_UNICODETEXT, h);
        CloseClipboard();
    }
    // Pixels of the control's client area that differ from `background`.
    static int Ink(HWND e, uint32_t background, RECT area = { -1, -1, -1, -1 })
    {
        // A negative left edge, as in the default, asks for the whole client area. Right and
        // bottom edges are excluded, so neighbouring areas that share an edge count no pixel
        // twice.
        if (area.left < 0)
            GetClientRect(e, &area);
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                n += SurfacePixel(e, x, y) != background;
        return n;
    }
    // Counts exact matches only: a pixel that blends two colours counts as neither. Tests
    // therefore compare with a low threshold or with zero instead of an exact area.
    static int CountColour(HWND e, uint32_t colour)
    {
        RECT rc;
        GetClientRect(e, &rc);
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                n += SurfacePixel(e, x, y) == colour;
        return n;
    }
};

// One control, the keys typed into it and the state expected afterwards. A control made with
// initial text starts with its caret at 0, not at the end. Positions count UTF-16 units, and a
// line break in an edit control takes two.
struct KeyCase {
    const char* name;
    DWORD style;
    const char16_t* initial;
    const char16_t* keys;
    const char16_t* text;
    int selStart;
    int selEnd;
};

// Has no ES_AUTOHSCROLL, so long lines wrap unless a test adds that style or a horizontal scroll
// bar.
constexpr DWORD kMulti = ES_MULTILINE | ES_AUTOVSCROLL;

// Two rows traced: in "one two three" the caret starts at 13, and Ctrl+Left twice takes it to the
// word starts 8 and then 4. In "ab\r\nab" the caret is at 6, column 2 of the second line, and Up
// takes it to column 2 of the first, position 2. A caret between \r and \n, such as position 2 in
// "a\r\n", must not occur; hence the row where Left goes from 3 to 1.
const KeyCase kKeyCases[] = {
    { "typing", ES_AUTOHSCROLL, u"", u"hello", u"hello", 5, 5 },
    { "left then insert", ES_AUTOHSCROLL, u"", u"helo{L}l", u"hello", 4, 4 },
    { "home and end", ES_AUTOHSCROLL, u"", u"world{H}hello {E}!", u"hello world!", 12, 12 },
    { "shift+home selects, typing replaces", ES_AUTOHSCROLL, u"", u"hello world{S-H}bye", u"bye", 3, 3 },
    { "shift+left extends", ES_AUTOHSCROLL, u"", u"abcd{S-L}{S-L}", u"abcd", 2, 4 },
    { "left collapses a selection to its start", ES_AUTOHSCROLL, u"", u"abcd{S-L}{S-L}{L}", u"abcd", 2, 2 },
    { "right collapses a selection to its end", ES_AUTOHSCROLL, u"", u"abcd{H}{S-R}{S-R}{R}", u"abcd", 2, 2 },
    { "ctrl+left by words", ES_AUTOHSCROLL, u"", u"one two three{C-L}{C-L}", u"one two three", 4, 4 },
    { "ctrl+right by words", ES_AUTOHSCROLL, u"", u"one two{H}{C-R}", u"one two", 4, 4 },
    { "ctrl+shift+left selects a word", ES_AUTOHSCROLL, u"", u"one two{CS-L}", u"one two", 4, 7 },
    { "backspace", ES_AUTOHSCROLL, u"", u"abc{BS}", u"ab", 2, 2 },
    { "delete", ES_AUTOHSCROLL, u"", u"abc{H}{DEL}", u"bc", 0, 0 },
    { "backspace deletes a selection", ES_AUTOHSCROLL, u"", u"abcd{S-L}{S-L}{BS}", u"ab", 2, 2 },
    { "ctrl+backspace deletes a word", ES_AUTOHSCROLL, u"", u"one two{C-BS}", u"one ", 4, 4 },
    { "ctrl+A selects all", ES_AUTOHSCROLL, u"", u"abc{C-A}x", u"x", 1, 1 },
    { "number style refuses letters", ES_AUTOHSCROLL | ES_NUMBER, u"", u"1a2-3", u"123", 3, 3 },
    { "upper case", ES_AUTOHSCROLL | ES_UPPERCASE, u"", u"abC", u"ABC", 3, 3 },
    { "lower case", ES_AUTOHSCROLL | ES_LOWERCASE, u"", u"AbC", u"abc", 3, 3 },
    { "read-only refuses typing and deleting", ES_AUTOHSCROLL | ES_READONLY, u"keep", u"x{BS}{DEL}", u"keep", 0, 0 },
    { "read-only still moves the caret", ES_AUTOHSCROLL | ES_READONLY, u"keep", u"{E}{S-L}", u"keep", 3, 4 },
    { "single line ignores Enter", ES_AUTOHSCROLL, u"", u"a{RET}b", u"ab", 2, 2 },
    { "Korean text types like any other", ES_AUTOHSCROLL, u"", u"한글{L}a", u"한a글", 2, 2 },
    { "multi-line Enter breaks the line", kMulti, u"", u"a{RET}b", u"a\r\nb", 4, 4 },
    { "left steps over a line break at once", kMulti, u"", u"a{RET}{L}", u"a\r\n", 1, 1 },
    { "backspace removes a line break at once", kMulti, u"", u"a{RET}{BS}", u"a", 1, 1 },
    { "up keeps the column", kMulti, u"", u"ab{RET}ab{U}", u"ab\r\nab", 2, 2 },
    { "down and end", kMulti, u"", u"ab{RET}cd{C-H}{D}{E}", u"ab\r\ncd", 6, 6 },
    { "home goes to the line start", kMulti, u"", u"ab{RET}cd{H}", u"ab\r\ncd", 4, 4 },
    { "ctrl+end goes to the end", kMulti, u"", u"ab{RET}cd{C-H}{C-E}", u"ab\r\ncd", 6, 6 },
    { "shift+down selects to the next line", kMulti, u"", u"ab{RET}cd{C-H}{S-D}", u"ab\r\ncd", 0, 4 },
};

TEST_F(EditTest, KeySequencesGiveTextAndSelection)
{
    for (const auto& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        HWND e = MakeFocused(c.style, c.initial);
        Type(c.keys);
        EXPECT_EQ(Text(e), std::u16string(c.text));
        EXPECT_EQ(Sel(e), std::make_pair(c.selStart, c.selEnd));
        // Each case gets a new control, so undo state, styles and selection cannot leak into the
        // next row.
        DestroyWindow(e);
    }
}

TEST_F(EditTest, CaretFollowsTheInsertionPoint)
{
    HWND e = MakeFocused(ES_AUTOHSCROLL);
    auto caret = user::test::Caret();
    EXPECT_EQ(caret.owner, e);
    EXPECT_EQ(caret.hideCount, 0);
    int startX = caret.rect.left;
    Type(u"mmm");
    int afterX = user::test::Caret().rect.left;
    EXPECT_GT(afterX, startX + 15);
    // EM_POSFROMCHAR packs x into the low word and y into the high word, both signed. Position 2
    // is the last "m" typed, whose left edge must lie before the caret that follows it.
    LRESULT pos = SendMessageW(e, EM_POSFROMCHAR, 2, 0);
    EXPECT_LT(static_cast<short>(LOWORD(pos)), afterX);
    Type(u"{H}");
    EXPECT_EQ(user::test::Caret().rect.left, startX);
    SetFocus(top);
    Pump();
    // The caret goes away with the focus; it is not merely hidden.
    EXPECT_EQ(user::test::Caret().owner, nullptr);
}

TEST_F(EditTest, NotificationsComeInWindowsOrder)
{
    HWND e = Make(ES_AUTOHSCROLL);
    // Drops whatever the creation of the control reported, so that the list starts with the focus
    // change.
    rec.Clear();
    SetFocus(e);
    Pump();
    Type(u"a");
    SetFocus(top);
    Pump();
    // EN_UPDATE comes before the changed text is shown and EN_CHANGE after it, so the order is
    // part of what is checked.
    EXPECT_EQ(Notes(e), (std::vector<WORD> { EN_SETFOCUS, EN_UPDATE, EN_CHANGE, EN_KILLFOCUS }));

    // A program's text: single-line controls report it, multi-line ones do not.
    rec.Clear();
    SetWindowTextW(e, u"new");
    EXPECT_EQ(Notes(e), (std::vector<WORD> { EN_UPDATE, EN_CHANGE }));
    HWND multi = Make(kMulti, u"", { 10, 50, 210, 150 });
    rec.Clear();
    SetWindowTextW(multi, u"new");
    EXPECT_TRUE(Notes(multi).empty());

    // Moving the caret changes nothing.
    SetFocus(e);
    Pump();
    rec.Clear();
    Type(u"{L}{S-H}");
    EXPECT_TRUE(Notes(e).empty());
}

TEST_F(EditTest, StylesSwitchedAfterCreation)
{
    HWND e = MakeFocused(ES_AUTOHSCROLL, u"ab");
    Type(u"{E}");
    // Adds bits first and removes bits second, so a bit named in both arguments ends up cleared.
    // The other style bits are kept.
    auto addStyle = [&](DWORD add, DWORD remove) {
        SetWindowLongW(e, GWL_STYLE, static_cast<LONG>((GetWindowLongW(e, GWL_STYLE) | add) & ~remove));
    };
    // The style word is changed directly here, without EM_SETREADONLY, and the control must still
    // obey it for the next key.
    addStyle(ES_READONLY, 0);
    Type(u"x");
    EXPECT_EQ(Text(e), u"ab");
    EXPECT_TRUE(SendMessageW(e, EM_SETREADONLY, FALSE, 0));
    // The message and the style word must agree in both directions: EM_SETREADONLY also has to
    // clear and set the bit that a program reads back.
    EXPECT_FALSE(GetWindowLongW(e, GWL_STYLE) & ES_READONLY);
    Type(u"x");
    EXPECT_EQ(Text(e), u"abx");
    SendMessageW(e, EM_SETREADONLY, TRUE, 0);
    EXPECT_TRUE(GetWindowLongW(e, GWL_STYLE) & ES_READONLY);
    SendMessageW(e, EM_SETREADONLY, FALSE, 0);

    addStyle(ES_NUMBER, 0);
    // The letter is refused and the digit taken, while the letters already there stay: the style
    // filters input, not existing text.
    Type(u"y5");
    EXPECT_EQ(Text(e), u"abx5");
    addStyle(ES_UPPERCASE, ES_NUMBER);
    Type(u"z");
    EXPECT_EQ(Text(e), u"abx5Z");

    // Alignment moves the text at once.
    SetWindowTextW(e, u"ab");
    int left = static_cast<short>(LOWORD(SendMessageW(e, EM_POSFROMCHAR, 0, 0)));
    addStyle(ES_CENTER, 0);
    int centre = static_cast<short>(LOWORD(SendMessageW(e, EM_POSFROMCHAR, 0, 0)));
    addStyle(ES_RIGHT, ES_CENTER);
    int right = static_cast<short>(LOWORD(SendMessageW(e, EM_POSFROMCHAR, 0, 0)));
    EXPECT_LT(left, centre);
    EXPECT_LT(centre, right);
    // "ab" is short and the control 200 pixels wide, so right-aligned text has to start well past
    // the middle.
    EXPECT_GT(right, 150);

    // Whether a control has several lines is settled when it is made.
    HWND multi = Make(ES_MULTILINE, u"a\r\nb", { 10, 50, 210, 150 });
    SetWindowLongW(multi, GWL_STYLE, GetWindowLongW(multi, GWL_STYLE) & ~static_cast<LONG>(ES_MULTILINE));
    // Clearing the bit does not merge the lines; both are still counted.
    EXPECT_EQ(SendMessageW(multi, EM_GETLINECOUNT, 0, 0), 2);
    HWND single = Make(ES_AUTOHSCROLL, u"", { 10, 160, 210, 190 });
    SetWindowLongW(single, GWL_STYLE, GetWindowLongW(single, GWL_STYLE) | static_cast<LONG>(ES_MULTILINE));
    SendMessageW(single, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"one\r\ntwo"));
    // Setting the bit later does not allow a second line: the inserted text is still cut at its
    // first line break.
    EXPECT_EQ(Text(single), u"one");
}

TEST_F(EditTest, LimitStopsInputAndReportsMaxText)
{
    HWND e = MakeFocused(ES_AUTOHSCROLL);
    SendMessageW(e, EM_LIMITTEXT, 4, 0);
    EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 4);
    rec.Clear();
    Type(u"12345");
    EXPECT_EQ(Text(e), u"1234");
    auto notes = Notes(e);
    // Five characters are typed against a limit of four: four changes, and for the fifth only
    // EN_MAXTEXT.
    EXPECT_EQ(std::count(notes.begin(), notes.end(), EN_CHANGE), 4);
    EXPECT_EQ(notes.back(), EN_MAXTEXT);

    // Pasting keeps what fits; replacing a selection makes room.
    SetWindowTextW(e, u"12");
    Type(u"{E}");
    SetClipboardText(u"abcdef");
    rec.Clear();
    SendMessageW(e, WM_PASTE, 0, 0);
    // Two characters are there and the limit is four, so two of the six pasted ones go in.
    // EN_MAXTEXT is reported before the update of the part that fits.
    EXPECT_EQ(Text(e), u"12ab");
    EXPECT_EQ(Notes(e), (std::vector<WORD> { EN_MAXTEXT, EN_UPDATE, EN_CHANGE }));
    // Shift+Left selects the "b" and the digit replaces it. The length stays at four, so the limit
    // does not get in the way.
    Type(u"{S-L}9");
    EXPECT_EQ(Text(e), u"12a9");

    // A program's text is not limited; EM_REPLACESEL is.
    SetWindowTextW(e, u"123456");
    EXPECT_EQ(Text(e), u"123456");
    SendMessageW(e, EM_SETSEL, 0, -1);
    SendMessageW(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"abcdef"));
    // Replacing all six characters frees the whole limit, of which the new text may then use four.
    EXPECT_EQ(Text(e), u"abcd");

    // Without automatic scrolling, a line holds what fits its width.
    HWND narrow = MakeFocused(0, u"", { 10, 50, 40, 75 });
    rec.Clear();
    Type(u"mmmmmmmmmm");
    int kept = static_cast<int>(Text(narrow).size());
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 10);
    EXPECT_EQ(Notes(narrow).back(), EN_MAXTEXT);
}

TEST_F(EditTest, UndoIsOneLevelAndRedoesWhenRepeated)
{
    HWND e = MakeFocused(ES_AUTOHSCROLL);
    EXPECT_FALSE(SendMessageW(e, EM_CANUNDO, 0, 0));
    Type(u"hello");
    EXPECT_TRUE(SendMessageW(e, EM_CANUNDO, 0, 0));
    EXPECT_TRUE(SendMessageW(e, EM_UNDO, 0, 0));
    EXPECT_EQ(Text(e), u""); // one typing run is one step
    // Undoing twice brings the text back, since the undo itself becomes the step to undo. The
    // restored text comes back selected, hence (0, 5).
    Type(u"{C-Z}");
    EXPECT_EQ(Text(e), u"hello");
    EXPECT_EQ(Sel(e), std::make_pair(0, 5));

    // Replacing a selection comes back whole.
    Type(u"{E}{S-L}{S-L}XY");
    // The selected "lo" gives way to "XY". Undo must remove the new letters and restore the old
    // ones in one step.
    EXPECT_EQ(Text(e), u"helXY");
    Type(u"{C-Z}");
    EXPECT_EQ(Text(e), u"hello");

    // Moving the caret starts a new step.
    SetWindowTextW(e, u"");
    // Text set by the program empties the undo buffer, so the next part starts without history.
    EXPECT_FALSE(SendMessageW(e, EM_CANUNDO, 0, 0));
    // The text becomes "acb". Moving left closed the first typing run, so undo takes back only the
    // "c".
    Type(u"ab{L}c");
    SendMessageW(e, WM_UNDO, 0, 0);
    EXPECT_EQ(Text(e), u"ab");

    SendMessageW(e, EM_EMPTYUNDOBUFFER, 0, 0);
    EXPECT_FALSE(SendMessageW(e, EM_CANUNDO, 0, 0));
    // The first argument of EM_REPLACESEL says whether the change can be undone; with FALSE it
    // leaves nothing to undo.
    SendMessageW(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"z"));
    EXPECT_FALSE(SendMessageW(e, EM_CANUNDO, 0, 0));
    SendMessageW(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"q"));
    EXPECT_TRUE(SendMessageW(e, EM_CANUNDO, 0, 0));
}

TEST_F(EditTest, ModifyFlagFollowsTheUserNotTheProgram)
{
    HWND e = MakeFocused(ES_AUTOHSCROLL, u"start");
    EXPECT_FALSE(SendMessageW(e, EM_GETMODIFY, 0, 0));
    Type(u"x");
    EXPECT_TRUE(SendMessageW(e, EM_GETMODIFY, 0, 0));
    SendMessageW(e, EM_SETMODIFY, FALSE, 0);
    EXPECT_FALSE(SendMessageW(e, EM_GETMODIFY, 0, 0));
    // Sets the flag again, so the check below shows that setting the text clears it.
    Type(u"y");
    SetWindowTextW(e, u"reset");
    EXPECT_FALSE(SendMessageW(e, EM_GETMODIFY, 0, 0));
}

TEST_F(EditTest, PasswordTextIsKeptAndDrawnAsBullets)
{
    HWND plain = Make(ES_AUTOHSCROLL, u"iiii", { 10, 10, 210, 40 });
    HWND a = Make(ES_AUTOHSCROLL | ES_PASSWORD, u"iiii", { 10, 50, 210, 80 });
    HWND b = Make(ES_AUTOHSCROLL, u"WWWW", { 10, 90, 210, 120 });
    SendMessageW(b, EM_SETPASSWORDCHAR, u'*', 0);
    EXPECT_TRUE(GetWindowLongW(b, GWL_STYLE) & ES_PASSWORD);
    EXPECT_EQ(SendMessageW(b, EM_GETPASSWORDCHAR, 0, 0), u'*');
    EXPECT_EQ(Text(b), u"WWWW");
    // Gives both password controls the same character. Only then can their pictures be compared
    // pixel by pixel.
    SendMessageW(b, EM_SETPASSWORDCHAR, SendMessageW(a, EM_GETPASSWORDCHAR, 0, 0), 0);
    Pump();
    // Different letters, same bullets: the pixels match, and differ from the letters.
    uint32_t white = Argb(GetSysColor(COLOR_WINDOW));
    int inkA = Ink(a, white);
    EXPECT_GT(inkA, 20);
    bool same = true;
    // Covers the full client area of 200 by 30 pixels and stops at the first difference.
    for (int y = 0; y < 30 && same; ++y)
        for (int x = 0; x < 200 && same; ++x)
            same = SurfacePixel(a, x, y) == SurfacePixel(b, x, y);
    EXPECT_TRUE(same);
    // Four plain letters and four bullets must differ in ink, or the comparison above could pass
    // with unmasked text.
    EXPECT_NE(Ink(plain, white), inkA);

    // The secret never reaches the clipboard.
    SetClipboardText(u"before");
    SendMessageW(a, EM_SETSEL, 0, -1);
    SendMessageW(a, WM_COPY, 0, 0);
    SendMessageW(a, WM_CUT, 0, 0);
    EXPECT_EQ(ClipboardText(), u"before");
    // A refused cut must not delete either: neither the clipboard nor the text has changed.
    EXPECT_EQ(Text(a), u"iiii");

    // Clearing the character shows the text again.
    SendMessageW(a, EM_SETPASSWORDCHAR, 0, 0);
    EXPECT_FALSE(GetWindowLongW(a, GWL_STYLE) & ES_PASSWORD);
    Pump();
    // Same text, font and size as the plain control, so the ink counts must be equal.
    EXPECT_EQ(Ink(a, white), Ink(plain, white));
}

TEST_F(EditTest, MultiLineQueries)
{
    HWND e = Make(kMulti | ES_AUTOHSCROLL, u"one\r\ntwo three\r\n\r\nx", { 10, 10, 310, 200 });
    // ES_AUTOHSCROLL turns wrapping off, so the line count depends on the line breaks alone.
    EXPECT_EQ(SendMessageW(e, EM_GETLINECOUNT, 0, 0), 4);
    struct Row {
        int line;
        int index;
        int length;
        const char16_t* text;
    };
    // Each break takes two positions: "one" fills 0 to 2 and its break 3 and 4, so the second line
    // starts at 5. Its nine characters and break end at 15, the empty line is at 16, and "x"
    // follows its break at 18.
    const Row rows[] = { { 0, 0, 3, u"one" }, { 1, 5, 9, u"two three" }, { 2, 16, 0, u"" }, { 3, 18, 1, u"x" } };
    for (auto& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, static_cast<WPARAM>(r.line), 0), r.index);
        EXPECT_EQ(SendMessageW(e, EM_LINELENGTH, static_cast<WPARAM>(r.index), 0), r.length);
        EXPECT_EQ(SendMessageW(e, EM_LINEFROMCHAR, static_cast<WPARAM>(r.index), 0), r.line);
        WCHAR buffer[32] {};
        // EM_GETLINE reads the buffer's capacity from its first word. It does not promise a
        // terminator, so the string is built from the returned count.
        buffer[0] = 32;
        LRESULT n = SendMessageW(e, EM_GETLINE, static_cast<WPARAM>(r.line), reinterpret_cast<LPARAM>(buffer));
        EXPECT_EQ(std::u16string(buffer, static_cast<size_t>(n)), std::u16string(r.text));
    }
    EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, 4, 0), -1);
    // EM_GETLINE copies no more than the buffer's first word allows.
    WCHAR small[8] {};
    small[0] = 3;
    EXPECT_EQ(SendMessageW(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(small)), 3);
    EXPECT_EQ(std::u16string(small, 3), u"two");
    // -1 means the caret's line; with a selection, the unselected rest of its lines.
    SendMessageW(e, EM_SETSEL, 7, 7);
    EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, static_cast<WPARAM>(-1), 0), 5);
    EXPECT_EQ(SendMessageW(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 1);
    SendMessageW(e, EM_SETSEL, 6, 9);
    // The line runs from 5 to 14. One character lies before the selection 6 to 9 and five after
    // it, which makes 6.
    EXPECT_EQ(SendMessageW(e, EM_LINELENGTH, static_cast<WPARAM>(-1), 0), 6);

    // Positions and characters map both ways.
    for (int pos : { 0, 2, 5, 9, 18 }) {
        SCOPED_TRACE(pos);
        LRESULT p = SendMessageW(e, EM_POSFROMCHAR, static_cast<WPARAM>(pos), 0);
        ASSERT_NE(p, -1);
        // Probes a little inside the character. A point right on its edge could just as well
        // belong to the neighbour.
        LRESULT c = SendMessageW(e, EM_CHARFROMPOS, 0, MAKELPARAM(LOWORD(p) + 1, HIWORD(p) + 2));
        EXPECT_EQ(LOWORD(c), pos);
        EXPECT_EQ(HIWORD(c), SendMessageW(e, EM_LINEFROMCHAR, static_cast<WPARAM>(pos), 0));
    }
    // The text is 19 long, so 19 is the position after the last character and has no place of its
    // own.
    EXPECT_EQ(SendMessageW(e, EM_POSFROMCHAR, 19, 0), -1);
    LRESULT below = SendMessageW(e, EM_CHARFROMPOS, 0, MAKELPARAM(200, 180));
    // A point below all text maps to the end of the text, on the last line.
    EXPECT_EQ(LOWORD(below), 19);
    EXPECT_EQ(HIWORD(below), 3);

    // Without horizontal scrolling the lines wrap at spaces.
    HWND wrap = Make(kMulti, u"alpha beta gamma delta", { 10, 210, 80, 290 });
    LRESULT lines = SendMessageW(wrap, EM_GETLINECOUNT, 0, 0);
    EXPECT_GE(lines, 3);
    for (LRESULT i = 1; i < lines; ++i) {
        LRESULT start = SendMessageW(wrap, EM_LINEINDEX, static_cast<WPARAM>(i), 0);
        EXPECT_EQ(Text(wrap)[static_cast<size_t>(start) - 1], u' ') << "line " << i << " starts inside a word";
    }
}

TEST_F(EditTest, ScrollingKeepsTheCaretInView)
{
    HWND e = MakeFocused(kMulti | ES_AUTOHSCROLL, u"", { 10, 10, 210, 50 });
    Type(u"1{RET}2{RET}3{RET}4{RET}5{RET}6");
    EXPECT_GT(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
    Type(u"{C-H}");
    EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    EXPECT_TRUE(SendMessageW(e, EM_LINESCROLL, 0, 2));
    EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
    SendMessageW(e, EM_SCROLLCARET, 0, 0);
    EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);

    // The wheel scrolls and reports it.
    rec.Clear();
    // The distance sits in the high word of wParam, and a negative one scrolls down. One notch
    // moves three lines, from 0 to 3.
    SendMessageW(e, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 3);
    EXPECT_EQ(Notes(e), (std::vector<WORD> { EN_VSCROLL }));

    // A long single line scrolls sideways.
    HWND line = MakeFocused(ES_AUTOHSCROLL, u"", { 10, 60, 60, 85 });
    Type(u"abcdefghijklmnopqrstuvwxyz");
    // For a single-line control this message gives the first visible character, not a line.
    EXPECT_GT(SendMessageW(line, EM_GETFIRSTVISIBLELINE, 0, 0), 5);
    RECT rc;
    SendMessageW(line, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rc));
    auto caret = user::test::Caret();
    EXPECT_GE(caret.rect.left, rc.left);
    EXPECT_LE(caret.rect.left, rc.right);
    Type(u"{H}");
    EXPECT_EQ(SendMessageW(line, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

// The window's own bars follow the text, and the bars' requests scroll it.
TEST_F(EditTest, ScrollBarsFollowTheText)
{
    // Although ES_AUTOHSCROLL is absent, the horizontal bar keeps long lines from wrapping. The
    // exact line count below depends on that.
    HWND e = Make(kMulti | WS_VSCROLL | WS_HSCROLL, u"", { 10, 10, 210, 110 });
    auto info = [&](int bar) {
        SCROLLINFO si { sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0 };
        EXPECT_TRUE(GetScrollInfo(e, bar, &si));
        return si;
    };
    std::u16string text;
    // Twenty numbered lines and the long last one make 21, with indexes 0 to 20, so the vertical
    // range ends at 20.
    for (int i = 0; i < 20; ++i)
        text += u"line " + std::u16string(1, static_cast<char16_t>(u'a' + i)) + u"\r\n";
    text += u"a line much wider than the control is, to scroll sideways";
    SetWindowTextW(e, text.c_str());
    // The page size is read from the bar, since the number of lines that fit depends on the font.
    // The expectations below are computed from it.
    const int visible = static_cast<int>(info(SB_VERT).nPage);
    EXPECT_GT(visible, 1);
    EXPECT_LT(visible, 21);
    EXPECT_EQ(info(SB_VERT).nMin, 0);
    EXPECT_EQ(info(SB_VERT).nMax, 20) << "one step per line";
    EXPECT_EQ(info(SB_VERT).nPos, 0);
    EXPECT_GT(info(SB_HORZ).nMax, static_cast<int>(info(SB_HORZ).nPage));

    struct Case {
        UINT message;
        WORD code;
        WORD thumb;
        int first; // -1: the last page
    };
    // The requests run in this order and each starts where the one before ended. If six lines were
    // visible, the first line would go 1, 7, 6, 0, 5, 15 and 9. The last page starts at 21 -
    // visible, and a page further up is 21 - 2 * visible, but not below 0.
    const Case cases[] = {
        { WM_VSCROLL, SB_LINEDOWN, 0, 1 },
        { WM_VSCROLL, SB_PAGEDOWN, 0, 1 + visible },
        { WM_VSCROLL, SB_LINEUP, 0, visible },
        { WM_VSCROLL, SB_TOP, 0, 0 },
        { WM_VSCROLL, SB_THUMBPOSITION, 5, 5 },
        { WM_VSCROLL, SB_BOTTOM, 0, -1 },
        { WM_VSCROLL, SB_PAGEUP, 0, std::max(0, 21 - 2 * visible) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        SendMessageW(e, c.message, MAKEWPARAM(c.code, c.thumb), 0);
        const int want = c.first < 0 ? 21 - visible : c.first;
        EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), want);
        EXPECT_EQ(info(SB_VERT).nPos, want) << "the bar shows where the text is";
    }

    // Programmatic scrolling moves the bar too; sideways in pixels.
    SendMessageW(e, EM_LINESCROLL, 0, -100);
    EXPECT_EQ(info(SB_VERT).nPos, 0);
    SendMessageW(e, WM_HSCROLL, MAKEWPARAM(SB_RIGHT, 0), 0);
    const SCROLLINFO h = info(SB_HORZ);
    EXPECT_GT(h.nPos, 0);
    // The range includes its maximum, so the last position is nMax - nPage + 1: a maximum of 299
    // and a page of 200 would give 100.
    EXPECT_EQ(h.nPos, h.nMax - static_cast<int>(h.nPage) + 1);
    SendMessageW(e, WM_HSCROLL, MAKEWPARAM(SB_LEFT, 0), 0);
    EXPECT_EQ(info(SB_HORZ).nPos, 0);

    // Short text: the range shrinks to what is there and the bars stay put.
    SetWindowTextW(e, u"one\r\ntwo");
    EXPECT_EQ(info(SB_VERT).nMax, 1);
    EXPECT_EQ(info(SB_VERT).nPos, 0);
    // The bar keeps its place even when all the text fits; removing it would change the client
    // area.
    EXPECT_TRUE(GetWindowLongPtrW(e, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(EditTest, ImeCompositionShowsInPlaceAndCommitsOnce)
{
    HWND e = MakeFocused(ES_AUTOHSCROLL, u"가");
    Type(u"{E}");
    uint32_t white = Argb(GetSysColor(COLOR_WINDOW));
    // The ink of the committed text alone, against which the composition must show as extra.
    int before = Ink(e, white);
    rec.Clear();
    user::test::ImeCompose(u"ㅎ", 1);
    Pump();
    user::test::ImeCompose(u"하", 1);
    Pump();
    // Composing changes the picture but not the text.
    EXPECT_EQ(Text(e), u"가");
    EXPECT_GT(Ink(e, white), before);
    EXPECT_TRUE(Notes(e).empty());
    user::test::ImeCommit(u"한");
    Pump();
    EXPECT_EQ(Text(e), u"가한");
    EXPECT_EQ(Sel(e), std::make_pair(2, 2));
    // Two composition steps and one commit give a single pair of notifications, as one change to
    // the text.
    EXPECT_EQ(Notes(e), (std::vector<WORD> { EN_UPDATE, EN_CHANGE }));
    // The next syllable is a step of its own.
    user::test::ImeCompose(u"ㄱ", 1);
    Pump();
    user::test::ImeCommit(u"글");
    Pump();
    EXPECT_EQ(Text(e), u"가한글");
    // Takes back only the second syllable, because each commit is its own undo step.
    SendMessageW(e, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(e), u"가한");

    // A composition replaces the selection when it is committed.
    SendMessageW(e, EM_SETSEL, 0, 1);
    user::test::ImeCompose(u"ㄴ", 1);
    Pump();
    // While composing, the selected syllable is still in the text; only the commit replaces it.
    // One undo then restores it.
    EXPECT_EQ(Text(e), u"가한");
    user::test::ImeCommit(u"나");
    Pump();
    EXPECT_EQ(Text(e), u"나한");
    SendMessageW(e, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(e), u"가한");

    // An abandoned composition leaves nothing behind.
    Pump();
    int settled = Ink(e, white);
    user::test::ImeCompose(u"ㅁ", 1);
    Pump();
    // An empty composition string stands for giving up: nothing is committed after it.
    user::test::ImeCompose(u"", 0);
    Pump();
    EXPECT_EQ(Text(e), u"가한");
    EXPECT_EQ(Ink(e, white), settled);
}

TEST_F(EditTest, ClipboardKeysCutCopyAndPaste)
{
    HWND e = MakeFocused(ES_AUTOHSCROLL, u"hello world");
    // From the end at 11, Ctrl+Left goes to 6, and Ctrl+Shift+Right selects 6 to 11, "world".
    Type(u"{E}{C-L}{CS-R}");
    Type(u"{C-C}");
    EXPECT_EQ(ClipboardText(), u"world");
    Type(u"{C-X}");
    EXPECT_EQ(Text(e), u"hello ");
    EXPECT_EQ(ClipboardText(), u"world");
    Type(u"{H}{C-V}");
    EXPECT_EQ(Text(e), u"worldhello ");
    EXPECT_EQ(Sel(e), std::make_pair(5, 5));
    // Without a selection, Shift+Delete does nothing. Treated as a plain Delete, it would remove
    // the "h" after the caret at 5.
    Type(u"{S-DEL}");
    EXPECT_EQ(Text(e), u"worldhello ");
    // Now 0 to 5 is selected, so the same key cuts "world", which Shift+Insert then puts back at
    // the end.
    Type(u"{S-H}{S-DEL}");
    EXPECT_EQ(Text(e), u"hello ");
    Type(u"{E}{S-INS}");
    EXPECT_EQ(Text(e), u"hello world");
    SendMessageW(e, EM_SETSEL, 0, 6);
    SendMessageW(e, WM_CLEAR, 0, 0);
    EXPECT_EQ(Text(e), u"world");
    // WM_CLEAR deletes without using the clipboard, and the deletion can be undone like a cut.
    Type(u"{C-Z}");
    EXPECT_EQ(Text(e), u"hello world");

    // One line takes what comes before the first line break; several lines take it all.
    SetClipboardText(u"first\r\nsecond");
    SetWindowTextW(e, u"");
    SendMessageW(e, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(e), u"first");
    HWND multi = Make(kMulti, u"", { 10, 50, 210, 150 });
    SendMessageW(multi, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(multi), u"first\r\nsecond");

    // Read-only controls copy but never change.
    HWND ro = Make(ES_AUTOHSCROLL | ES_READONLY, u"fixed", { 10, 160, 210, 190 });
    SendMessageW(ro, EM_SETSEL, 0, -1);
    SendMessageW(ro, WM_PASTE, 0, 0);
    SendMessageW(ro, WM_CUT, 0, 0);
    SendMessageW(ro, WM_CLEAR, 0, 0);
    // All the text is selected, so each of the three messages would change it if it were obeyed.
    EXPECT_EQ(Text(ro), u"fixed");
    SendMessageW(ro, WM_COPY, 0, 0);
    EXPECT_EQ(ClipboardText(), u"fixed");
}

TEST_F(EditTest, MouseSelects)
{
    HWND e = Make(ES_AUTOHSCROLL, u"one two three");
    Pump();
    POINT origin { 0, 0 };
    ClientToScreen(e, &origin);
    // EM_POSFROMCHAR answers in client coordinates while the pointer is moved in screen
    // coordinates, so the control's origin is added. The extra 5 pixels put the point inside the
    // line rather than on its top edge.
    auto at = [&](int pos) {
        LRESULT p = SendMessageW(e, EM_POSFROMCHAR, static_cast<WPARAM>(pos), 0);
        return POINT { origin.x + static_cast<short>(LOWORD(p)), origin.y + static_cast<short>(HIWORD(p)) + 5 };
    };
    POINT p4 = at(4);
    user::test::MouseMove(p4.x, p4.y);
    user::test::MouseButton(VK_LBUTTON, true);
    Pump();
    EXPECT_EQ(GetFocus(), e);
    EXPECT_EQ(Sel(e), std::make_pair(4, 4));
    POINT p9 = at(9);
    user::test::MouseMove(p9.x, p9.y);
    // The move must be handled while the button is still down, or it would not extend the
    // selection.
    Pump();
    user::test::MouseButton(VK_LBUTTON, false);
    Pump();
    EXPECT_EQ(Sel(e), std::make_pair(4, 9));
    // Releasing the button must also give up the mouse capture taken for the drag.
    EXPECT_EQ(GetCapture(), nullptr);

    // Double click selects the word under the pointer.
    POINT p10 = at(10);
    // Moves the clock on so that the earlier press cannot pair with the first click below as a
    // double click.
    user::test::AdvanceClock(2000);
    user::test::MouseMove(p10.x, p10.y);
    user::test::Click();
    user::test::Click();
    Pump();
    // Position 10 lies inside "three", which runs from 8 to 13.
    EXPECT_EQ(Sel(e), std::make_pair(8, 13));
}

TEST_F(EditTest, DialogCodes)
{
    HWND single = Make(ES_AUTOHSCROLL);
    HWND multi = Make(kMulti, u"", { 10, 50, 210, 150 });
    HWND wantsReturn = Make(kMulti | ES_WANTRETURN, u"", { 10, 160, 210, 250 });
    MSG enter { nullptr, WM_KEYDOWN, VK_RETURN, 0, 0, {} };
    LRESULT base = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    EXPECT_EQ(SendMessageW(single, WM_GETDLGCODE, 0, 0), base);
    EXPECT_EQ(SendMessageW(multi, WM_GETDLGCODE, 0, 0), base | DLGC_WANTALLKEYS);
    // With the Enter message attached, the control no longer asks for all keys, which leaves Enter
    // to the dialog. ES_WANTRETURN, checked next, keeps the key in the control.
    EXPECT_EQ(SendMessageW(multi, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)), base);
    EXPECT_EQ(
        SendMessageW(wantsReturn, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)), base | DLGC_WANTALLKEYS);
}

TEST_F(EditTest, FontMarginsAndFormattingRectangle)
{
    HWND e = Make(kMulti, u"text", { 10, 10, 210, 110 });
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(e, WM_GETFONT, 0, 0)), font);
    SendMessageW(e, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(7, 9));
    // Both margins travel in one value, left in the low word and right in the high word. The
    // client area is 200 wide, so the rectangle below runs from 7 to 191.
    EXPECT_EQ(SendMessageW(e, EM_GETMARGINS, 0, 0), MAKELRESULT(7, 9));
    RECT rc;
    SendMessageW(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rc));
    EXPECT_EQ(rc.left, 7);
    EXPECT_EQ(rc.right, 200 - 9);
    RECT set { 20, 30, 150, 80 };
    SendMessageW(e, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&set));
    SendMessageW(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rc));
    EXPECT_TRUE(EqualRect(&rc, &set));
    // The first character starts at the top left corner of the rectangle that was set, with no
    // margin added.
    EXPECT_EQ(static_cast<short>(LOWORD(SendMessageW(e, EM_POSFROMCHAR, 0, 0))), 20);
    EXPECT_EQ(static_cast<short>(HIWORD(SendMessageW(e, EM_POSFROMCHAR, 0, 0))), 30);
    // Resizing starts again from the client area.
    SetWindowPos(e, nullptr, 0, 0, 150, 100, SWP_NOMOVE | SWP_NOZORDER);
    SendMessageW(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rc));
    // The rectangle that was set is gone after the resize, but the margins still apply: 7 and 150
    // - 9 = 141.
    EXPECT_EQ(rc.left, 7);
    EXPECT_EQ(rc.right, 150 - 9);
    // A one-line control keeps its own rectangle.
    HWND single = Make(ES_AUTOHSCROLL, u"x", { 10, 150, 210, 180 });
    RECT before, after;
    SendMessageW(single, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&before));
    SendMessageW(single, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&set));
    SendMessageW(single, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&after));
    // EM_SETRECT is ignored by a single-line control, so both readings must be equal.
    EXPECT_TRUE(EqualRect(&before, &after));
}

TEST_F(EditTest, DrawsTextInsideTheFormattingRectangle)
{
    // The text is too wide and has too many lines for the rectangle, so drawing without clipping
    // would spill over on the right and below.
    HWND e = Make(kMulti | ES_AUTOHSCROLL,
        u"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW\r\nWWWWWWWW\r\nWWWWW\r\nWWWW\r\nWWWW\r\nWWWW\r\nWWWW", { 10, 10, 210, 110 });
    RECT set { 30, 20, 120, 60 };
    SendMessageW(e, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&set));
    Pump();
    uint32_t white = Argb(GetSysColor(COLOR_WINDOW));
    EXPECT_GT(Ink(e, white, set), 100);
    // These four strips surround the rectangle in the client area of 200 by 100: above, below,
    // left and right. None may hold any ink.
    EXPECT_EQ(Ink(e, white, { 0, 0, 200, 20 }), 0);
    EXPECT_EQ(Ink(e, white, { 0, 60, 200, 100 }), 0);
    EXPECT_EQ(Ink(e, white, { 0, 0, 30, 100 }), 0);
    EXPECT_EQ(Ink(e, white, { 120, 0, 200, 100 }), 0);
}

TEST_F(EditTest, SelectionIsHighlightedWhileFocusedOrKept)
{
    uint32_t highlight = Argb(GetSysColor(COLOR_HIGHLIGHT));
    HWND e = Make(ES_AUTOHSCROLL, u"select me");
    HWND kept = Make(ES_AUTOHSCROLL | ES_NOHIDESEL, u"select me", { 10, 50, 210, 80 });
    SendMessageW(e, EM_SETSEL, 0, 6);
    SendMessageW(kept, EM_SETSEL, 0, 6);
    Pump();
    // Neither control has the focus yet. The first hides its selection, while ES_NOHIDESEL keeps
    // the other's visible.
    EXPECT_EQ(CountColour(e, highlight), 0);
    EXPECT_GT(CountColour(kept, highlight), 50);
    SetFocus(e);
    Pump();
    int lit = CountColour(e, highlight);
    EXPECT_GT(lit, 50);
    // The highlight covers the selected characters only.
    LRESULT end = SendMessageW(e, EM_POSFROMCHAR, 6, 0);
    // Checks both sides of the selection's end: 20 pixels past it there must be no highlight, and
    // one pixel before it there must be.
    EXPECT_NE(SurfacePixel(e, static_cast<short>(LOWORD(end)) + 20, HIWORD(end) + 1), highlight);
    EXPECT_EQ(SurfacePixel(e, static_cast<short>(LOWORD(end)) - 1, HIWORD(end) + 1), highlight);
    // A start of -1 removes the selection, and with it the highlight, although the focus stays.
    SendMessageW(e, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    Pump();
    EXPECT_EQ(CountColour(e, highlight), 0);
}

TEST_F(EditTest, ParentColoursTheControl)
{
    HBRUSH dark = CreateSolidBrush(RGB(44, 46, 52));
    std::vector<UINT> asked;
    // Answers like a parent with a dark theme: it sets the colours on the device context it is
    // given and returns the brush for the background.
    rec.handlers[WM_CTLCOLOREDIT] = [&](HWND, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        asked.push_back(WM_CTLCOLOREDIT);
        SetTextColor(reinterpret_cast<HDC>(wp), RGB(255, 255, 255));
        SetBkColor(reinterpret_cast<HDC>(wp), RGB(44, 46, 52));
        return reinterpret_cast<LRESULT>(dark);
    };
    rec.handlers[WM_CTLCOLORSTATIC] = [&](HWND, WPARAM, LPARAM) -> std::optional<LRESULT> {
        asked.push_back(WM_CTLCOLORSTATIC);
        // Only notes that it was asked and gives no brush, so the control falls back to the
        // default colour.
        return std::nullopt;
    };
    HWND e = Make(ES_AUTOHSCROLL, u"WWW");
    Pump();
    uint32_t bg = 0xFF2C2E34u;
    EXPECT_EQ(SurfacePixel(e, 150, 15), bg);
    EXPECT_GT(CountColour(e, 0xFFFFFFFFu), 10);
    // The corner pixel shows that the brush covers the area outside the text as well.
    EXPECT_EQ(SurfacePixel(e, 0, 0), bg);
    EXPECT_EQ(asked.back(), WM_CTLCOLOREDIT);

    // Read-only and disabled controls ask with WM_CTLCOLORSTATIC; unanswered, they are grey.
    SendMessageW(e, EM_SETREADONLY, TRUE, 0);
    Pump();
    EXPECT_EQ(asked.back(), WM_CTLCOLORSTATIC);
    EXPECT_EQ(SurfacePixel(e, 150, 15), Argb(GetSysColor(COLOR_3DFACE)));
    SendMessageW(e, EM_SETREADONLY, FALSE, 0);
    EnableWindow(e, FALSE);
    // Forgets the earlier questions, so the last entry must come from painting the disabled
    // control.
    asked.clear();
    Pump();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), WM_CTLCOLORSTATIC);
    // The handlers refer to local variables, so they must go before the test ends. The brush is
    // deleted last, when no control can paint with it any more.
    rec.handlers.clear();
    DestroyWindow(e);
    DeleteObject(dark);
}

TEST_F(EditTest, DestroyedByItsOwnNotification)
{
    HWND e = MakeFocused(ES_AUTOHSCROLL);
    rec.handlers[WM_COMMAND] = [&](HWND, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
        // Destroys the control while it is still handling the key, between EN_UPDATE and the
        // EN_CHANGE that would follow. The control must not touch its own state after such a call.
        if (HIWORD(wp) == EN_UPDATE)
            DestroyWindow(reinterpret_cast<HWND>(lp));
        return 0;
    };
    Type(u"x");
    EXPECT_FALSE(IsWindow(e));
    rec.handlers.clear();
}

// The window procedure of the built-in class, saved when the derived class is registered;
// SuperEditProc cannot work before that.
WNDPROC g_baseEditProc = nullptr;
int g_escapesSwallowed = 0;

// Keeps Escape presses from the edit control and counts them; other messages pass through
// unchanged.
LRESULT SuperEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        ++g_escapesSwallowed;
        return 0;
    }
    return CallWindowProcW(g_baseEditProc, hwnd, message, wParam, lParam);
}

TEST_F(EditTest, SuperclassKeepsTheEngine)
{
    // The class stays registered for the life of the process. When the test is repeated, a second
    // registration under the same name would fail.
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        // Copies the whole description of the built-in class, including its extra window bytes.
        // Only the procedure and the name are replaced, so the original procedure finds the
        // storage it expects.
        ASSERT_TRUE(GetClassInfoExW(nullptr, u"EDIT", &wc));
        g_baseEditProc = wc.lpfnWndProc;
        wc.lpfnWndProc = SuperEditProc;
        wc.lpszClassName = u"Test::SuperEdit";
        ASSERT_NE(RegisterClassExW(&wc), 0);
        registered = true;
    }
    HWND e = Make(ES_MULTILINE | ES_AUTOHSCROLL, u"a\r\nb", { 10, 10, 210, 110 }, u"Test::SuperEdit");
    EXPECT_EQ(SendMessageW(e, EM_GETLINECOUNT, 0, 0), 2);
    SetFocus(e);
    Pump();
    g_escapesSwallowed = 0;
    Type(u"{C-E}c");
    Press(VK_ESCAPE);
    EXPECT_EQ(Text(e), u"a\r\nbc");
    EXPECT_EQ(g_escapesSwallowed, 1);
}

TEST_F(EditTest, RichEditFormatsTheSelectionAndAppends)
{
    // The control is read-only for the user, yet the program can still fill it with EM_REPLACESEL
    // below.
    HWND r = Make(ES_MULTILINE | ES_READONLY, u"", { 10, 10, 310, 200 }, RICHEDIT_CLASSW);
    ASSERT_NE(r, nullptr);
    WCHAR cls[32] {};
    GetClassNameW(r, cls, 32);
    EXPECT_EQ(std::u16string(cls), u"RichEdit20W");
    EXPECT_NE(CreateWindowExW(0, MSFTEDIT_CLASS, u"", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr), nullptr);

    // Reads the current format, then narrows the mask to bold, so setting it leaves size, face and
    // colour alone. With a bare caret it affects the text inserted next, not the text already
    // there.
    auto setBold = [&](bool bold) {
        CHARFORMATW cf {};
        cf.cbSize = sizeof cf;
        SendMessageW(r, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
        cf.dwMask = CFM_BOLD;
        cf.dwEffects = bold ? CFE_BOLD : 0;
        EXPECT_NE(SendMessageW(r, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)), 0);
    };
    // The range { -1, -1 } puts the caret at the end, so replacing the empty selection appends. A
    // format set there just before applies to the new text.
    auto append = [&](const char16_t* text) {
        CHARRANGE end { -1, -1 };
        SendMessageW(r, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
        SendMessageW(r, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
    };
    setBold(true);
    append(u"Heading");
    setBold(false);
    append(u"\nline - (1)");
    setBold(true);
    EXPECT_EQ(Text(r), u"Heading\nline - (1)");

    auto formatOf = [&](LONG a, LONG b) {
        CHARRANGE range { a, b };
        SendMessageW(r, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
        CHARFORMATW cf {};
        cf.cbSize = sizeof cf;
        SendMessageW(r, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
        return cf;
    };
    auto heading = formatOf(0, 7);
    EXPECT_TRUE(heading.dwMask & CFM_BOLD);
    EXPECT_TRUE(heading.dwEffects & CFE_BOLD);
    // The line break counts as one character here: "Heading" is 0 to 7, the break is at 7 and the
    // second line runs from 8 to 18. It must not be bold, although bold was switched on after it
    // was added.
    auto line = formatOf(8, 18);
    EXPECT_TRUE(line.dwMask & CFM_BOLD);
    EXPECT_FALSE(line.dwEffects & CFE_BOLD);
    auto mixed = formatOf(0, 18);
    // A cleared mask bit means that the range is not uniform in this attribute, so the matching
    // effect bit says nothing.
    EXPECT_FALSE(mixed.dwMask & CFM_BOLD);
    CHARRANGE got {};
    SendMessageW(r, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.cpMin, 0);
    EXPECT_EQ(got.cpMax, 18);

    // Bold characters draw with more ink than the same characters in the regular face.
    SetWindowTextW(r, u"");
    setBold(true);
    append(u"WWWW");
    setBold(false);
    append(u"\nWWWW");
    SendMessageW(r, EM_SETBKGNDCOLOR, 0, RGB(0, 0, 128));
    Pump();
    uint32_t navy = 0xFF000080u;
    EXPECT_EQ(SurfacePixel(r, 290, 150), navy);
    // Position 5 is the first character after "WWWW" and its break. Its y is the height of the
    // first line, which splits the picture into two bands of equal height.
    LRESULT second = SendMessageW(r, EM_POSFROMCHAR, 5, 0);
    int split = HIWORD(second);
    EXPECT_GT(Ink(r, navy, { 0, 0, 300, split }), Ink(r, navy, { 0, split, 300, 2 * split }));
}

TEST_F(EditTest, RichEditReportsChangesByEventMask)
{
    HWND r = Make(ES_MULTILINE, u"", { 10, 10, 310, 200 }, MSFTEDIT_CLASS);
    SetFocus(r);
    Pump();
    rec.Clear();
    Type(u"a");
    // A rich edit starts with an empty event mask, so typing reports nothing, unlike in the plain
    // edit control.
    EXPECT_TRUE(Notes(r).empty());
    // EM_SETEVENTMASK returns the mask that was in force before, here 0.
    EXPECT_EQ(SendMessageW(r, EM_SETEVENTMASK, 0, ENM_CHANGE), 0);
    EXPECT_EQ(SendMessageW(r, EM_GETEVENTMASK, 0, 0), ENM_CHANGE);
    Type(u"b");
    EXPECT_EQ(Notes(r), (std::vector<WORD> { EN_CHANGE }));
    SendMessageW(r, EM_EXLIMITTEXT, 0, 3);
    rec.Clear();
    Type(u"cd");
    EXPECT_EQ(Text(r), u"abc");
    // The "c" fills the limit of three and the "d" is refused. EN_MAXTEXT arrives although only
    // ENM_CHANGE is in the mask.
    EXPECT_EQ(Notes(r), (std::vector<WORD> { EN_CHANGE, EN_MAXTEXT }));
}

} // namespace

namespace {

// WM_SETFONT repaints only when its redraw flag says so.
TEST_F(EditTest, SetFontRedrawsOnlyWhenAsked)
{
    HWND e = Make(ES_AUTOHSCROLL, u"text");
    Pump();
    // The pump has painted the control, so an update region found later can only come from
    // WM_SETFONT.
    ASSERT_FALSE(GetUpdateRect(e, nullptr, FALSE));
    SendMessageW(e, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    EXPECT_FALSE(GetUpdateRect(e, nullptr, FALSE));
    SendMessageW(e, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_TRUE(GetUpdateRect(e, nullptr, FALSE));
    // Paints the region left by the redraw just requested, or the last check would find it again.
    Pump();
    SendMessageW(e, WM_SETFONT, reinterpret_cast<WPARAM>(font), MAKELPARAM(0, 1)); // only the low word counts
    EXPECT_FALSE(GetUpdateRect(e, nullptr, FALSE));
}

// A committed composition goes in only when there is text and the control takes typing.
TEST_F(EditTest, ImeCommitNeedsTextAndAWritableControl)
{
    HWND ro = MakeFocused(ES_AUTOHSCROLL | ES_READONLY, u"가나");
    // Selects a syllable, so a commit that was wrongly accepted would show as a replacement, not
    // just as added text.
    SendMessageW(ro, EM_SETSEL, 0, 1);
    rec.Clear();
    user::test::ImeCompose(u"ㅎ", 1);
    Pump();
    user::test::ImeCommit(u"한");
    Pump();
    EXPECT_EQ(Text(ro), u"가나");
    EXPECT_TRUE(Notes(ro).empty());
    DestroyWindow(ro);

    HWND e = MakeFocused(ES_AUTOHSCROLL, u"가나");
    SendMessageW(e, EM_SETSEL, 0, 1);
    rec.Clear();
    user::test::ImeCompose(u"ㅎ", 1);
    Pump();
    // Committing nothing must not act as replacing the selection with empty text, which would
    // delete it.
    user::test::ImeCommit(u"");
    Pump();
    EXPECT_EQ(Text(e), u"가나"); // the selection stays
    EXPECT_EQ(Sel(e), std::make_pair(0, 1));
    EXPECT_TRUE(Notes(e).empty());
}

} // namespace

namespace {

// Each notification of a rich edit needs its own bit of the event mask.
TEST_F(EditTest, RichEditNotifiesEachKindOnlyWithItsMaskBit)
{
    struct Case {
        LPARAM mask;
        std::vector<WORD> typed;
        std::vector<WORD> scrolled;
    };
    const Case cases[] = {
        { ENM_NONE, {}, {} },
        { ENM_CHANGE, { EN_CHANGE }, {} },
        { ENM_UPDATE, { EN_UPDATE }, {} },
        { ENM_SCROLL, {}, { EN_VSCROLL, EN_HSCROLL } },
        { ENM_CHANGE | ENM_UPDATE | ENM_SCROLL, { EN_UPDATE, EN_CHANGE }, { EN_VSCROLL, EN_HSCROLL } },
    };
    HWND r = Make(ES_MULTILINE, u"", { 10, 10, 310, 200 }, MSFTEDIT_CLASS);
    SetFocus(r);
    Pump();
    for (const auto& c : cases) {
        // The same control serves all the cases, so its text grows by one letter each time. That
        // is harmless, as only the notifications are compared.
        SendMessageW(r, EM_SETEVENTMASK, 0, c.mask);
        rec.Clear();
        Type(u"a");
        EXPECT_EQ(Notes(r), c.typed) << c.mask;
        rec.Clear();
        // The few letters fit in the control, so there is nothing to scroll. The notifications are
        // expected all the same.
        SendMessageW(r, WM_VSCROLL, SB_LINEDOWN, 0);
        SendMessageW(r, WM_HSCROLL, SB_LINERIGHT, 0);
        EXPECT_EQ(Notes(r), c.scrolled) << c.mask;
    }
}

// The window's own vertical bar: the thumb codes go to the line they name, the others step.
TEST_F(EditTest, VerticalBarCodesMoveTheFirstVisibleLine)
{
    std::u16string text;
    // Far more lines than the control can show, so none of the positions requested below is cut
    // short by the end of the text.
    for (int i = 0; i < 40; ++i)
        text += u"line\r\n";
    HWND e = Make(ES_MULTILINE | WS_VSCROLL, text.c_str(), { 10, 10, 210, 110 });
    auto first = [&] { return static_cast<int>(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0)); };
    ASSERT_EQ(first(), 0);
    // The line to go to sits in the high word. Thumb requests set the position outright: 7 and
    // then 3, not 7 + 3.
    SendMessageW(e, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 7), 0);
    EXPECT_EQ(first(), 7);
    SendMessageW(e, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 3), 0);
    EXPECT_EQ(first(), 3);
    SendMessageW(e, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(first(), 4);
    SendMessageW(e, WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(first(), 3);
    SendMessageW(e, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(first(), 0);
}

} // namespace

namespace {

// What a multi-line edit asks of a dialog for each key: Enter (unless ES_WANTRETURN), Escape
// and Tab stay with the dialog; every other key, and every other message, is the control's.
TEST_F(EditTest, MultiLineDialogCodesByKey)
{
    const LRESULT base = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    struct Case {
        DWORD style;
        UINT message;
        WPARAM key;
        LRESULT code;
    };
    // The answer depends on the message as well as on the key: Tab as WM_KEYDOWN stays with the
    // dialog, while the same value as WM_CHAR is claimed. Single-line controls never ask for all
    // keys in these rows, whatever the key.
    const Case cases[] = {
        { ES_MULTILINE, WM_KEYDOWN, VK_RETURN, base },
        { ES_MULTILINE | ES_WANTRETURN, WM_KEYDOWN, VK_RETURN, base | DLGC_WANTALLKEYS },
        { ES_MULTILINE, WM_KEYDOWN, VK_ESCAPE, base },
        { ES_MULTILINE, WM_KEYDOWN, VK_TAB, base },
        { ES_MULTILINE | ES_WANTRETURN, WM_KEYDOWN, VK_TAB, base },
        { ES_MULTILINE, WM_KEYDOWN, 'A', base | DLGC_WANTALLKEYS },
        { ES_MULTILINE, WM_KEYDOWN, VK_DOWN, base | DLGC_WANTALLKEYS },
        { ES_MULTILINE, WM_CHAR, VK_TAB, base | DLGC_WANTALLKEYS },
        { ES_AUTOHSCROLL, WM_KEYDOWN, 'A', base },
        { ES_AUTOHSCROLL, WM_KEYDOWN, VK_RETURN, base },
    };
    for (const auto& c : cases) {
        HWND e = Make(c.style);
        // The control learns which key is meant from this message, passed in lParam as a dialog
        // would do it.
        MSG msg { e, c.message, c.key, 0, 0, {} };
        EXPECT_EQ(SendMessageW(e, WM_GETDLGCODE, c.key, reinterpret_cast<LPARAM>(&msg)), c.code)
            << c.style << " " << c.message << " " << c.key;
        DestroyWindow(e);
    }
    HWND e = Make(ES_MULTILINE);
    EXPECT_EQ(SendMessageW(e, WM_GETDLGCODE, 0, 0), base | DLGC_WANTALLKEYS); // no message: all keys
}

} // namespace
