/*
 * Runs the about dialog modally with and without an offered update and checks its layout, its
 * pixels and what the update button sets off; two text helpers are tested without a window. The
 * lambdas in `steps` run while DoModal waits, so each ends by clicking a button, and the results
 * are read after DoModal returns. OfferedUpdate plays the update check and writes the start mode
 * into a test's local, while CountingOwner replaces the owner's window procedure and counts close
 * requests in g_closes.
 */
#include "DialogFixture.h"

#include "dialogs/xaml/CDlgAbout.h"

#include "core/app/UiTextTable.h"
#include "core/app/ViewerStartup.h"

#include "xamlui/ZipManager.h"

namespace viewer {

using namespace dialogtest;

namespace {

class OfferedUpdate : public IUpdateCheck {
public:
    // The pointer is borrowed: tests pass the address of a local, so StartUpgrade must not run
    // once that local is gone.
    explicit OfferedUpdate(int* started, int result = 0)
        : m_started(started)
        , m_result(result)
    {
    }
    int IsCheckDue() override { return 1; }
    int QueryUpdateRemoteInfo(int& available, int& kind) override
    {
        available = 1;
        // The tests expect StartUpgrade to be given this same 3 as its mode.
        kind = 3;
        return 0;
    }
    int StartUpgrade(int mode) override
    {
        *m_started = mode;
        // With 0 the viewer is closed; another value, such as 1006, is handed to the failure
        // prompt instead.
        return m_result;
    }

private:
    int* m_started;
    int m_result;
};

// Globals, because a window procedure is a plain function and cannot capture a test's locals.
// Tests set the count to 0 before each dialog.
int g_closes = 0;
WNDPROC g_ownerProc = nullptr;

LRESULT CALLBACK CountingOwner(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        ++g_closes;
        // Swallowed rather than passed on: default handling of WM_CLOSE destroys the window, and
        // the owner is still needed after the dialog ends.
        return 0;
    }
    return CallWindowProcW(g_ownerProc, hwnd, message, wParam, lParam);
}

class About : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        UiTextTable::SetTextSource(
            [](std::u16string_view id) { return XamlUi::ZipManager::GetInstance()->GetString(std::u16string(id)); });
    }
    void TearDown() override
    {
        // Drops the check first, as it may still hold a pointer to a local of the finished test.
        SetUpdateCheck(nullptr);
        UiTextTable::SetTextSource(nullptr);
        DialogTest::TearDown();
    }
    static RECT ChildRect(HWND dialog, int id)
    {
        RECT r {};
        GetWindowRect(GetDlgItem(dialog, id), &r);
        // A null source window means screen coordinates. The RECT is converted as two points,
        // giving the child's place in the dialog's client area.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
};

} // namespace

TEST(AboutTexts, VersionPiecesAreFilledAndSplit)
{
    EXPECT_EQ(FillTextArguments(u"%s.%s", { u"1.2.3", u"4" }), u"1.2.3.4");
    // Inserted text is not scanned again, so the "%s" that comes from the first argument stays,
    // and the surplus "x" is ignored.
    EXPECT_EQ(FillTextArguments(u"버전 %s", { u"%s", u"x" }), u"버전 %s");
    // Only %s is a placeholder; %d and %n pass through even though an argument is there.
    EXPECT_EQ(FillTextArguments(u"%d %n", { u"1" }), u"%d %n");
    struct Case {
        const char16_t* version;
        const char16_t* head;
        const char16_t* tail;
    };
    const Case cases[] = {
        { u"1.2.5.7", u"1.2.5", u"7" },
        { u"10.0", u"10", u"0" },
        { u"7", u"7", u"" },
        { u"", u"", u"" },
    };
    for (const auto& c : cases) {
        std::u16string head, tail;
        SplitVersionText(c.version, head, tail);
        EXPECT_EQ(head, c.head);
        EXPECT_EQ(tail, c.tail);
    }
}

