#include "ImportTestSupport.h"

#include "dialogs/xaml/DialogMessages.h"
#include "importsend/send/CMAPIExport.h"

#include <cstdlib>
#include <fstream>

using namespace viewer;
using namespace content;

using namespace importsend;
using namespace importtest;

namespace {

// A mail program of our own on PATH: it writes its arguments, one per line, and exits with
// the code it was given.
class MailProgramTest : public glimmora::test::TempEnvTest {
protected:
    // Puts the test's own bin folder ahead of the system folders, so an xdg-email installed on the
    // machine is not the first match. The sink keeps only the message text, which the tests
    // compare or count.
    void SetUp() override
    {
        InstallTexts({ { u"SEND_MAIL_PROGRAM_FAILED", u"메일 프로그램을 열지 못했습니다." } });
        bin = tempDir() / "bin";
        fs::create_directories(bin);
        const char* old = std::getenv("PATH");
        // Copied into a string before setenv runs, because the pointer from getenv may no longer
        // be valid once the variable changes.
        savedPath = old ? old : "";
        setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
        SetDialogQuestionSink([this](HWND, std::u16string_view text, std::u16string_view, UINT) {
            messages.push_back(std::u16string(text));
            return IDOK;
        });
    }
    // The sink captures this, so it has to go before the fixture object does.
    void TearDown() override
    {
        setenv("PATH", savedPath.c_str(), 1);
        SetDialogQuestionSink(nullptr);
    }
    // Writes a shell script that stores its arguments and then exits with exitCode. The quoted
    // "$@" keeps an argument with spaces in one piece, so a path that was split on the way shows
    // up as extra lines. The redirection starts the args file afresh on every run, so it holds the
    // last call alone.
    void WriteMailProgram(int exitCode)
    {
        const fs::path program = bin / "xdg-email";
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before it is made executable and run.
        std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << (tempDir() / "args").string()
                               << "\"\nexit " << exitCode << "\n";
        fs::permissions(program, fs::perms::owner_all);
    }

    fs::path bin;
    std::string savedPath;
    std::vector<std::u16string> messages;
};

// The three names cover a space, Korean letters with a dash after a space, and shell syntax. Each
// must arrive whole behind its own --attach. With exit code 0 SendPhotos returns 1 and shows
// nothing; with 3 it returns 0 and one message appears, though the arguments received are the
// same.
TEST_F(MailProgramTest, EachPhotoIsOneAttachArgumentAndTheOutcomeIsTheProgramsOwn)
{
    const PathList paths { u"/photos/a b.jpg", u"/photos/사진 -import.jpg", u"/photos/$(touch x);.jpg" };
    struct Case {
        const char* name;
        int exitCode;
        int result;
        size_t messages;
    };
    for (const Case& c : { Case { "handed over", 0, 1, 0 }, Case { "no mail program set up", 3, 0, 1 } }) {
        SCOPED_TRACE(c.name);
        messages.clear();
        WriteMailProgram(c.exitCode);
        // A fresh copy for each case, so nothing done to the list during one send can reach the
        // next.
        PathList sent = paths;
        CMAPIExport exporter;
        EXPECT_EQ(SendPhotos(exporter, nullptr, sent), c.result);
        EXPECT_EQ(messages.size(), c.messages);
        EXPECT_EQ(glimmora::test::ReadFile(tempDir() / "args"),
            "--attach\n/photos/a b.jpg\n--attach\n/photos/사진 -import.jpg\n--attach\n/photos/$(touch x);.jpg\n");
    }
    // Had a shell evaluated the third name, touch would have left a file x in the current folder.
    EXPECT_FALSE(fs::exists(fs::current_path() / "x"));
}

TEST_F(MailProgramTest, WithoutAMailProgramTheSendFailsAndSaysSo)
{
    PathList sent { u"/photos/a.jpg" };
    CMAPIExport exporter;
    // PATH shrinks to the bin folder, which is empty here because WriteMailProgram was not called.
    // Without this an xdg-email in /usr/bin could be found and started.
    setenv("PATH", bin.string().c_str(), 1);
    EXPECT_EQ(SendPhotos(exporter, nullptr, sent), 0);
    EXPECT_EQ(messages, std::vector<std::u16string> { u"메일 프로그램을 열지 못했습니다." });
}

} // namespace

