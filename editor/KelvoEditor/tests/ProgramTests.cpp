#include "CAppMain.h"
#include "MenuHookCheck.h"
#include "usericonresource.h"
#include "CEditToolWnd.h"
#include "CMainWndSwitcher.h"
#include "tools/collage/CLayoutTool.h"
#include "tools/collage/CLayoutWnd.h"
#include "tools/collage/LayoutTemplate.h"
#include "tools/hub/EditorToolsSetup.h"
#include "EditorProgram.h"
#include "EditorTestSupport.h"
#include "common/files/AppFolders.h"
#include "winutf.h"
#include "MVC/Control/Facade/EditActionFacade.h"
#include "PhotoFixtures.h"
#include "StartParameters.h"
#include "CUrlProtocolMgr.h"
#include "lists/basket/CImageListEditWnd.h"
#include "lists/sync/CThumbListSyncMgr.h"
#include "suite/saveas/CDlgSaveAs.h"
#include "suite/texts/DialogTexts.h"
#include "commctrl.h"
#include "commdlg.h"
#include "WindowPump.h"
#include "processthreadsapi.h"
#include "synchapi.h"
#include "userchannel.h"
#include "userscreen.h"
#include "workspace/CWorkspace.h"
#include "CMainAccelerator.h"
#include "Effect/EffectItemFactory.h"
#include "Effect/Filter/FilterEffects.h"
#include "ObjectManager/CHistoryAllManager.h"
#include "suite/db/EditorDb.h"
#include "UIInterfaceMgr.h"
#include "EditorLogin.h"
#include "common/windows/SuiteWindows.h"
#include "SuitePeerProcess.h"
#include "common/registry/CRegistry.h"
#include "common/settings/CRegDataMgr.h"
#include "IconSize.h"
#include "shell/IconTheme.h"
#include "shlobj.h"
#include "suitelists/CThumbImageCache.h"
#include "usertest.h"
#include "wingdi.h"
#include "winuserpaint.h"

#include <algorithm>
#include <filesystem>
#include <functional>

using namespace suite;

using namespace common;

using namespace skin;

using namespace suitelists;

namespace editor::test {
namespace {

namespace fs = std::filesystem;

const std::string kProgram = KELVOEDITOR_PROGRAM;

// The package's caption images: paper, and a line along their bottom row; the caption buttons'
// sign colour.
constexpr uint32_t kStripPaper = 0xF4F6F8;
constexpr uint32_t kStripLine = 0xC9D1DA;
constexpr uint32_t kSignAccent = 0x2F80ED;

int CountShownColour(HWND hwnd, uint32_t colour)
{
    return glimmora::test::CountShown(hwnd, [colour](uint32_t c) { return c == colour; });
}

class EditorProgramTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        m_options.programFolder = fs::path(GLIMMORA_PACKAGE_DIR).u16string();
        m_options.suiteFolder = fs::path(kProgram).parent_path().string();
        m_options.ask = [this](HWND, const std::u16string& text, const std::u16string&, UINT) {
            m_asked.push_back(text);
            return m_answer;
        };
    }
    void TearDown() override
    {
        m_program.Shutdown();
        glimmora::test::PumpAndPaint();
        EditorTest::TearDown();
    }

    bool Start(std::vector<std::u16string> arguments)
    {
        arguments.insert(arguments.begin(), u"KelvoEditor");
        return m_program.Start(arguments, u"", SW_SHOWNORMAL, m_options);
    }

    EditorProgramOptions m_options;
    CEditorProgram m_program;
    std::vector<std::u16string> m_asked;
    int m_answer { IDYES };
};

// The program brings its portal login and hands it the login that another window offers: a
// window that is no suite program gets nothing taken, and no command line is run from it.
TEST_F(EditorProgramTest, TheProgramsLoginTakesTheLoginMessagesAndEndsWithIt)
{
    ASSERT_TRUE(Start({}));
    glimmora::test::PumpAndPaint();
    IEditorLogin& login = GetEditorLogin();
    EXPECT_TRUE(login.CanLogin());
    EXPECT_FALSE(login.IsLoggedIn());
    HWND stranger = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    std::u16string offered = u"SID=stolen";
    offered.resize(kSuiteLoginChars);
    COPYDATASTRUCT data { kSuiteLoginCopyKind, static_cast<DWORD>(offered.size() * sizeof(char16_t)), offered.data() };
    const HWND main = m_program.MainWindow()->m_hWnd;
    EXPECT_EQ(SendMessageW(main, WM_COPYDATA, reinterpret_cast<WPARAM>(stranger), reinterpret_cast<LPARAM>(&data)), 1)
        << "a login message is the login's, taken or refused";
    glimmora::test::PumpAndPaint();
    EXPECT_FALSE(login.IsLoggedIn());
    // Another program signing out, and a request for the login while signed out: nothing happens.
    SendMessageW(main, WM_SUITE_LOGIN_CHANGED, 1, 0);
    SendMessageW(main, WM_EDITOR_LOGIN_REQUEST, 0, reinterpret_cast<LPARAM>(stranger));
    EXPECT_FALSE(login.IsLoggedIn());
    DestroyWindow(stranger);
    m_program.Shutdown();
    EXPECT_FALSE(GetEditorLogin().CanLogin()) << "the login goes with the program";
}

// The main window's big and small icons are the program's icon 128 at the system's sizes.
TEST_F(EditorProgramTest, TheMainWindowCarriesTheProgramIcon)
{
    ASSERT_TRUE(Start({}));
    const HWND main = m_program.MainWindow()->m_hWnd;
    const HINSTANCE program = GetModuleHandleW(nullptr);
    const auto big = reinterpret_cast<HICON>(SendMessageW(main, WM_GETICON, ICON_BIG, 0));
    const auto small = reinterpret_cast<HICON>(SendMessageW(main, WM_GETICON, ICON_SMALL, 0));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big, LoadIconW(program, MAKEINTRESOURCEW(128)));
    EXPECT_EQ(small, LoadImageW(program, MAKEINTRESOURCEW(128), IMAGE_ICON, 16, 16, LR_SHARED));
    for (const auto& [icon, size] : { std::pair { big, 32 }, std::pair { small, 16 } }) {
        const SIZE side = glimmora::test::IconSize(icon);
        EXPECT_EQ(side.cx, size);
        EXPECT_EQ(side.cy, size);
    }
}

TEST_F(EditorProgramTest, TheUsersOptionsAreReadAtStartAndWhatChangedIsWrittenAtTheEnd)
{
    const std::u16string environ = std::u16string(CZPRegData::kProductKey) + u"\\Environ";
    CRegistry registry(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.WriteDword(environ.c_str(), u"AutoRotate", 0));
    CRegDataMgr::GetInstance()->SetAutoRotate(0, 1);
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(CRegDataMgr::GetInstance()->GetAutoRotate(), 0);
    CRegDataMgr::GetInstance()->SetAutoRotate(0, 1);
    EXPECT_TRUE(registry.WriteDword(environ.c_str(), u"AutoRotate", 0));
    m_program.Shutdown();
    DWORD saved = 0;
    EXPECT_TRUE(registry.ReadDword(environ.c_str(), u"AutoRotate", saved));
    EXPECT_EQ(saved, 1u);
}

// The main window is attached to the menu hook the program installs, since the hook frames
// menus only while an attached window is in front; it lets go in its own WM_DESTROY.
TEST_F(EditorProgramTest, TheMainWindowIsAttachedToTheMenuHookWhileItLives)
{
    ASSERT_TRUE(Start({}));
    CAppMain* main = m_program.MainWindow();
    ASSERT_NE(main, nullptr);
    const HWND window = main->m_hWnd;
    EXPECT_TRUE(skin::CSkinMenu_IsAttached(window));
    EXPECT_TRUE(glimmora::test::PopupComesBackSkinned(window));
    glimmora::test::DetachProbe probe(window);
    ASSERT_TRUE(probe.Made());
    m_program.Shutdown();
    EXPECT_TRUE(probe.Destroyed());
    EXPECT_FALSE(probe.ParentWasAttached());
    EXPECT_FALSE(skin::CSkinMenu_IsAttached(window));
}

