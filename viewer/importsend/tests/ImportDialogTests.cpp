/*
 * Drives the import through its real dialogs, from the main dialog's checks to the overwrite
 * question, the reports and the backup's completion. DoModal blocks until its dialog closes, so a
 * test first queues callbacks in steps, and these are played in order against the dialogs that
 * come up; a later step may meet the same dialog if the earlier one left it open. A step missing
 * or out of order would therefore act on the wrong dialog or leave one waiting. Message boxes go
 * to a sink that records their text and returns a preset answer.
 */
#include "ImportTestSupport.h"
#include "MarkupDialogTest.h"

#include "dialogs/xaml/DialogMessages.h"
#include "core/frame/ProgramIcon.h"
#include "importsend/dialogs/CImportMainDlg.h"
#include "importsend/dialogs/ImportProgressDialogs.h"
#include "importsend/dialogs/ImportResultDialogs.h"
#include "importsend/engine/CImportEngine.h"

#include "account/CTallyoManager.h"
#include "core/input/ViewerInputHandlers.h"
#include "common/shell/AppShell.h"
#include "richedit.h"
#include "winmem.h"

namespace viewer {

using namespace common;

using namespace importsend;
using namespace importtest;

namespace {

// Gives each test a fresh engine, an existing empty target and a path for the card. The card
// folder itself is not created here, so a test brings it into being by writing photos or making
// the directory.
class ImportDialogTest : public glimmora::test::OwnedDialogTest {
protected:
    void SetUp() override
    {
        OwnedDialogTest::SetUp();
        imaging::RegisterGdiplusCodecs();
        // The leading %s of the skip and backup texts receives the separator from the section
        // before it, and stays empty when the section comes first.
        InstallTexts({ { u"IMPORT_MAIN_MSG_CHECK_COPY_PATH", u"복사할 폴더를 확인하세요." },
            { u"IMPORT_MAIN_MSG_SAME_PATH", u"원본 폴더와 같은 폴더로는 가져올 수 없습니다." },
            { u"IMPORT_NOT_EXIST_FILE", u"가져올 사진이 없습니다." },
            { u"IMPORT_FAIL_COUNT", u"사진 %d장을 가져오지 못했습니다." },
            { u"IMPORT_SKIP_COUNT", u"%s건너뛴 사진 %d장" },
            { u"IMPORT_BACKUP_CANCLE_COUNT", u"%s백업을 취소한 사진 %d장" } });
        InstallFormats();
        // Answering here keeps a message from opening a window of its own, which would take a
        // queued step or wait for a user.
        SetDialogQuestionSink([this](HWND, std::u16string_view text, std::u16string_view, UINT) {
            messages.push_back(std::u16string(text));
            return questionAnswer;
        });
        card = tempDir() / "card";
        target = tempDir() / "photos";
        fs::create_directories(target);
        // A fixed time keeps whatever the engine derives from today independent of the day the
        // tests run.
        engine.SetClock([] { return kFixedNow; });
    }
    void TearDown() override
    {
        // The sink captures this fixture, so it has to go before the fixture does.
        SetDialogQuestionSink(nullptr);
        OwnedDialogTest::TearDown();
    }

    // The main dialog's first step: fills the folders and options, then presses OK.
    void FillAndPressOk(const fs::path& source, const fs::path& to, bool backup = false)
    {
        // The paths are captured by value because the step runs later, inside DoModal, when the
        // caller's arguments may be gone.
        steps.push_back([source, to, backup](HWND dialog) {
            SetDlgItemTextW(dialog, CImportMainDlg::kSource, source.u16string().c_str());
            SetDlgItemTextW(dialog, CImportMainDlg::kTarget, to.u16string().c_str());
            CheckDlgButton(dialog, CImportMainDlg::kBackup, backup ? BST_CHECKED : BST_UNCHECKED);
            // The box starts checked, as the defaults test shows, and a checked box would skip
            // existing files without the overwrite question that some tests wait for.
            CheckDlgButton(dialog, CImportMainDlg::kSkip, BST_UNCHECKED);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    }
    // Queues the command message that a click on the button would send. Nothing is pressed until a
    // dialog runs the step.
    void Press(int id)
    {
        steps.push_back([id](HWND dialog) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); });
    }