#include "FakeWindows.h"
#include "content/folders/ContentManager.h"
#include "core/control/CViewerControl.h"
#include "importsend/send/SendSelection.h"

namespace {

// A list whose selection the test fills directly. The count is taken from the same vector, so
// count and contents cannot disagree.
class SelectedList : public viewertest::FakeList {
public:
    int GetSelectedCount() override { return static_cast<int>(selected.size()); }
    std::vector<ContentRefPtr<IZPContentBase>> GetSelectedContents() override { return selected; }
    std::vector<ContentRefPtr<IZPContentBase>> selected;
};

// Loads a folder with three photos and one subfolder, and leaves the selection empty until a test
// calls Select. The sink reads answer at the moment a question is asked, so a test can change the
// reply after SetUp.
class SendSelectionTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        InstallTexts({ { u"SEND_ALL_PHOTOS", u"사진 %d장을 모두 보낼까요?" }, { u"DAYVO_NO_SELECTED", u"보낼 사진을 선택하세요." } });
        InstallFormats();
        // The files and the subfolder must be there before Load, since Select later looks the
        // names up in the loaded folder. The formats are installed first as well.
        for (const char* name : { "a.jpg", "b.jpg", "c.jpg" })
            glimmora::test::WriteFile(tempDir() / "photos" / name, "x");
        fs::create_directories(tempDir() / "photos" / "sub");
        list.folder = ContentRefPtr<CZPFolder>::Adopt(
            contents.CreateFolderForPath((tempDir() / "photos").u16string().c_str()));
        ASSERT_TRUE(list.folder);
        int32_t hidden = 0;
        ASSERT_TRUE(list.folder->Load(hidden));
        SetDialogQuestionSink([this](HWND, std::u16string_view text, std::u16string_view, UINT) {
            questions.push_back(std::u16string(text));
            return answer;
        });
    }
    void TearDown() override { SetDialogQuestionSink(nullptr); }
    // Adds to the selection without clearing it, so a test that wants a new one clears
    // list.selected first. A name the loaded folder does not know fails the test.
    void Select(std::initializer_list<const char16_t*> names)
    {
        for (const char16_t* name : names) {
            auto content = list.folder->FindByNameRef(name);
            ASSERT_TRUE(content) << win32::ToUtf8(name);
            list.selected.push_back(content);
        }
    }
    std::u16string P(const char* name) const { return (tempDir() / "photos" / name).u16string(); }

    ContentManager contents;
    SelectedList list;
    std::vector<std::u16string> questions;
    int answer { IDYES };
};

TEST_F(SendSelectionTest, ExactlyTheSelectedPhotosThatStillExist)
{
    Select({ u"c.jpg", u"sub", u"a.jpg" });
    // Removed after loading and selecting, so the selection still holds a.jpg while the disk does
    // not. Of c.jpg, sub and a.jpg only c.jpg is left: the subfolder is no photo and a.jpg is
    // gone.
    fs::remove(tempDir() / "photos" / "a.jpg");
    PathList paths;
    EXPECT_EQ(CollectListPhotos(list, nullptr, paths), 1);
    EXPECT_EQ(paths, PathList { P("c.jpg") });
    EXPECT_TRUE(questions.empty());

    // A selection without a photo sends nothing, asks nothing and says why.
    list.selected.clear();
    Select({ u"sub" });
    paths.clear();
    EXPECT_EQ(CollectListPhotos(list, nullptr, paths), 0);
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(questions, std::vector<std::u16string> { u"보낼 사진을 선택하세요." });
}