TEST_F(EditorProgramTest, AddStartShowsTheRotatedPhotoUprightInTheCanvasArea)
{
    const fs::path photo = tempDir() / "photos" / "turned.jpg";
    fs::create_directories(photo.parent_path());
    WriteJpeg(photo, 64, 32, 6);
    ASSERT_TRUE(Start({ u"-add", photo.u16string() }));
    EXPECT_EQ(m_program.StartKind(), kStartAdd);
    CAppMain* main = m_program.MainWindow();
    ASSERT_NE(main, nullptr);
    WCHAR name[64] {};
    GetClassNameW(main->m_hWnd, name, 64);
    EXPECT_EQ(std::u16string(name), u"VeloraBrushwell");
    CWorkspace* canvas = main->EditWindow().GetWorkspace();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->GetImageSize().cx, 32);
    EXPECT_EQ(canvas->GetImageSize().cy, 64);
    glimmora::test::PumpAndPaint();
    EXPECT_TRUE(user::WriteWindowPng(main->m_hWnd, (tempDir() / "editor.png").string()));

    // Upright, the stored left column runs along the top: the top-left shows the stored
    // bottom-left (green high, red low), the top-right the stored top-left (both low).
    HWND box = main->EditWindow().Canvas().m_hWnd;
    RECT client {};
    GetClientRect(box, &client);
    const SIZE scaled = canvas->GetScaledImageSize();
    const POINT origin = canvas->GetImageOrigin();
    ASSERT_GT(scaled.cx, 8);
    const uint32_t topLeft = glimmora::test::ShownColour(box, origin.x + 2, origin.y + 2);
    const uint32_t topRight = glimmora::test::ShownColour(box, origin.x + scaled.cx - 3, origin.y + 2);
    EXPECT_GT((topLeft >> 8) & 0xFF, 0xC0u);
    EXPECT_LT((topRight >> 8) & 0xFF, 0x40u);
    EXPECT_LT((topRight >> 16) & 0xFF, 0x40u);
}

TEST_F(EditorProgramTest, EditUndoRedoAndSaveOverTheRotatedPhoto)
{
    const fs::path photo = tempDir() / "photos" / "turned.jpg";
    fs::create_directories(photo.parent_path());
    WriteJpeg(photo, 64, 32, 6);
    ASSERT_TRUE(Start({ u"-add", photo.u16string() }));
    CAppMain* main = m_program.MainWindow();
    CImageEditWnd& edit = main->EditWindow();
    CWorkspace* canvas = edit.GetWorkspace();
    ASSERT_NE(canvas, nullptr);
    const uint32_t before = *canvas->GetFirstLayerSurface()->GetPixel(0, 0);

    // The effect panel's way: a preview on the queue's worker, then applied as one step; undo
    // and redo through the window's keys.
    edit.PreviewInvert();
    edit.ApplyFilter();
    const uint32_t inverted = *canvas->GetFirstLayerSurface()->GetPixel(0, 0);
    EXPECT_EQ(inverted & 0xFFFFFF, ~before & 0xFFFFFF);
    EXPECT_EQ(edit.GetHistoryManager()->GetPosition(), 1);
    EXPECT_TRUE(edit.IsModified());
    EXPECT_TRUE(edit.OnEditKeyDown('Z', true, false));
    EXPECT_EQ(*canvas->GetFirstLayerSurface()->GetPixel(0, 0), before);
    EXPECT_FALSE(edit.IsModified());
    EXPECT_TRUE(edit.OnEditKeyDown('Y', true, false));
    EXPECT_EQ(*canvas->GetFirstLayerSurface()->GetPixel(0, 0), inverted);
    glimmora::test::PumpAndPaint();
    EXPECT_TRUE(user::WriteWindowPng(main->m_hWnd, (tempDir() / "inverted.png").string()));

    EXPECT_TRUE(main->RunCommand(kCommandSave));
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_FALSE(edit.IsModified());
    std::unique_ptr<CSurface> saved = CreateSurfaceFromFile(photo.u16string());
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->GetWidth(), 32);
    ASSERT_EQ(saved->GetHeight(), 64);
    const CSurface* shown = canvas->GetFirstLayerSurface();
    for (POINT p : { POINT { 0, 0 }, POINT { 31, 0 }, POINT { 0, 63 }, POINT { 31, 63 } })
        EXPECT_TRUE(Near(*saved->GetPixel(p.x, p.y), *shown->GetPixel(p.x, p.y))) << p.x << "," << p.y;
    EXPECT_EQ(glimmora::test::ReadExif(photo, "Exif.Image.Orientation"), "1");
    EXPECT_EQ(glimmora::test::ReadExif(photo, "Exif.Image.Make"), "Kelvo");
    // Closing now asks nothing: the edit is saved.
    SendMessageW(main->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(m_asked.size(), 1u);
    EXPECT_FALSE(IsWindow(main->m_hWnd));
}

TEST_F(EditorProgramTest, ClosingWithAnUnsavedEditAsksAndCancelKeepsTheEditorOpen)
{
    const fs::path photo = tempDir() / "photos" / "a.jpg";
    fs::create_directories(photo.parent_path());
    WriteJpeg(photo, 40, 30, 1);
    const std::string original = glimmora::test::ReadFile(photo);
    ASSERT_TRUE(Start({ u"-add", photo.u16string() }));
    CAppMain* main = m_program.MainWindow();
    CWorkspace* canvas = main->EditWindow().GetWorkspace();
    ASSERT_NE(canvas, nullptr);
    const bool record = true, redraw = true;
    canvas->PushHistory(std::make_shared<CInvertEffect>(canvas, EffectItemFactory::GetInstance().Create(212)), &record,
        &redraw);
    m_answer = IDCANCEL;
    SendMessageW(main->m_hWnd, WM_CLOSE, 0, 0);
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_TRUE(IsWindow(main->m_hWnd));
    EXPECT_TRUE(main->EditWindow().IsModified());
    m_answer = IDNO;
    SendMessageW(main->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(main->m_hWnd));
    EXPECT_EQ(glimmora::test::ReadFile(photo), original);
}

// The save-as dialog that closing opens: once it is the active window it is set to PNG and
// confirmed; what it tells the user is noted. The timer ticks until then: the modal loop may
// first paint windows that were not painted yet.
struct SaveAsRun {
    bool found { false };
    std::vector<std::u16string> told;
};
SaveAsRun g_saveAs;