    fs::path card;
    fs::path target;
    std::vector<std::u16string> messages;
    // The answer the sink gives to each message; the cancel test switches it between No and Yes.
    int questionAnswer { IDOK };
    CImportEngine engine;
};

TEST_F(ImportDialogTest, AnImportRunsThroughItsDialogsAndAsksToShowThePhotos)
{
    WritePhoto(card / "DCIM" / "a.jpg");
    WritePhoto(card / "DCIM" / "b.jpg");
    // OK runs the whole import inside the main dialog's DoModal, so the completion dialog meets
    // the second step before that call returns.
    FillAndPressOk(card, target);
    Press(CImportComplateDlg::kShowInViewer); // the completion dialog
    CImportMainDlg dialog(engine);
    dialog.SetSourceFolder(U16(card));
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    // The result is 1 because the viewer button closed the completion dialog. The report test,
    // which closes its report with Cancel, gets 0.
    EXPECT_EQ(dialog.GetResult(), 1);
    EXPECT_EQ(dialog.GetTargetFolder(), U16(target));
    EXPECT_TRUE(fs::exists(target / "a.jpg"));
    EXPECT_TRUE(fs::exists(target / "b.jpg"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(ImportDialogTest, WithoutTheViewersSettingsTheDefaultsShow)
{
    // The expected default target is the Pictures folder of the test's own home, so it is made
    // there first.
    fs::create_directories(m_env.home() / "Pictures");
    // The skip state, both enabled flags and the date start with values the checks below reject,
    // so a step that never ran cannot pass unnoticed.
    struct Shown {
        std::u16string source, target;
        UINT skip { 0 }, subFolder { 0 }, backup { 0 };
        BOOL dateListEnabled { TRUE }, backupEnabled { TRUE };
        LRESULT date { -1 };
    } shown;
    steps.push_back([&shown](HWND dialog) {
        WCHAR text[520] {};
        GetDlgItemTextW(dialog, CImportMainDlg::kSource, text, 520);
        shown.source = text;
        GetDlgItemTextW(dialog, CImportMainDlg::kTarget, text, 520);
        shown.target = text;
        shown.skip = IsDlgButtonChecked(dialog, CImportMainDlg::kSkip);
        shown.subFolder = IsDlgButtonChecked(dialog, CImportMainDlg::kSubFolder);
        shown.backup = IsDlgButtonChecked(dialog, CImportMainDlg::kBackup);
        shown.dateListEnabled = IsWindowEnabled(GetDlgItem(dialog, CImportMainDlg::kDateList));
        shown.backupEnabled = IsWindowEnabled(GetDlgItem(dialog, CImportMainDlg::kBackup));
        shown.date = SendDlgItemMessageW(dialog, CImportMainDlg::kDateList, CB_GETCURSEL, 0, 0);
        // Ending the dialog directly leaves the shown values as they were read, without pressing
        // any of its buttons.
        EndDialog(dialog, IDCANCEL);
    });
    CImportMainDlg dialog(engine);
    dialog.SetSourceFolder(U16(card));
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    EXPECT_EQ(shown.source, U16(card));
    EXPECT_EQ(shown.target, U16(m_env.home() / "Pictures"));
    EXPECT_EQ(shown.skip, UINT(BST_CHECKED));
    EXPECT_EQ(shown.subFolder, UINT(BST_UNCHECKED));
    // The sub-folder box is clear, so the date list is disabled, yet its first entry is already
    // selected.
    EXPECT_FALSE(shown.dateListEnabled);
    EXPECT_EQ(shown.date, 0);
    // No cloud drive installed: no backup on offer.
    EXPECT_EQ(shown.backup, UINT(BST_UNCHECKED));
    EXPECT_FALSE(shown.backupEnabled);
    EXPECT_EQ(dialog.GetResult(), 0);
}

// The options report their clicks; the date list follows the sub-folder box; OK after a run
// reports "imp.ok".
TEST_F(ImportDialogTest, TheOptionsReportTheirClicksAndTheDateListFollowsTheSubFolderBox)
{
    WritePhoto(card / "a.jpg");
    std::vector<std::pair<int, int>> clicks;
    SetClickCodeSender([&clicks](int kind, int entry) { clicks.push_back({ kind, entry }); });
    std::vector<BOOL> listEnabled;
    steps.push_back([&, this](HWND dialog) {
        SetDlgItemTextW(dialog, CImportMainDlg::kTarget, U16(target).c_str());
        // The same box is clicked twice: the first click checks it and enables the list, the
        // second clears it and disables the list again. That gives TRUE then FALSE and leaves the
        // import without date folders.
        for (int id : { CImportMainDlg::kSubFolder, CImportMainDlg::kSubFolder }) {
            SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
            listEnabled.push_back(IsWindowEnabled(GetDlgItem(dialog, CImportMainDlg::kDateList)));
        }
        SendMessageW(GetDlgItem(dialog, CImportMainDlg::kSkip), BM_CLICK, 0, 0);
        // Without a cloud drive the backup box is disabled, so its command goes straight to the
        // dialog instead of through a click on the control.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CImportMainDlg::kBackup, BN_CLICKED), 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    Press(IDOK); // the completion dialog
    CImportMainDlg dialog(engine);
    dialog.SetSourceFolder(U16(card));
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    // The sender refers to the local vector, so it is removed before the checks, where a failed
    // ASSERT would leave the function early.
    SetClickCodeSender({});
    EXPECT_EQ(listEnabled, (std::vector<BOOL> { TRUE, FALSE }));
    const std::vector<std::pair<int, int>> expected { { kImportClickKind, kClickFolder },
        { kImportClickKind, kClickFolder }, { kImportClickKind, kClickSkip }, { kImportClickKind, kClickBackup } };
    // Four option clicks are compared in order and at least one more must follow. The OK code may
    // stand anywhere after them, so other reports in between do not fail the test.
    ASSERT_GE(clicks.size(), expected.size() + 1);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), clicks.begin()));
    EXPECT_NE(std::find(clicks.begin() + expected.size(), clicks.end(), std::pair<int, int> { kImportClickKind, kClickOk }),
        clicks.end());
}

// The copy's Cancel asks first: No lets the copy go on, Yes ends it and marks the rest.
TEST_F(ImportDialogTest, CancellingTheCopyAsksFirst)
{
    InstallTexts({ { u"IMPORT_CANCEL_COPY", u"가져오기를 취소할까요?" } });
    // Both answers use the same engine and folders, so each round empties the target and sets the
    // options again before searching.
    for (int answer : { IDNO, IDYES }) {
        SCOPED_TRACE(answer);
        fs::remove_all(target);
        fs::create_directories(target);
        for (const char* name : { "a.jpg", "b.jpg", "c.jpg" })
            WritePhoto(card / name);
        // The target files share the photos' names, so with skipping off each of the three copies
        // must ask before it replaces one.
        glimmora::test::WriteFile(target / "a.jpg", "mine");
        glimmora::test::WriteFile(target / "b.jpg", "mine");
        glimmora::test::WriteFile(target / "c.jpg", "mine");
        engine.SetSourceFolder(U16(card));
        engine.SetTargetFolder(U16(target));
        engine.SetSkipExisting(0);
        engine.SetSubFolder(0);
        // The listener of the previous round was local to the loop body and no longer exists, so
        // the engine drops its pointer first.
        engine.SetSearchListener(nullptr);
        // A search without a listener finds nothing, so even a test that ignores the reports needs
        // this empty one.
        struct Found : IShowSearchItem {
            void OnItemFound(const std::u16string&, int) override { }
            void OnSearchCancelled() override { }
            void OnSearchFinished() override { }
        } found;
        engine.SetSearchListener(&found);
        // The progress dialog is opened here without the main dialog, so the list of files it
        // copies has to be filled beforehand.
        ASSERT_EQ(engine.Search(), 3);
        messages.clear();
        questionAnswer = answer;
        int asked = 0;
        // At the first overwrite question the user presses the progress dialog's Cancel, then
        // answers the question with Yes; later questions too.
        for (int i = 0; i < 3; ++i)
            steps.push_back([&asked, i](HWND question) {
                ++asked;
                // The progress dialog owns the question, which is how the step finds it.
                // SendMessageW returns only after the sink has answered, so the cancel is settled
                // before the question itself gets its OK.
                if (i == 0)
                    SendMessageW(GetWindow(question, GW_OWNER), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                SendMessageW(question, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            });
        CImportProgressDlg progress(engine);
        const INT_PTR end = progress.DoModal(owner);
        // After Yes only one of the three steps has run. The other two must not reach the dialogs
        // of the next round.
        steps.clear();
        // One confirmation is expected with either answer: after No the copy goes on to the end
        // without asking about the cancel again.
        EXPECT_EQ(messages, std::vector<std::u16string> { u"가져오기를 취소할까요?" });
        std::vector<ImportResult> cancelled;
        engine.CollectCopyResults(kImportCancelled, cancelled);
        if (answer == IDNO) {
            EXPECT_EQ(end, IDOK);
            EXPECT_EQ(asked, 3);
            EXPECT_TRUE(cancelled.empty());
        } else {
            EXPECT_EQ(end, IDCANCEL);
            EXPECT_EQ(asked, 1);
            // The question open at the cancel is answered after it: that photo too.
            EXPECT_EQ(cancelled.size(), 3u);
        }
    }
    questionAnswer = IDOK;
    // The engine outlives the loop's last listener, so it must not keep pointing at it.
    engine.SetSearchListener(nullptr);
}

TEST_F(ImportDialogTest, TheReportListsWhatWasNotImported)
{
    WritePhoto(card / "a.jpg");
    // This text is not a photo, so reading it back at the end shows that the No kept the old file.
    glimmora::test::WriteFile(target / "a.jpg", "mine");
    FillAndPressOk(card, target);
    Press(IDCANCEL); // the question about target/a.jpg: keep it
    std::u16string shown;
    std::u16string copied;
    int notices = 0;
    std::vector<DWORD> boldness;
    steps.push_back([&shown, &copied, &boldness](HWND report) {
        WCHAR text[1024] {};
        GetDlgItemTextW(report, CImportComplete::kReport, text, 1024);
        shown = text;
        // The heading is bold, the file lines are not: the format of the heading's first and
        // last letters and of the line's first and last.
        HWND edit = GetDlgItem(report, CImportComplete::kReport);
        // The heading is 9 characters long: position 8 holds its last letter, position 9 the line
        // break, and position 10 the first letter of the file line. That is why the third range
        // starts at heading + 1.
        const LONG heading = static_cast<LONG>(std::u16string_view(u"건너뛴 사진 1장").size());
        const LONG end = GetWindowTextLengthW(edit);
        for (CHARRANGE range : { CHARRANGE { 0, 1 }, CHARRANGE { heading - 1, heading },
                 CHARRANGE { heading + 1, heading + 2 }, CHARRANGE { end - 1, end } }) {
            SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
            CHARFORMATW format {};
            // The control uses the size to tell which version of the structure it was given, so it
            // is set before the message is sent.
            format.cbSize = sizeof format;
            SendMessageW(edit, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
            // Only the bold bit is kept, so other effects of the text cannot disturb the
            // comparison.
            boldness.push_back(format.dwEffects & CFE_BOLD);
        }
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(report, CImportComplete::kShowAlbum)));
        // The copy link puts the report on the clipboard and tells so (the next step).
        SendMessageW(report, WM_COMMAND, MAKEWPARAM(CImportComplete::kCopyLink, BN_CLICKED), 0);
        // The copy command returned only after the next step had closed its notice, so the text is
        // already on the clipboard and no other dialog is in the way.
        if (OpenClipboard(report)) {
            if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
                // The data handle belongs to the clipboard. The text is copied while the memory is
                // locked, and the handle is not freed.
                copied = static_cast<const char16_t*>(GlobalLock(data));
                GlobalUnlock(data);
            }
            CloseClipboard();
        }
        SendMessageW(report, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    steps.push_back([&notices](HWND notice) {
        ++notices;
        SendMessageW(notice, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    CImportMainDlg dialog(engine);
    // A kept file does not make the run fail: the dialog still ends with OK, and the result is 0
    // because the viewer button was not pressed.
    EXPECT_EQ(dialog.DoModal(owner), IDOK);
    EXPECT_EQ(dialog.GetResult(), 0);
    // The skip section comes first in this report, so no separator stands before its heading
    // although the format begins with %s.
    EXPECT_EQ(shown, u"건너뛴 사진 1장\n" + U16(card / "a.jpg") + u" - (0)");
    EXPECT_EQ(boldness, (std::vector<DWORD> { CFE_BOLD, CFE_BOLD, 0, 0 }));
    EXPECT_EQ(copied, shown);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(glimmora::test::ReadFile(target / "a.jpg"), "mine");
}

TEST_F(ImportDialogTest, FoldersAreCheckedBeforeAnythingRuns)
{
    WritePhoto(card / "a.jpg");
    fs::create_directory_symlink(card, tempDir() / "cardlink");
    struct Case {
        const char* name;
        fs::path source;
        fs::path target;
        std::u16string message;
    };
    const Case cases[] {
        { "source is a file", card / "a.jpg", target, u"복사할 폴더를 확인하세요." },
        { "target missing", card, tempDir() / "none", u"복사할 폴더를 확인하세요." },
        { "same folder through a link", card, tempDir() / "cardlink", u"원본 폴더와 같은 폴더로는 가져올 수 없습니다." },
        { "target inside the source", card, card / "sorted", u"원본 폴더와 같은 폴더로는 가져올 수 없습니다." },
    };
    // The folder has to exist before the loop, because a missing target gets the other message and
    // would not test the nesting.
    fs::create_directories(card / "sorted");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row expects exactly one message, so those of the row before are dropped.
        messages.clear();
        FillAndPressOk(c.source, c.target);
        Press(IDCANCEL); // the dialog stays open after the message
        CImportMainDlg dialog(engine);
        EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
        EXPECT_EQ(messages, std::vector<std::u16string> { c.message });
        // Both possible targets must still be empty, which shows that a refused folder stops the
        // import before its first copy.
        EXPECT_TRUE(fs::is_empty(target));
        EXPECT_TRUE(fs::is_empty(card / "sorted"));
    }
}

TEST_F(ImportDialogTest, ASearchWithoutPhotosStopsTheImportAndTheDialogStays)
{
    // The empty folder exists, so the folder check passes and the import gets as far as the
    // search, whose message is the one expected.
    fs::create_directories(card);
    FillAndPressOk(card, target);
    Press(IDCANCEL);
    CImportMainDlg dialog(engine);
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    EXPECT_EQ(messages, std::vector<std::u16string> { u"가져올 사진이 없습니다." });
}

TEST_F(ImportDialogTest, OneImportDialogAtATime)
{
    // Holding the dialog's named mutex plays the part of an import dialog that is already open.
    HANDLE held = nullptr;
    ASSERT_FALSE(CreateNamedMutex(CImportMainDlg::kMutexName, held));
    int waited = 0;
    steps.push_back([&waited](HWND dialog) {
        ++waited;
        EndDialog(dialog, IDCANCEL);
    });
    CImportMainDlg dialog(engine);
    EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
    // DoModal returns IDCANCEL for a refusal and for a cancelled dialog alike. Only the count
    // tells them apart: it stays 0 because no window came up to run the step.
    EXPECT_EQ(waited, 0);
    // Closing the test's handle releases the name, which lets the next dialog open.
    CloseHandle(held);
    // The refused dialog left its step unused, and it would otherwise run in the next one ahead of
    // the Cancel.
    steps.clear();
    // Once the first is gone, the next one opens.
    Press(IDCANCEL);
    CImportMainDlg next(engine);
    EXPECT_EQ(next.DoModal(owner), IDCANCEL);
    // An empty queue proves that the second dialog really opened and took its step.
    EXPECT_TRUE(steps.empty());
}

TEST_F(ImportDialogTest, TheAlbumButtonOpensTheBackupFolderOnlyWithAnOpener)
{
    std::vector<std::u16string> opened;
    for (bool installed : { false, true }) {
        SCOPED_TRACE(installed);
        // The opener is set only in the second round, so the first shows the dialog without one.
        if (installed)
            SetAlbumPageOpener([&opened](const std::u16string& folder) { opened.push_back(folder); });
        BOOL enabled = FALSE;
        steps.push_back([&enabled](HWND dialog) {
            enabled = IsWindowEnabled(GetDlgItem(dialog, CImportBackupComplateDlg::kShowAlbum));
            // The command is sent even when the button is disabled, so the single opened folder at
            // the end also proves that the dialog ignores it without an opener.
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(CImportBackupComplateDlg::kShowAlbum, BN_CLICKED), 0);
        });
        // The album button does not close the dialog, so a second step has to press OK.
        Press(IDOK);
        CImportBackupComplateDlg done;
        EXPECT_EQ(done.DoModal(owner), IDOK);
        EXPECT_EQ(enabled, installed ? TRUE : FALSE);
        EXPECT_EQ(done.GetResult(), 0);
    }
    // The opener refers to a local vector and is kept outside the test's objects, so it is removed
    // before the vector goes.
    SetAlbumPageOpener(nullptr);
    EXPECT_EQ(opened, std::vector<std::u16string> { u"/백업 폴더/" });
}

// Without the backup the album button goes and the two others close its gap, each by half its
// width; the photo path is shown bold after its label.
TEST_F(ImportDialogTest, TheLocalReportClosesTheAlbumButtonsGap)
{
    InstallTexts({ { u"IMPORT_COMPLETE_PICPATH", u"사진 경로 : " } });
    struct Seen {
        RECT viewer, album, close;
        bool albumShown;
        LONG pathWeight;
        std::u16string path;
    };
    // Opens the report in the given form and returns what was seen while its window existed.
    // Capturing by reference works because DoModal returns only after the step has run, with the
    // locals still alive.
    const auto show = [&](int backupForm) {
        Seen seen {};
        CImportComplete report(engine);
        report.SetBackupForm(backupForm);
        report.SetPhotoPath(u"/사진/2024");
        steps.push_back([&](HWND dialog) {
            const auto at = [dialog](int id) {
                RECT r {};
                GetWindowRect(GetDlgItem(dialog, id), &r);
                // Window rectangles come in screen coordinates. Mapping both corners into the
                // dialog lets the two reports be compared even if their windows open at different
                // places.
                MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
                return r;
            };
            seen = { at(CImportComplete::kShowInViewer), at(CImportComplete::kShowAlbum), at(IDCANCEL),
                IsWindowVisible(GetDlgItem(dialog, CImportComplete::kShowAlbum)) != FALSE,
                report.PathLabel().GetLogFont().lfWeight,
                glimmora::test::WindowText(GetDlgItem(dialog, CImportComplete::kPicturePath)) };
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        EXPECT_EQ(report.DoModal(owner), IDCANCEL);
        return seen;
    };
    const Seen backup = show(1);
    const Seen local = show(0);
    EXPECT_TRUE(backup.albumShown);
    EXPECT_FALSE(local.albumShown);
    // An album button 80 wide, for example, moves the viewer button 40 to the right and the close
    // button 40 to the left, which together fill the gap of 80.
    const LONG half = (backup.album.right - backup.album.left) / 2;
    // With a collapsed album button the position checks below would pass without anything having
    // moved, so a real width is required first.
    ASSERT_GT(half, 10);
    EXPECT_EQ(local.viewer.left, backup.viewer.left + half);
    EXPECT_EQ(local.close.left, backup.close.left - half);
    EXPECT_EQ(local.viewer.top, backup.viewer.top);
    EXPECT_EQ(local.close.top, backup.close.top);
    for (const Seen& seen : { backup, local }) {
        EXPECT_EQ(seen.path, u"사진 경로 : /사진/2024");
        EXPECT_EQ(seen.pathWeight, FW_BOLD);
    }
}

// With the package the import dialogs carry the program's icon, big and small.
class ImportIconTest : public glimmora::test::MarkupDialogTest { };

TEST_F(ImportIconTest, TheImportDialogsCarryTheProgramsIcon)
{
    InstallTexts();
    CImportEngine engine;
    // Takes either dialog type, reads both icons while the window exists, and then cancels it, so
    // that the handles can be compared after DoModal.
    const auto icons = [&](auto& dialog) {
        std::pair<LRESULT, LRESULT> seen {};
        steps.push_back([&seen](HWND shown) {
            seen = { SendMessageW(shown, WM_GETICON, ICON_BIG, 0), SendMessageW(shown, WM_GETICON, ICON_SMALL, 0) };
            SendMessageW(shown, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        dialog.DoModal(owner);
        return seen;
    };
    // The icon is registered before the first dialog is shown, since the windows are asked for it
    // as soon as they are up.
    viewer::RegisterProgramIcon();
    CImportComplateDlg done;
    CImportComplete report(engine);
    const HINSTANCE program = GetModuleHandleW(nullptr);
    // LoadIconW and LR_SHARED return shared handles, so repeated loads can be compared by handle
    // and nothing here has to be destroyed.
    const auto bigIcon = reinterpret_cast<LRESULT>(LoadIconW(program, MAKEINTRESOURCEW(128)));
    const auto smallIcon
        = reinterpret_cast<LRESULT>(LoadImageW(program, MAKEINTRESOURCEW(128), IMAGE_ICON, 16, 16, LR_SHARED));
    ASSERT_NE(bigIcon, 0);
    ASSERT_NE(smallIcon, 0);
    // The two must differ, or a dialog that used one icon for both sizes would pass.
    EXPECT_NE(smallIcon, bigIcon);
    for (const auto& [big, small] : { icons(done), icons(report) }) {
        EXPECT_EQ(big, bigIcon);
        EXPECT_EQ(small, smallIcon);
    }
}

TEST(ImportReport, SectionsInOrderWithTheirSeparators)
{
    const std::u16string format = u"%s%d|";
    EXPECT_EQ(FillPlaceholders(format, { u"\n\n" }, { 3 }), u"\n\n3|");
    // Texts and numbers come from separate lists, each used in order: 2 and 5 fill the %d places,
    // and the two texts fill the %s places between them.
    EXPECT_EQ(FillPlaceholders(u"%d%s / %d%s", { u"장", u"장" }, { 2, 5 }), u"2장 / 5장");
    // A doubled percent sign becomes one, a missing text becomes nothing, a missing number becomes
    // 0, and the unknown %x stays as written.
    EXPECT_EQ(FillPlaceholders(u"100%% %s %d %x", {}, {}), u"100%  0 %x");
}

TEST(ImportClicks, TheImportRowOfTheClickTable)
{
    const auto codes = account::TallyoCodes(kImportClickKind);
    const char* expected[] { "imp.folder", "imp.skip", "imp.backup", "imp.ok", "imp.viewer", "imp.album", "imp.copy" };
    // The click constants index this row, so its size is settled before the loop reads from it.
    ASSERT_EQ(codes.size(), std::size(expected));
    // The constants are listed in the order of the expected codes. Moving a table entry without
    // its constant would report one click under the code of another.
    const int indexes[] { kClickFolder, kClickSkip, kClickBackup, kClickOk, kClickViewer, kClickAlbum, kClickCopy };
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(codes[size_t(indexes[i])].code, expected[i]);
}

} // namespace

namespace {

class ExistFileQuestionTest : public glimmora::test::OwnedDialogTest {
protected:
    void SetUp() override
    {
        OwnedDialogTest::SetUp();
        // TEXT1 and TEXT3 are the alternative first lines, for the copy and for the backup, while
        // TEXT2 is the second line of both forms.
        InstallTexts({ { u"IMPORT_FIlE_EXIST_TITLE", u"파일 덮어쓰기" },
            { u"IMPORT_FIlE_EXIST_TEXT1", u"선택하신 폴더에 동일한 파일이 이미 존재합니다." },
            { u"IMPORT_FIlE_EXIST_TEXT3", u"Stovia에 동일한 파일이 이미 존재합니다." },
            { u"IMPORT_FIlE_EXIST_TEXT2", u"덮어쓰시겠습니까?" }, { u"IMPORT_FIlE_EXIST_ALLFILE", u"모든 파일에 적용" },
            { u"IMPORT_FIlE_EXIST_IDOK", u"예" }, { u"IMPORT_FIlE_EXIST_IDCANCEL", u"아니오" } });
    }
    // Being static, it can be called from a step that does not capture the fixture. Text beyond
    // 255 characters would be cut off.
    static std::u16string Text(HWND dialog, int id)
    {
        char16_t buffer[256] {};
        GetDlgItemTextW(dialog, id, buffer, 256);
        return buffer;
    }
};

// The form picks the first line; every answer writes both members, the close box is No, and
// the answers stay until the next answer or Reset.
TEST_F(ExistFileQuestionTest, EachFormAsksAndKeepsItsAnswers)
{
    struct Case {
        const char* name;
        int form;
        bool checkAll;
        int press; // IDOK, IDCANCEL, or 0 for the close box
        INT_PTR end;
        int answer;
        int applyToAll;
        const char16_t* firstLine;
    };
    const Case cases[] = {
        { "copy form, yes", CImportExistFileDlg::kFormCopy, false, IDOK, IDOK, 1, 0,
            u"선택하신 폴더에 동일한 파일이 이미 존재합니다." },
        { "backup form, yes to all", CImportExistFileDlg::kFormBackup, true, IDOK, IDOK, 1, 1,
            u"Stovia에 동일한 파일이 이미 존재합니다." },
        { "no with the box set", CImportExistFileDlg::kFormCopy, true, IDCANCEL, IDCANCEL, 0, 1,
            u"선택하신 폴더에 동일한 파일이 이미 존재합니다." },
        { "close box is no", CImportExistFileDlg::kFormBackup, false, 0, IDCANCEL, 0, 0,
            u"Stovia에 동일한 파일이 이미 존재합니다." },
    };
    // One object serves all rows, so old answers are there to be overwritten: the second row
    // leaves the answer at 1 and the third must write 0, then the third leaves apply-to-all at 1
    // and the last must write 0.
    CImportExistFileDlg question;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        question.SetForm(c.form);
        question.SetFileLabel(u"/media/card/DCIM/워크샵.jpg");
        std::u16string shown[4];
        steps.push_back([&shown, c](HWND dialog) {
            char16_t caption[64] {};
            GetWindowTextW(dialog, caption, 64);
            shown[0] = caption;
            shown[1] = Text(dialog, CImportExistFileDlg::kFileLabel);
            shown[2] = Text(dialog, CImportExistFileDlg::kText1);
            shown[3] = Text(dialog, CImportExistFileDlg::kText2);
            if (c.checkAll)
                CheckDlgButton(dialog, CImportExistFileDlg::kApplyToAll, BST_CHECKED);
            if (c.press)
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(c.press, BN_CLICKED), 0);
            else
                SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        });
        EXPECT_EQ(question.DoModal(owner), c.end);
        EXPECT_TRUE(steps.empty());
        EXPECT_EQ(shown[0], u"파일 덮어쓰기");
        EXPECT_EQ(shown[1], u"/media/card/DCIM/워크샵.jpg");
        EXPECT_EQ(shown[2], c.firstLine);
        EXPECT_EQ(shown[3], u"덮어쓰시겠습니까?");
        EXPECT_EQ(question.GetAnswer(), c.answer);
        EXPECT_EQ(question.GetApplyToAll(), c.applyToAll);
    }
    // The form and both answers are first brought away from their reset values, so that Reset has
    // to change all three.
    question.SetForm(CImportExistFileDlg::kFormBackup);
    steps.push_back([](HWND dialog) {
        CheckDlgButton(dialog, CImportExistFileDlg::kApplyToAll, BST_CHECKED);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    question.DoModal(owner);
    question.Reset();
    EXPECT_EQ(question.GetAnswer(), 0);
    EXPECT_EQ(question.GetApplyToAll(), 0);
    EXPECT_EQ(question.GetForm(), CImportExistFileDlg::kFormCopy);
}

} // namespace

} // namespace viewer
