/*
 * Tests the common file, folder and colour dialogs from the outside: simulated mouse and keyboard
 * input drives them, and the results the caller receives are compared. A dialog test queues
 * closures in `steps`, then makes the modal call; the steps run in order while that call is open,
 * each with the window that is up at that moment, be it the dialog or a message box over it. Input
 * made by a step is read after it was sent, so a check on its effect belongs in the next step,
 * while SendMessageW takes effect at once. The last step of a call closes the dialog, and what the
 * steps collected in local variables is checked after the call returns.
 */
#include "CommonDialogs.h"
#include "OwnedDialogTest.h"
#include "atldlgs.h"
#include "commdlg.h"
#include "gdiplus.h"
#include "shell/IconTheme.h"
#include "shlwapi.h"
#include "usertest.h"
#include "usertest_paint.h"
#include "userscreen.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

using glimmora::test::Press;
using glimmora::test::WindowText;

// The types of the test's filter (Record), as nFilterIndex counts them; the type list's rows
// count from 0.
constexpr DWORD kPhotoType = 1;
constexpr DWORD kTextType = 2;
// Turns a filter index into a combo box row: kTextType is 2 and sits in row 1. The type must be at
// least 1, since 0 would wrap round in the unsigned subtraction.
WPARAM TypeRow(DWORD type)
{
    return type - 1;
}

// Sends the text one UTF-16 unit at a time without waiting for it to be read. The focus must be
// set before the call and stay put until the characters have been read.
void Type(const std::u16string& text)
{
    for (char16_t c : text)
        user::test::TypeChar(c);
}

// Reads what was typed now, while the focus is where it was typed: keys belong to the window
// that has the keyboard when they are read.
void TypeNow(const std::u16string& text)
{
    Type(text);
    MSG message;
    // This empties the thread's whole queue, so other waiting messages are handled here too. They
    // are dispatched without the dialog's own key handling, which suits plain characters but not
    // Return or Tab.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Takes a point in the window's client coordinates; the simulated mouse works in screen
// coordinates, hence the conversion.
void ClickAt(HWND hwnd, int x, int y)
{
    POINT p { x, y };
    ClientToScreen(hwnd, &p);
    user::test::MouseMove(p.x, p.y);
    user::test::Click();
}

void ClickItem(HWND dialog, int id)
{
    // GetWindowRect answers in screen coordinates already, so the middle of the control goes to
    // the mouse unchanged.
    RECT r {};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    user::test::MouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    user::test::Click();
}

// Reads the texts through list box messages, in row order. A count of LB_ERR (-1) skips the loop
// and gives an empty result.
std::vector<std::u16string> ListItems(HWND list)
{
    std::vector<std::u16string> out;
    LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        // LB_GETTEXT is not told the size of the buffer, so an item has to fit into 512 characters
        // with its terminator. It is cleared anew for every row.
        WCHAR buffer[512] {};
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        out.push_back(buffer);
    }
    return out;
}

// Clicks the list item with this text (scrolling it into view first).
void ClickListItem(HWND dialog, int listId, const std::u16string& text, bool ctrl = false)
{
    HWND list = GetDlgItem(dialog, listId);
    // The start index -1 makes the search cover the whole list from its first row. The match is on
    // the full text but takes no notice of case.
    LRESULT at
        = SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    // A failed ASSERT returns from this helper, not from the test that called it; the step goes on
    // without a click.
    ASSERT_GE(at, 0) << win32::ToUtf8(text);
    // The scroll has to come before the rectangle is asked for, because it moves the row. Near the
    // end of the list the row need not land at the top, so its place is read back and not assumed.
    SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(at), 0);
    RECT r {};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&r));
    // Control goes down before the click and up after it, so this click adds to the selection and
    // later ones are plain again.
    if (ctrl)
        user::test::Key(VK_CONTROL, true);
    ClickAt(list, r.left + 5, (r.top + r.bottom) / 2);
    if (ctrl)
        user::test::Key(VK_CONTROL, false);
}

void DoubleClickListItem(HWND dialog, int listId, const std::u16string& text)
{
    // The helper's click is the first half. The second follows at the same spot with no mouse move
    // between, so that the two count as a double click.
    ClickListItem(dialog, listId, text);
    user::test::Click();
}

void Touch(const fs::path& path)
{
    // One byte is enough, as these tests go by file names and not by contents. An existing file is
    // cut back to that byte.
    std::ofstream(path) << "x";
}

// Fixture for the dialog tests: a folder "photos" with the subfolders "sub" and "other", one level
// more below "sub", and files for both filter types. "b.JPG" is there to show that patterns ignore
// case.
class CommonDialogs : public glimmora::test::OwnedDialogTest {
protected:
    CommonDialogs()
        : OwnedDialogTest({ 200, 150, 1100, 850 })
    {
    }
    void SetUp() override
    {
        // The base class comes first, since root() below belongs to it.
        OwnedDialogTest::SetUp();
        folder = root() / "photos";
        fs::create_directories(folder / "sub" / "deeper");
        fs::create_directories(folder / "other");
        for (auto name : { "a.jpg", "b.JPG", "c.png", "notes.txt" })
            Touch(folder / name);
        folderText = win32::FromUtf8(folder.string());
    }

    // Fills in an open or save request that starts in the photos folder with the photo type
    // chosen. The result points into `buffer` and `folderText`, so both have to outlive the dialog
    // call. `size` counts characters, not bytes.
    OPENFILENAMEW Record(LPWSTR buffer, DWORD size, DWORD flags)
    {
        OPENFILENAMEW ofn {};
        ofn.lStructSize = sizeof(ofn);
        ofn.hwndOwner = owner;
        // Pairs of label and pattern, each ended by a null, with an empty string closing the list.
        // The three pairs have the indexes 1, 2 and 3.
        ofn.lpstrFilter = u"사진 (*.jpg;*.png)\0*.jpg;*.png\0텍스트 (*.txt)\0*.txt\0모든 파일\0*.*\0\0";
        ofn.nFilterIndex = kPhotoType;
        ofn.lpstrFile = buffer;
        ofn.nMaxFile = size;
        ofn.lpstrInitialDir = folderText.c_str();
        ofn.Flags = flags;
        return ofn;
    }

    fs::path folder;
    // Kept as a member because the records made by Record hold a pointer to its characters.
    std::u16string folderText;
};

} // namespace