void SaveAsPng(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND dialog = GetActiveWindow();
    WCHAR title[32] {};
    if (!dialog || !GetWindowTextW(dialog, title, 32) || std::u16string(title) != u"사진 저장하기")
        return;
    KillTimer(nullptr, id);
    g_saveAs.found = true;
    HWND format = GetDlgItem(dialog, saveasdlg::kFormat);
    SendMessageW(format, CB_SETCURSEL, 1, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(saveasdlg::kFormat, CBN_SELCHANGE), reinterpret_cast<LPARAM>(format));
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    // A dialog that found nothing to write stays open: the test ends it.
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

// Runs `run` while the save-as dialog, when it comes, is answered with PNG and OK; the messages
// it shows are kept in g_saveAs.
void WithSaveAsAsPng(const std::function<void()>& run)
{
    g_saveAs = {};
    dialogtexts::SetMessageHook([](const std::u16string& text, const std::u16string&, UINT) {
        g_saveAs.told.push_back(text);
        return IDOK;
    });
    const UINT_PTR timer = SetTimer(nullptr, 0, 0, SaveAsPng);
    run();
    KillTimer(nullptr, timer);
    dialogtexts::SetMessageHook(nullptr);
}

// Closing with edits of a photo no longer shown: after Yes the save-as dialog lists the edited
// photos and writes them with their edits; unedited photos and the originals are left alone.
TEST_F(EditorProgramTest, ClosingWithEditsOfAPhotoNotShownSavesThemThroughTheSaveAsDialog)
{
    const fs::path folder = tempDir() / "photos";
    fs::create_directories(folder);
    const fs::path a = folder / "a.jpg", b = folder / "b.jpg";
    WriteJpeg(a, 40, 30, 1);
    WriteJpeg(b, 24, 20, 1);
    const std::string aBytes = glimmora::test::ReadFile(a);
    m_options.startFolder = folder.u16string();
    ASSERT_TRUE(Start({ a.u16string(), b.u16string() }));
    CAppMain* main = m_program.MainWindow();
    CImageEditWnd& edit = main->EditWindow();
    ASSERT_EQ(edit.GetPhotoPath(), a.u16string());
    edit.PreviewInvert();
    edit.ApplyFilter();
    const uint32_t inverted = *edit.GetWorkspace()->GetFirstLayerSurface()->GetPixel(1, 1);
    ASSERT_TRUE(edit.LoadPhoto(b.u16string()));
    EXPECT_EQ(editorlists::CThumbListSyncMgr::GetInstance()->GetState(a.u16string()), editorlists::kStateModified);

    m_answer = IDYES;
    WithSaveAsAsPng([main] { SendMessageW(main->m_hWnd, WM_CLOSE, 0, 0); });
    EXPECT_FALSE(IsWindow(main->m_hWnd));
    EXPECT_EQ(m_asked, std::vector<std::u16string> { u"편집 중인 사진이 있습니다.\n편집 중인 사진을 저장하시겠습니까?" })
        << "the shown photo has no edits: no question about saving it";
    ASSERT_TRUE(g_saveAs.found);
    EXPECT_EQ(g_saveAs.told, std::vector<std::u16string> { u"사진이 저장되었습니다." });
    std::unique_ptr<CSurface> saved = CreateSurfaceFromFile((folder / "a.png").u16string());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetWidth(), 40);
    EXPECT_EQ(saved->GetHeight(), 30);
    EXPECT_TRUE(Near(*saved->GetPixel(1, 1), inverted)) << std::hex << *saved->GetPixel(1, 1) << " " << inverted;
    EXPECT_FALSE(fs::exists(folder / "b.png")) << "b has no edits";
    EXPECT_EQ(glimmora::test::ReadFile(a), aBytes) << "a copy, the original is kept";
}

// Closing with edits of the shown photo: Yes saves through the save-as dialog, as for every
// other edited photo; the original is never written over behind the user's back.
TEST_F(EditorProgramTest, ClosingWithEditsOfTheShownPhotoWritesACopyAndKeepsTheOriginal)
{
    const fs::path folder = tempDir() / "photos";
    fs::create_directories(folder);
    const fs::path a = folder / "a.jpg";
    WriteJpeg(a, 40, 30, 1);
    const std::string aBytes = glimmora::test::ReadFile(a);
    m_options.startFolder = folder.u16string();
    ASSERT_TRUE(Start({ a.u16string() }));
    CAppMain* main = m_program.MainWindow();
    CImageEditWnd& edit = main->EditWindow();
    edit.PreviewInvert();
    edit.ApplyFilter();
    const uint32_t inverted = *edit.GetWorkspace()->GetFirstLayerSurface()->GetPixel(1, 1);

    m_answer = IDYES;
    WithSaveAsAsPng([main] { SendMessageW(main->m_hWnd, WM_CLOSE, 0, 0); });
    EXPECT_FALSE(IsWindow(main->m_hWnd));
    ASSERT_TRUE(g_saveAs.found);
    EXPECT_EQ(g_saveAs.told, std::vector<std::u16string> { u"사진이 저장되었습니다." });
    std::unique_ptr<CSurface> saved = CreateSurfaceFromFile((folder / "a.png").u16string());
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(Near(*saved->GetPixel(1, 1), inverted)) << std::hex << *saved->GetPixel(1, 1) << " " << inverted;
    EXPECT_EQ(glimmora::test::ReadFile(a), aBytes) << "the original is kept";
}

// Signing out with edited cloud-drive photos: the dialog lists only those, and since the drive
// cannot take them back yet it says they were not saved instead of writing copies into its cache.
TEST_F(EditorProgramTest, TheCloudOnlySaveAsDialogTellsTheDrivesPhotosAsNotSaved)
{
    const fs::path cache = fs::path(GetUserDataFolder()) / "Stovia" / "kim" / "Org";
    const fs::path local = tempDir() / "photos" / "b.jpg";
    fs::create_directories(cache);
    fs::create_directories(local.parent_path());
    WriteJpeg(cache / "c.jpg", 24, 20, 1);
    WriteJpeg(local, 24, 20, 1);
    ASSERT_TRUE(Start({}));
    editorlists::CThumbListSyncMgr* sync = editorlists::CThumbListSyncMgr::GetInstance();
    for (const fs::path& path : { cache / "c.jpg", local }) {
        sync->AddFiles({ path.u16string() }, 0);
        sync->SetState(path.u16string(), editorlists::kStateModified);
    }
    WithSaveAsAsPng([this] { CEditActionFacade::RunSaveAsDialog(&m_program.MainWindow()->EditWindow(), true, true); });
    ASSERT_TRUE(g_saveAs.found);
    ASSERT_EQ(g_saveAs.told.size(), 1u);
    EXPECT_TRUE(g_saveAs.told[0].ends_with(u"\r\nc.jpg")) << win32::ToUtf8(g_saveAs.told[0]);
    EXPECT_FALSE(fs::exists(cache / "c.png")) << "no copy in the drive's cache";
    EXPECT_FALSE(fs::exists(local.parent_path() / "b.png")) << "not a cloud photo: not listed";
}

TEST_F(EditorProgramTest, PhotosNamedWithoutASwitchOpenAndTheFirstIsShown)
{
    const fs::path folder = tempDir() / "photos";
    fs::create_directories(folder);
    WriteJpeg(folder / "one.jpg", 40, 20, 1);
    WriteJpeg(folder / "two.jpg", 24, 30, 1);
    int updateChecks = 0;
    m_options.promptRequiredUpdate = [&](const std::u16string&) { return ++updateChecks, 0; };
    m_options.startFolder = folder.u16string();
    ASSERT_TRUE(Start({ u"one.jpg", (folder / "two.jpg").u16string() }));
    EXPECT_EQ(updateChecks, 0);
    CImageEditWnd& edit = m_program.MainWindow()->EditWindow();
    ASSERT_NE(edit.GetWorkspace(), nullptr);
    EXPECT_EQ(edit.GetWorkspace()->GetImageSize().cx, 40);
    EXPECT_NE(edit.FindWorkspace((folder / "two.jpg").u16string()), nullptr);
}

TEST_F(EditorProgramTest, AnUnknownFirstArgumentAsksForUpdatesAndAnAcceptedOneLeaves)
{
    std::vector<std::u16string> checked;
    int answer = 0;
    m_options.promptRequiredUpdate = [&](const std::u16string& argument) {
        checked.push_back(argument);
        return answer;
    };
    ASSERT_TRUE(Start({ u"-Unknown" }));
    m_program.Shutdown();
    answer = 1;
    EXPECT_FALSE(Start({ u"/nowhere/a.jpg" }));
    EXPECT_EQ(m_program.MainWindow(), nullptr);
    EXPECT_EQ(checked, (std::vector<std::u16string> { u"-Unknown", u"/nowhere/a.jpg" }));
}