// A folder without photos has nothing to send: the user is told, not asked.
TEST_F(SendSelectionTest, AFolderWithoutPhotosIsToldNotAsked)
{
    // The folder was loaded with these three, so the outcome shows that files missing from disk do
    // not count, whether the selection or the whole folder is meant.
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg" })
        fs::remove(tempDir() / "photos" / name);
    for (bool wholeFolder : { false, true }) {
        SCOPED_TRACE(wholeFolder);
        questions.clear();
        PathList paths;
        EXPECT_EQ(CollectListPhotos(list, nullptr, paths, wholeFolder), 0);
        EXPECT_TRUE(paths.empty());
        EXPECT_EQ(questions, std::vector<std::u16string> { u"보낼 사진을 선택하세요." });
    }
    // A list without a folder.
    list.folder = nullptr;
    questions.clear();
    PathList paths;
    EXPECT_EQ(CollectListPhotos(list, nullptr, paths), 0);
    EXPECT_EQ(questions, std::vector<std::u16string> { u"보낼 사진을 선택하세요." });
}

// With the keyboard in the folder tree the listed folder is meant, whatever is selected.
TEST_F(SendSelectionTest, TheFolderTreeWithTheKeyboardMeansTheWholeFolder)
{
    Select({ u"b.jpg" });
    PathList paths;
    // The last argument asks for the whole folder. One photo is selected, yet the question names 3
    // and three paths come back; the subfolder is not counted.
    EXPECT_EQ(CollectListPhotos(list, nullptr, paths, true), 1);
    EXPECT_EQ(questions, std::vector<std::u16string> { u"사진 3장을 모두 보낼까요?" });
    EXPECT_EQ(paths.size(), 3u);
}

// For No the result is 0 with no paths, for Yes it is 1 with all three. Either way exactly one
// text is recorded, so declining brings no further message.
TEST_F(SendSelectionTest, NothingSelectedAsksWithTheCountBeforeSendingTheFolder)
{
    for (int reply : { IDNO, IDYES }) {
        SCOPED_TRACE(reply);
        questions.clear();
        answer = reply;
        PathList paths;
        EXPECT_EQ(CollectListPhotos(list, nullptr, paths), reply == IDYES ? 1 : 0);
        EXPECT_EQ(questions, std::vector<std::u16string> { u"사진 3장을 모두 보낼까요?" }) << "a No is not answered";
        EXPECT_EQ(paths.size(), reply == IDYES ? 3u : 0u);
    }
}

} // namespace

namespace {

// The blog and the mail program are offered; the web mail, which has no hand-off, is not.
TEST(SendCommands, OnlyTheWaysThatCanSendAreOffered)
{
    using Command = CViewerControl::DialogCommand;
    InstallSendCommands();
    EXPECT_TRUE(CViewerControl::HasDialog(Command::SendBlog));
    EXPECT_TRUE(CViewerControl::HasDialog(Command::SendDefaultMail));
    EXPECT_FALSE(CViewerControl::HasDialog(Command::SendVeloraMail));
    // The commands are registered for the whole process, so they are taken out again here and do
    // not reach later tests.
    RemoveSendCommands();
    EXPECT_FALSE(CViewerControl::HasDialog(Command::SendBlog));
    EXPECT_FALSE(CViewerControl::HasDialog(Command::SendDefaultMail));
}

} // namespace

#include "ViewerTestSupport.h"
#include "core/app/CViewerApplication.h"
#include "core/view/CViewerView.h"
#include "core/view/IBrowsePanes.h"
#include "core/view/ViewerWindowTypes.h"

using namespace content;

