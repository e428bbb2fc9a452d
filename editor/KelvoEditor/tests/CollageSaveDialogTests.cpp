#include "Action/ToolShapeActions.h"
#include "CImageEditWnd.h"
#include "EditorTestSupport.h"
#include "commdlg.h"
#include "lists/sync/CThumbListSyncMgr.h"
#include "lists/sync/IThumbListSyncListener.h"
#include "winutf.h"

#include <filesystem>

namespace editor::test {

namespace {

// What the timer saw in the dialog, and what it answers.
struct Answer {
    std::u16string name;  // typed into the name field; empty: cancel
    int typeRow { 0 };    // the type list's row to choose
    std::u16string shownName;
    LRESULT shownRow { -1 };
    bool found { false };
} g_answer;

void CALLBACK AnswerDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    HWND dialog = GetActiveWindow();
    if (!dialog)
        return;
    g_answer.found = true;
    WCHAR text[1024] {};
    GetDlgItemTextW(dialog, edt1, text, 1024);
    g_answer.shownName = text;
    g_answer.shownRow = SendDlgItemMessageW(dialog, cmb1, CB_GETCURSEL, 0, 0);
    if (g_answer.name.empty()) {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    SendDlgItemMessageW(dialog, cmb1, CB_SETCURSEL, WPARAM(g_answer.typeRow), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), LPARAM(GetDlgItem(dialog, cmb1)));
    SetDlgItemTextW(dialog, edt1, g_answer.name.c_str());
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

using CollageSaveDialogTest = EditorTest;

TEST_F(CollageSaveDialogTest, TheDialogProposesTheNameAndTypeAndReturnsTheChoice)
{
    const std::u16string folder = win32::FromUtf8(tempDir().string());
    const std::u16string proposed = folder + u"/layout 2013-5-7.jpg";
    const std::u16string filter = CLayoutApplyAction::MakeFilter();
    CImageEditWnd window;
    struct Case {
        const char* name;
        std::u16string typed;
        int row;
        bool chosen;
        int index;
    } cases[] = {
        { "cancelled", u"", 0, false, 1 },
        { "PNG chosen for a .jpg name", folder + u"/out.jpg", 1, true, 2 },
        // A name typed without an extension takes the proposed name's.
        { "no extension typed", folder + u"/plain", 0, true, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_answer = { c.typed, c.row };
        SetTimer(nullptr, 0, 0, AnswerDialog);
        int index = 1;
        std::u16string chosen;
        EXPECT_EQ(window.ShowCollageSaveDialog(proposed, filter, index, chosen), c.chosen);
        ASSERT_TRUE(g_answer.found);
        // The dialog opened on the proposed file and the type the caller gave.
        EXPECT_NE(g_answer.shownName.find(u"layout 2013-5-7.jpg"), std::u16string::npos);
        EXPECT_EQ(g_answer.shownRow, 0);
        EXPECT_EQ(index, c.index);
        const std::u16string expected = !c.chosen ? u"" : c.typed.ends_with(u"plain") ? c.typed + u".jpg" : c.typed;
        EXPECT_EQ(chosen, expected);
    }
    // A proposed name without an extension, in a folder with a dot: no default extension.
    const std::u16string dotted = folder + u"/with.dot";
    std::filesystem::create_directories(std::filesystem::path(dotted));
    g_answer = { dotted + u"/plain", 0 };
    SetTimer(nullptr, 0, 0, AnswerDialog);
    int index = 1;
    std::u16string chosen;
    EXPECT_TRUE(window.ShowCollageSaveDialog(dotted + u"/layout", filter, index, chosen));
    EXPECT_EQ(chosen, dotted + u"/plain");
}

TEST_F(CollageSaveDialogTest, ASavedCollageJoinsTheEditSetWithItsNotice)
{
    struct Seen : editorlists::IThumbListSyncListener {
        void OnFilesAdded(const std::vector<std::u16string>& paths) override { added = paths; }
        std::vector<std::u16string> added;
    } seen;
    editorlists::CThumbListSyncMgr* sync = editorlists::CThumbListSyncMgr::GetInstance();
    sync->SetNotice([] { });
    sync->AddListener(&seen);
    const std::u16string photo = MakeFile("collage.jpg");
    CImageEditWnd window;
    window.AddEditFiles({ photo });
    sync->RemoveListener(&seen);
    // The synchroniser holds this test's database: it goes with the test.
    editorlists::CThumbListSyncMgr::DestroyInstance();
    EXPECT_EQ(seen.added, std::vector<std::u16string> { photo });
}

} // namespace
} // namespace editor::test