TEST(RequiredUpdateTest, OnlyANeededUpdateTheUserAcceptsAndThatStartsEndsTheEditor)
{
    struct Case {
        const char* name;
        int checked;
        bool needed;
        int answer;
        int started;
        bool asks;
        int result;
    };
    const Case cases[] = {
        { "accepted and started", 0, true, IDYES, 0, true, 1 },
        { "declined", 0, true, IDNO, 0, true, 0 },
        { "an installer runs", 0, true, IDYES, 43002, true, 0 },
        { "the upgrader does not start", 0, true, IDYES, 1006, true, 0 },
        { "no update", 0, false, IDYES, 0, false, 0 },
        { "no update information", 2001, true, IDYES, 0, false, 0 },
        { "no installed version", 2003, true, IDYES, 0, false, 0 },
    };
    for (const Case& c : cases) {
        std::vector<std::u16string> asked;
        int starts = 0;
        RequiredUpdateSteps steps;
        steps.check = [&c](bool& needed) {
            needed = c.needed;
            return c.checked;
        };
        steps.ask = [&](const std::u16string& text, const std::u16string& caption) {
            asked.push_back(caption + u"|" + text);
            return c.answer;
        };
        steps.startUpgrade = [&] {
            ++starts;
            return c.started;
        };
        EXPECT_EQ(PromptRequiredUpdate(steps), c.result) << c.name;
        EXPECT_EQ(asked.size(), c.asks ? 1u : 0u) << c.name;
        EXPECT_EQ(starts, c.asks && c.answer == IDYES ? 1 : 0) << c.name;
        if (!asked.empty()) {
            EXPECT_EQ(asked[0],
                u"Glimmora 편집기|Velora Glimmora 편집기의 원활한 사용을 위해\r\n최신 버전으로 업데이트가 "
                u"필요합니다.\r\n계속 하시겠습니까?")
                << c.name;
        }
    }
}

TEST_F(EditorProgramTest, ThePhotoEditWindowsPartsTakeTheirPlaces)
{
    ASSERT_TRUE(Start({}));
    CAppMain* main = m_program.MainWindow();
    SetWindowPos(main->m_hWnd, nullptr, 0, 0, 1000, 781, SWP_NOZORDER);
    // Started without photos the basket comes first; the photo-edit window takes its place.
    UIInterfaceMgr::ShowMainArea(UIInterfaceMgr::kEditWindowId);
    CImageEditWnd& edit = main->EditWindow();
    RECT client {};
    GetClientRect(edit.m_hWnd, &client);
    ASSERT_EQ(client.right, 998); // one pixel of frame line on each side
    ASSERT_EQ(client.bottom, 781 - 26);
    const CImageEditWnd::Places p = edit.Layout();
    struct Case {
        const char* name;
        RECT place;
        RECT expected;
    };
    const Case cases[] = {
        { "top toolbar", p.topToolbar, { 0, 1, 748, 34 } },
        { "image box", p.imageBox, { 0, 34, 106, 660 } },
        { "canvas", p.canvas, { 106, 34, 748, 660 } },
        { "bottom strip", p.bottomStrip, { 0, 660, 748, 694 } },
        { "side bar", p.sideBar, { 748, 1, 998, 694 } },
        { "edit title toolbar", p.titleToolbar, { 0, 694, 998, 755 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.place.left, c.expected.left);
        EXPECT_EQ(c.place.top, c.expected.top);
        EXPECT_EQ(c.place.right, c.expected.right);
        EXPECT_EQ(c.place.bottom, c.expected.bottom);
    }
    glimmora::test::PumpAndPaint();
    HWND box = edit.ImageBox().m_hWnd;
    EXPECT_EQ(glimmora::test::ShownColour(box, 50, 300), 0xEDEDEDu);
    EXPECT_EQ(glimmora::test::ShownColour(box, 105, 300), 0x2A2A2Au);
    RECT canvas {};
    GetWindowRect(edit.Canvas().m_hWnd, &canvas);
    EXPECT_EQ(canvas.right - canvas.left, 642);
    EXPECT_EQ(canvas.bottom - canvas.top, 626);
}

TEST_F(EditorProgramTest, PhotosTheViewerPutsInTheBasketAppearInTheImageBox)
{
    const fs::path folder = tempDir() / "basket";
    fs::create_directories(folder);
    WriteJpeg(folder / "first.jpg", 40, 20, 1);
    WriteJpeg(folder / "second.jpg", 40, 20, 1);
    EditorDb().AddEditable((folder / "first.jpg").u16string());
    ASSERT_TRUE(Start({}));
    glimmora::test::PumpAndPaint();
    IImageBoxList* list = UIInterfaceMgr::EditParts().editToolList;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetPaths(), std::vector<std::u16string> { (folder / "first.jpg").u16string() });
    EXPECT_NE(FindWindowExW(m_program.MainWindow()->EditWindow().ImageBox().m_hWnd, nullptr, u"KelvoEditorPhotoStrip",
                  nullptr),
        nullptr);

    // The viewer's basket adds a photo to the shared table and tells the editor (lParam 0; any
    // other lParam is no such notice).
    EditorDb().AddEditable((folder / "second.jpg").u16string());
    PostMessageW(m_program.MainWindow()->m_hWnd, WM_EDITOR_LIST_CHANGED, 0, 1);
    glimmora::test::PumpAndPaint();
    EXPECT_EQ(list->GetPaths(), std::vector<std::u16string> { (folder / "first.jpg").u16string() });
    PostMessageW(m_program.MainWindow()->m_hWnd, WM_EDITOR_LIST_CHANGED, 0, 0);
    glimmora::test::PumpAndPaint();
    EXPECT_EQ(list->GetPaths(),
        (std::vector<std::u16string> { (folder / "second.jpg").u16string(), (folder / "first.jpg").u16string() }));
}

// Without photos the basket fills the area; a photo the viewer hands over brings the photo-edit
// window to the basket's place, and the basket's list button brings the basket back.
TEST_F(EditorProgramTest, TheBasketComesFirstAndAHandedOverPhotoSwitchesToTheEditWindow)
{
    ASSERT_TRUE(Start({}));
    CAppMain* main = m_program.MainWindow();
    SetWindowPos(main->m_hWnd, nullptr, 0, 0, 1000, 781, SWP_NOZORDER);
    glimmora::test::PumpAndPaint();
    ASSERT_NE(main->Basket(), nullptr);
    const HWND basket = main->Basket()->GetHwnd();
    const HWND edit = main->EditWindow().m_hWnd;
    EXPECT_EQ(main->Switcher().GetCurrentId(), UIInterfaceMgr::kBasketWindowId);
    EXPECT_TRUE(IsWindowVisible(basket));
    EXPECT_FALSE(IsWindowVisible(edit));
    RECT area {};
    GetClientRect(basket, &area);
    EXPECT_EQ(area.right, 998);
    EXPECT_EQ(area.bottom, 781 - 26);

    const fs::path photo = tempDir() / "photos" / "handed.jpg";
    fs::create_directories(photo.parent_path());
    WriteJpeg(photo, 40, 20, 1);
    EditorDb().AddEditable(photo.u16string());
    SendMessageW(main->m_hWnd, WM_EDITOR_EDIT_HANDOVER, 0, 0);
    glimmora::test::PumpAndPaint();
    EXPECT_EQ(UIInterfaceMgr::GetCurrentAreaId(), UIInterfaceMgr::kEditWindowId);
    EXPECT_TRUE(IsWindowVisible(edit));
    EXPECT_FALSE(IsWindowVisible(basket));
    EXPECT_EQ(main->EditWindow().GetPhotoPath(), photo.u16string());
    GetClientRect(edit, &area);
    EXPECT_EQ(area.right, 998);
    EXPECT_EQ(area.bottom, 781 - 26);

    UIInterfaceMgr::SendEditCommand(kCmdShowEditList);
    glimmora::test::PumpAndPaint();
    EXPECT_EQ(main->Switcher().GetCurrentId(), UIInterfaceMgr::kBasketWindowId);
    EXPECT_TRUE(IsWindowVisible(basket));
    EXPECT_FALSE(IsWindowVisible(edit));
}