TEST_F(About, WithoutAnUpdateOnlyTheCentredOkButtonShows)
{
    CDlgAbout dialog;
    steps = { [&](HWND hwnd) {
        RECT window {};
        GetWindowRect(hwnd, &window);
        EXPECT_EQ(window.right - window.left, 350);
        EXPECT_EQ(window.bottom - window.top, 205);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(hwnd, IDOK)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(hwnd, kUpdateNowButton)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(hwnd, IDCANCEL)));
        RECT client {}, ok = ChildRect(hwnd, IDOK);
        GetClientRect(hwnd, &client);
        // One pixel of tolerance, since both halves are integer divisions that drop a remainder.
        EXPECT_NEAR((ok.left + ok.right) / 2, client.right / 2, 1);
        EXPECT_EQ(ok.bottom, client.bottom - 34);
        EXPECT_EQ(dialog.GetLine(1), u"0.0.0.0");
        Shot(hwnd, "About");
        // The version in blue on the first line, black text around it and on the note line.
        int blue = 0, dark = 0, note = 0;
        for (int y = 80; y < 110; ++y)
            for (int x = 30; x < client.right; ++x) {
                uint32_t c = Pixel(hwnd, x, y);
                blue += Blue(c) ? 1 : 0;
                dark += (c & 0xFFFFFF) < 0x404040 ? 1 : 0;
            }
        // The note on use lies under the button, 55 pixels below the first line.
        for (int y = ok.bottom; y < client.bottom; ++y)
            for (int x = 30; x < client.right; ++x)
                note += (Pixel(hwnd, x, y) & 0xFFFFFF) < 0x404040 ? 1 : 0;
        EXPECT_GT(blue, 20);
        EXPECT_GT(dark, 100);
        EXPECT_GT(note, 100);
        EXPECT_EQ(Pixel(hwnd, 5, 5), 0xF7F8F9u);
        SendMessageW(GetDlgItem(hwnd, IDOK), BM_CLICK, 0, 0);
    } };
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    EXPECT_EQ(dialog.IsUpdateAvailable(), 0);
}

TEST_F(About, AnOfferedUpdateShowsThePairAndStartsTheUpgrader)
{
    int started = -1;
    SetUpdateCheck(std::make_unique<OfferedUpdate>(&started));
    g_closes = 0;
    // Keeps the previous procedure, which CountingOwner needs for everything except WM_CLOSE.
    g_ownerProc
        = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingOwner)));
    CDlgAbout dialog;
    dialog.SetRemoteVersion(u"1.2.5.7");
    steps = { [&](HWND hwnd) {
        RECT window {};
        GetWindowRect(hwnd, &window);
        // Ten pixels taller than the 205 of the window without an update.
        EXPECT_EQ(window.bottom - window.top, 215);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(hwnd, IDOK)));
        RECT update = ChildRect(hwnd, kUpdateNowButton), cancel = ChildRect(hwnd, IDCANCEL), client {};
        GetClientRect(hwnd, &client);
        EXPECT_EQ(cancel.left - update.right, 4);
        // The two buttons are centred as one block, from the left edge of the first to the right
        // edge of the second.
        EXPECT_NEAR((update.left + cancel.right) / 2, client.right / 2, 1);
        EXPECT_EQ(update.bottom, client.bottom - 14);
        EXPECT_EQ(dialog.GetLine(4), u"1.2.5.7");
        EXPECT_FALSE(dialog.GetLine(6).empty());
        Shot(hwnd, "AboutUpdate");
        SendMessageW(GetDlgItem(hwnd, kUpdateNowButton), BM_CLICK, 0, 0);
    } };
    EXPECT_EQ(dialog.DoModal(owner), kUpdateNowButton);
    SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_ownerProc));
    EXPECT_EQ(started, 3);
    EXPECT_EQ(g_closes, 1);
}

namespace {

TEST_F(About, UpdateNowClosesTheViewerOnlyWhenTheUpgraderStarted)
{
    struct Case {
        const char* name;
        int result; // what the upgrader's start answers
        int closes;
        int told;
    };
    // A start that answers 0 closes the owner once and leaves told at -1, meaning no prompt. An
    // answer of 1006 closes nothing and reaches the prompt unchanged.
    const Case cases[] = {
        { "started", 0, 1, -1 },
        { "could not start", 1006, 0, 1006 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int started = -1;
        SetUpdateCheck(std::make_unique<OfferedUpdate>(&started, c.result));
        g_closes = 0;
        g_ownerProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingOwner)));
        CDlgAbout dialog;
        int told = -1;
        dialog.SetUpgradeFailedPrompt([&](HWND, int code) { told = code; });
        dialog.SetRemoteVersion(u"1.2.5.7");
        steps = { [&](HWND hwnd) { SendMessageW(GetDlgItem(hwnd, kUpdateNowButton), BM_CLICK, 0, 0); } };
        EXPECT_EQ(dialog.DoModal(owner), kUpdateNowButton);
        // Must be undone in each pass: otherwise the next one would save CountingOwner as its own
        // predecessor, and the first message other than WM_CLOSE would recurse without end.
        SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_ownerProc));
        EXPECT_EQ(started, 3);
        EXPECT_EQ(g_closes, c.closes);
        EXPECT_EQ(told, c.told);
    }
}

} // namespace

} // namespace viewer
