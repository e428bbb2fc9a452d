// The dialog classes' own work (owners, buffers, answers, the names chosen) against stand-ins for
// the shell's dialog functions, which answer as the test says. This program does not link the
// shell library; its dialogs are tried in its own tests.

#include "atldlgs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DialogScript {
    BOOL answer { FALSE };
    std::u16string chosen; // written into the caller's file buffer when answering
    int opens { 0 };
    int saves { 0 };
    OPENFILENAMEW seen {};
    LPITEMIDLIST folder { nullptr }; // what the folder browser gives
    BOOL fileSystemFolder { TRUE };
    int frees { 0 };
};
DialogScript g_script;
ITEMIDLIST g_folderItem {};

BOOL Answer(LPOPENFILENAMEW ofn)
{
    g_script.seen = *ofn;
    if (g_script.answer && !g_script.chosen.empty())
        std::copy(g_script.chosen.begin(), g_script.chosen.end(), ofn->lpstrFile);
    return g_script.answer;
}

} // namespace

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn)
{
    ++g_script.opens;
    return Answer(ofn);
}

BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn)
{
    ++g_script.saves;
    return Answer(ofn);
}

LPITEMIDLIST SHBrowseForFolderW(LPBROWSEINFOW)
{
    return g_script.folder;
}

BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, LPWSTR path)
{
    if (!list || !g_script.fileSystemFolder)
        return FALSE;
    std::u16string folder = u"/home/me/사진";
    std::copy(folder.begin(), folder.end(), path);
    path[folder.size()] = 0;
    return TRUE;
}

void ILFree(LPITEMIDLIST list)
{
    if (list)
        ++g_script.frees;
}

class AtlFileDialogs : public ::testing::Test {
protected:
    void SetUp() override { g_script = {}; }
    static HWND FakeWindow(uintptr_t n) { return reinterpret_cast<HWND>(n); }
};

TEST_F(AtlFileDialogs, OpenAndSaveAnswerOkOrCancelAndTakeTheOwnerGivenLate)
{
    // No owner when made: DoModal's window becomes it.
    CFileDialog open(TRUE, u"jpg", u"사진.jpg");
    g_script.answer = TRUE;
    EXPECT_EQ(open.DoModal(FakeWindow(0x10)), IDOK);
    EXPECT_EQ(g_script.opens, 1);
    EXPECT_EQ(g_script.saves, 0);
    EXPECT_EQ(g_script.seen.hwndOwner, FakeWindow(0x10));
    EXPECT_EQ(g_script.seen.lCustData, reinterpret_cast<LPARAM>(&open));
    EXPECT_EQ(std::u16string(g_script.seen.lpstrFile), u"사진.jpg");
    EXPECT_EQ(g_script.seen.nMaxFile, static_cast<DWORD>(MAX_PATH));
    EXPECT_TRUE(g_script.seen.Flags & OFN_EXPLORER);
    EXPECT_TRUE(g_script.seen.Flags & OFN_ENABLEHOOK);

    // An owner given when made stays.
    CFileDialog save(FALSE, u"png", nullptr, OFN_OVERWRITEPROMPT, nullptr, FakeWindow(0x20));
    g_script.answer = FALSE;
    EXPECT_EQ(save.DoModal(FakeWindow(0x30)), IDCANCEL);
    EXPECT_EQ(g_script.saves, 1);
    EXPECT_EQ(g_script.seen.hwndOwner, FakeWindow(0x20));
    EXPECT_EQ(std::u16string(g_script.seen.lpstrFile), u"");
}

TEST_F(AtlFileDialogs, SeveralNamesComeBackAsFullPathsOneByOne)
{
    CMultiFileDialog dialog(nullptr, nullptr, OFN_HIDEREADONLY, nullptr, FakeWindow(0x10));
    EXPECT_EQ(dialog.m_ofn.nMaxFile, 32768u);
    EXPECT_TRUE(dialog.m_ofn.Flags & OFN_ALLOWMULTISELECT);
    // The folder, then each name, each ended by a zero, and one more zero at the end.
    g_script.answer = TRUE;
    g_script.chosen = std::u16string(u"/home/me/사진\0a.jpg\0b 2.png\0\0", 27);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    std::u16string path;
    ASSERT_TRUE(dialog.GetFirstPathName(path));
    EXPECT_EQ(path, u"/home/me/사진/a.jpg");
    ASSERT_TRUE(dialog.GetNextPathName(path));
    EXPECT_EQ(path, u"/home/me/사진/b 2.png");
    EXPECT_FALSE(dialog.GetNextPathName(path));
    EXPECT_EQ(path, u"/home/me/사진/b 2.png"); // untouched when nothing more came
    // Starting again gives the first once more.
    ASSERT_TRUE(dialog.GetFirstPathName(path));
    EXPECT_EQ(path, u"/home/me/사진/a.jpg");

    // One name alone is already the full path.
    CMultiFileDialog one;
    g_script.chosen = std::u16string(u"/tmp/x.jpg\0\0", 12);
    ASSERT_EQ(one.DoModal(FakeWindow(0x10)), IDOK);
    ASSERT_TRUE(one.GetFirstPathName(path));
    EXPECT_EQ(path, u"/tmp/x.jpg");
    EXPECT_FALSE(one.GetNextPathName(path));

    // Nothing chosen: no first name.
    CMultiFileDialog none;
    g_script.answer = FALSE;
    EXPECT_EQ(none.DoModal(FakeWindow(0x10)), IDCANCEL);
    EXPECT_FALSE(none.GetFirstPathName(path));
}