// The basket screen: its list on the left and the side bar (edit flag 0) 250 pixels wide on the
// right, both above the 61-pixel edit toolbar; the side bar's save waits for a selected photo.
TEST_F(EditorProgramTest, TheBasketScreenShowsTheSideBarOnItsRightWithSaveFollowingTheSelection)
{
    const fs::path photo = tempDir() / "photos" / "a.jpg";
    fs::create_directories(photo.parent_path());
    WriteJpeg(photo, 24, 20, 1);
    EditorDb().AddEditable(photo.u16string());
    ASSERT_TRUE(Start({}));
    CAppMain* main = m_program.MainWindow();
    SetWindowPos(main->m_hWnd, nullptr, 0, 0, 1000, 781, SWP_NOZORDER);
    glimmora::test::PumpAndPaint();
    editorlists::CImageListEditWnd* screen = editorlists::CImageListEditWnd::Current();
    ASSERT_NE(screen, nullptr);
    const HWND side = screen->GetEditToolWnd();
    ASSERT_NE(side, nullptr);
    EXPECT_TRUE(IsWindowVisible(side));
    auto inScreen = [&](HWND w) {
        RECT r {};
        GetWindowRect(w, &r);
        MapWindowPoints(nullptr, screen->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return std::vector<LONG> { r.left, r.top, r.right, r.bottom };
    };
    // The screen's client area is 998 x 755 (see the test above).
    EXPECT_EQ(inScreen(side), (std::vector<LONG> { 748, 1, 998, 694 }));
    EXPECT_EQ(inScreen(screen->GetImageListWnd().m_hWnd), (std::vector<LONG> { 0, 1, 748, 694 }));
    const HWND save = GetDlgItem(side, CEditToolWnd::kSave);
    const HWND saveMenu = GetDlgItem(side, CEditToolWnd::kSaveMenu);
    ASSERT_NE(save, nullptr);
    ASSERT_NE(saveMenu, nullptr);
    EXPECT_FALSE(IsWindowEnabled(save));
    EXPECT_FALSE(IsWindowEnabled(saveMenu));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(side, CEditToolWnd::kFirstTab))) << "nothing that needs a photo being edited";
    // Its first tab page stands in the side bar, between the tab row and the bottom strip.
    bool pageShown = false;
    for (HWND child = GetWindow(side, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r {};
        GetWindowRect(child, &r);
        pageShown = pageShown || (IsWindowVisible(child) && r.bottom - r.top > 400);
    }
    EXPECT_TRUE(pageShown);

    editorlists::CEditThumbList& list = screen->GetImageListWnd().GetThumbList();
    ASSERT_EQ(list.GetItemCount(), 1);
    const RECT cell = list.GetFolderView()->GetItem(0)->GetPictureRect();
    const POINT centre { (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2 };
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
    list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(centre.x, centre.y));
    glimmora::test::PumpAndPaint();
    ASSERT_EQ(list.GetSelectedCount(), 1);
    EXPECT_TRUE(IsWindowEnabled(save));
    EXPECT_TRUE(IsWindowEnabled(saveMenu));
}

// An editing hand-over leaves collage mode and shows the table's newest photo, also while
// another photo is shown; a collage hand-over brings the photo-edit window and the table's new
// photos into the list without changing the shown photo.
TEST_F(EditorProgramTest, HandOversShowTheNewPhotoOrBringTheTablesPhotos)
{
    const fs::path folder = tempDir() / "handed";
    fs::create_directories(folder);
    std::vector<std::u16string> photos;
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg" }) {
        WriteJpeg(folder / name, 40, 20, 1);
        photos.push_back((folder / name).u16string());
    }
    EditorDb().AddEditable(photos[0]);
    ASSERT_TRUE(Start({}));
    CAppMain* main = m_program.MainWindow();
    glimmora::test::PumpAndPaint();
    SendMessageW(main->m_hWnd, WM_EDITOR_EDIT_HANDOVER, 0, 0);
    glimmora::test::PumpAndPaint();
    EXPECT_EQ(main->EditWindow().GetPhotoPath(), photos[0]);

    IEditToolWnd* tools = UIInterfaceMgr::GetEditToolWnd();
    ASSERT_NE(tools, nullptr);
    tools->SetCollageMode(1);
    ASSERT_NE(tools->GetToolMode(), IEditToolWnd::kEditMode);
    EditorDb().AddEditable(photos[1]);
    SendMessageW(main->m_hWnd, WM_EDITOR_EDIT_HANDOVER, 0, 0);
    glimmora::test::PumpAndPaint();
    EXPECT_EQ(tools->GetToolMode(), IEditToolWnd::kEditMode);
    EXPECT_EQ(main->EditWindow().GetPhotoPath(), photos[1]);

    EditorDb().AddEditable(photos[2]);
    UIInterfaceMgr::SendEditCommand(kCmdShowEditList);
    glimmora::test::PumpAndPaint();
    SendMessageW(main->m_hWnd, WM_EDITOR_COLLAGE_HANDOVER, 0, 0);
    glimmora::test::PumpAndPaint();
    EXPECT_EQ(UIInterfaceMgr::GetCurrentAreaId(), UIInterfaceMgr::kEditWindowId);
    EXPECT_EQ(main->EditWindow().GetPhotoPath(), photos[1]);
    IImageBoxList* strip = UIInterfaceMgr::EditParts().editToolList;
    ASSERT_NE(strip, nullptr);
    const std::vector<std::u16string> listed = strip->GetPaths();
    EXPECT_NE(std::find(listed.begin(), listed.end(), photos[2]), listed.end());
}

// Started with a photo, the basket is made only when it is first asked for.
TEST_F(EditorProgramTest, TheBasketOfAStartWithPhotosIsMadeWhenFirstShown)
{
    const fs::path photo = tempDir() / "photos" / "named.jpg";
    fs::create_directories(photo.parent_path());
    WriteJpeg(photo, 40, 20, 1);
    ASSERT_TRUE(Start({ photo.u16string() }));
    CAppMain* main = m_program.MainWindow();
    glimmora::test::PumpAndPaint();
    EXPECT_EQ(main->Basket(), nullptr);
    EXPECT_TRUE(IsWindowVisible(main->EditWindow().m_hWnd));
    UIInterfaceMgr::SendEditCommand(kCmdShowEditList);
    glimmora::test::PumpAndPaint();
    ASSERT_NE(main->Basket(), nullptr);
    EXPECT_TRUE(IsWindowVisible(main->Basket()->GetHwnd()));
    EXPECT_FALSE(IsWindowVisible(main->EditWindow().m_hWnd));
    EXPECT_EQ(UIInterfaceMgr::GetCurrentAreaId(), UIInterfaceMgr::kBasketWindowId);
}

// "-layout" starts over the collage templates of the package's profile and two photos the
// viewer checked for sending.
class EditorLayoutStartTest : public EditorProgramTest {
protected:
    void SetUp() override
    {
        EditorProgramTest::SetUp();
        tools::SetLayoutTemplateFolder(
            fs::path(GLIMMORA_LAYOUT_TEMPLATES).u16string());
    }
    void TearDown() override
    {
        EditorProgramTest::TearDown();
        tools::SetLayoutTemplateFolder(u"");
    }
    bool StartWithTwoCheckedPhotos()
    {
        const fs::path folder = tempDir() / "checked";
        fs::create_directories(folder);
        for (const char* name : { "a.jpg", "b.jpg" }) {
            WriteJpeg(folder / name, 40, 20, 1);
            EditorDb().AddSendCheck((folder / name).u16string());
        }
        const bool started = Start({ u"-layout" });
        glimmora::test::PumpAndPaint();
        return started;
    }
};

// "-layout": the photos the viewer checked for sending open as a collage, with the collage
// side bar in place of the editing one.
TEST_F(EditorLayoutStartTest, ALayoutStartOpensTheCheckedPhotosAsACollage)
{
    ASSERT_TRUE(StartWithTwoCheckedPhotos());
    CImageEditWnd& edit = m_program.MainWindow()->EditWindow();
    EXPECT_EQ(edit.GetToolMode(), IEditToolWnd::kCollageMode);
    auto* collage = dynamic_cast<tools::CLayoutTool*>(edit.GetWorkspace()->GetCurrentTool());
    ASSERT_NE(collage, nullptr);
    EXPECT_EQ(collage->GetTemplateName(), u"2\\layout_0.json");
    EXPECT_EQ(collage->CountFilledCells(), 2);
    tools::CLayoutWnd* side = tools::GetLiveCollageSideBar();
    ASSERT_NE(side, nullptr);
    EXPECT_TRUE(side->IsWindowVisible());
}

