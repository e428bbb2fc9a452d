/*
 * Drives real modal windows, the folder picker and the log's message box, from inside the call
 * that shows them. Each test queues functions in steps before making the call, because the call
 * does not return until the window is closed; a step receives the window, inspects it and sends
 * input. What a step learns is stored in locals and checked after the call has returned.
 */
#include "common/shell/AppShell.h"
#include "common/log/CLogEntry.h"
#include "common/log/DebugLog.h"

#include "OwnedDialogTest.h"
#include "atldlgs.h"
#include "usertest.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>

using namespace common;

namespace fs = std::filesystem;

namespace {

using glimmora::test::Press;
using glimmora::test::WindowText;
using OwnedDialogs = glimmora::test::OwnedDialogTest;

} // namespace

TEST_F(OwnedDialogs, BrowseForFolderStartsAtTheGivenFolderAndReturnsThePath)
{
    fs::path base = root() / "albums";
    fs::create_directories(base / "2024");
    fs::create_directories(base / "2025");
    const std::u16string baseText = win32::FromUtf8(base.string());

    // Opens on the folder, selected and expanded; the list's item chosen with a click.
    std::vector<std::u16string> items;
    std::u16string field;
    // Reads the list before touching it, then selects by a real mouse click. The dialog stays open
    // after this step, and the next one confirms it.
    steps.push_back([&](HWND dialog) {
        HWND list = GetDlgItem(dialog, IDC_BROWSE_LIST);
        for (LRESULT i = 0, n = SendMessageW(list, LB_GETCOUNT, 0, 0); i < n; ++i) {
            WCHAR item[256] {};
            SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
            items.push_back(item);
        }
        field = WindowText(GetDlgItem(dialog, IDC_BROWSE_EDIT));
        RECT r {};
        // Index 2 is "2025": the list begins with "..", followed by "2024".
        SendMessageW(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
        POINT p { r.left + 5, (r.top + r.bottom) / 2 };
        // The item's rectangle is relative to the list, while the simulated mouse works in screen
        // coordinates.
        ClientToScreen(list, &p);
        user::test::MouseMove(p.x, p.y);
        user::test::Click();
    });
    steps.push_back([](HWND) { Press(VK_RETURN); });
    // The chosen name is joined to the starting folder with a slash.
    EXPECT_EQ(BrowseForFolder(owner, baseText.c_str()), baseText + u"/2025");
    EXPECT_EQ(items, (std::vector<std::u16string> { u"..", u"2024", u"2025" }));
    EXPECT_EQ(field, u"albums");

    // Confirming at once gives the initial folder; cancelling gives nothing.
    steps.push_back([](HWND) { Press(VK_RETURN); });
    EXPECT_EQ(BrowseForFolder(owner, baseText.c_str()), baseText);
    steps.push_back([](HWND) { Press(VK_ESCAPE); });
    // Cancelling gives an empty string, so a caller can tell it from a confirmed initial folder.
    EXPECT_EQ(BrowseForFolder(owner, baseText.c_str()), u"");

    // Without an owner the active window owns it.
    steps.push_back([&](HWND dialog) {
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), owner);
        Press(VK_RETURN);
    });
    EXPECT_EQ(BrowseForFolder(nullptr, baseText.c_str()), baseText);
}

TEST_F(OwnedDialogs, DebuggingBoxEntriesShowAMessageBoxOverTheActiveWindow)
{
    // Log settings are global to the process, so they are reset here and again at the end to keep
    // the mask away from other tests.
    glimmora::detail::ResetLogForTests();
    // With no handler installed, the entry ends up in a real message box that the queued step can
    // answer.
    SetLogMessageBoxHandler(nullptr);
    SetLogMask(kLogToMessageBox);
    std::u16string caption, text;
    HWND boxOwner = nullptr;
    HWND icon = nullptr;
    // The box offers OK but no Cancel, and Enter closes it. Without this step nothing would
    // dismiss the box.
    steps.push_back([&](HWND box) {
        caption = WindowText(box);
        text = WindowText(GetDlgItem(box, 0xFFFF));
        boxOwner = GetWindow(box, GW_OWNER);
        icon = GetDlgItem(box, 20);
        EXPECT_NE(GetDlgItem(box, IDOK), nullptr);
        EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr);
        Press(VK_RETURN);
    });
    {
        // The entry is a temporary that ends with this statement, so the box has come and gone
        // before the checks below.
        CLogEntry(CLogEntry::Logging) << u"값이 범위 밖입니다";
    }
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(caption, u"DebuggingBox");
    // The entry's kind is put in front of the text and a line break is added after it.
    EXPECT_EQ(text, u"Logging: 값이 범위 밖입니다\n");
    EXPECT_EQ(boxOwner, owner);
    EXPECT_NE(icon, nullptr);
    glimmora::detail::ResetLogForTests();
}
