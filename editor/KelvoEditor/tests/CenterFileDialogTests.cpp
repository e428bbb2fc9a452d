/*
 * Runs the file dialog modally to check where it opens and what a cancel leaves behind. DoModal
 * blocks the test, so a timer set just before it records the active window's rectangle in globals
 * and then cancels it. The later tests read the paths and fields of a dialog that is never opened.
 */
#include "CCenterFileDialog.h"
#include "EditorTestSupport.h"

namespace editor::test {
namespace {

// What the timer saw of the dialog before it cancelled it.
HWND g_owner = nullptr;
RECT g_seen {};
bool g_found = false;

void CALLBACK CancelDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    // The timer belongs to no window, so this id is the only handle on it; left running, it would
    // fire again into the next dialog.
    KillTimer(nullptr, id);
    HWND dialog = GetActiveWindow();
    if (!dialog || dialog == g_owner)
        return;
    g_found = true;
    GetWindowRect(dialog, &g_seen);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

using CenterFileDialogTest = EditorTest;

TEST_F(CenterFileDialogTest, TheDialogOpensCentredOnItsOwnerAndACancelGivesNoPaths)
{
    // An owner away from the screen's centre, so that centring on it shows.
    g_owner = CreateWindowExW(0, u"Static", u"owner", WS_POPUP | WS_VISIBLE, 40, 30, 900, 700, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(g_owner, nullptr);
    g_found = false;
    for (const bool multi : { true, false }) {
        std::unique_ptr<CCenterFileDialog> dialog = multi
            ? std::make_unique<CCenterFileDialog>(nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, nullptr, g_owner)
            : std::make_unique<CCenterFileDialog>(FALSE, u"jpg", u"/photos/a.jpg", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, g_owner);
        // Neither flag set above holds OFN_ALLOWMULTISELECT: the constructor with the null first
        // argument adds it.
        EXPECT_EQ((dialog->m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0, multi);
        SetTimer(nullptr, 0, 0, CancelDialog);
        EXPECT_EQ(dialog->DoModal(g_owner), IDCANCEL);
        ASSERT_TRUE(g_found) << multi;
        // Only the many-file dialog must come back empty; the one-file dialog was built with a
        // name, which GetPaths can return without a run.
        EXPECT_TRUE(dialog->GetPaths().empty() || !multi);
        // Centred on the owner's centre (490, 380), to a pixel of rounding.
        EXPECT_NEAR((g_seen.left + g_seen.right) / 2, 490, 1) << multi;
        EXPECT_NEAR((g_seen.top + g_seen.bottom) / 2, 380, 1) << multi;
    }
    DestroyWindow(g_owner);
}

TEST_F(CenterFileDialogTest, AOneFileDialogWithoutANameHasNoPath)
{
    CCenterFileDialog dialog(FALSE, u"jpg", nullptr, OFN_HIDEREADONLY, nullptr, nullptr);
    EXPECT_TRUE(dialog.GetPaths().empty());
    CCenterFileDialog named(FALSE, u"jpg", u"/photos/a.jpg", OFN_HIDEREADONLY, nullptr, nullptr);
    EXPECT_EQ(named.GetPaths(), std::vector<std::u16string> { u"/photos/a.jpg" });
}

TEST_F(CenterFileDialogTest, AProposedNameLongerThanAShortPathIsKeptWhole)
{
    // 8 + 400 + 4 = 412 characters, more than the 260 of MAX_PATH.
    const std::u16string name = u"/photos/" + std::u16string(400, u'a') + u".jpg";
    CCenterFileDialog dialog(FALSE, u"jpg", name.c_str(), OFN_HIDEREADONLY, nullptr, nullptr);
    EXPECT_EQ(std::u16string(dialog.m_ofn.lpstrFile), name);
    EXPECT_EQ(dialog.m_bOpenFileDialog, FALSE);
}

} // namespace
} // namespace editor::test