// The collage's save dialog, answered once it is the active window: the name typed, or
// cancelled when there is none.
std::u16string g_collageName;
bool g_collageAnswered = false;

void CALLBACK AnswerCollageSave(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND dialog = GetActiveWindow();
    if (!dialog || !GetDlgItem(dialog, edt1))
        return;
    KillTimer(nullptr, id);
    g_collageAnswered = true;
    if (g_collageName.empty()) {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    SetDlgItemTextW(dialog, edt1, g_collageName.c_str());
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

// A collage holding photos counts as changed until it is saved: a save the user cancels keeps
// it so (closing would still ask), a save that wrote the file clears it.
TEST_F(EditorLayoutStartTest, OnlyACollageThatWasSavedStopsCountingAsChanged)
{
    struct Restore {
        ~Restore() { dialogtexts::SetMessageHook(nullptr); }
    } restore;
    dialogtexts::SetMessageHook([](const std::u16string&, const std::u16string&, UINT) { return IDOK; });
    ASSERT_TRUE(StartWithTwoCheckedPhotos());
    CImageEditWnd& edit = m_program.MainWindow()->EditWindow();
    ASSERT_EQ(edit.GetFilledCellCount(), 2);
    EXPECT_TRUE(edit.IsLayoutModified());
    const fs::path saved = tempDir() / "collage.jpg";
    const struct {
        const char* name;
        std::u16string typed;
        bool modified;
    } cases[] = { { "cancelled", u"", true }, { "saved", saved.u16string(), false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_collageName = c.typed;
        g_collageAnswered = false;
        const UINT_PTR timer = SetTimer(nullptr, 0, 0, AnswerCollageSave);
        edit.ApplyLayout();
        KillTimer(nullptr, timer);
        ASSERT_TRUE(g_collageAnswered);
        EXPECT_EQ(edit.IsLayoutModified(), c.modified);
        EXPECT_EQ(fs::exists(saved), !c.modified);
    }
    // Back to editing: the side bar, made only now, shows its page at once.
    edit.SetCollageMode(0);
    CEditToolWnd* side = edit.SideBar();
    ASSERT_NE(side, nullptr);
    ISideBarPage* page = side->GetPage(side->GetCurrentTab());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(::IsWindowVisible(page->GetHwnd()));
}

// The caption strip is the package's three images with its five image buttons: the menu button
// at the left, close, maximize or restore and minimize from the right edge in 18-pixel steps.
TEST_F(EditorProgramTest, CaptionButtonsSitOnTheStripAndAct)
{
    ASSERT_TRUE(Start({}));
    CAppMain* main = m_program.MainWindow();
    HWND window = main->m_hWnd;
    SetWindowPos(window, nullptr, 100, 50, 1000, 781, SWP_NOZORDER);
    glimmora::test::PumpAndPaint();
    struct Case {
        const char* name;
        UINT command;
        RECT rect;
        bool visible;
    };
    const Case cases[] = {
        { "close", kCommandClose, { 976, 5, 994, 23 }, true },
        { "maximize", kCommandMaximize, { 958, 5, 976, 23 }, true },
        { "minimize", kCommandMinimize, { 940, 5, 958, 23 }, true },
        { "menu at the left", kCommandMenu, { 6, 1, 30, 25 }, true },
        { "restore hidden", kCommandRestore, {}, false },
        { "no such button", 372, { 0, 0, 0, 0 }, false },
        { "no command", 0, { 0, 0, 0, 0 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImageButton* button = main->CaptionButton(c.command);
        EXPECT_EQ(button && ::IsWindowVisible(button->m_hWnd), c.visible);
        if (!c.visible)
            continue;
        const RECT r = main->ButtonRect(c.command);
        EXPECT_EQ(r.left, c.rect.left);
        EXPECT_EQ(r.top, c.rect.top);
        EXPECT_EQ(r.right, c.rect.right);
        EXPECT_EQ(r.bottom, c.rect.bottom);
    }
    // The strip's images: paper with a line along their bottom row, the middle one stretched.
    for (int x : { 2, 500, 996 }) {
        EXPECT_EQ(glimmora::test::ShownColour(window, x, 12), kStripPaper) << x;
        EXPECT_EQ(glimmora::test::ShownColour(window, x, 25), kStripLine) << x;
    }
    // The buttons show their first frame: a white face, the sign in the accent colour.
    for (const Case& c : cases) {
        if (!c.visible)
            continue;
        SCOPED_TRACE(c.name);
        CImageButton* button = main->CaptionButton(c.command);
        EXPECT_EQ(glimmora::test::ShownColour(button->m_hWnd, 2, 3), 0xFFFFFFu);
        EXPECT_EQ(CountShownColour(button->m_hWnd, kSignAccent) > 0, true);
    }
    // The frame's grey edge lines at both sides, below the strip too.
    for (int x : { 0, 999 })
        EXPECT_EQ(glimmora::test::ShownColour(window, x, 400), 0x616161u) << x;
    EXPECT_NE(glimmora::test::ShownColour(window, 1, 400), 0x616161u);

    // A click on maximize fills the work area and shows restore in its place; a click on
    // restore brings the window back.
    const auto clickOn = [main](UINT command) {
        const RECT r = main->ButtonRect(command);
        POINT centre { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
        ::ClientToScreen(main->m_hWnd, &centre);
        user::test::AdvanceClock(1000);
        user::test::MouseMove(centre.x, centre.y);
        user::test::Click();
        glimmora::test::PumpAndPaint();
    };
    clickOn(kCommandMaximize);
    RECT r {};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, 1920);
    EXPECT_EQ(r.bottom - r.top, 1040);
    ASSERT_NE(main->CaptionButton(kCommandRestore), nullptr);
    EXPECT_TRUE(::IsWindowVisible(main->CaptionButton(kCommandRestore)->m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(main->CaptionButton(kCommandMaximize)->m_hWnd));
    EXPECT_EQ(main->ButtonRect(kCommandRestore).left, 1920 - 6 - 36);
    EXPECT_EQ(main->ButtonRect(kCommandClose).left, 1920 - 6 - 18);
    clickOn(kCommandRestore);
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.right - r.left, 1000);
    EXPECT_TRUE(::IsWindowVisible(main->CaptionButton(kCommandMaximize)->m_hWnd));
    // Close closes the window.
    clickOn(kCommandClose);
    EXPECT_FALSE(IsWindow(window));
}

// Each caption button's tooltip is the package's text of its key, shown when the pointer rests
// on the button.
TEST_F(EditorProgramTest, CaptionButtonsShowTheirTooltipTexts)
{
    // The pointer's rest is timed by the test's clock.
    user::test::UseManualClock();
    struct SystemClock {
        ~SystemClock() { user::test::UseSystemClock(); }
    } systemClock;
    ASSERT_TRUE(Start({}));
    CAppMain* main = m_program.MainWindow();
    SetWindowPos(main->m_hWnd, nullptr, 100, 50, 1000, 781, SWP_NOZORDER);
    glimmora::test::PumpAndPaint();
    const struct {
        UINT command;
        std::u16string text;
    } cases[] = {
        { kCommandMenu, u"목록 보기" },
        { kCommandMinimize, u"최소화" },
        { kCommandMaximize, u"최대화" },
        { kCommandRestore, u"이전 크기로" },
        { kCommandClose, u"닫기" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        CImageButton* button = main->CaptionButton(c.command);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->TrackingToolTip().GetText(), c.text);
    }
    CImageButton* minimize = main->CaptionButton(kCommandMinimize);
    const HWND tip = minimize->TrackingToolTip().GetSafeHwnd();
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(::IsWindowVisible(tip));
    POINT over { 9, 9 };
    ::ClientToScreen(minimize->m_hWnd, &over);
    user::test::MouseMove(over.x, over.y);
    glimmora::test::PumpAndPaint();
    user::test::AdvanceClock(1000);
    glimmora::test::PumpAndPaint();
    EXPECT_TRUE(::IsWindowVisible(tip)) << "shown once the pointer rests";
}

TEST_F(EditorProgramTest, StartWithoutAPhotoShowsTheEmptyEditWindow)
{
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(m_program.StartKind(), kStartNone);
    ASSERT_NE(m_program.MainWindow(), nullptr);
    EXPECT_EQ(m_program.MainWindow()->EditWindow().GetWorkspace(), nullptr);
}

// Started without a photo, the basket is shown and the photo-edit window waits behind it: its
// side bar makes its first page only when the window is first shown.
TEST_F(EditorProgramTest, TheHiddenEditWindowsSideBarMakesItsPageWhenFirstShown)
{
    ASSERT_TRUE(Start({}));
    glimmora::test::PumpAndPaint();
    CImageEditWnd& edit = m_program.MainWindow()->EditWindow();
    ASSERT_FALSE(::IsWindowVisible(edit.m_hWnd)) << "the basket is the first screen";
    CEditToolWnd* side = edit.SideBar();
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->GetPage(side->GetCurrentTab()), nullptr);
    UIInterfaceMgr::ShowMainArea(CMainWndSwitcher::kEditId);
    glimmora::test::PumpAndPaint();
    ASSERT_TRUE(::IsWindowVisible(edit.m_hWnd));
    ISideBarPage* page = side->GetPage(side->GetCurrentTab());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(::IsWindowVisible(page->GetHwnd()));
}

// Behind the basket the image box's lists follow the edit set without windows of their own: the
// photo strip makes its window when the box is first shown, keeping what it selected meanwhile,
// and the collage list when the collage is.
TEST_F(EditorProgramTest, TheHiddenImageBoxMakesItsListsWindowsWhenFirstShown)
{
    const fs::path folder = tempDir() / "box";
    fs::create_directories(folder);
    const std::u16string first = (folder / "first.jpg").u16string();
    const std::u16string second = (folder / "second.jpg").u16string();
    WriteJpeg(folder / "first.jpg", 40, 20, 1);
    WriteJpeg(folder / "second.jpg", 30, 20, 1);
    EditorDb().AddEditable(first);
    ASSERT_TRUE(Start({}));
    glimmora::test::PumpAndPaint();
    CImageEditWnd& edit = m_program.MainWindow()->EditWindow();
    ASSERT_FALSE(::IsWindowVisible(edit.m_hWnd)) << "the basket is the first screen";
    const HWND box = edit.ImageBox().m_hWnd;
    const auto strips = [box] {
        std::vector<HWND> found;
        for (HWND child = FindWindowExW(box, nullptr, u"KelvoEditorPhotoStrip", nullptr); child;
             child = FindWindowExW(box, child, u"KelvoEditorPhotoStrip", nullptr))
            found.push_back(child);
        return found;
    };
    EXPECT_TRUE(strips().empty());

    // A photo added meanwhile is opened and selected by the strip, still without its window.
    editorlists::CThumbListSyncMgr::GetInstance()->AddFiles({ second }, 1);
    glimmora::test::PumpAndPaint();
    EXPECT_TRUE(strips().empty());
    EXPECT_EQ(edit.GetPhotoPath(), second);

    UIInterfaceMgr::ShowMainArea(CMainWndSwitcher::kEditId);
    glimmora::test::PumpAndPaint();
    ASSERT_EQ(strips().size(), 1u);
    EXPECT_TRUE(::IsWindowVisible(strips()[0]));
    IImageBoxList* strip = UIInterfaceMgr::EditParts().editToolList;
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->GetHwnd(), strips()[0]);
    EXPECT_EQ(strip->GetPaths(), (std::vector<std::u16string> { second, first }));
    std::vector<std::u16string> selected;
    strip->GetBaseThumbList()->GetSelectedPaths(selected);
    EXPECT_EQ(selected, std::vector<std::u16string> { second });

    edit.SetCollageMode(1);
    glimmora::test::PumpAndPaint();
    ASSERT_EQ(strips().size(), 2u);
    EXPECT_FALSE(::IsWindowVisible(strip->GetHwnd()));
    IImageBoxList* collage = UIInterfaceMgr::EditParts().layoutList;
    ASSERT_NE(collage, nullptr);
    EXPECT_TRUE(::IsWindowVisible(collage->GetHwnd()));
}

// Files without a thumbnail show the shell's icon in the editor's lists: the program's start
// installs the system lists at their three sizes, drawing from the icon theme.
TEST_F(EditorProgramTest, TheStartInstallsTheShellsIconListsForThePhotoLists)
{
    CThumbImageCache& cache = CThumbImageCache::GetInstance();
    cache.SetIconLists({}, {}, {});
    ASSERT_TRUE(Start({}));
    struct Case {
        const char* list;
        const CThumbImageCache::IconList& icons;
        int size;
    };
    const Case cases[] = {
        { "small", cache.GetSystemImageList(1), 16 },
        { "large", cache.GetSystemImageList(0), 32 },
        { "shell", cache.GetShellImageList(), 256 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        ASSERT_TRUE(static_cast<bool>(c.icons));
        EXPECT_EQ(c.icons.size, c.size);
    }
    SHFILEINFOW info {};
    ASSERT_NE(SHGetFileInfoW(tempDir().u16string().c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX), 0u);
    if (shell::FindThemedIcon(shell::IconNameOfIndex(info.iIcon), 16).empty())
        GTEST_SKIP() << "no icon theme installed";
    // Drawn over white, the folder's icon changes some of the cell's pixels.
    BITMAPINFO bmi {};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = 16;
    bmi.bmiHeader.biHeight = -16;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    std::fill_n(static_cast<uint32_t*>(bits), 16 * 16, 0xFFFFFFFFu);
    EXPECT_TRUE(cache.GetSystemImageList(1).draw(dc, info.iIcon, 0, 0, 16));
    GdiFlush();
    const uint32_t* pixels = static_cast<const uint32_t*>(bits);
    EXPECT_TRUE(std::any_of(pixels, pixels + 16 * 16, [](uint32_t p) { return (p & 0xFFFFFFu) != 0xFFFFFFu; }));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(EditorProgramTest, InitWritesTheSchemeHandlerAndLeaves)
{
    EXPECT_FALSE(Start({ u"/Init" }));
    EXPECT_EQ(m_program.ExitCode(), 0);
    EXPECT_EQ(m_program.MainWindow(), nullptr);
    const std::string entry = glimmora::test::ReadFile(m_env.dataHome() / "applications" / "kelvoeditor.desktop");
    EXPECT_NE(entry.find("MimeType=x-scheme-handler/diz;\n"), std::string::npos);
    EXPECT_NE(entry.find(" %u\n"), std::string::npos);
    const std::string defaults = glimmora::test::ReadFile(m_env.configHome() / "mimeapps.list");
    EXPECT_NE(defaults.find("[Default Applications]\nx-scheme-handler/diz=kelvoeditor.desktop\n"), std::string::npos);
}

// A login dialog the user cancels, noting the id it was preset with.
struct CancelledDialog : account::ILoginServices {
    explicit CancelledDialog(std::vector<std::u16string>& ids)
        : asked(ids)
    {
    }
    int RunLoginDialog(HWND, const std::u16string& id, int, account::CLoginProtocol&) override
    {
        asked.push_back(id);
        return 0;
    }
    std::vector<std::u16string>& asked;
};

// An album page's start: once the window stands, the download signs in as the page's user.
TEST_F(EditorProgramTest, AnAlbumStartSignsInAsThePagesUser)
{
    std::vector<std::u16string> dialogIds;
    m_options.loginServices = [&dialogIds] { return std::make_unique<CancelledDialog>(dialogIds); };
    ASSERT_TRUE(Start({ u"diz://type=edit&id=kim&imageid=7" }));
    EXPECT_TRUE(dialogIds.empty()) << "not before the window stands";
    glimmora::test::PumpAndPaint();
    EXPECT_EQ(dialogIds, (std::vector<std::u16string> { u"kim" }));
    EXPECT_FALSE(GetEditorLogin().IsLoggedIn());
}

// Runs the program as a second start with the arguments and answers it while it waits: its
// exit code, or -1 when it could not be started or did not end.
int RunSecondStart(const std::u16string& arguments)
{
    std::u16string line = u"\"" + fs::path(kProgram).u16string() + u"\" " + arguments;
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    DWORD woke = WAIT_TIMEOUT;
    do {
        woke = MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 60000, QS_ALLINPUT);
        glimmora::test::PumpAndPaint();
    } while (woke != WAIT_OBJECT_0 && woke != WAIT_TIMEOUT);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return woke == WAIT_OBJECT_0 ? int(exitCode) : -1;
}

TEST_F(EditorProgramTest, ASecondStartHandsItsAddressToTheRunningEditor)
{
    // The album download it starts signs in as the address's user first: here the dialog is
    // cancelled.
    std::vector<std::u16string> dialogIds;
    m_options.loginServices = [&dialogIds] { return std::make_unique<CancelledDialog>(dialogIds); };
    ASSERT_TRUE(user::JoinChannel());
    ASSERT_TRUE(Start({}));
    CAppMain* main = m_program.MainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(RunSecondStart(u"diz://type=medit&id=7&editid=9"), 0);
    EXPECT_EQ(main->ForwardedCommandLines(), 1);
    auto url = ParameterFactory::GetInstance().GetUrlProtocolParameter();
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(url->GetValue(CUrlProtocolMgr::kKeyEditId), u"9");
    EXPECT_EQ(dialogIds, (std::vector<std::u16string> { u"7" }));
    user::LeaveChannel();
}

// The first start with "-add" tells the viewers (not other editors) that the basket changed.
TEST_F(EditorProgramTest, AnAddStartTellsTheViewersThatTheBasketChanged)
{
    ASSERT_TRUE(user::JoinChannel());
    const fs::path suite = tempDir() / "suite";
    glimmora::test::SuitePeerProcess viewer, editor;
    ASSERT_TRUE(viewer.Start(SUITE_TESTPEER, suite, "KelvoViewer", "VeloraGlimmora"));
    ASSERT_TRUE(editor.Start(SUITE_TESTPEER, suite, "KelvoEditor", "VeloraBrushwell"));
    const fs::path photo = tempDir() / "photos" / "added.jpg";
    fs::create_directories(photo.parent_path());
    WriteJpeg(photo, 40, 20, 1);
    ASSERT_TRUE(Start({ u"-add", photo.u16string() }));
    EXPECT_EQ(viewer.WaitFor("list "), std::optional<std::string>("0 0"));
    EXPECT_FALSE(editor.WaitFor("list ", 300).has_value());
    m_program.Shutdown();
    viewer.Stop();
    editor.Stop();
    user::LeaveChannel();
}

// A suite program asks whether the editor's photo list has items; others get no answer.
TEST_F(EditorProgramTest, TheEditorTellsSuiteProgramsWhetherItsPhotoListHasItems)
{
    ASSERT_TRUE(user::JoinChannel());
    const fs::path suite = tempDir() / "suite";
    m_options.suiteFolder = suite.string();
    glimmora::test::SuitePeerProcess viewer, stranger;
    ASSERT_TRUE(viewer.Start(SUITE_TESTPEER, suite, "KelvoViewer", "VeloraGlimmora"));
    ASSERT_TRUE(stranger.Start(SUITE_TESTPEER, tempDir() / "elsewhere", "KelvoViewer", "VeloraGlimmora"));
    ASSERT_TRUE(Start({}));
    const HWND main = m_program.MainWindow()->m_hWnd;
    auto ask = [&](glimmora::test::SuitePeerProcess& peer) {
        PostMessageW(main, WM_EDITOR_HAS_ITEMS, 0, reinterpret_cast<LPARAM>(peer.Window()));
        std::optional<std::string> answer;
        for (int i = 0; i < 2000 && !answer; ++i) {
            glimmora::test::PumpAndPaint();
            answer = peer.WaitFor("items ", 5);
        }
        return answer.value_or("none");
    };
    EXPECT_EQ(ask(viewer), "0");
    const fs::path photo = tempDir() / "photos" / "one.jpg";
    fs::create_directories(photo.parent_path());
    WriteJpeg(photo, 40, 20, 1);
    EditorDb().AddEditable(photo.u16string());
    SendMessageW(main, WM_EDITOR_LIST_CHANGED, 0, 0);
    // Items in the list, none shown in the photo-edit window: the answer is about the list.
    EXPECT_EQ(ask(viewer), "1");
    PostMessageW(main, WM_EDITOR_HAS_ITEMS, 0, reinterpret_cast<LPARAM>(stranger.Window()));
    glimmora::test::PumpAndPaint();
    EXPECT_FALSE(stranger.WaitFor("items ", 200).has_value());
    m_program.Shutdown();
    viewer.Stop();
    stranger.Stop();
    user::LeaveChannel();
}

// A second start with "-add" puts its photo in table editable and tells the running editor,
// whose edit set then shows it; a switch without an address forwards nothing.
TEST_F(EditorProgramTest, ASecondStartAddsItsPhotoAndRaisesTheRunningEditor)
{
    ASSERT_TRUE(user::JoinChannel());
    ASSERT_TRUE(Start({}));
    CAppMain* main = m_program.MainWindow();
    ASSERT_NE(main, nullptr);
    glimmora::test::PumpAndPaint();
    IImageBoxList* list = UIInterfaceMgr::EditParts().editToolList;
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->GetPaths().empty());
    const fs::path photo = tempDir() / "second" / "added.jpg";
    fs::create_directories(photo.parent_path());
    WriteJpeg(photo, 40, 20, 1);

    EXPECT_EQ(RunSecondStart(u"-add \"" + photo.u16string() + u"\""), 0);
    glimmora::test::PumpAndPaint();
    EXPECT_EQ(list->GetPaths(), std::vector<std::u16string> { photo.u16string() });
    // A minimized editor is restored.
    main->ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(main->IsIconic());
    EXPECT_EQ(RunSecondStart(u"-editing"), 0);
    glimmora::test::PumpAndPaint();
    EXPECT_FALSE(main->IsIconic());
    EXPECT_EQ(main->ForwardedCommandLines(), 0);
    EXPECT_EQ(list->GetPaths(), std::vector<std::u16string> { photo.u16string() });
    user::LeaveChannel();
}

TEST_F(EditorProgramTest, CommandLinesFromOtherProgramsAreIgnored)
{
    ASSERT_TRUE(Start({}));
    CAppMain* main = m_program.MainWindow();
    ASSERT_NE(main, nullptr);
    // This test program is no suite program, and a window of its own is the sender.
    std::vector<char16_t> record(2048, u'\0');
    const std::u16string line = u"KelvoEditor diz://type=edit&imageid=1";
    std::copy(line.begin(), line.end(), record.begin());
    struct Case {
        const char* name;
        ULONG_PTR kind;
        HWND sender;
    };
    const Case cases[] = {
        { "command line from a test window", 6025, main->EditWindow().m_hWnd },
        { "no sender", 6025, nullptr },
        { "login text", 0, main->EditWindow().m_hWnd },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COPYDATASTRUCT data { c.kind, DWORD(record.size() * 2), record.data() };
        SendMessageW(main->m_hWnd, WM_COPYDATA, reinterpret_cast<WPARAM>(c.sender), reinterpret_cast<LPARAM>(&data));
        glimmora::test::PumpAndPaint();
        EXPECT_EQ(main->ForwardedCommandLines(), 0);
        EXPECT_FALSE(ParameterFactory::GetInstance().ShouldForwardToRunningInstance());
    }
}

} // namespace
} // namespace editor::test