TEST_F(CommonDialogs, OpenOneFileByClickAndFilterSwitching)
{
    WCHAR file[MAX_PATH] {};
    WCHAR title[MAX_PATH] {};
    OPENFILENAMEW ofn = Record(file, MAX_PATH, OFN_FILEMUSTEXIST | OFN_EXPLORER);
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = MAX_PATH;
    std::vector<std::u16string> photos, texts, folderShown;
    bool ownerDisabled = false;
    // Starts with a text the dialog would not show, so an empty name field can be told from a step
    // that did not run.
    std::u16string nameShown = u"<unread>";
    steps.push_back([&](HWND dialog) {
        nameShown = WindowText(GetDlgItem(dialog, edt1));
        ownerDisabled = !IsWindowEnabled(owner);
        folderShown.push_back(WindowText(GetDlgItem(dialog, stc1)));
        photos = ListItems(GetDlgItem(dialog, lst1));
        // The second type: only the text file is listed.
        HWND combo = GetDlgItem(dialog, cmb1);
        // CB_SETCURSEL changes the row without telling the parent. The CBN_SELCHANGE that a user's
        // choice would cause is therefore sent by hand, and the list is refilled by the time
        // SendMessageW returns.
        SendMessageW(combo, CB_SETCURSEL, TypeRow(kTextType), 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        texts = ListItems(GetDlgItem(dialog, lst1));
        // Back to the photo type, because the next step clicks "b.JPG" and the returned filter
        // index is checked later.
        SendMessageW(combo, CB_SETCURSEL, TypeRow(kPhotoType), 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    });
    // The click and the check of the name field are separate steps, since the click has not been
    // handled when this closure ends.
    steps.push_back([&](HWND dialog) { ClickListItem(dialog, lst1, u"b.JPG"); });
    steps.push_back([&](HWND dialog) {
        EXPECT_EQ(WindowText(GetDlgItem(dialog, edt1)), u"b.JPG");
        Press(VK_RETURN);
    });
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_TRUE(ownerDisabled);
    EXPECT_EQ(nameShown, u"") << "no name given, none shown";
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(folderShown, std::vector<std::u16string> { folderText });
    // ".." comes first, then the folders, then the files, both by name. Folders stay listed
    // whichever type is chosen, as the text list below shows too.
    EXPECT_EQ(photos, (std::vector<std::u16string> { u"..", u"other", u"sub", u"a.jpg", u"b.JPG", u"c.png" }));
    EXPECT_EQ(texts, (std::vector<std::u16string> { u"..", u"other", u"sub", u"notes.txt" }));
    const std::u16string expected = folderText + u"/b.JPG";
    EXPECT_EQ(std::u16string(file), expected);
    EXPECT_EQ(std::u16string(title), u"b.JPG");
    // With a folder text of 20 characters the slash is at 20, the name "b.JPG" starts at 21 and
    // its extension at 23, past the dot.
    EXPECT_EQ(ofn.nFileOffset, folderText.size() + 1);
    EXPECT_EQ(ofn.nFileExtension, folderText.size() + 3);
    EXPECT_EQ(ofn.nFilterIndex, kPhotoType);
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    // Cancel: FALSE without an error; typing into a subfolder by double click, then a name.
    steps.push_back([](HWND) { Press(VK_ESCAPE); });
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    Touch(folder / "sub" / "inner.png");
    // The buffer still holds the path from the first call and would go in as the starting name, so
    // it is emptied to start from the initial folder again.
    file[0] = 0;
    steps.push_back([&](HWND dialog) { DoubleClickListItem(dialog, lst1, u"sub"); });
    steps.push_back([&](HWND dialog) {
        EXPECT_EQ(
            ListItems(GetDlgItem(dialog, lst1)), (std::vector<std::u16string> { u"..", u"deeper", u"inner.png" }));
        // The double click went to the list, so the keyboard has to be moved to the name field
        // before typing.
        SetFocus(GetDlgItem(dialog, edt1));
        Type(u"inner.png");
        Press(VK_RETURN);
    });
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    // The typed name is taken relative to the folder now shown, "sub", and not to the one the
    // dialog started in.
    EXPECT_EQ(std::u16string(file), folderText + u"/sub/inner.png");
}

TEST_F(CommonDialogs, OpenSeveralFilesAndTheBufferRule)
{
    WCHAR file[MAX_PATH] {};
    OPENFILENAMEW ofn = Record(file, MAX_PATH, OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST);
    steps.push_back([&](HWND dialog) { ClickListItem(dialog, lst1, u"a.jpg"); });
    // The Control click keeps "a.jpg" selected; a plain click would leave "c.png" alone.
    steps.push_back([&](HWND dialog) { ClickListItem(dialog, lst1, u"c.png", true); });
    steps.push_back([&](HWND dialog) {
        // With several names each one is put in quotes, so that a name with blanks stays in one
        // piece.
        EXPECT_EQ(WindowText(GetDlgItem(dialog, edt1)), u"\"a.jpg\" \"c.png\"");
        ClickItem(dialog, IDOK);
    });
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    // The several-file form is the folder, then the bare names, each ended by a null, with one
    // more null at the end. The nulls are appended as characters because a string literal would
    // stop at the first.
    std::u16string expected = folderText + u'\0' + u"a.jpg" + u'\0' + u"c.png" + u'\0' + u'\0';
    // The length is passed on purpose: built from the pointer alone, the string would end after
    // the folder.
    EXPECT_EQ(std::u16string(file, expected.size()), expected);
    // The first name follows the null behind the folder, at the same offset it would have behind a
    // slash.
    EXPECT_EQ(ofn.nFileOffset, folderText.size() + 1);

    // One file in the multi-select form: its full path, then two terminators.
    steps.push_back([&](HWND dialog) { ClickListItem(dialog, lst1, u"a.jpg"); });
    steps.push_back([](HWND) { Press(VK_RETURN); });
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(std::u16string(file), folderText + u"/a.jpg");
    // "/a.jpg" has 6 characters, so the first terminator is at size + 6 and the second at size +
    // 7.
    EXPECT_EQ(file[folderText.size() + 6 + 1], u'\0');

    // Too small a buffer: FALSE, FNERR_BUFFERTOOSMALL and the size needed in the first word.
    WCHAR small[8] {};
    ofn = Record(small, 8, OFN_EXPLORER);
    steps.push_back([&](HWND dialog) { ClickListItem(dialog, lst1, u"a.jpg"); });
    steps.push_back([](HWND) { Press(VK_RETURN); });
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    // The size needed is the folder plus 6 characters for "/a.jpg" plus the terminator: a folder
    // text of 20 characters gives 27.
    EXPECT_EQ(static_cast<size_t>(small[0]), folderText.size() + 7);
}

TEST_F(CommonDialogs, OpenRefusesAMissingFileWithAMessage)
{
    WCHAR file[MAX_PATH] {};
    OPENFILENAMEW ofn = Record(file, MAX_PATH, OFN_EXPLORER | OFN_FILEMUSTEXIST);
    std::u16string boxText;
    // Types without setting the focus, so this step also relies on the name field having the
    // keyboard when the dialog opens.
    steps.push_back([](HWND) {
        Type(u"없는.jpg");
        Press(VK_RETURN);
    });
    steps.push_back([&](HWND box) {
        // 0xFFFF is the id of the message box's text control, -1 cut to 16 bits.
        boxText = WindowText(GetDlgItem(box, 0xFFFF));
        Press(VK_RETURN); // the message box
    });
    // With the box dismissed, the same call goes on and this step gets the file dialog again. The
    // visible window shows that the refusal did not close it.
    steps.push_back([](HWND dialog) {
        EXPECT_TRUE(IsWindowVisible(dialog));
        SetDlgItemTextW(dialog, edt1, u"c.png");
        Press(VK_RETURN);
    });
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    // Looks just for the name inside the message, so the wording around it may change without
    // breaking this test.
    EXPECT_NE(boxText.find(u"없는.jpg"), std::u16string::npos);
    EXPECT_EQ(std::u16string(file), folderText + u"/c.png");
}

TEST_F(CommonDialogs, SaveAddsTheDefaultExtensionAndAsksBeforeReplacing)
{
    // The buffer works both ways: its text goes in as the suggested name and the chosen path comes
    // back in it.
    WCHAR file[MAX_PATH] = u"새 사진";
    OPENFILENAMEW ofn = Record(file, MAX_PATH, OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);
    ofn.lpstrDefExt = u"jpg";
    std::u16string initialName;
    steps.push_back([&](HWND dialog) {
        initialName = WindowText(GetDlgItem(dialog, edt1));
        Press(VK_RETURN);
    });
    ASSERT_TRUE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(initialName, u"새 사진");
    // The name has no extension, so "jpg" is added behind a dot. No such file exists, so the
    // overwrite question does not come up, and the extension equals the default, which leaves the
    // flag below clear.
    EXPECT_EQ(std::u16string(file), folderText + u"/새 사진.jpg");
    EXPECT_FALSE(ofn.Flags & OFN_EXTENSIONDIFFERENT);

    // An existing name asks; "아니요" keeps the dialog open, "예" takes the name.
    int boxes = 0;
    std::vector<std::u16string> captions;
    steps.push_back([](HWND dialog) {
        // "a" becomes "a.jpg" through the default extension, and that file exists. The question is
        // therefore asked about the completed name, not the typed one.
        SetDlgItemTextW(dialog, edt1, u"a");
        Press(VK_RETURN);
    });
    steps.push_back([&](HWND box) {
        ++boxes;
        captions = { WindowText(GetDlgItem(box, IDYES)), WindowText(GetDlgItem(box, IDNO)) };
        ClickItem(box, IDNO);
    });
    // After "no" the dialog is still up and takes another name. "c.png" exists as well, so a
    // second question follows.
    steps.push_back([](HWND dialog) {
        SetDlgItemTextW(dialog, edt1, u"c.png");
        Press(VK_RETURN);
    });
    steps.push_back([&](HWND box) {
        ++boxes;
        ClickItem(box, IDYES);
    });
    ASSERT_TRUE(GetSaveFileNameW(&ofn));
    // Counting the boxes shows that both names were asked about.
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(captions, (std::vector<std::u16string> { u"예", u"아니요" }));
    EXPECT_EQ(std::u16string(file), folderText + u"/c.png");
    // The chosen "png" is not the default "jpg", which is what this flag reports to the caller.
    EXPECT_TRUE(ofn.Flags & OFN_EXTENSIONDIFFERENT);

    // Without the prompt flag an existing name is taken at once.
    ofn.Flags = OFN_EXPLORER;
    // A single step answers the whole call, as there is no question to reply to here.
    steps.push_back([](HWND dialog) {
        SetDlgItemTextW(dialog, edt1, u"a.jpg");
        Press(VK_RETURN);
    });
    ASSERT_TRUE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(std::u16string(file), folderText + u"/a.jpg");
}

namespace {

// What HookProc saw during one dialog, for the test to check after the call.
struct HookSeen {
    bool initDialog { false };
    LPARAM custData { 0 };
    std::vector<UINT> notices;
    HWND parent { nullptr };
    RECT dialogRect {};
};
// The hook is a plain function that cannot capture the test's variables, so its findings go
// through this global. The test resets it before opening the dialog.
HookSeen g_hook;

// Records the start message and the codes of all notifications in order. It returns 0 for every
// message, which leaves the dialog's own handling in force.
UINT_PTR HookProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        g_hook.initDialog = true;
        // At the start lParam is the caller's own record, which is how custom data reaches the
        // hook.
        g_hook.custData = reinterpret_cast<LPOPENFILENAMEW>(lParam)->lCustData;
    } else if (message == WM_NOTIFY) {
        auto* n = reinterpret_cast<LPOFNOTIFYW>(lParam);
        g_hook.notices.push_back(n->hdr.code);
        if (n->hdr.code == CDN_INITDONE) {
            // The hook is given a child window inside the dialog, not the dialog itself. Its
            // parent must be the window the notification names as its sender.
            g_hook.parent = GetParent(hwnd);
            EXPECT_EQ(n->hdr.hwndFrom, g_hook.parent);
        }
    }
    return 0;
}

// Centres itself once the dialog is ready. The base class takes this class as its template
// argument and so reaches OnInitDone without a virtual call.
class CenteredFileDialog : public CMultiFileDialogImpl<CenteredFileDialog> {
public:
    using CMultiFileDialogImpl<CenteredFileDialog>::CMultiFileDialogImpl;
    // The file dialog's real window is asked for, because the object's own window is the child
    // made for the hook.
    void OnInitDone(LPOFNOTIFYW) { CentreOnOwner(GetFileDialogWindow()); }
    static void CentreOnOwner(HWND dialog)
    {
        CWindow w(dialog);
        // The owner is passed explicitly, so the dialog is centred on the window it was opened
        // for.
        w.CenterWindow(::GetWindow(dialog, GW_OWNER));
    }
};

} // namespace