namespace {

// The browser in front with a list that has a selection.
class SelectingBrowser : public viewertest::FakeBrowser {
public:
    IBaseList* GetListObject() override { return &selecting; }
    SelectedList selecting;
};

// Panes with a folder tree window that does not have the keyboard.
class TreePanes : public viewertest::StubPanes {
public:
    HWND GetCurrentTreeWindow() const override { return tree; }
    HWND tree { nullptr };
};

// What a send command takes depends on the viewer window in front.
class SendFromViewerTest : public viewertest::ViewerTest {
protected:
    // The application must be initialized before its view is fetched, and the photos must exist
    // before the folder is loaded.
    void SetUp() override
    {
        ViewerTest::SetUp();
        InstallFormats();
        app = CViewerApplication::GetInstance();
        ASSERT_EQ(app->Initialize(), 1);
        view = app->GetViewerView();
        InstallTexts({ { u"SEND_ALL_PHOTOS", u"사진 %d장을 모두 보낼까요?" }, { u"DAYVO_NO_SELECTED", u"보낼 사진을 선택하세요." } });
        for (const char* name : { "a.jpg", "b.jpg", "c.jpg" })
            Make(std::string("photos/") + name);
        folder = ContentRefPtr<CZPFolder>::Adopt(
            contents.CreateFolderForPath((tempDir() / "photos").u16string().c_str()));
        ASSERT_TRUE(folder);
        int32_t hidden = 0;
        ASSERT_TRUE(folder->Load(hidden));
        SetDialogQuestionSink([this](HWND, std::u16string_view text, std::u16string_view, UINT) {
            questions.push_back(std::u16string(text));
            return IDYES;
        });
    }
    // The sink and the panes pointer refer to members of this fixture, so they are withdrawn
    // first. The selection and both folder references are then released while the application
    // still exists, and the base class cleans up last.
    void TearDown() override
    {
        SetDialogQuestionSink(nullptr);
        SetBrowsePanes(nullptr);
        if (panes.tree)
            DestroyWindow(panes.tree);
        browser.selecting.selected.clear();
        browser.selecting.folder = nullptr;
        folder = nullptr;
        app->Terminate();
        CViewerApplication::DestroyInstance();
        ViewerTest::TearDown();
    }
    std::u16string P(const char* name) const { return (tempDir() / "photos" / name).u16string(); }

    viewertest::FakeFactories factories;
    SelectingBrowser browser;
    TreePanes panes;
    ContentManager contents;
    ContentRefPtr<CZPFolder> folder;
    CViewerApplication* app { nullptr };
    CViewerView* view { nullptr };
    std::vector<std::u16string> questions;
};

// Moves through three states of one viewer: no window in front, the browser, then the image view.
// The browser's selection of b.jpg stays in place throughout, so the later results show that it is
// ignored once the image view is in front.
TEST_F(SendFromViewerTest, TheWindowInFrontDecidesWhatIsSent)
{
    const std::vector<std::u16string> told { u"보낼 사진을 선택하세요." };
    PathList paths;
    // No viewer window in front: nothing to send, and the user hears so.
    ASSERT_EQ(view->GetCurrentWndType(), -1);
    EXPECT_EQ(CollectSelectedPhotos(*view, nullptr, paths), 0);
    EXPECT_EQ(questions, told);

    // The browser with b.jpg selected, beside a folder tree that does not have the keyboard.
    view->GetViewerWnd(kWndBrowser, 1);
    // GetViewerWnd has to come first, because this line reaches into the window it made.
    factories.windows[kWndBrowser]->browser = &browser;
    ASSERT_EQ(view->ShowViewerWnd(kWndBrowser, 1, 0), 1);
    browser.selecting.folder = folder;
    browser.selecting.selected.push_back(folder->FindByNameRef(u"b.jpg"));
    panes.tree = viewertest::MakeTestWindow();
    SetBrowsePanes(&panes);
    // With the keyboard in the tree the whole folder would be meant, so the single path expected
    // below depends on this.
    ASSERT_NE(GetFocus(), panes.tree);
    questions.clear();
    EXPECT_EQ(CollectSelectedPhotos(*view, nullptr, paths), 1);
    EXPECT_EQ(paths, PathList { P("b.jpg") });
    EXPECT_TRUE(questions.empty());

    // The image view sends the photo it shows, alone; a shown file that is gone is not sent.
    ASSERT_EQ(view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    factories.windows[kWndImageView]->content.filePath = P("c.jpg");
    paths.clear();
    EXPECT_EQ(CollectSelectedPhotos(*view, nullptr, paths), 1);
    EXPECT_EQ(paths, PathList { P("c.jpg") });
    EXPECT_TRUE(questions.empty());
    fs::remove(tempDir() / "photos" / "c.jpg");
    paths.clear();
    EXPECT_EQ(CollectSelectedPhotos(*view, nullptr, paths), 0);
    EXPECT_TRUE(paths.empty());
    // One message, and no falling back to b.jpg, which is still selected in the browser behind.
    EXPECT_EQ(questions, told);
}

} // namespace