TEST_F(AtlFileDialogs, TheMultipleChoiceBufferHoldsThirtyTwoThousandCharacters)
{
    CMultiFileDialog dialog(nullptr, nullptr, OFN_HIDEREADONLY, nullptr, FakeWindow(0x10));
    ASSERT_EQ(dialog.m_ofn.nMaxFile, 32768u);
    // A folder and names filling the buffer to its last character, the closing zeros included.
    std::u16string names = u"/f";
    names += u'\0';
    while (names.size() < 32768 - 12)
        names += u"n.jpg" + std::u16string(1, u'\0');
    names.resize(32766, u'x');
    names += std::u16string(2, u'\0');
    std::copy(names.begin(), names.end(), dialog.m_ofn.lpstrFile);
    std::u16string path;
    int count = 0;
    for (bool more = dialog.GetFirstPathName(path); more; more = dialog.GetNextPathName(path))
        ++count;
    EXPECT_GT(count, 5000);
}

TEST_F(AtlFileDialogs, TheFolderBrowserAnswersWithAFileSystemFolderOnly)
{
    struct Case {
        const char* name;
        UINT flags;
        bool chosen; // the browser gives a folder
        BOOL fileSystem; // the folder has a path
        INT_PTR answer;
        const char16_t* path;
    } cases[] = {
        { "cancelled", BIF_RETURNONLYFSDIRS, false, TRUE, IDCANCEL, u"" },
        { "cancelled, any folder", 0, false, TRUE, IDCANCEL, u"" },
        { "a folder", BIF_RETURNONLYFSDIRS, true, TRUE, IDOK, u"/home/me/사진" },
        { "not in the file system", BIF_RETURNONLYFSDIRS, true, FALSE, IDCANCEL, u"" },
        { "any folder, no path", 0, true, FALSE, IDOK, u"" },
        { "any folder with a path", 0, true, TRUE, IDOK, u"/home/me/사진" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_script = {};
        g_script.folder = c.chosen ? &g_folderItem : nullptr;
        g_script.fileSystemFolder = c.fileSystem;
        {
            CFolderDialog dialog(nullptr, u"폴더", c.flags);
            EXPECT_EQ(dialog.DoModal(FakeWindow(0x10)), c.answer);
            EXPECT_EQ(dialog.m_bi.hwndOwner, FakeWindow(0x10));
            EXPECT_EQ(std::u16string(dialog.GetFolderPath()), c.path);
            EXPECT_EQ(dialog.GetSelectedItem(), g_script.folder);
        }
        EXPECT_EQ(g_script.frees, c.chosen ? 1 : 0); // the chosen list is freed with the dialog
    }
}

namespace {

class CheckingDialog : public CFileDialogImpl<CheckingDialog> {
public:
    using CFileDialogImpl<CheckingDialog>::CFileDialogImpl;
    BOOL accept { TRUE };
    int fileOks { 0 };
    int selChanges { 0 };
    BOOL OnFileOK(LPOFNOTIFYW)
    {
        ++fileOks;
        return accept;
    }
    void OnSelChange(LPOFNOTIFYW) { ++selChanges; }
};

INT_PTR QuietDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

} // namespace

// The hook learns its object at WM_INITDIALOG; at CDN_FILEOK it answers TRUE and leaves in
// DWLP_MSGRESULT whether the handler refused the name (nonzero keeps the dialog open).
TEST_F(AtlFileDialogs, TheHookPassesTheHandlersVerdictOnTheChosenName)
{
    const std::vector<WORD> tmpl = user::DialogTemplateBuilder(WS_POPUP, 0, 0, 50, 20).Build();
    HWND child = CreateDialogIndirectParamW(
        nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(tmpl.data()), nullptr, &QuietDialogProc, 0);
    ASSERT_NE(child, nullptr);
    CheckingDialog dialog(TRUE);
    dialog.m_ofn.lCustData = reinterpret_cast<LPARAM>(&dialog);
    EXPECT_EQ(CheckingDialog::HookProc(child, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&dialog.m_ofn)), TRUE);
    EXPECT_EQ(dialog.m_hWnd, child);

    OFNOTIFYW notify {};
    notify.hdr.hwndFrom = child;
    notify.lpOFN = &dialog.m_ofn;
    notify.hdr.code = CDN_SELCHANGE;
    EXPECT_EQ(CheckingDialog::HookProc(child, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify)), FALSE);
    EXPECT_EQ(dialog.selChanges, 1);
    for (BOOL accept : { TRUE, FALSE }) {
        SCOPED_TRACE(accept ? "accepted" : "refused");
        dialog.accept = accept;
        SetWindowLongPtrW(child, DWLP_MSGRESULT, 7);
        notify.hdr.code = CDN_FILEOK;
        EXPECT_EQ(CheckingDialog::HookProc(child, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify)), TRUE);
        EXPECT_EQ(GetWindowLongPtrW(child, DWLP_MSGRESULT), accept ? 0 : 1);
    }
    EXPECT_EQ(dialog.fileOks, 2);
    DestroyWindow(child);
}