TEST_F(CommonDialogs, ExplorerHookGetsInitDialogAndInitDoneAndCanCentre)
{
    WCHAR file[MAX_PATH] {};
    OPENFILENAMEW ofn = Record(file, MAX_PATH, OFN_EXPLORER | OFN_ENABLEHOOK);
    ofn.lpfnHook = HookProc;
    ofn.lCustData = 1234;
    g_hook = {};
    HWND seenDialog = nullptr;
    steps.push_back([&](HWND dialog) {
        seenDialog = dialog;
        // Moving to another folder gives the hook a folder change to report.
        DoubleClickListItem(dialog, lst1, u"other");
    });
    steps.push_back([](HWND) { Press(VK_ESCAPE); });
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_TRUE(g_hook.initDialog);
    EXPECT_EQ(g_hook.custData, 1234);
    // The parent seen by the hook is the same window the steps are handed.
    EXPECT_EQ(g_hook.parent, seenDialog);
    ASSERT_FALSE(g_hook.notices.empty());
    EXPECT_EQ(g_hook.notices.front(), CDN_INITDONE);
    // Searched for anywhere after the first notice, since others may come in between.
    EXPECT_NE(std::find(g_hook.notices.begin(), g_hook.notices.end(), CDN_FOLDERCHANGE), g_hook.notices.end());

    // The WTL class centres the file dialog on its owner, also for a window that is not the
    // main one; a single file comes back as one full path.
    HWND second = CreateWindowExW(0, u"DialogTestOwner", u"second", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 60, 400, 300,
        nullptr, nullptr, nullptr, nullptr);
    CenteredFileDialog dialog(nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, u"사진\0*.jpg\0\0");
    // The initial folder is not a constructor argument, so it is set in the record between
    // construction and DoModal.
    dialog.m_ofn.lpstrInitialDir = folderText.c_str();
    RECT shown {};
    steps.push_back([&](HWND d) {
        // The position is read in the first step, after the centring done at the start and before
        // any input.
        GetWindowRect(d, &shown);
        ClickListItem(d, lst1, u"a.jpg");
    });
    steps.push_back([](HWND) { Press(VK_RETURN); });
    ASSERT_EQ(dialog.DoModal(second), IDOK);
    RECT ownerRect {};
    GetWindowRect(second, &ownerRect);
    // The midpoints are halved as integers, so one pixel of difference is allowed.
    EXPECT_NEAR((shown.left + shown.right) / 2, (ownerRect.left + ownerRect.right) / 2, 1);
    EXPECT_NEAR((shown.top + shown.bottom) / 2, (ownerRect.top + ownerRect.bottom) / 2, 1);
    std::u16string path;
    ASSERT_TRUE(dialog.GetFirstPathName(path));
    EXPECT_EQ(path, folderText + u"/a.jpg");
    EXPECT_FALSE(dialog.GetNextPathName(path));

    // Several files: each as a full path, then no more.
    CenteredFileDialog multi(nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, u"사진\0*.jpg;*.png\0\0");
    multi.m_ofn.lpstrInitialDir = folderText.c_str();
    steps.push_back([](HWND d) {
        // Quoted names typed into the field count as a selection of several files.
        SetDlgItemTextW(d, edt1, u"\"c.png\" \"a.jpg\"");
        Press(VK_RETURN);
    });
    ASSERT_EQ(multi.DoModal(second), IDOK);
    std::vector<std::u16string> paths;
    for (bool more = multi.GetFirstPathName(path); more; more = multi.GetNextPathName(path))
        paths.push_back(path);
    // The paths come back in the order typed, "c.png" first, not in the order of the list.
    EXPECT_EQ(paths, (std::vector<std::u16string> { folderText + u"/c.png", folderText + u"/a.jpg" }));
    DestroyWindow(second);
}

namespace {

// Travels with the browse call through its lParam: `preselect` goes in, the other members come
// back. No global is needed here.
struct BrowseSeen {
    std::u16string preselect;
    bool initialized { false };
    std::vector<std::u16string> changes;
};

// Asks for the starting folder once the dialog reports that it is ready, and collects the path of
// each selection change.
int BrowseCallback(HWND hwnd, UINT message, LPARAM lParam, LPARAM data)
{
    auto* seen = reinterpret_cast<BrowseSeen*>(data);
    if (message == BFFM_INITIALIZED) {
        seen->initialized = true;
        // TRUE says that lParam is a path string; FALSE would mean an item id list.
        SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(seen->preselect.c_str()));
    } else if (message == BFFM_SELCHANGED) {
        WCHAR path[MAX_PATH] {};
        // The change arrives as an item id list, which is turned into a path so that the test can
        // compare text.
        SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(lParam), path);
        seen->changes.push_back(path);
    }
    return 0;
}

} // namespace

// With a status line the template puts title, status and list one under the other (dialog
// units turned into pixels by the dialog's font); the status line shows the text it is sent.
TEST_F(CommonDialogs, FolderBrowserStatusLineSitsBetweenTitleAndList)
{
    BROWSEINFOW bi {};
    bi.hwndOwner = owner;
    bi.lpszTitle = u"폴더";
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
    struct Case {
        int id;
        RECT units; // left, top, right, bottom
    };
    const Case cases[] = {
        { IDC_BROWSE_TITLE, { 7, 7, 223, 25 } },
        { IDC_BROWSE_STATUS, { 7, 27, 223, 36 } },
        { IDC_BROWSE_LIST, { 7, 38, 223, 188 } },
    };
    steps.push_back([&](HWND dialog) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            HWND item = GetDlgItem(dialog, c.id);
            ASSERT_TRUE(item);
            RECT expected = c.units;
            // Dialog units depend on the dialog's font, so the expected rectangle is converted by
            // the very dialog under test, not by fixed factors.
            MapDialogRect(dialog, &expected);
            RECT actual {};
            GetWindowRect(item, &actual);
            // A RECT is two points, so the count of 2 converts both corners from the screen to the
            // dialog's client area.
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
            EXPECT_EQ(actual.left, expected.left);
            EXPECT_EQ(actual.top, expected.top);
            EXPECT_EQ(actual.right, expected.right);
            EXPECT_EQ(actual.bottom, expected.bottom);
        }
        // This message is sent, not queued, so the new text can be read on the next line without
        // another step.
        SendMessageW(dialog, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(u"찾는 중"));
        EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_BROWSE_STATUS)), u"찾는 중");
        Press(VK_ESCAPE);
    });
    EXPECT_EQ(SHBrowseForFolderW(&bi), nullptr);
}

TEST_F(CommonDialogs, FolderBrowserPreselectsAndChoosesASubfolder)
{
    BrowseSeen seen;
    // Naming a folder one level down makes the dialog open on its parent, with "sub" as the
    // selected row.
    seen.preselect = folderText + u"/sub";
    WCHAR name[MAX_PATH] {};
    BROWSEINFOW bi {};
    bi.hwndOwner = owner;
    bi.pszDisplayName = name;
    bi.lpszTitle = u"폴더를 고르십시오";
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    bi.lpfn = BrowseCallback;
    bi.lParam = reinterpret_cast<LPARAM>(&seen);
    std::vector<std::u16string> items;
    LRESULT selected = -1;
    steps.push_back([&](HWND dialog) {
        HWND list = GetDlgItem(dialog, IDC_BROWSE_LIST);
        items = ListItems(list);
        selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
        EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_BROWSE_TITLE)), u"폴더를 고르십시오");
        // The status line and the OK button are told apart.
        const std::u16string ok = WindowText(GetDlgItem(dialog, IDOK));
        // Setting the status text must leave the button alone, even though this dialog was asked
        // for without a status line.
        SendMessageW(dialog, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(u"찾는 중"));
        EXPECT_EQ(WindowText(GetDlgItem(dialog, IDOK)), ok);
        SendMessageW(dialog, BFFM_SETOKTEXT, 0, reinterpret_cast<LPARAM>(u"고르기"));
        EXPECT_EQ(WindowText(GetDlgItem(dialog, IDOK)), u"고르기");
        // The double click goes into "sub", so that the next step finds "deeper" in the list.
        DoubleClickListItem(dialog, IDC_BROWSE_LIST, u"sub");
    });
    steps.push_back([&](HWND dialog) { ClickListItem(dialog, IDC_BROWSE_LIST, u"deeper"); });
    // The same folder again is no change.
    steps.push_back([&](HWND dialog) { ClickListItem(dialog, IDC_BROWSE_LIST, u"deeper"); });
    steps.push_back([](HWND) { Press(VK_RETURN); });
    LPITEMIDLIST chosen = SHBrowseForFolderW(&bi);
    ASSERT_NE(chosen, nullptr);
    WCHAR path[MAX_PATH] {};
    ASSERT_TRUE(SHGetPathFromIDListW(chosen, path));
    // The id list belongs to the caller and is freed once its path has been read.
    ILFree(chosen);
    EXPECT_EQ(std::u16string(path), folderText + u"/sub/deeper");
    EXPECT_EQ(std::u16string(name), u"deeper");
    EXPECT_TRUE(seen.initialized);
    // The preselection shows the parent's folders with "sub" selected.
    EXPECT_EQ(items, (std::vector<std::u16string> { u"..", u"other", u"sub" }));
    EXPECT_EQ(selected, 2);
    // Opening "sub" and clicking "deeper" make at least two changes. The exact number is left open
    // because the preselection may report one of its own.
    ASSERT_GE(seen.changes.size(), 2u);
    EXPECT_EQ(seen.changes.back(), folderText + u"/sub/deeper");
    // No two neighbours are equal, so the repeated click on "deeper" was not reported. Coming back
    // to a folder later would still be allowed.
    EXPECT_EQ(std::adjacent_find(seen.changes.begin(), seen.changes.end()), seen.changes.end());
    EXPECT_NE(std::find(seen.changes.begin(), seen.changes.end(), folderText + u"/sub"), seen.changes.end());

    // Cancel gives nothing.
    steps.push_back([](HWND) { Press(VK_ESCAPE); });
    EXPECT_EQ(SHBrowseForFolderW(&bi), nullptr);

    // WTL's folder dialog: initial folder selected and expanded, the name field typed into.
    CFolderDialog dialog(owner, nullptr, BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE);
    dialog.SetInitialFolder(folderText.c_str());
    std::vector<std::u16string> shown;
    steps.push_back([&](HWND d) {
        // Given as the initial folder of this class, the photos folder is opened and its children
        // are listed. The preselection above showed the selected folder's siblings instead.
        shown = ListItems(GetDlgItem(d, IDC_BROWSE_LIST));
        EXPECT_EQ(WindowText(GetDlgItem(d, IDC_BROWSE_EDIT)), u"photos");
        // The typed name counts from the folder shown, so "other" ends up as photos/other.
        SetDlgItemTextW(d, IDC_BROWSE_EDIT, u"other");
        Press(VK_RETURN);
    });
    ASSERT_EQ(dialog.DoModal(owner), IDOK);
    EXPECT_EQ(shown, (std::vector<std::u16string> { u"..", u"other", u"sub" }));
    EXPECT_EQ(std::u16string(dialog.GetFolderPath()), folderText + u"/other");
}

TEST_F(CommonDialogs, ColourDialogReturnsAColourAndKeepsCustomColours)
{
    COLORREF custom[16];
    // All white to begin with, so a slot the dialog did not write can be recognised.
    std::fill(std::begin(custom), std::end(custom), RGB(255, 255, 255));
    CHOOSECOLORW cc {};
    cc.lStructSize = sizeof(cc);
    cc.hwndOwner = owner;
    cc.rgbResult = RGB(10, 20, 30);
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    cc.lpCustColors = custom;
    std::vector<UINT> initial;
    steps.push_back([&](HWND dialog) {
        initial = { GetDlgItemInt(dialog, COLOR_RED, nullptr, FALSE),
            GetDlgItemInt(dialog, COLOR_GREEN, nullptr, FALSE), GetDlgItemInt(dialog, COLOR_BLUE, nullptr, FALSE) };
        ClickItem(dialog, COLOR_BOX1 + 10); // red
    });
    // The current colour goes into the next custom slot: red into slot 0 here, and the orange made
    // in the next step into slot 1.
    steps.push_back([](HWND dialog) { ClickItem(dialog, COLOR_ADD); });
    steps.push_back([](HWND dialog) {
        HWND green = GetDlgItem(dialog, COLOR_GREEN);
        SetFocus(green);
        // Selects the whole field, so the typed 128 replaces the old number and is not added to
        // it. Red stays at 255 and blue at 0, which makes RGB(255, 128, 0).
        SendMessageW(green, EM_SETSEL, 0, -1);
        Type(u"128");
    });
    steps.push_back([](HWND dialog) { ClickItem(dialog, COLOR_ADD); });
    steps.push_back([](HWND dialog) { ClickItem(dialog, IDOK); });
    ASSERT_TRUE(ChooseColorW(&cc));
    EXPECT_EQ(initial, (std::vector<UINT> { 10, 20, 30 }));
    EXPECT_EQ(cc.rgbResult, RGB(255, 128, 0));
    EXPECT_EQ(custom[0], RGB(255, 0, 0));
    EXPECT_EQ(custom[1], RGB(255, 128, 0));
    // Two colours were added, so the third slot still has its white.
    EXPECT_EQ(custom[2], RGB(255, 255, 255));

    // Without an array of its own the caller gets the process's last custom colours; a
    // custom swatch picks its colour. Cancel changes nothing.
    cc.lpCustColors = nullptr;
    // With CC_RGBINIT gone, rgbResult is not used as the starting colour. The result has to come
    // from the click on the second custom swatch.
    cc.Flags = 0;
    steps.push_back([](HWND dialog) { ClickItem(dialog, COLOR_CUSTOM1 + 1); });
    steps.push_back([](HWND dialog) { ClickItem(dialog, IDOK); });
    ASSERT_TRUE(ChooseColorW(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(255, 128, 0));
    steps.push_back([](HWND dialog) {
        // Swatch 14, counted from 0, is blue. Escape throws the choice away, so the orange result
        // of the previous call remains.
        ClickItem(dialog, COLOR_BOX1 + 14);
        Press(VK_ESCAPE);
    });
    EXPECT_FALSE(ChooseColorW(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(255, 128, 0));
}

// Each basic swatch picks its colour, in the template's order (two rows of eight).
TEST_F(CommonDialogs, ColourBasicSwatchesPickTheirColours)
{
    // The index in this table is the offset from COLOR_BOX1: 10 is red, the third colour of the
    // second row.
    const COLORREF basic[] = {
        RGB(0, 0, 0), RGB(128, 128, 128), RGB(128, 0, 0), RGB(128, 128, 0),
        RGB(0, 128, 0), RGB(0, 128, 128), RGB(0, 0, 128), RGB(128, 0, 128),
        RGB(255, 255, 255), RGB(192, 192, 192), RGB(255, 0, 0), RGB(255, 255, 0),
        RGB(0, 255, 0), RGB(0, 255, 255), RGB(0, 0, 255), RGB(255, 0, 255),
    };
    CHOOSECOLORW cc {};
    cc.lStructSize = sizeof(cc);
    cc.hwndOwner = owner;
    cc.Flags = CC_FULLOPEN;
    std::vector<COLORREF> picked;
    // Puts the current colour together from the three number fields, which the full form requested
    // above contains.
    auto shown = [](HWND dialog) {
        return RGB(GetDlgItemInt(dialog, COLOR_RED, nullptr, FALSE), GetDlgItemInt(dialog, COLOR_GREEN, nullptr, FALSE),
            GetDlgItemInt(dialog, COLOR_BLUE, nullptr, FALSE));
    };
    steps.push_back([](HWND dialog) { ClickItem(dialog, COLOR_BOX1); });
    // Each of these steps first reads the colour of the swatch clicked in the step before, then
    // clicks its own. One click before the loop and one reading after it make 16 of both. `i` is
    // captured by value because the steps run after the loop has ended.
    for (int i = 1; i < 16; ++i)
        steps.push_back([&, i](HWND dialog) {
            picked.push_back(shown(dialog));
            ClickItem(dialog, COLOR_BOX1 + i);
        });
    steps.push_back([&](HWND dialog) {
        picked.push_back(shown(dialog));
        ClickItem(dialog, IDOK);
    });
    ASSERT_TRUE(ChooseColorW(&cc));
    EXPECT_EQ(picked, std::vector<COLORREF>(std::begin(basic), std::end(basic)));
    EXPECT_EQ(cc.rgbResult, RGB(255, 0, 255));
}

// The caller's hook sees the dialog's start with its CHOOSECOLOR, and a message it answers is
// not handled again; without CC_ENABLEHOOK the hook is never called.
struct ColourHookSeen {
    LPARAM initParam { 0 };
    int calls { 0 };
};
// Reset before each dialog, so that the counts of one call do not run into the next.
ColourHookSeen g_colourHook;

UINT_PTR ColourHook(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Counts before looking at the message, so a single call of any kind would show in the second
    // half of the test.
    ++g_colourHook.calls;
    if (message == WM_INITDIALOG)
        g_colourHook.initParam = lParam;
    // Takes the click on the red swatch for itself.
    return message == WM_COMMAND && LOWORD(wParam) == COLOR_BOX1 + 10;
}

TEST_F(CommonDialogs, ColourHookSeesTheStartAndTakesTheMessagesItAnswers)
{
    CHOOSECOLORW cc {};
    cc.lStructSize = sizeof(cc);
    cc.hwndOwner = owner;
    cc.rgbResult = RGB(10, 20, 30);
    cc.Flags = CC_RGBINIT | CC_ENABLEHOOK;
    cc.lpfnHook = ColourHook;
    g_colourHook = {};
    // The hook answers this click with a non-zero value, so the dialog does not pick red and OK
    // returns the starting colour.
    steps.push_back([](HWND dialog) { ClickItem(dialog, COLOR_BOX1 + 10); });
    steps.push_back([](HWND dialog) { ClickItem(dialog, IDOK); });
    ASSERT_TRUE(ChooseColorW(&cc));
    EXPECT_EQ(g_colourHook.initParam, reinterpret_cast<LPARAM>(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(10, 20, 30));

    // The same hook without the flag: the click picks red and the hook never runs.
    cc.Flags = CC_RGBINIT;
    g_colourHook = {};
    steps.push_back([](HWND dialog) { ClickItem(dialog, COLOR_BOX1 + 10); });
    steps.push_back([](HWND dialog) { ClickItem(dialog, IDOK); });
    ASSERT_TRUE(ChooseColorW(&cc));
    EXPECT_EQ(g_colourHook.calls, 0);
    EXPECT_EQ(cc.rgbResult, RGB(255, 0, 0));
}

// The full form's spectrum and luminance bar: picks at their edges give the ends of the scales,
// the hue and saturation survive a trip through black, and typed hue fields set the colour.
TEST_F(CommonDialogs, ColourSpectrumAndLuminanceBarPickHueSaturationAndLuminance)
{
    CHOOSECOLORW cc {};
    cc.lStructSize = sizeof(cc);
    cc.hwndOwner = owner;
    cc.rgbResult = RGB(255, 0, 0);
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    // The order here is the order of the indexes used below: hue, saturation, luminance, red,
    // green, blue. Hue runs from 0 to 239, the other two of the first three from 0 to 240.
    auto fields = [](HWND dialog) {
        std::vector<UINT> v;
        for (int id : { COLOR_HUE, COLOR_SAT, COLOR_LUM, COLOR_RED, COLOR_GREEN, COLOR_BLUE })
            v.push_back(GetDlgItemInt(dialog, id, nullptr, FALSE));
        return v;
    };
    // Gives a control's place in the dialog's client coordinates, as both ClickAt and SurfacePixel
    // are called with the dialog itself.
    auto clientRect = [](HWND dialog, int id) {
        RECT r {};
        GetWindowRect(GetDlgItem(dialog, id), &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    std::vector<std::vector<UINT>> seen;
    std::vector<uint32_t> pixels;
    const std::string png = (tempDir() / "colour-dialog.png").string();
    steps.push_back([&](HWND dialog) {
        seen.push_back(fields(dialog));
        // Outstanding painting has to be finished before pixels are read.
        user::test::PaintPending();
        const RECT s = clientRect(dialog, COLOR_RAINBOW);
        // Top row: full saturation at half luminance; left is red, a third across is green.
        pixels = { user::test::SurfacePixel(dialog, s.left, s.top),
            user::test::SurfacePixel(dialog, s.left + (s.right - s.left - 1) / 3, s.top),
            user::test::SurfacePixel(dialog, s.left + 1, s.bottom - 1) };
        user::WriteWindowPng(dialog, png);
        const RECT l = clientRect(dialog, COLOR_LUMSCROLL);
        ClickAt(dialog, l.left + 2, l.bottom - 1); // the bottom of the bar: black
    });
    steps.push_back([&](HWND dialog) {
        seen.push_back(fields(dialog));
        const RECT l = clientRect(dialog, COLOR_LUMSCROLL);
        // Half way up the bar brings the luminance back. The colour that appears shows whether hue
        // and saturation outlived the black.
        ClickAt(dialog, l.left + 2, (l.top + l.bottom) / 2);
    });
    steps.push_back([&](HWND dialog) {
        seen.push_back(fields(dialog));
        const RECT s = clientRect(dialog, COLOR_RAINBOW);
        // The far corner of the spectrum, one pixel inside because right and bottom are exclusive.
        ClickAt(dialog, s.right - 1, s.bottom - 1); // the last hue, no saturation
    });
    steps.push_back([&](HWND dialog) {
        seen.push_back(fields(dialog));
        HWND sat = GetDlgItem(dialog, COLOR_SAT);
        SetFocus(sat);
        SendMessageW(sat, EM_SETSEL, 0, -1);
        // The focus moves to the hue field a few lines on. Characters still waiting then would
        // land there, so these are read at once.
        TypeNow(u"240");
        HWND hue = GetDlgItem(dialog, COLOR_HUE);
        SetFocus(hue);
        SendMessageW(hue, EM_SETSEL, 0, -1);
        // Nothing moves the focus after this, so the plain form is enough and the next step sees
        // the result.
        Type(u"80");
    });
    steps.push_back([&](HWND dialog) {
        seen.push_back(fields(dialog));
        ClickItem(dialog, IDOK);
    });
    ASSERT_TRUE(ChooseColorW(&cc));
    ASSERT_EQ(seen.size(), 5u);
    // Pure red: hue 0, full saturation 240 and luminance 120, half of the scale.
    EXPECT_EQ(seen[0], (std::vector<UINT> { 0, 240, 120, 255, 0, 0 }));
    EXPECT_EQ(seen[1], (std::vector<UINT> { 0, 240, 0, 0, 0, 0 })) << "black keeps the hue and saturation";
    // The bar's middle row: a luminance near half, still red.
    EXPECT_EQ(seen[2][0], 0u);
    EXPECT_EQ(seen[2][1], 240u);
    // A click lands on a whole pixel row, so the luminance can miss the exact half by a little. At
    // 118 red is about 251, which is why red is just asked to be above 240.
    EXPECT_NEAR(seen[2][2], 120, 2);
    EXPECT_GT(seen[2][3], 240u);
    EXPECT_EQ(seen[2][4], 0u);
    // The hue scale has 240 steps from 0, so the last column is 239.
    EXPECT_EQ(seen[3][0], 239u);
    EXPECT_EQ(seen[3][1], 0u);
    EXPECT_EQ(seen[3][3], seen[3][4]) << "no saturation is a grey";
    EXPECT_EQ(seen[3][4], seen[3][5]);
    EXPECT_EQ(seen[4][0], 80u);
    EXPECT_EQ(seen[4][1], 240u);
    // The luminance is left over from the earlier clicks and not typed, so its value is taken from
    // the field. The expected colour is then worked out with ColorHLSToRGB, which takes the
    // luminance before the saturation.
    const UINT lum = seen[4][2];
    EXPECT_EQ(cc.rgbResult, ColorHLSToRGB(80, static_cast<WORD>(lum), 240));
    // Hue 80 is a third of 240, which is green: neither red nor blue may remain.
    EXPECT_EQ(GetRValue(cc.rgbResult), 0);
    EXPECT_EQ(GetBValue(cc.rgbResult), 0);
    ASSERT_EQ(pixels.size(), 3u);
    // Pixels are laid out as alpha, red, green, blue from the highest byte down, so this is opaque
    // red.
    EXPECT_EQ(pixels[0], 0xFFFF0000u);
    // The mask keeps alpha and blue: opaque, with no blue at all. Red and green have some leeway,
    // since a third of the width need not fall exactly on a pixel.
    EXPECT_EQ(pixels[1] & 0xFF0000FFu, 0xFF000000u) << std::hex << pixels[1] << ": green a third across";
    EXPECT_LT((pixels[1] >> 16) & 0xFF, 0x10u) << std::hex << pixels[1];
    EXPECT_GT((pixels[1] >> 8) & 0xFF, 0xF0u);
    const uint32_t grey = pixels[2];
    // Equal red and blue are enough to tell a grey from the tinted colours higher up.
    EXPECT_EQ((grey >> 16) & 0xFF, grey & 0xFF) << std::hex << grey << ": no saturation at the bottom";
}

// A theme of our own with one flat colour per icon, so the rows' icons can be told apart.
class FileListIcons : public CommonDialogs {
protected:
    void SetUp() override
    {
        // The photos folder and root() have to be there before the icons are written below root().
        CommonDialogs::SetUp();
        const std::pair<const char*, Gdiplus::Color> icons[] = {
            { "places/folder", Gdiplus::Color(255, 0, 0, 200) },
            { "mimetypes/image-x-generic", Gdiplus::Color(255, 0, 160, 0) },
            { "mimetypes/text-x-generic", Gdiplus::Color(255, 200, 0, 0) },
        };
        const CLSID png = PngEncoder();
        for (const auto& [name, colour] : icons) {
            // Follows the directory layout of an icon theme, such as
            // icons/hicolor/16x16/places/folder.png, so the normal lookup finds the files.
            const fs::path file = root() / "icons" / "hicolor" / "16x16" / (std::string(name) + ".png");
            fs::create_directories(file.parent_path());
            Gdiplus::Bitmap icon(16, 16, Gdiplus::PixelFormat32bppARGB);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    icon.SetPixel(x, y, colour);
            ASSERT_EQ(icon.Save(win32::FromUtf8(file.string()).c_str(), &png), Gdiplus::Ok);
        }
        // Set after all icons have been written. The setting lives outside the fixture, so
        // TearDown has to take it back for the tests that follow.
        shell::SetIconThemeDirectories({ (root() / "icons").string() });
    }
    void TearDown() override
    {
        shell::SetIconThemeDirectories({});
        CommonDialogs::TearDown();
    }
    // Looks up the PNG encoder's id by its MIME type, because GDI+ saves by encoder id and not by
    // file extension.
    static CLSID PngEncoder()
    {
        UINT count = 0, size = 0;
        Gdiplus::GetImageEncodersSize(&count, &size);
        // The size is in bytes and covers more than the array, as the strings the entries point to
        // are stored behind it. The buffer must therefore live until the MIME types have been
        // compared.
        std::vector<uint8_t> buffer(size);
        auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
        Gdiplus::GetImageEncoders(count, size, codecs);
        for (UINT i = 0; i < count; ++i)
            if (std::u16string(codecs[i].MimeType) == u"image/png")
                return codecs[i].Clsid;
        return CLSID {};
    }
};

TEST_F(FileListIcons, RowsShowTheirTypesIconBesideThePlainName)
{
    WCHAR file[MAX_PATH] {};
    OPENFILENAMEW ofn = Record(file, MAX_PATH, OFN_EXPLORER);
    ofn.nFilterIndex = 3; // every file
    std::vector<std::u16string> names;
    std::vector<uint32_t> iconPixels, textPixels;
    const std::string png = (tempDir() / "file-dialog.png").string();
    steps.push_back([&](HWND dialog) {
        HWND list = GetDlgItem(dialog, lst1);
        names = ListItems(list);
        user::test::PaintPending();
        for (int i = 0; i < static_cast<int>(names.size()); ++i) {
            RECT r {};
            SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
            EXPECT_EQ(r.bottom - r.top, 20) << "a row holds its 16-pixel icon with room";
            // The middle of the icon, and the first columns of the name after it.
            iconPixels.push_back(user::test::SurfacePixel(list, r.left + 10, (r.top + r.bottom) / 2));
            // Holds the first pixel that is not white, or 0 while none was found. Any pixel found
            // ends both loops, and one is enough to show that a name was drawn.
            uint32_t ink = 0;
            // Starts at column 22, to the right of the 16-pixel icon, so that the icon's colour is
            // not taken for text.
            for (int x = r.left + 22; x < r.left + 60 && !ink; ++x)
                for (int y = r.top; y < r.bottom && !ink; ++y)
                    if (user::test::SurfacePixel(list, x, y) != 0xFFFFFFFFu)
                        ink = user::test::SurfacePixel(list, x, y);
            textPixels.push_back(ink);
        }
        user::WriteWindowPng(dialog, png);
        Press(VK_ESCAPE);
    });
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    ASSERT_EQ(
        names, (std::vector<std::u16string> { u"..", u"other", u"sub", u"a.jpg", u"b.JPG", u"c.png", u"notes.txt" }));
    // The theme's colours as pixel values, 200 being 0xC8 and 160 being 0xA0. The local `folder`
    // hides the fixture's path of the same name.
    const uint32_t folder = 0xFF0000C8u, image = 0xFF00A000u, text = 0xFFC80000u;
    // The entry ".." has the folder icon too, and "b.JPG" gets the picture icon in spite of its
    // upper case.
    EXPECT_EQ(iconPixels, (std::vector<uint32_t> { folder, folder, folder, image, image, image, text }));
    for (size_t i = 0; i < textPixels.size(); ++i)
        EXPECT_NE(textPixels[i], 0u) << "no name drawn beside row " << i;
}

namespace {

// Filter patterns: separated by ";", spaces before each ignored, no case, "*.*" for all.
TEST(FilterPatterns, NamesMatchTheirTypesList)
{
    // The edge cases: an empty pattern, whether alone or beside a ";", matches nothing; "*.*" also
    // takes a name without a dot; "?" stands for exactly one character, so "ab.jpg" fails where
    // "a.jpg" passes.
    const struct {
        const char16_t* name;
        const char16_t* patterns;
        bool matches;
    } cases[] = {
        { u"a.png", u"*.jpg;*.png", true },
        { u"a.png", u"*.jpg; *.png", true },
        { u"a.png", u"*.jpg;   *.png", true },
        { u"a.PNG", u"*.png", true },
        { u"a.txt", u"*.jpg; *.png", false },
        { u"a.png", u"*.jpg;", false },
        { u"a.png", u";*.png", true },
        { u"a.png", u"", false },
        { u"noext", u"*.*", true },
        { u"ab.jpg", u"?.jpg", false },
        { u"a.jpg", u"?.jpg", true },
    };
    for (const auto& c : cases) {
        // Adds the name and pattern to a failure, since all rows share one EXPECT.
        SCOPED_TRACE(win32::ToUtf8(std::u16string(c.name) + u" in " + c.patterns));
        EXPECT_EQ(shell::detail::MatchesPatterns(c.name, c.patterns), c.matches);
    }
}

} // namespace

namespace {

// Passed through lParam. `answer` is read anew at each refusal, so a step can change it while the
// dialog is open.
struct TypedSeen {
    std::u16string preselect;
    std::vector<std::u16string> refused;
    int answer { 0 };
};

int TypedCallback(HWND hwnd, UINT message, LPARAM lParam, LPARAM data)
{
    auto* seen = reinterpret_cast<TypedSeen*>(data);
    if (message == BFFM_INITIALIZED)
        SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(seen->preselect.c_str()));
    else if (message == BFFM_VALIDATEFAILEDW)
        seen->refused.push_back(reinterpret_cast<LPCWSTR>(lParam));
    // A refused name is the one message whose return value is chosen by the test; the others are
    // answered with 0.
    return message == BFFM_VALIDATEFAILEDW ? seen->answer : 0;
}

} // namespace

// A typed name that is no folder: without BIF_VALIDATE a message tells so and the dialog stays;
// with it the callback is asked instead, and its 0 closes the dialog with nothing chosen.
TEST_F(CommonDialogs, ATypedNameThatIsNoFolderIsToldOrGivenToTheCallback)
{
    TypedSeen seen;
    seen.preselect = folderText + u"/sub"; // the list shows the photos folder
    BROWSEINFOW bi {};
    bi.hwndOwner = owner;
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX;
    bi.lpfn = TypedCallback;
    bi.lParam = reinterpret_cast<LPARAM>(&seen);
    std::u16string boxText;
    steps.push_back([](HWND dialog) {
        SetDlgItemTextW(dialog, IDC_BROWSE_EDIT, u"없는 폴더");
        Press(VK_RETURN);
    });
    steps.push_back([&](HWND box) {
        boxText = WindowText(GetDlgItem(box, 0xFFFF));
        Press(VK_RETURN); // the message box
    });
    steps.push_back([](HWND dialog) {
        EXPECT_TRUE(IsWindowVisible(dialog));
        // The dialog is still on the photos folder after the message, so "other" is found there.
        SetDlgItemTextW(dialog, IDC_BROWSE_EDIT, u"other");
        Press(VK_RETURN);
    });
    LPITEMIDLIST chosen = SHBrowseForFolderW(&bi);
    ASSERT_NE(chosen, nullptr);
    WCHAR path[MAX_PATH] {};
    EXPECT_TRUE(SHGetPathFromIDListW(chosen, path));
    ILFree(chosen);
    EXPECT_EQ(std::u16string(path), folderText + u"/other");
    EXPECT_EQ(boxText, u"없는 폴더\n폴더를 찾을 수 없습니다.");
    // The callback was installed in this call as well, but without BIF_VALIDATE it is not asked
    // about the name.
    EXPECT_TRUE(seen.refused.empty());

    // With BIF_VALIDATE: a non-zero answer keeps the dialog, 0 closes it.
    bi.ulFlags |= BIF_VALIDATE;
    seen.answer = 1;
    steps.push_back([](HWND dialog) {
        SetDlgItemTextW(dialog, IDC_BROWSE_EDIT, u"없는 폴더");
        Press(VK_RETURN);
    });
    steps.push_back([&](HWND dialog) {
        EXPECT_TRUE(IsWindowVisible(dialog));
        // The refused name stays in the field, so the same text can be submitted again.
        EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_BROWSE_EDIT)), u"없는 폴더");
        // Changed before Return is read, so the second refusal is already answered with 0 and the
        // dialog closes.
        seen.answer = 0;
        Press(VK_RETURN);
    });
    EXPECT_EQ(SHBrowseForFolderW(&bi), nullptr);
    // The same name twice, once for each Return.
    EXPECT_EQ(seen.refused, (std::vector<std::u16string> { u"없는 폴더", u"없는 폴더" }));
}

// The six value fields sit in two columns of three rows, each label two dialog units lower than
// its field and just left of it.
TEST_F(CommonDialogs, ColourValueLabelsSitBesideTheirFields)
{
    CHOOSECOLORW cc {};
    cc.lStructSize = sizeof(cc);
    cc.hwndOwner = owner;
    cc.Flags = CC_FULLOPEN;
    struct Case {
        const char16_t* label;
        RECT labelUnits;
        int field;
        RECT fieldUnits;
    };
    // Rows are 14 units apart (106, 120, 134), and the fields of the two columns start at 223 and
    // 279. For the first row the label ends at 222, one unit before its field.
    const Case cases[] = {
        { u"색조(&E):", { 194, 108, 222, 117 }, COLOR_HUE, { 223, 106, 245, 118 } },
        { u"채도(&S):", { 194, 122, 222, 131 }, COLOR_SAT, { 223, 120, 245, 132 } },
        { u"광도(&L):", { 194, 136, 222, 145 }, COLOR_LUM, { 223, 134, 245, 146 } },
        { u"빨강(&R):", { 250, 108, 278, 117 }, COLOR_RED, { 279, 106, 301, 118 } },
        { u"녹색(&G):", { 250, 122, 278, 131 }, COLOR_GREEN, { 279, 120, 301, 132 } },
        { u"파랑(&U):", { 250, 136, 278, 145 }, COLOR_BLUE, { 279, 134, 301, 146 } },
    };
    steps.push_back([&](HWND dialog) {
        // `units` is taken by value because MapDialogRect overwrites it with pixels.
        auto placed = [&](HWND item, RECT units) {
            // A control that was not found ends just this call. The remaining ones are still
            // checked and Escape still closes the dialog.
            ASSERT_TRUE(item);
            MapDialogRect(dialog, &units);
            RECT actual {};
            GetWindowRect(item, &actual);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
            EXPECT_EQ(actual.left, units.left);
            EXPECT_EQ(actual.top, units.top);
            EXPECT_EQ(actual.right, units.right);
            EXPECT_EQ(actual.bottom, units.bottom);
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(win32::ToUtf8(c.label));
            HWND label = nullptr;
            // The label is found by its text, ampersand included, by walking the dialog's children
            // until the first match. If there is none, the null handle is reported by `placed`.
            for (HWND child = GetWindow(dialog, GW_CHILD); child && !label; child = GetWindow(child, GW_HWNDNEXT))
                if (WindowText(child) == c.label)
                    label = child;
            placed(label, c.labelUnits);
            placed(GetDlgItem(dialog, c.field), c.fieldUnits);
        }
        Press(VK_ESCAPE);
    });
    EXPECT_FALSE(ChooseColorW(&cc));
}
