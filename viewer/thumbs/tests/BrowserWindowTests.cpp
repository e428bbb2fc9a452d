#include "core/app/CViewerApplication.h"
#include "core/model/CViewerModel.h"
#include "core/view/CViewerView.h"
#include "core/view/CViewerWndBase.h"
#include "ThumbsTestSupport.h"
#include "core/files/CZPFileMonitorObserver.h"
#include "core/app/ViewerStartup.h"
#include "oleidl.h"
#include "ViewerTestSupport.h"
#include "core/view/ViewerWindowTypes.h"
#include "content/archive/CZPZipFolder.h"
#include "content/folders/CZPFolder.h"
#include "thumbs/ThumbsModule.h"
#include "xamlui/ZipManager.h"
#include "thumbs/browser/CThumbnailWnd.h"
#include "browse/address/CDirInfoView.h"
#include "browse/history/NavHistory.h"
#include "core/app/UiTextTable.h"
#include "common/text/AppText.h"
#include "core/login/LoginSharing.h"
#include "imageview/info/CItemInfoView.h"
#include "shlobj.h"
#include "thumbs/lists/CImageListWnd.h"
#include "thumbs/lists/CLocalSearchThumbList.h"
#include "thumbs/lists/CStoviaThumbList.h"
#include "suitelists/CThumbView.h"
#include "suitelists/ThumbCellServices.h"
#include "suitelists/CFolderView.h"
#include "atlimage.h"
#include "thumbs/widgets/CThumbViewToolWnd.h"
#include "thumbs/widgets/CThumbViewToolbar.h"
#include "browse/cloud/IStoviaPaneDrive.h"
#include "ZipWriter.h"

#include <fstream>
#include <iterator>
#include "thumbs/lists/CThumbList.h"
#include "thumbs/lists/ListPaths.h"
#include "userscreen.h"
#include "usertest.h"
#include "usertest_paint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace viewer {

using namespace common;

using namespace content;

using namespace suitelists;

namespace {

using namespace viewertest;

// A top-level window standing in for the main frame.
class TestFrame : public IMainFrame {
public:
    ~TestFrame() override
    {
        if (m_hwnd)
            DestroyWindow(m_hwnd);
    }
    HWND CreateFrame(LPCWSTR) override
    {
        m_hwnd = MakeTestWindow();
        SetWindowPos(m_hwnd, nullptr, 0, 0, 900, 626, SWP_NOZORDER);
        ShowWindow(m_hwnd, SW_SHOW);
        return m_hwnd;
    }
    HWND GetHwnd() const override { return m_hwnd; }
    void SetCurrentWindow(CViewerWndBase*) override { }
    void SetTitle(LPCWSTR text, const int* hide) override
    {
        titles.push_back(text);
        captionHidden.push_back(hide && *hide);
    }
    void Layout() override { }
    void SetThumbMaximize(int) override { }
    void EnterThumbMaximizeLayout() override { }
    void LeaveThumbMaximizeLayout() override { }
    void PostAutoLogin() override { }
    void ApplySettingsAndOpenStartContent() override { }
    void RestorePlacement() override { }
    void OpenImportedFolder(const std::u16string&) override { }
    std::vector<std::u16string> titles;
    std::vector<bool> captionHidden;

private:
    HWND m_hwnd { nullptr };
};

// Records the image view's being asked for: the stand-in for the page window.
class RecordingWnd : public CViewerWndBase {
public:
    RecordingWnd(CViewerView* view, int type)
        : CViewerWndBase(view, type)
    {
    }
    ~RecordingWnd() override
    {
        if (m_hWnd)
            DestroyWindow();
    }
    int CreateWnd(HWND parent, LPARAM) override
    {
        RECT rect { 0, 26, 100, 100 };
        return Create(parent, rect, u"", WS_CHILD) != nullptr;
    }
    int QueryState(int, int, int) override { return 0; }
    void OnShowChanged(int* shown, int*) override { shows += *shown ? 1 : 0; }
    int TranslateInput(MSG*) override { return 0; }
    int shows { 0 };
};

class BrowserWindowTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        user::test::ResetInputState();
        SetMainFrameFactory([this](CViewerView&) {
            auto frame = std::make_unique<TestFrame>();
            m_frame = frame.get();
            return frame;
        });
        SetViewerWndFactory([this](int type, CViewerView& view) -> std::unique_ptr<CViewerWndBase> {
            if (type == kWndBrowser)
                return CreateThumbBrowserWindow(view);
            auto window = std::make_unique<RecordingWnd>(&view, type);
            m_others[type] = window.get();
            return window;
        });
        m_folder = tempDir() / "사진";
        ASSERT_TRUE(thumbstest::WritePhoto(m_folder / "a_red.jpg", 400, 300, 220, 40, 40));
        ASSERT_TRUE(thumbstest::WritePhoto(m_folder / "b_green.jpg", 300, 400, 40, 200, 60));
        ASSERT_TRUE(thumbstest::WritePhoto(m_folder / "c_blue.png", 320, 240, 40, 60, 220, FILE_PNG));
        std::filesystem::create_directories(m_folder / "여행");
        std::filesystem::create_directories(m_folder / "zz_sub");
        Make("사진/notes.txt", "text");
        LoadFormatSettings();
        const std::u16string package = std::filesystem::path(GLIMMORA_PACKAGE_DIR "/GlimmoraApp.zip").u16string();
        ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(package));
        m_app = CViewerApplication::GetInstance();
        ASSERT_EQ(m_app->Initialize(), 1);
        m_view = m_app->GetViewerView();
        m_app->GetViewerModel()->GetSettings().SetHideFilenameInListview(0, 1);
        m_model = m_view->GetViewerModel();
        m_model->GetContentManager().OpenFolder(W(m_folder).c_str(), 0, 1);
        BeforeBrowserShown();
        ASSERT_EQ(m_view->ShowViewerWnd(kWndBrowser, 1, 0), 1);
        m_browser = static_cast<CThumbnailWnd*>(m_view->GetViewerWnd(kWndBrowser, 0));
        ASSERT_NE(m_browser, nullptr);
        m_list = m_browser->GetList();
        ASSERT_NE(m_list, nullptr);
    }
    void TearDown() override
    {
        m_app->Terminate();
        CViewerApplication::DestroyInstance();
        SetViewerWndFactory(nullptr);
        SetMainFrameFactory(nullptr);
        // The package stays open for the process: the cells' picture caches keep its images.
        ViewerTest::TearDown();
    }
    // Settings and seams the browser takes when it first comes to the front.
    virtual void BeforeBrowserShown() { }
    void Pump()
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        user::test::PaintPending();
    }
    // Waits for the loader, then delivers what it posted.
    void LoadThumbnails()
    {
        for (int round = 0; round < 3; ++round) {
            Pump();
            m_model->GetCacheManager().WaitUntilIdle(20000);
        }
        m_list->Invalidate(FALSE);
        Pump();
    }
    int IndexOf(const char16_t* name) { return m_list->FindItemByPath(name); }
    // The browser on the cloud list, with `drive` as the installed drive client.
    CThumbList* ShowCloudList(std::unique_ptr<IStoviaPaneDrive> drive)
    {
        SetStoviaDrive(std::move(drive));
        m_browser->SetViewStyle(kListCloud);
        Pump();
        return m_browser->GetList();
    }
    POINT ScreenCentre(int index)
    {
        const RECT cell = m_list->ClientItemRect(index);
        POINT point { (cell.left + cell.right) / 2, cell.top + m_list->GetPictureHeight() / 2 };
        ClientToScreen(m_list->m_hWnd, &point);
        return point;
    }
    // A left-button drag from one screen point to another, in one move (the user's quick flick),
    // with Ctrl pressed after the press when `control` is set.
    void MouseDrag(POINT from, POINT to, bool control)
    {
        user::test::MouseMove(from.x, from.y);
        user::test::MouseButton(VK_LBUTTON, true);
        Pump();
        if (control)
            user::test::Key(VK_CONTROL, true);
        user::test::MouseMove(to.x, to.y);
        user::test::MouseButton(VK_LBUTTON, false);
        Pump();
        if (control) {
            user::test::Key(VK_CONTROL, false);
            Pump();
        }
    }
    static int Red(uint32_t pixel) { return (pixel >> 16) & 0xFF; }
    static int Green(uint32_t pixel) { return (pixel >> 8) & 0xFF; }
    static int Blue(uint32_t pixel) { return pixel & 0xFF; }

    std::filesystem::path m_folder;
    TestFrame* m_frame { nullptr };
    std::map<int, RecordingWnd*> m_others;
    CViewerApplication* m_app { nullptr };
    CViewerView* m_view { nullptr };
    CViewerModel* m_model { nullptr };
    CThumbnailWnd* m_browser { nullptr };
    CThumbList* m_list { nullptr };
};

TEST_F(BrowserWindowTest, ShowsTheFolderAsThumbnailsAndNames)
{
    LoadThumbnails();
    // Two folders and three photos, folders first; the folder's loader lists no text files.
    ASSERT_EQ(m_list->GetItemCount(), 5);
    EXPECT_LT(IndexOf(u"여행"), 2);
    EXPECT_LT(IndexOf(u"zz_sub"), 2);
    for (const char16_t* name : { u"a_red.jpg", u"b_green.jpg", u"c_blue.png" })
        EXPECT_GE(IndexOf(name), 2) << win32::ToUtf8(name);

    struct Case {
        const char16_t* name;
        bool (*colour)(uint32_t);
    };
    const Case cases[] = {
        { u"a_red.jpg", [](uint32_t p) { return Red(p) > 180 && Green(p) < 90 && Blue(p) < 90; } },
        { u"b_green.jpg", [](uint32_t p) { return Green(p) > 160 && Red(p) < 90 && Blue(p) < 110; } },
        { u"c_blue.png", [](uint32_t p) { return Blue(p) > 180 && Red(p) < 90 && Green(p) < 110; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win32::ToUtf8(c.name));
        const RECT cell = m_list->ClientItemRect(IndexOf(c.name));
        const uint32_t centre = user::test::SurfacePixel(
            m_list->m_hWnd, (cell.left + cell.right) / 2, cell.top + m_list->GetPictureHeight() / 2 + 10);
        EXPECT_TRUE(c.colour(centre)) << std::hex << centre;
    }
    // Folder cells draw the package's folder picture: its blue front over the lower part of the
    // picture, and an empty folder's white sheet above it.
    for (const char16_t* name : { u"여행", u"zz_sub" }) {
        SCOPED_TRACE(win32::ToUtf8(name));
        const RECT cell = m_list->ClientItemRect(IndexOf(name));
        const int x = (cell.left + cell.right) / 2;
        const uint32_t front
            = user::test::SurfacePixel(m_list->m_hWnd, x, cell.top + m_list->GetPictureHeight() * 3 / 4);
        EXPECT_TRUE(Blue(front) > 200 && Red(front) < 120) << std::hex << front;
        const uint32_t sheet
            = user::test::SurfacePixel(m_list->m_hWnd, x, cell.top + m_list->GetPictureHeight() / 2 - 8);
        EXPECT_EQ(sheet & 0xFFFFFF, 0xFFFFFFu);
    }
    // The list's background in the left margin, between the edge shadows.
    RECT listClient {};
    GetClientRect(m_list->m_hWnd, &listClient);
    const uint32_t background = user::test::SurfacePixel(m_list->m_hWnd, 5, listClient.bottom / 2);
    EXPECT_EQ(background & 0xFFFFFF, 0xDDE0E6u);
    if (const char* dir = std::getenv("THUMBS_SCREENSHOT_DIR"))
        user::WriteWindowPng(m_frame->GetHwnd(), std::string(dir) + "/browser.png");
}

// A photo's cell is cut from the middle of its thumbnail to the cell's shape. The test photos
// carry a dark stripe over their top eighth: a landscape photo keeps what the centred cut leaves
// of it at the top of its picture, a portrait photo loses it, and no photo shows dark at its foot.
TEST_F(BrowserWindowTest, ACellIsCutFromTheMiddleOfItsPhoto)
{
    LoadThumbnails();
    const auto dark = [](uint32_t p) { return std::max({ Red(p), Green(p), Blue(p) }) < 60; };
    struct Case {
        const char16_t* name;
        SIZE photo;
        bool (*colour)(uint32_t);
    };
    const Case cases[] = {
        { u"a_red.jpg", { 400, 300 }, [](uint32_t p) { return Red(p) > 180 && Green(p) < 90; } },
        { u"b_green.jpg", { 300, 400 }, [](uint32_t p) { return Green(p) > 160 && Red(p) < 90; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win32::ToUtf8(c.name));
        const RECT cell = m_list->ClientItemRect(IndexOf(c.name));
        const int x = (cell.left + cell.right) / 2;
        const auto pixel = [&](int px, int py) { return user::test::SurfacePixel(m_list->m_hWnd, px, py); };
        int top = -1, bottom = -1;
        for (int y = cell.top; y < cell.top + m_list->GetPictureHeight(); ++y) {
            const uint32_t p = pixel(x, y);
            if (top < 0 && (dark(p) || c.colour(p)))
                top = y;
            if (c.colour(p))
                bottom = y;
        }
        ASSERT_GE(top, 0);
        ASSERT_GT(bottom, top);
        const int middle = (top + bottom) / 2;
        int left = -1, right = -1;
        for (int px = cell.left; px < cell.right; ++px)
            if (c.colour(pixel(px, middle))) {
                left = left < 0 ? px : left;
                right = px;
            }
        const double width = right - left + 1, height = bottom - top + 1;
        int band = 0;
        while (dark(pixel(x, top + band)))
            ++band;
        // The stripe's rows of the photo, less what the centred cut takes off its top, at the
        // picture's scale; nothing when the cut lies below it.
        const double shownHeight = c.photo.cy * width / c.photo.cx; // the photo at the picture's width
        const double cutTop = std::max(0.0, (shownHeight - height) / 2);
        const double expected = std::max(0.0, (c.photo.cy / 8.0) * width / c.photo.cx - cutTop);
        EXPECT_NEAR(band, expected, 3.0) << "picture " << width << " x " << height;
        EXPECT_TRUE(c.colour(pixel(x, bottom))) << std::hex << pixel(x, bottom);
    }
}

TEST_F(BrowserWindowTest, KeysAndMouseMoveTheSelectionAndEnterOpensThePhoto)
{
    LoadThumbnails();
    const int red = IndexOf(u"a_red.jpg");
    const int green = IndexOf(u"b_green.jpg");
    const POINT at = ScreenCentre(red);
    user::test::MouseMove(at.x, at.y);
    user::test::Click();
    Pump();
    EXPECT_EQ(m_list->GetFirstSelected(), red);
    EXPECT_EQ(m_list->GetSelectedCount(), 1);

    user::test::Key(VK_RIGHT, true);
    user::test::Key(VK_RIGHT, false);
    Pump();
    EXPECT_EQ(m_list->GetFirstSelected(), green);

    // Shift extends from the anchor.
    // (The folder view reads the Shift key's live state, so the key is handled while it is held.)
    user::test::Key(VK_SHIFT, true);
    user::test::Key(VK_LEFT, true);
    Pump();
    user::test::Key(VK_LEFT, false);
    user::test::Key(VK_SHIFT, false);
    Pump();
    EXPECT_EQ(m_list->GetSelectedCount(), 2);

    user::test::Key(VK_RIGHT, true);
    user::test::Key(VK_RIGHT, false);
    std::vector<std::pair<int, int>> counted;
    SetThumbClickStatisticSink([&](int kind, int entry) { counted.push_back({ kind, entry }); });
    user::test::Key(VK_RETURN, true);
    user::test::Key(VK_RETURN, false);
    Pump();
    SetThumbClickStatisticSink(nullptr);
    ASSERT_TRUE(m_others.count(kWndImageView));
    EXPECT_EQ(m_view->GetCurrentWndType(), kWndImageView);
    EXPECT_EQ(counted, (std::vector<std::pair<int, int>> { { 1, 11 } })) << "a photo opened from the list";
}

TEST_F(BrowserWindowTest, EnterOnAFolderOpensItAndBackspaceGoesBack)
{
    LoadThumbnails();
    user::test::Key(VK_HOME, true);
    user::test::Key(VK_HOME, false);
    Pump();
    const int first = m_list->GetFirstSelected();
    ASSERT_GE(first, 0);
    const std::u16string name = m_list->GetContentAt(first)->GetName();
    std::vector<std::pair<int, int>> counted;
    SetThumbClickStatisticSink([&](int kind, int entry) { counted.push_back({ kind, entry }); });
    user::test::Key(VK_RETURN, true);
    user::test::Key(VK_RETURN, false);
    Pump();
    EXPECT_EQ(counted, (std::vector<std::pair<int, int>> { { 1, 12 } })) << "a folder opened from the list";
    counted.clear();
    FolderRef shown = m_list->GetCurrentFolder();
    ASSERT_TRUE(shown);
    EXPECT_EQ(NativePathUtf8(shown->GetPath()), (m_folder / win32::ToUtf8(name)).string());
    EXPECT_EQ(m_list->GetItemCount(), 0);
    ASSERT_FALSE(m_frame->titles.empty());
    EXPECT_EQ(m_frame->titles.back(), name);

    // Back up: the folder we came from is selected again.
    user::test::Key(VK_BACK, true);
    user::test::Key(VK_BACK, false);
    Pump();
    shown = m_list->GetCurrentFolder();
    ASSERT_TRUE(shown);
    EXPECT_EQ(NativePathUtf8(shown->GetPath()), m_folder.string());
    EXPECT_EQ(m_list->GetItemCount(), 5);
    const int back = m_list->GetFirstSelected();
    ASSERT_GE(back, 0);
    EXPECT_EQ(m_list->GetContentAt(back)->GetName(), name);
    EXPECT_TRUE(counted.empty()) << "going up counts nothing";
    SetThumbClickStatisticSink(nullptr);
}

TEST_F(BrowserWindowTest, EnterOnAnArchiveListsItAndCountsItsClick)
{
    std::filesystem::create_directories(m_folder / "묶음");
    ziptest::WriteZip(m_folder / "묶음" / "사진.zip", { { "a.jpg", "a" } });
    m_model->GetContentManager().OpenFolder(W(m_folder / "묶음").c_str(), 0, 1);
    LoadThumbnails();
    const int archive = IndexOf(u"사진.zip");
    ASSERT_GE(archive, 0);
    m_list->SetFocusIndex(archive);
    Pump();
    std::vector<std::pair<int, int>> counted;
    SetThumbClickStatisticSink([&](int kind, int entry) { counted.push_back({ kind, entry }); });
    user::test::Key(VK_RETURN, true);
    user::test::Key(VK_RETURN, false);
    Pump();
    SetThumbClickStatisticSink(nullptr);
    EXPECT_EQ(counted, (std::vector<std::pair<int, int>> { { 1, 13 } }));
    FolderRef shown = m_list->GetCurrentFolder();
    ASSERT_TRUE(shown);
    EXPECT_EQ(NativePathUtf8(shown->GetPath()), (m_folder / "묶음" / "사진.zip").string());
}

TEST_F(BrowserWindowTest, InlineRenameTakesOnlyOnePathComponent)
{
    LoadThumbnails();
    m_list->SetFocusIndex(IndexOf(u"a_red.jpg"));
    Pump();
    struct Case {
        const char16_t* typed;
        const char* expectedFile; // the photo's name on disk afterwards
    };
    const Case cases[] = {
        { u"../escaped", "a_red.jpg" }, // pasted with a separator: refused
        { u"line\nbreak", "a_red.jpg" }, // a control character: refused
        { u"..", "a_red.jpg" }, // would be "...jpg"
        { u"   ", "a_red.jpg" }, // would be ".jpg"
        { u"a:b", "a_red.jpg" }, { u"바다 사진", "바다 사진.jpg" }, // the old extension is kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedFile);
        user::test::Key(VK_F2, true);
        user::test::Key(VK_F2, false);
        Pump();
        ASSERT_TRUE(m_list->IsRenaming());
        // As pasted: the whole text arrives at once, past the typed-character filter.
        HWND edit = GetFocus();
        std::u16string typed = c.typed;
        for (char16_t& ch : typed)
            if (ch == u'\\')
                ch = u'\n';
        SetWindowTextW(edit, typed.c_str());
        user::test::Key(VK_RETURN, true);
        user::test::Key(VK_RETURN, false);
        Pump();
        EXPECT_FALSE(m_list->IsRenaming());
        EXPECT_TRUE(std::filesystem::exists(m_folder / c.expectedFile));
    }
    EXPECT_FALSE(std::filesystem::exists(tempDir() / "escaped.jpg"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "a_red.jpg"));
    const int renamed = IndexOf(u"바다 사진.jpg");
    ASSERT_GE(renamed, 0);
    EXPECT_EQ(m_list->GetFirstSelected(), renamed);
}

// A name already taken in the folder is refused in words, both files stay as they were and the
// edit closes on the old name; a free name is renamed without a word.
TEST_F(BrowserWindowTest, InlineRenameToATakenNameSaysSo)
{
    LoadThumbnails();
    std::vector<std::u16string> told;
    CThumbList::SetRenameNotice([&](HWND owner, const std::u16string& text) {
        EXPECT_EQ(owner, m_list->m_hWnd);
        told.push_back(text);
    });
    const auto bytes = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string greenBytes = bytes(m_folder / "b_green.jpg");
    struct Case {
        const char16_t* typed;
        const char* expectedFile; // the red photo's name on disk afterwards
        const char16_t* told; // what is said, if anything
    };
    const Case cases[] = {
        { u"b_green", "a_red.jpg", u"b_green.jpg 같은 이름의 파일이 이미 존재합니다." },
        { u"zz_sub", "zz_sub.jpg", nullptr }, // the folder "zz_sub" does not take "zz_sub.jpg"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedFile);
        told.clear();
        const int red = IndexOf(u"a_red.jpg");
        ASSERT_GE(red, 0);
        m_list->SetFocusIndex(red);
        Pump();
        user::test::Key(VK_F2, true);
        user::test::Key(VK_F2, false);
        Pump();
        ASSERT_TRUE(m_list->IsRenaming());
        SetWindowTextW(GetFocus(), c.typed);
        user::test::Key(VK_RETURN, true);
        user::test::Key(VK_RETURN, false);
        Pump();
        EXPECT_FALSE(m_list->IsRenaming());
        EXPECT_TRUE(std::filesystem::exists(m_folder / c.expectedFile));
        if (c.told) {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0], c.told);
        } else {
            EXPECT_TRUE(told.empty());
        }
    }
    EXPECT_EQ(bytes(m_folder / "b_green.jpg"), greenBytes);
    EXPECT_TRUE(std::filesystem::is_directory(m_folder / "zz_sub"));
    CThumbList::SetRenameNotice(nullptr);
}

TEST_F(BrowserWindowTest, FilesDroppedOnTheListMoveIntoTheShownFolder)
{
    LoadThumbnails();
    const auto outside = tempDir() / "outside.jpg";
    ASSERT_TRUE(thumbstest::WritePhoto(outside, 40, 30, 10, 10, 10));
    RECT client {};
    GetClientRect(m_list->m_hWnd, &client);
    const POINT empty { client.right - 5, client.bottom - 5 };
    // Its own photos dropped on the list's background go nowhere.
    EXPECT_EQ(m_list->DropEffectAt(empty, { W(m_folder / "b_green.jpg") }, 0), DROPEFFECT_NONE);
    EXPECT_EQ(m_list->DropEffectAt(empty, { W(outside) }, MK_CONTROL), DROPEFFECT_COPY);
    EXPECT_EQ(m_list->DropFiles(empty, { W(outside) }, 0), DROPEFFECT_MOVE);
    Pump();
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "outside.jpg"));
    EXPECT_EQ(m_list->GetItemCount(), 6);
    EXPECT_GE(IndexOf(u"outside.jpg"), 0);
}

// A folder cell counts and shows the photos dropped into it at once, whether it held photos
// before or was empty.
TEST_F(BrowserWindowTest, AFolderCellCountsThePhotosDroppedIntoIt)
{
    ASSERT_TRUE(thumbstest::WritePhoto(m_folder / "여행" / "바다.jpg", 320, 240, 30, 120, 200));
    m_model->GetContentManager().OpenFolder(W(m_folder).c_str(), 0, 1);
    LoadThumbnails();
    struct Case {
        const char16_t* folder;
        const char* dropped;
        int before;
    };
    const Case cases[] = {
        { u"여행", "first.jpg", 1 },
        { u"zz_sub", "second.jpg", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dropped);
        const auto outside = tempDir() / c.dropped;
        ASSERT_TRUE(thumbstest::WritePhoto(outside, 40, 30, 200, 200, 10));
        const int index = IndexOf(c.folder);
        ASSERT_GE(index, 0);
        const auto cellFolder = [&] {
            auto* content = m_list->GetContentAt(IndexOf(c.folder)).Get();
            return content && content->GetKind() == kKindFolder ? static_cast<CZPFolder*>(content) : nullptr;
        };
        ASSERT_NE(cellFolder(), nullptr);
        EXPECT_EQ(cellFolder()->GetCount(), c.before);
        POINT at = ScreenCentre(index);
        ScreenToClient(m_list->m_hWnd, &at);
        EXPECT_EQ(m_list->DropFiles(at, { W(outside) }, 0), DROPEFFECT_MOVE);
        EXPECT_TRUE(std::filesystem::exists(m_folder / c.folder / c.dropped));
        ASSERT_NE(cellFolder(), nullptr);
        EXPECT_EQ(cellFolder()->GetCount(), c.before + 1);
        LoadThumbnails();
        // The photos were read again: the one the cell shows gets its thumbnail again.
        ContentRef first = cellFolder()->GetAt(0);
        ASSERT_TRUE(first);
        int32_t small = 0;
        EXPECT_TRUE(first->HasThumbnail(small));
    }
}

// The size sliders of the toolbar and of the tool window (full-list mode) are drawn from the
// package's pictures: the filled track in the accent colour left of the knob, the empty track in
// grey right of it, the bar's own colour around them (no placeholder marks).
TEST_F(BrowserWindowTest, TheSizeSlidersShowTheirTrackAndKnob)
{
    CThumbViewToolWnd* tool = m_browser->GetToolWnd();
    ASSERT_NE(tool, nullptr);
    tool->SetFullListMode(1);
    Pump();
    struct Case {
        const char* name;
        HWND bar;
        uint32_t ground;
        uint32_t empty;
    };
    const Case cases[] = {
        { "toolbar", m_browser->GetToolbar()->m_hWnd, 0xF4F6F8, 0xC4CAD3 },
        { "tool window", tool->m_hWnd, 0x222222, 0x555A66 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND slider = FindWindowExW(c.bar, nullptr, u"SkinSlider", nullptr);
        ASSERT_NE(slider, nullptr);
        ASSERT_TRUE(IsWindowVisible(slider));
        const int value = 150;
        SendMessageW(m_browser->m_hWnd, 4024, value, reinterpret_cast<LPARAM>(slider));
        Pump();
        RECT client {};
        GetClientRect(slider, &client);
        InvalidateRect(slider, nullptr, TRUE);
        Pump();
        const int middle = client.bottom / 2;
        // Two pixels in from each end: past the rounded caps, clear of the knob.
        EXPECT_EQ(user::test::SurfacePixel(slider, 2, middle) & 0xFFFFFF, 0x2F80EDu);
        EXPECT_EQ(user::test::SurfacePixel(slider, client.right - 3, middle) & 0xFFFFFF, c.empty);
        EXPECT_EQ(user::test::SurfacePixel(slider, client.right - 3, 0) & 0xFFFFFF, c.ground);
    }
    if (const char* dir = std::getenv("THUMBS_SCREENSHOT_DIR"))
        user::WriteWindowPng(m_frame->GetHwnd(), std::string(dir) + "/full-list-tools.png");
}

TEST_F(BrowserWindowTest, FilesMadeOutsideAppearWhileTheBrowserIsInFront)
{
    LoadThumbnails();
    // The events are raised here, as the monitor would; its own watching stops.
    m_model->GetFileMonitor().Shutdown();
    auto& observer = CZPFileMonitorObserver::Instance();
    ASSERT_TRUE(thumbstest::WritePhoto(m_folder / "new.jpg", 40, 30, 10, 10, 10));
    Make("사진/readme.txt", "x");
    observer.Raise(FileEvent::FileCreate, W(m_folder / "readme.txt"));
    Pump();
    EXPECT_EQ(m_list->GetItemCount(), 5); // not a photo: no refresh

    // With the image view in front the list waits.
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    observer.Raise(FileEvent::FileCreate, W(m_folder / "new.jpg"));
    Pump();
    EXPECT_EQ(m_list->GetItemCount(), 5);

    ASSERT_EQ(m_view->ShowViewerWnd(kWndBrowser, 1, 0), 1);
    observer.Raise(FileEvent::FileCreate, W(m_folder / "new.jpg"));
    Pump();
    EXPECT_EQ(m_list->GetItemCount(), 6);

    // Renamed in place outside: the cell keeps its place under the new name.
    std::filesystem::rename(m_folder / "new.jpg", m_folder / "newer.jpg");
    observer.Raise(FileEvent::FileRename, W(m_folder / "newer.jpg"), W(m_folder / "new.jpg"));
    Pump();
    EXPECT_GE(IndexOf(u"newer.jpg"), 0);
    EXPECT_EQ(IndexOf(u"new.jpg"), -1);

    // Deleted outside.
    std::filesystem::remove(m_folder / "newer.jpg");
    observer.Raise(FileEvent::FileDelete, W(m_folder / "newer.jpg"));
    Pump();
    EXPECT_EQ(m_list->GetItemCount(), 5);
}

TEST_F(BrowserWindowTest, RenamesOutsideKeepTheCellsOfPhotosOnly)
{
    LoadThumbnails();
    m_model->GetFileMonitor().Shutdown();
    auto& observer = CZPFileMonitorObserver::Instance();
    const int before = m_list->GetItemCount();

    // Onto a name the folder holds: no change.
    observer.Raise(FileEvent::FileRename, W(m_folder / "b_green.jpg"), W(m_folder / "a_red.jpg"));
    Pump();
    EXPECT_GE(IndexOf(u"a_red.jpg"), 0);
    EXPECT_GE(IndexOf(u"b_green.jpg"), 0);
    EXPECT_EQ(m_list->GetItemCount(), before);

    // A photo renamed to a name that is no photo's loses its cell.
    std::filesystem::rename(m_folder / "c_blue.png", m_folder / "c_blue.txt");
    observer.Raise(FileEvent::FileRename, W(m_folder / "c_blue.txt"), W(m_folder / "c_blue.png"));
    Pump();
    EXPECT_EQ(IndexOf(u"c_blue.png"), -1);
    EXPECT_EQ(IndexOf(u"c_blue.txt"), -1);
    EXPECT_EQ(m_list->GetItemCount(), before - 1);

    // And back: the cell returns.
    std::filesystem::rename(m_folder / "c_blue.txt", m_folder / "c_blue.png");
    observer.Raise(FileEvent::FileRename, W(m_folder / "c_blue.png"), W(m_folder / "c_blue.txt"));
    Pump();
    EXPECT_GE(IndexOf(u"c_blue.png"), 0);
    EXPECT_EQ(m_list->GetItemCount(), before);
}

TEST_F(BrowserWindowTest, ListStylesSwitchBetweenTheFolderAndTheCollections)
{
    LoadThumbnails();
    SetCollectionSource(kListImportant, [this] {
        return std::vector<std::u16string> { W(m_folder / "c_blue.png"), W(m_folder / "notes.txt"),
            W(m_folder / "a_red.jpg") };
    });
    m_browser->SortList(CZPFolder::kSortBySize, 0);
    m_list->SetScrollOffset(40);

    m_browser->SetViewStyle(kListImportant);
    Pump();
    CThumbList* important = m_browser->GetList();
    ASSERT_NE(important, nullptr);
    EXPECT_EQ(important->GetListId(), kListImportant);
    EXPECT_EQ(m_browser->GetViewStyle(), kListImportant);
    EXPECT_EQ(important->GetItemCount(), 2); // the text file is no photo
    EXPECT_GE(important->FindItemByPath(u"a_red.jpg"), 0);
    EXPECT_EQ(NativePathUtf8(important->GetCurrentFolder()->GetPath()), m_folder.string());
    EXPECT_EQ(important->GetSortKey(), CZPFolder::kSortBySize);
    EXPECT_EQ(important->IsSortAscending(), 0);
    EXPECT_TRUE(IsWindowVisible(important->m_hWnd));
    EXPECT_FALSE(IsWindowVisible(m_list->m_hWnd));

    // The recent list has no source here: empty.
    m_browser->SetViewStyle(kListRecent);
    Pump();
    EXPECT_EQ(m_browser->GetList()->GetListId(), kListRecent);
    EXPECT_EQ(m_browser->GetList()->GetItemCount(), 0);

    // The cloud-drive list without a signed-in drive: shown, and empty (never a local folder
    // passed off as the drive's); nothing can be dropped on it.
    m_browser->SetViewStyle(kListCloud);
    Pump();
    EXPECT_EQ(m_browser->GetViewStyle(), kListCloud);
    CThumbList* cloud = m_browser->GetList();
    EXPECT_EQ(cloud->GetListId(), kListCloud);
    EXPECT_EQ(cloud->GetItemCount(), 0);
    EXPECT_FALSE(cloud->IsDropTargetRegistered());
    EXPECT_TRUE(IsWindowVisible(cloud->m_hWnd));
    EXPECT_EQ(cloud->GetSortKey(), CStoviaThumbList::kUploadOrderKey);
    EXPECT_EQ(cloud->IsSortAscending(), 0);

    m_browser->SetViewStyle(kListLocal);
    Pump();
    EXPECT_EQ(m_browser->GetList(), m_list);
    EXPECT_EQ(m_list->GetItemCount(), 5);
    EXPECT_EQ(m_list->GetScrollOffset(), 0);
    EXPECT_TRUE(IsWindowVisible(m_list->m_hWnd));
    SetCollectionSource(kListImportant, nullptr);
}

// The strip under the list describes the list shown: the cloud list without a signed-in drive
// shows no folder, so the local folder's count must go with the local list.
TEST_F(BrowserWindowTest, TheToolWindowDescribesTheListShown)
{
    LoadThumbnails();
    CThumbViewToolWnd* tool = m_browser->GetToolWnd();
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(tool->IsWindowVisible());
    // Light (text) pixels left of the button group.
    const auto whitePixels = [&] {
        Pump();
        RECT client {};
        tool->GetClientRect(&client);
        int white = 0;
        for (int y = client.top; y < client.bottom; ++y)
            for (int x = client.left; x < tool->GetGroupLeft(); ++x) {
                const uint32_t pixel = user::test::SurfacePixel(tool->m_hWnd, x, y);
                white += std::min({ Red(pixel), Green(pixel), Blue(pixel) }) >= 0xC0;
            }
        return white;
    };
    m_list->FireSelectContentChanged();
    EXPECT_EQ(ComposeToolWndTexts(tool->Description()).first, u"5 개의 항목");
    EXPECT_GT(whitePixels(), 0);

    m_browser->SetViewStyle(kListCloud);
    Pump();
    ASSERT_EQ(m_browser->GetList()->GetItemCount(), 0);
    EXPECT_EQ(tool->Description().itemCount, 0);
    EXPECT_EQ(tool->Description().bytes, 0u);
    EXPECT_TRUE(tool->Description().name.empty());
    EXPECT_EQ(whitePixels(), 0);

    // Back on the local list its folder is described again.
    m_browser->SetViewStyle(kListLocal);
    Pump();
    EXPECT_EQ(ComposeToolWndTexts(tool->Description()).first, u"5 개의 항목");
    EXPECT_GT(whitePixels(), 0);
}

// A collection is described by its own title, not by the name of the folder gathering it, and
// with the size of the photos it holds.
TEST_F(BrowserWindowTest, TheToolWindowNamesACollectionByItsTitleWithItsSize)
{
    LoadThumbnails();
    CThumbViewToolWnd* tool = m_browser->GetToolWnd();
    ASSERT_NE(tool, nullptr);
    UiTextTable::SetTextSource([](std::u16string_view id) -> std::u16string {
        return id == u"DIRINFOVIEW_RECENT_TEXT" ? u"최근 본 사진" : std::u16string();
    });
    const auto kb = [&](std::initializer_list<const char*> names) {
        uintmax_t bytes = 0;
        for (const char* name : names)
            bytes += std::filesystem::file_size(m_folder / name);
        return FormatFileSizeText(bytes, 1);
    };
    std::vector<std::u16string> paths;
    SetCollectionSource(kListRecent, [&paths] { return paths; });
    struct Case {
        const char* what;
        std::vector<const char*> photos;
        std::u16string first;
        std::u16string second;
    };
    const Case cases[] = {
        { "empty", {}, u"최근 본 사진 (0 KB)", u"용량 0 KB" },
        { "one photo", { "c_blue.png" }, u"최근 본 사진 (" + kb({ "c_blue.png" }) + u")", u"용량 " + kb({ "c_blue.png" }) },
        { "two photos", { "a_red.jpg", "c_blue.png" }, u"2 개의 항목", u"용량 " + kb({ "a_red.jpg", "c_blue.png" }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        paths.clear();
        for (const char* name : c.photos)
            paths.push_back(W(m_folder / name));
        m_browser->SetViewStyle(kListLocal);
        m_browser->SetViewStyle(kListRecent);
        Pump();
        ASSERT_EQ(m_browser->GetList()->GetItemCount(), static_cast<int>(c.photos.size()));
        const ToolWndTexts texts = ComposeToolWndTexts(tool->Description());
        EXPECT_EQ(texts.first, c.first);
        EXPECT_EQ(texts.second, c.second);
    }
    // Back on the folder list the folder's own name returns.
    m_browser->SetViewStyle(kListLocal);
    Pump();
    m_list->UnselectAll(1);
    m_list->FireSelectContentChanged();
    EXPECT_EQ(tool->Description().name, W(m_folder.filename()));
    SetCollectionSource(kListRecent, nullptr);
    UiTextTable::SetTextSource(nullptr);
}

// The list's own photos released anywhere but on a folder cell stay where they are: on another
// photo, and on the empty space after the last cell.
TEST_F(BrowserWindowTest, TheListsOwnDragReleasedOffAFolderCellChangesNothing)
{
    LoadThumbnails();
    const int count = m_list->GetItemCount();
    RECT client {};
    GetClientRect(m_list->m_hWnd, &client);
    POINT empty { client.right - 5, client.bottom - 5 };
    ClientToScreen(m_list->m_hWnd, &empty);
    // Each press a little to the side of the last, so that two are no double click.
    POINT from = ScreenCentre(IndexOf(u"c_blue.png"));
    for (const POINT to : { ScreenCentre(IndexOf(u"a_red.jpg")), empty }) {
        from.x += 8;
        MouseDrag(from, to, false);
        EXPECT_TRUE(std::filesystem::exists(m_folder / "c_blue.png"));
        EXPECT_TRUE(std::filesystem::exists(m_folder / "a_red.jpg"));
        EXPECT_EQ(m_list->GetItemCount(), count);
    }
    // The same drag onto the folder cell does move.
    from.x += 8;
    MouseDrag(from, ScreenCentre(IndexOf(u"zz_sub")), false);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "c_blue.png"));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "zz_sub" / "c_blue.png"));
}

TEST_F(BrowserWindowTest, TheDragImageStacksAtMostFourPictures)
{
    LoadThumbnails();
    int drawn = -1;
    EXPECT_EQ(m_list->CreateDragImage(&drawn).Get(), nullptr);
    EXPECT_EQ(drawn, 0);
    m_list->SetFocusIndex(IndexOf(u"b_green.jpg"));
    const GdiObject<HBITMAP> one = m_list->CreateDragImage(&drawn);
    ASSERT_NE(one.Get(), nullptr);
    EXPECT_EQ(drawn, 1);
    m_list->SelectAll();
    const GdiObject<HBITMAP> many = m_list->CreateDragImage(&drawn);
    ASSERT_NE(many.Get(), nullptr);
    EXPECT_EQ(drawn, 4); // five selected
    BITMAP info {};
    GetObjectW(many.Get(), sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 112);
    EXPECT_EQ(info.bmHeight, 105);
}

TEST_F(BrowserWindowTest, MenuAndButtonIdsBecomeViewerCommands)
{
    LoadThumbnails();
    const HWND browser = m_browser->m_hWnd;
    struct Case {
        const char* name;
        WPARAM id;
        int selected;
        int size;
    };
    const int start = m_browser->GetThumbSize();
    const Case cases[] = {
        { "menu select all", 32785, 5, start },
        { "menu select none", 32786, 0, start },
        { "button size up", 343, 0, CThumbnailWnd::StepUp(start) },
        { "button size down", 342, 0, start },
        { "menu rename does nothing", 32777, 0, start },
        { "a notification code is no command", MAKEWPARAM(32785, 1), 0, start },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendMessageW(browser, WM_COMMAND, c.id, 0);
        Pump();
        EXPECT_EQ(m_list->GetSelectedCount(), c.selected);
        EXPECT_EQ(m_browser->GetThumbSize(), c.size);
    }
    // Menu ids reach the browser from the list too.
    SendMessageW(m_list->m_hWnd, WM_COMMAND, 32785, 0);
    EXPECT_EQ(m_list->GetSelectedCount(), 5);
}

// The list menu's log in and log out reach the login manager, with the browser's top window.
class RecordingLoginManager : public ILoginManager {
public:
    bool IsSignedIn() override { return signedIn; }
    std::u16string GetSharedLoginText() override { return {}; }
    std::u16string GetUserId() override { return {}; }
    int ApplySharedLogin(const std::u16string&) override { return 0; }
    void NotifyListeners(int) override { }
    void Logout(int notify) override { logouts.push_back(notify); }
    int Login(HWND owner) override
    {
        logins.push_back(owner);
        return 0;
    }
    bool signedIn { false };
    std::vector<HWND> logins;
    std::vector<int> logouts;
};

TEST_F(BrowserWindowTest, LogInAndOutGoToTheLoginManager)
{
    auto manager = std::make_unique<RecordingLoginManager>();
    RecordingLoginManager* record = manager.get();
    SetLoginManager(std::move(manager));
    SendMessageW(m_browser->m_hWnd, WM_COMMAND, 32783, 0);
    SendMessageW(m_browser->m_hWnd, WM_COMMAND, 32954, 0);
    ASSERT_EQ(record->logins.size(), 1u);
    EXPECT_EQ(record->logins[0], GetAncestor(m_browser->m_hWnd, GA_ROOT));
    EXPECT_EQ(record->logouts, std::vector<int> { 1 }) << "no editor runs: the viewer signs out itself, telling its listeners";
    SetLoginManager(nullptr);
}

TEST_F(BrowserWindowTest, ThumbnailSizeStepsFollowTheTable)
{
    struct Case {
        int from;
        int up;
        int down;
    };
    const Case cases[] = {
        { 103, 130, 103 },
        { 131, 150, 103 },
        { 135, 150, 103 },
        { 136, 150, 130 },
        { 150, 170, 130 },
        { 265, 265, 240 },
        { 270, 265, 240 },
        { 271, 265, 265 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(CThumbnailWnd::StepUp(c.from), c.up);
        EXPECT_EQ(CThumbnailWnd::StepDown(c.from), c.down);
    }
}

// A drive client standing in for the account service: signed in or not, with a mirror folder.
class FakeDrive : public IStoviaPaneDrive {
public:
    FakeDrive(bool* signedIn, std::u16string root)
        : m_signedIn(signedIn)
        , m_root(std::move(root))
    {
    }
    int GetStoviaState() override { return *m_signedIn ? kOpen : kLoggedOut; }
    bool IsSignedIn() override { return *m_signedIn; }
    void Login(HWND) override { }
    void Logout() override { *m_signedIn = false; }
    std::u16string GetDriveRootPath() override { return *m_signedIn ? m_root : std::u16string(); }
    bool RequestList(const std::u16string& folder, std::vector<StoviaRemoteEntry>& entries) override
    {
        asked.push_back(folder);
        entries = listing;
        return !listing.empty();
    }
    void OpenDrivePage() override { }

    // What the drive lists (none: the listing fails), and the folders asked for.
    std::vector<StoviaRemoteEntry> listing;
    std::vector<std::u16string> asked;

private:
    bool* m_signedIn;
    std::u16string m_root;
};

// A mirror folder follows the drive before the cloud list shows it: what the drive lists
// appears in the folder.
TEST_F(BrowserWindowTest, TheCloudListBringsTheMirrorFolderInStepFirst)
{
    bool signedIn = true;
    auto drive = std::make_unique<FakeDrive>(&signedIn, W(m_folder));
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
        drive->listing.push_back({ W(entry.path().filename()), entry.is_directory() });
    drive->listing.push_back({ u"fresh.jpg", false });
    FakeDrive& fake = *drive;
    ShowCloudList(std::move(drive));
    ASSERT_FALSE(fake.asked.empty());
    EXPECT_EQ(fake.asked.back(), W(m_folder));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "fresh.jpg"));
    SetStoviaDrive(nullptr);
}

TEST(CloudListTest, TheDriveMirrorHoldsWholeComponentsOfASignedInDrive)
{
    bool signedIn = true;
    SetStoviaDrive(std::make_unique<FakeDrive>(&signedIn, u"/home/u/Drive"));
    struct Case {
        const char16_t* path;
        bool inside;
    };
    for (const Case& c :
        { Case { u"/home/u/Drive", true }, Case { u"/home/u/Drive/", true }, Case { u"/home/u/Drive/사진/2024", true },
            Case { u"/home/u/Drive2", false }, Case { u"/home/u/Driv", false }, Case { u"/home/u", false },
            Case { u"/home/u/Drive/../Other", false }, Case { u"", false } }) {
        SCOPED_TRACE(win32::ToUtf8(c.path));
        EXPECT_EQ(CStoviaThumbList::IsInDriveMirror(c.path), c.inside);
    }
    signedIn = false;
    EXPECT_FALSE(CStoviaThumbList::IsInDriveMirror(u"/home/u/Drive/사진"));
    SetStoviaDrive(nullptr);
    EXPECT_FALSE(CStoviaThumbList::IsInDriveMirror(u"/home/u/Drive/사진"));
}

TEST_F(BrowserWindowTest, TheCloudListShowsOnlyTheSignedInDrivesMirror)
{
    bool signedIn = true;
    CThumbList* cloud = ShowCloudList(std::make_unique<FakeDrive>(&signedIn, W(m_folder)));
    ASSERT_EQ(cloud->GetListId(), kListCloud);
    // Two folders and three photos of the mirror, as cloud cells.
    ASSERT_EQ(cloud->GetItemCount(), 5);
    int folders = 0, photos = 0;
    for (int i = 0; i < cloud->GetItemCount(); ++i) {
        const int type = cloud->GetFolderView()->GetItem(i)->GetViewType();
        folders += type == kViewCloudFolder;
        photos += type == kViewCloudPhoto;
    }
    EXPECT_EQ(folders, 2);
    EXPECT_EQ(photos, 3);

    // Signed out: the next visit lists nothing.
    m_browser->SetViewStyle(kListLocal);
    signedIn = false;
    m_browser->SetViewStyle(kListCloud);
    Pump();
    EXPECT_EQ(m_browser->GetList()->GetItemCount(), 0);
    if (const char* dir = std::getenv("THUMBS_SCREENSHOT_DIR"))
        user::WriteWindowPng(m_frame->GetHwnd(), std::string(dir) + "/cloud-signed-out.png");
    m_browser->SetViewStyle(kListLocal);
    SetStoviaDrive(nullptr);
}

// The cloud list keys by its own table, not the local list's: the drive's names are not edited
// in place, and signed out nothing is opened or gone up to; selecting and moving stay.
TEST_F(BrowserWindowTest, TheCloudListAnswersItsOwnKeys)
{
    using Key = CThumbList::ListKey;
    bool signedIn = true;
    CThumbList* cloud = ShowCloudList(std::make_unique<FakeDrive>(&signedIn, W(m_folder)));
    ASSERT_EQ(cloud->GetListId(), kListCloud);
    struct Case {
        int key;
        bool control;
        Key local; // the local list, either way
        Key in; // the cloud list, signed in
        Key out; // and signed out
    } const cases[] = {
        { VK_RETURN, false, Key::Open, Key::Open, Key::Refused },
        { VK_BACK, false, Key::UpFolder, Key::UpFolder, Key::Refused },
        { 'A', true, Key::SelectAll, Key::SelectAll, Key::SelectAll },
        { 'A', false, Key::Navigate, Key::Navigate, Key::Navigate },
        { VK_F2, false, Key::Rename, Key::Refused, Key::Refused },
        { VK_DOWN, false, Key::Navigate, Key::Navigate, Key::Navigate },
        { VK_HOME, false, Key::Navigate, Key::Navigate, Key::Navigate },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << (c.control ? " with Ctrl" : ""));
        signedIn = true;
        EXPECT_EQ(m_list->KeyFor(c.key, c.control), c.local);
        EXPECT_EQ(cloud->KeyFor(c.key, c.control), c.in);
        signedIn = false;
        EXPECT_EQ(m_list->KeyFor(c.key, c.control), c.local);
        EXPECT_EQ(cloud->KeyFor(c.key, c.control), c.out);
    }

    // Through the window: F2 on a selected cloud photo opens no edit, Ctrl+A selects every cell.
    signedIn = true;
    ASSERT_EQ(cloud->GetItemCount(), 5);
    cloud->SetFocus();
    cloud->SelectContentIndex(cloud->GetCurrentFolder().Get(), cloud->FindItemByPath(u"a_red.jpg"), 1);
    Pump();
    ASSERT_EQ(cloud->GetSelectedCount(), 1);
    user::test::Key(VK_F2, true);
    user::test::Key(VK_F2, false);
    Pump();
    EXPECT_EQ(cloud->IsRenaming(), 0);
    user::test::Key(VK_CONTROL, true);
    user::test::Key('A', true);
    user::test::Key('A', false);
    user::test::Key(VK_CONTROL, false);
    Pump();
    EXPECT_EQ(cloud->GetSelectedCount(), 5);
    m_browser->SetViewStyle(kListLocal);
    SetStoviaDrive(nullptr);
}

} // namespace

// The whole way through: a folder with subfolders, an archive and photos; the selection made
// with the mouse and the keys; one photo renamed inline; one dragged with the mouse onto a
// subfolder. The files on disk and the screenshots follow.
TEST_F(BrowserWindowTest, EndToEndSelectRenameAndDragIntoASubfolder)
{
    const auto inside = tempDir() / "inside.jpg";
    ASSERT_TRUE(thumbstest::WritePhoto(inside, 60, 40, 200, 200, 40));
    std::ifstream in(inside, std::ios::binary);
    const std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ziptest::WriteZip(m_folder / "묶음.zip", { { "inside.jpg", jpeg } });
    ASSERT_TRUE(thumbstest::WritePhoto(m_folder / "여행" / "바다.jpg", 320, 240, 30, 120, 200));
    m_model->GetContentManager().OpenFolder(W(m_folder).c_str(), 0, 1);
    LoadThumbnails();
    // Two folders, the archive and three photos.
    ASSERT_EQ(m_list->GetItemCount(), 6);
    const int archive = IndexOf(u"묶음.zip");
    ASSERT_GE(archive, 0);
    EXPECT_EQ(m_list->GetFolderView()->GetItem(archive)->GetViewType(), kViewArchive);
    const char* dir = std::getenv("THUMBS_SCREENSHOT_DIR");
    if (dir)
        user::WriteWindowPng(m_frame->GetHwnd(), std::string(dir) + "/e2e-start.png");
    // The archive cell draws its box where the list's background would be.
    const RECT box = m_list->ClientItemRect(archive);
    const uint32_t boxPixel = user::test::SurfacePixel(
        m_list->m_hWnd, (box.left + box.right) / 2 + 20, box.top + m_list->GetPictureHeight() / 2);
    EXPECT_NE(boxPixel & 0xFFFFFF, 0xDDE0E6u);

    // Mouse, then keys: a click on the red photo, Right to the green one, Shift+Left back.
    const POINT red = ScreenCentre(IndexOf(u"a_red.jpg"));
    user::test::MouseMove(red.x, red.y);
    user::test::Click();
    Pump();
    ASSERT_EQ(m_list->GetFirstSelected(), IndexOf(u"a_red.jpg"));
    user::test::Key(VK_RIGHT, true);
    user::test::Key(VK_RIGHT, false);
    Pump();
    ASSERT_EQ(m_list->GetFirstSelected(), IndexOf(u"b_green.jpg"));
    user::test::Key(VK_SHIFT, true);
    user::test::Key(VK_LEFT, true);
    Pump();
    user::test::Key(VK_LEFT, false);
    user::test::Key(VK_SHIFT, false);
    Pump();
    EXPECT_EQ(m_list->GetSelectedCount(), 2);

    // Inline rename of the green photo: F2, the new name, Enter.
    m_list->SetFocusIndex(IndexOf(u"b_green.jpg"));
    Pump();
    user::test::Key(VK_F2, true);
    user::test::Key(VK_F2, false);
    Pump();
    ASSERT_TRUE(m_list->IsRenaming());
    SetWindowTextW(GetFocus(), u"초록 잎");
    user::test::Key(VK_RETURN, true);
    user::test::Key(VK_RETURN, false);
    Pump();
    EXPECT_TRUE(std::filesystem::exists(m_folder / "초록 잎.jpg"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "b_green.jpg"));
    ASSERT_GE(IndexOf(u"초록 잎.jpg"), 0);

    // The blue photo dragged with the mouse onto the folder "zz_sub" and released there: moved on
    // the same disk. The press lands on the photo, the next move (well past the drag threshold)
    // already on the folder cell, so the drag loop enters the list right over that cell.
    MouseDrag(ScreenCentre(IndexOf(u"c_blue.png")), ScreenCentre(IndexOf(u"zz_sub")), false);
    EXPECT_TRUE(std::filesystem::exists(m_folder / "zz_sub" / "c_blue.png"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "c_blue.png"));
    LoadThumbnails();
    EXPECT_EQ(m_list->GetItemCount(), 5);
    EXPECT_LT(IndexOf(u"c_blue.png"), 0);
    // The archive and the other files are untouched.
    EXPECT_TRUE(std::filesystem::exists(m_folder / "묶음.zip"));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "a_red.jpg"));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "여행" / "바다.jpg"));

    // With Ctrl held the red photo is copied into the same folder: it stays where it was.
    MouseDrag(ScreenCentre(IndexOf(u"a_red.jpg")), ScreenCentre(IndexOf(u"zz_sub")), true);
    EXPECT_TRUE(std::filesystem::exists(m_folder / "zz_sub" / "a_red.jpg"));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "a_red.jpg"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "zz_sub" / "초록 잎.jpg"));
    LoadThumbnails();
    EXPECT_EQ(m_list->GetItemCount(), 5);
    if (dir)
        user::WriteWindowPng(m_frame->GetHwnd(), std::string(dir) + "/e2e-end.png");
}

TEST_F(BrowserWindowTest, TheItemInformationViewOpensAtTheRightAndFollowsTheSelection)
{
    LoadThumbnails();
    EXPECT_EQ(m_browser->GetMinTrackWidth(), 740);
    EXPECT_FALSE(m_browser->IsItemInfoViewShown());
    RECT frame {};
    GetWindowRect(m_frame->GetHwnd(), &frame);
    ASSERT_EQ(frame.right - frame.left, 900);
    RECT listBefore {};
    GetWindowRect(m_list->m_hWnd, &listBefore);

    // The toolbar's information button.
    SendMessageW(m_browser->m_hWnd, WM_COMMAND, MAKEWPARAM(346, 0), 0);
    Pump();
    ASSERT_TRUE(m_browser->IsItemInfoViewShown());
    CItemInfoView* info = m_browser->GetItemInfoView();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(m_browser->GetMinTrackWidth(), 990);
    // A frame narrower than that is widened; the pane takes 250 pixels at the right.
    GetWindowRect(m_frame->GetHwnd(), &frame);
    EXPECT_EQ(frame.right - frame.left, 990);
    RECT pane {}, browser {};
    GetWindowRect(GetParent(GetParent(info->m_hWnd)), &pane);
    GetWindowRect(m_browser->m_hWnd, &browser);
    EXPECT_EQ(pane.right - pane.left, 250);
    EXPECT_EQ(pane.right, browser.right - 1);
    RECT listAfter {};
    GetWindowRect(m_list->m_hWnd, &listAfter);
    EXPECT_LE(listAfter.right, pane.left);

    // A selected photo is described.
    const int red = IndexOf(u"a_red.jpg");
    m_list->SelectContentIndex(m_list->GetCurrentFolder().Get(), red, 1);
    m_list->FireSelectContentChanged();
    Pump();
    EXPECT_EQ(info->GetMode(), CItemInfoView::kModePhoto);
    EXPECT_EQ(info->Title(), u"a_red.jpg");
    // The pane is dark, not the list's light grey.
    const uint32_t inside = user::test::SurfacePixel(info->m_hWnd, 100, 300);
    EXPECT_LT(Red(inside) + Green(inside) + Blue(inside), 3 * 80) << std::hex << inside;

    // Its close button asks the browser (7819): the pane goes and the list has the width again.
    SendMessageW(m_browser->m_hWnd, CThumbnailWnd::kInfoViewCloseMessage, 0, 0);
    Pump();
    EXPECT_FALSE(m_browser->IsItemInfoViewShown());
    EXPECT_EQ(m_browser->GetMinTrackWidth(), 740);
    RECT listAgain {};
    GetWindowRect(m_list->m_hWnd, &listAgain);
    EXPECT_GT(listAgain.right, pane.left);
    // And the button brings it back, the same window.
    SendMessageW(m_browser->m_hWnd, WM_COMMAND, MAKEWPARAM(346, 0), 0);
    Pump();
    EXPECT_TRUE(m_browser->IsItemInfoViewShown());
    EXPECT_EQ(m_browser->GetItemInfoView(), info);
}

TEST_F(BrowserWindowTest, TheMaximizedListHidesTheLeftPaneAndToolbarOnADarkGround)
{
    Pump();
    RECT client {};
    GetClientRect(m_browser->m_hWnd, &client);
    const HWND toolbar = m_browser->GetToolbar()->m_hWnd;
    ASSERT_TRUE(IsWindowVisible(toolbar));
    // The browser's own ground shows in the column left of the root splitter and in the dark
    // column at the right edge, above the toolbar's height.
    EXPECT_EQ(user::test::SurfacePixel(m_browser->m_hWnd, 0, 10) & 0xFFFFFF, 0x616161u);
    EXPECT_EQ(user::test::SurfacePixel(m_browser->m_hWnd, client.right - 1, 10) & 0xFFFFFF, 0x222222u);
    EXPECT_EQ(user::test::SurfacePixel(m_browser->m_hWnd, client.right - 1, client.bottom - 30) & 0xFFFFFF, 0x616161u);
    // The dark column stops exactly at the toolbar's top, 61 pixels above the bottom.
    EXPECT_EQ(user::test::SurfacePixel(m_browser->m_hWnd, client.right - 1, client.bottom - 62) & 0xFFFFFF, 0x222222u);
    EXPECT_EQ(user::test::SurfacePixel(m_browser->m_hWnd, client.right - 1, client.bottom - 61) & 0xFFFFFF, 0x616161u);
    RECT list {};
    GetWindowRect(m_list->m_hWnd, &list);
    // The browser's folder and collection lists take the second bottom shadow; the cloud list
    // keeps the first.
    for (int style : { 32935, 32937, 32938 })
        EXPECT_EQ(m_browser->GetListHost()->GetList(style)->GetBottomShadowVariant(), 1) << style;
    EXPECT_EQ(m_browser->GetListHost()->GetList(32939)->GetBottomShadowVariant(), 0);

    m_browser->SetThumbMaximize(1);
    Pump();
    EXPECT_EQ(m_browser->IsThumbListMaximized(), 1);
    EXPECT_FALSE(IsWindowVisible(toolbar));
    EXPECT_TRUE(m_browser->GetToolWnd()->IsFullListMode());
    EXPECT_EQ(user::test::SurfacePixel(m_browser->m_hWnd, 0, 10) & 0xFFFFFF, 0x222222u);
    RECT maximized {};
    GetWindowRect(m_list->m_hWnd, &maximized);
    // The toolbar's 61 pixels go to the list.
    EXPECT_EQ(maximized.bottom - list.bottom, 61);

    m_browser->SetThumbMaximize(0);
    Pump();
    EXPECT_TRUE(IsWindowVisible(toolbar));
    EXPECT_FALSE(m_browser->GetToolWnd()->IsFullListMode());
    EXPECT_EQ(user::test::SurfacePixel(m_browser->m_hWnd, 0, 10) & 0xFFFFFF, 0x616161u);
}

TEST_F(BrowserWindowTest, TheShownFolderIsKeptAsTheLastLocation)
{
    Pump();
    m_browser->DestroyWindow();
    CZPRegData& settings = m_model->GetSettings();
    settings.Save(0);
    CZPRegData read;
    read.Load();
    const auto* list = reinterpret_cast<LPCITEMIDLIST>(read.GetLastDirID());
    ASSERT_NE(list, nullptr);
    // Either separator names the folder.
    auto slashed = [](std::u16string p) {
        std::replace(p.begin(), p.end(), u'\\', u'/');
        return p;
    };
    WCHAR path[MAX_PATH] {};
    ASSERT_TRUE(SHGetPathFromIDListW(list, path));
    EXPECT_EQ(slashed(path), W(m_folder));
    EXPECT_EQ(read.GetLastPathType(), 0);
    const auto* text = reinterpret_cast<const char16_t*>(read.GetLastDir());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(slashed(text), W(m_folder));
}

// The content manager lives as long as the program; a browser window made and destroyed again
// leaves no listener of its own behind, and the one made last still follows the folder.
TEST_F(BrowserWindowTest, EachBrowserWindowTakesItsFolderListenerAwayWhenDestroyed)
{
    Pump();
    ContentManager& manager = m_model->GetContentManager();
    const HWND parent = m_view->GetMainFrameHwnd();
    ASSERT_NE(parent, nullptr);
    m_browser->DestroyWindow();
    const size_t without = manager.ListenerCount();
    ASSERT_EQ(m_browser->CreateWnd(parent, 222), 1);
    const size_t with = manager.ListenerCount();
    EXPECT_EQ(with, without + 1);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        m_browser->DestroyWindow();
        EXPECT_EQ(manager.ListenerCount(), without);
        ASSERT_EQ(m_browser->CreateWnd(parent, 222), 1);
        EXPECT_EQ(manager.ListenerCount(), with);
    }
    Pump();
    m_frame->titles.clear();
    manager.OpenFolder(W(m_folder / "여행").c_str(), 0, 1);
    Pump();
    ASSERT_FALSE(m_frame->titles.empty());
    EXPECT_EQ(m_frame->titles.back(), u"여행");
}

// Stands in for the panes: records what the header is told.
class RecordingPanes : public IBrowserPanes {
public:
    explicit RecordingPanes(std::vector<int>* toggles, bool leftPane = false)
        : m_toggles(toggles)
        , m_leftPane(leftPane)
    {
    }
    HWND CreateLeftPane(HWND parent, HWND) override
    {
        return m_leftPane ? CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 0, 222, 400, parent, nullptr,
                                nullptr, nullptr)
                          : nullptr;
    }
    HWND CreateHeader(HWND, HWND) override { return nullptr; }
    void Destroy() override { }
    bool OpenFolder(CZPFolder*) override { return false; }
    void ShowNameToggle(int shown) override { m_toggles->push_back(shown); }

private:
    std::vector<int>* m_toggles;
    bool m_leftPane;
};

class BrowserRestoreTest : public BrowserWindowTest {
protected:
    void BeforeBrowserShown() override
    {
        CZPRegData& settings = m_model->GetSettings();
        settings.SetThumbRound(0, 0);
        settings.SetAutoRotate(0, 0);
        settings.SetHideFilenameInListview(0, 0);
        SetBrowserPanesFactory([this] { return std::make_unique<RecordingPanes>(&m_toggles); });
    }
    void TearDown() override
    {
        SetBrowserPanesFactory(nullptr);
        BrowserWindowTest::TearDown();
    }
    std::vector<int> m_toggles;
};

TEST_F(BrowserRestoreTest, RoundCellsAutoRotationAndTheNamesToggleComeFromTheSettings)
{
    Pump();
    EXPECT_EQ(m_list->GetFolderView()->GetDrawShadow(), 0);
    EXPECT_EQ(m_model->GetCacheManager().GetAutoRotate(), 0);
    EXPECT_EQ(m_list->IsNameShown(), 0);
    ASSERT_FALSE(m_toggles.empty());
    EXPECT_EQ(m_toggles.back(), 0);
    // The settings page's rounding reaches the cells.
    m_list->SetThumbRound(1);
    EXPECT_EQ(m_list->GetFolderView()->GetDrawShadow(), 1);
    // A list style switch to the one shown sets the toggle again.
    m_list->SetShowName(1);
    m_browser->SetViewStyle(kListLocal);
    EXPECT_EQ(m_toggles.back(), 1);
}

// The stored sort comes back at the first show: a key below 0 is the name order, ascending; the
// order is ascending only for the stored value 1. A stored list style below the local list's
// shows the local list.
class BrowserRestoreSortTest : public BrowserWindowTest {
protected:
    void BeforeBrowserShown() override
    {
        CZPRegData& settings = m_model->GetSettings();
        settings.SetHowToSortList(0, Key());
        settings.SetHowToSortAscend(0, Ascend());
        settings.SetHowToShowList(0, 0);
    }
    virtual int Key() const { return -1; }
    virtual int Ascend() const { return 0; }
};

TEST_F(BrowserRestoreSortTest, AStoredKeyBelowZeroSortsByNameAscending)
{
    Pump();
    EXPECT_EQ(m_browser->GetViewStyle(), kListLocal);
    EXPECT_EQ(m_list->GetSortKey(), 0);
    EXPECT_EQ(m_list->IsSortAscending(), 1);
}

class BrowserRestoreDescendingTest : public BrowserRestoreSortTest {
protected:
    int Key() const override { return 2; }
    int Ascend() const override { return 2; }
};

TEST_F(BrowserRestoreDescendingTest, AnyStoredOrderButOneIsDescending)
{
    Pump();
    EXPECT_EQ(m_list->GetSortKey(), 2);
    EXPECT_EQ(m_list->IsSortAscending(), 0);
}

// A sort of the folder list is kept for the next start; the cloud drive's list keeps none.
TEST_F(BrowserWindowTest, ASortIsStoredExceptForTheCloudList)
{
    CZPRegData& settings = m_model->GetSettings();
    m_browser->SortList(3, 0);
    EXPECT_EQ(settings.GetHowToSortList(), 3);
    EXPECT_EQ(settings.GetHowToSortAscend(), 0);
    bool signedIn = true;
    ShowCloudList(std::make_unique<FakeDrive>(&signedIn, W(m_folder)));
    ASSERT_EQ(m_browser->GetViewStyle(), kListCloud);
    m_browser->SortList(1, 1);
    EXPECT_EQ(settings.GetHowToSortList(), 3);
    EXPECT_EQ(settings.GetHowToSortAscend(), 0);
    SetStoviaDrive(nullptr);
}

TEST_F(BrowserWindowTest, TheStripDescribesTheFolderShownAndSaysWhenItCannotBeRead)
{
    LoadThumbnails();
    const int red = IndexOf(u"a_red.jpg");
    m_list->SelectContentIndex(m_list->GetCurrentFolder().Get(), red, 1);
    m_list->FireSelectContentChanged();
    Pump();
    ASSERT_EQ(m_browser->GetToolWnd()->Description().name, u"a_red.jpg");

    // Another folder, even an empty one that raises no selection, replaces the photo's line.
    m_model->GetContentManager().OpenFolder(W(m_folder / "zz_sub").c_str(), 0, 1);
    Pump();
    const ToolWndDescription& d = m_browser->GetToolWnd()->Description();
    EXPECT_EQ(d.name, u"zz_sub");
    EXPECT_EQ(d.kind, 3);
    EXPECT_EQ(d.itemCount, 0);
    EXPECT_FALSE(d.unreadable);

    struct Case {
        const char* name;
        std::filesystem::path folder;
        bool removed;
        bool unreadable;
    };
    const Case cases[] = {
        { "a folder with photos", m_folder, false, false },
        { "an empty folder", m_folder / "여행", false, false },
        { "a folder gone since it was opened", m_folder / "gone", true, true },
    };
    std::filesystem::create_directories(m_folder / "gone");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContentRefPtr<CZPFolder> folder = ContentRefPtr<CZPFolder>::Adopt(
            m_model->GetContentManager().CreateFolderForPath(W(c.folder).c_str()));
        ASSERT_TRUE(folder);
        if (c.removed)
            std::filesystem::remove_all(c.folder);
        EXPECT_EQ(IsFolderUnreadable(folder.Get()), c.unreadable);
        EXPECT_EQ(FolderReadError(folder.Get()), c.unreadable ? DWORD(ERROR_PATH_NOT_FOUND) : 0u);
    }
    // What an unreadable folder's list says (the desktop tier sees it for a folder of mode 000).
    EXPECT_EQ(UnreadableFolderMessage(0), u"");
    EXPECT_EQ(UnreadableFolderMessage(ERROR_ACCESS_DENIED), u"폴더를 읽을 수 없습니다\n이 폴더를 열 권한이 없습니다.");
    EXPECT_EQ(UnreadableFolderMessage(ERROR_PATH_NOT_FOUND), u"폴더를 읽을 수 없습니다\n폴더가 없어졌습니다.");
    EXPECT_EQ(UnreadableFolderMessage(ERROR_GEN_FAILURE), u"폴더를 읽을 수 없습니다\n오류 코드 31");
}

TEST_F(BrowserWindowTest, AStillUnmeasuredPhotoShowsNoDimensionsOfTheOneBefore)
{
    LoadThumbnails();
    CThumbViewToolWnd* strip = m_browser->GetToolWnd();
    ToolWndDescription& d = strip->Description();
    d.width = 4000;
    d.height = 3000;
    d.bitsPerPixel = 24;
    // A photo whose header the list has not read: no dimensions of its own.
    ASSERT_TRUE(thumbstest::WritePhoto(m_folder / "d_new.jpg", 64, 48, 10, 10, 10));
    ContentRefPtr<CZPFolder> folder = ContentRefPtr<CZPFolder>::Adopt(
        m_model->GetContentManager().CreateFolderForPath(W(m_folder).c_str()));
    int32_t hidden = 0;
    folder->Load(hidden);
    ContentRefPtr<IZPContentBase> fresh = folder->GetAt(folder->IndexOfName(u"d_new.jpg"));
    ASSERT_TRUE(fresh);
    m_browser->OnSelectContentChanged(folder.Get(), fresh.Get(), 0, 1, 0, 1, 1000);
    EXPECT_EQ(d.name, u"d_new.jpg");
    EXPECT_EQ(d.width, 0);
    EXPECT_EQ(ComposeToolWndTexts(d).second.find(u"4000"), std::u16string::npos);
}

// A photo inside an archive tells its depth as a file's photo does; one whose depth is not
// known says nothing of it ("0b" before).
TEST_F(BrowserWindowTest, AnArchivePhotoTellsItsDepthOrNone)
{
    LoadThumbnails();
    ToolWndDescription& d = m_browser->GetToolWnd()->Description();
    ziptest::WriteZip(m_folder / "묶음.zip", { { "a.jpg", "a" }, { "b.jpg", "b" } });
    ContentRefPtr<CZPFolder> archive = ContentRefPtr<CZPFolder>::Adopt(
        m_model->GetContentManager().CreateFolderForPath(W(m_folder / "묶음.zip").c_str()));
    ASSERT_TRUE(archive);
    int32_t hidden = 0;
    ASSERT_TRUE(archive->Load(hidden));
    struct Case {
        const char16_t* name;
        int bits;
        std::u16string second;
    };
    const Case cases[] = { { u"a.jpg", 24, u"640 x 480 x 24b" }, { u"b.jpg", 0, u"640 x 480" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(win32::ToUtf8(c.name));
        ContentRefPtr<IZPContentBase> entry = archive->FindByNameRef(c.name);
        auto* photo = dynamic_cast<CZPZipPhotoContent*>(entry.Get());
        ASSERT_NE(photo, nullptr);
        photo->SetImageInfo(640, 480, c.bits, 1);
        m_browser->OnSelectContentChanged(archive.Get(), entry.Get(), 0, 1, 0, 1, 1000);
        EXPECT_EQ(d.bitsPerPixel, c.bits);
        EXPECT_EQ(ComposeToolWndTexts(d).second, c.second);
    }
}

class BrowserPaneEdgeTest : public BrowserWindowTest {
protected:
    void BeforeBrowserShown() override
    {
        SetBrowserPanesFactory([this] { return std::make_unique<RecordingPanes>(&m_toggles, true); });
    }
    void TearDown() override
    {
        SetBrowserPanesFactory(nullptr);
        BrowserWindowTest::TearDown();
    }
    POINT Screen(int x, int y) const
    {
        POINT p { x, y };
        ClientToScreen(m_browser->m_hWnd, &p);
        return p;
    }
    void MoveTo(int x, int y)
    {
        const POINT p = Screen(x, y);
        user::test::MouseMove(p.x, p.y);
        Pump();
    }
    std::vector<int> m_toggles;
};

TEST_F(BrowserPaneEdgeTest, TheLeftPaneEdgeShowsTheSizeCursorAndDragsThePane)
{
    Pump();
    const int edge = m_browser->GetLeftPaneWidth();
    ASSERT_EQ(edge, 222);
    const HCURSOR sizeWE = LoadCursorW(nullptr, IDC_SIZEWE);
    MoveTo(edge + 40, 100);
    const HCURSOR before = GetCursor();
    ASSERT_NE(before, sizeWE);

    // Within five pixels of the edge: the west-east cursor, and the browser holds the mouse.
    MoveTo(edge + 5, 100);
    EXPECT_EQ(GetCursor(), sizeWE);
    EXPECT_EQ(GetCapture(), m_browser->m_hWnd);
    // Six pixels off: the cursor comes back and the mouse is free.
    MoveTo(edge + 6, 100);
    EXPECT_NE(GetCursor(), sizeWE);
    EXPECT_NE(GetCapture(), m_browser->m_hWnd);

    // Pressed at the edge and dragged 60 pixels right: the pane follows.
    MoveTo(edge - 5, 100);
    user::test::MouseButton(VK_LBUTTON, true);
    Pump();
    MoveTo(edge + 60, 100);
    user::test::MouseButton(VK_LBUTTON, false);
    Pump();
    EXPECT_EQ(m_browser->GetLeftPaneWidth(), edge + 60);
    // Never narrower than 222.
    MoveTo(edge + 60, 100);
    user::test::MouseButton(VK_LBUTTON, true);
    Pump();
    MoveTo(100, 100);
    user::test::MouseButton(VK_LBUTTON, false);
    Pump();
    EXPECT_EQ(m_browser->GetLeftPaneWidth(), 222);
}

TEST_F(BrowserPaneEdgeTest, ALeftPaneWidthBelowOneAtCreationBecomesTheDefault)
{
    struct Case {
        const char* name;
        LPARAM given;
        int expected;
    };
    const Case cases[] = {
        { "negative", -40, 222 },
        { "zero", 0, 222 },
        { "given", 300, 300 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CViewerWndBase> window = CreateThumbBrowserWindow(*m_view);
        auto* browser = static_cast<CThumbnailWnd*>(window.get());
        ASSERT_EQ(browser->CreateWnd(m_frame->GetHwnd(), c.given), 1);
        Pump();
        EXPECT_EQ(browser->GetLeftPaneWidth(), c.expected);
        browser->DestroyWindow();
        Pump();
    }
}

TEST_F(BrowserWindowTest, TheSliderReleaseAndTheHitTestOfTheBrowser)
{
    Pump();
    // The slider's release (4025) sets the size as its moves (4024) do.
    SendMessageW(m_browser->m_hWnd, CThumbnailWnd::kSliderMovedMessage, 200, 0);
    EXPECT_EQ(m_browser->GetThumbSize(), 200);
    EXPECT_EQ(m_list->GetCellWidth(), 200);
    // The browser's own pixels let the mouse through to the frame.
    EXPECT_EQ(SendMessageW(m_browser->m_hWnd, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
}

namespace {

TEST_F(BrowserWindowTest, SlideshowAndSelectionButtonsFollowTheFolderAndTheSelection)
{
    ASSERT_TRUE(thumbstest::WritePhoto(m_folder / "zz_sub" / "inside.jpg", 40, 30, 10, 10, 10));
    LoadThumbnails();
    auto folder = m_list->GetCurrentFolder();
    ASSERT_TRUE(folder);
    // "여행" stays empty and is read, so it is known to hold no photo.
    auto travel = folder->FindByNameRef(u"여행");
    ASSERT_TRUE(travel);
    auto* travelFolder = dynamic_cast<CZPFolder*>(travel.Get());
    ASSERT_NE(travelFolder, nullptr);
    int32_t hidden = 0;
    travelFolder->Load(hidden);
    // "zz_sub" is read too, so its photo is known whether or not the background count got there.
    auto sub = folder->FindByNameRef(u"zz_sub");
    ASSERT_TRUE(sub);
    auto* subFolder = dynamic_cast<CZPFolder*>(sub.Get());
    ASSERT_NE(subFolder, nullptr);
    subFolder->Load(hidden);

    CThumbViewToolbar& toolbar = *m_browser->GetToolbar();
    CThumbViewToolWnd& tool = *m_browser->GetToolWnd();
    struct Case {
        const char* name;
        std::vector<const char16_t*> selected;
        bool slides; // toolbar and tool window
        bool rotate; // the tool window's selection buttons
    };
    const Case cases[] = {
        { "nothing selected", {}, true, false },
        { "one photo", { u"a_red.jpg" }, true, true },
        { "two photos", { u"a_red.jpg", u"c_blue.png" }, true, true },
        { "one folder without photos", { u"여행" }, false, false },
        { "one folder with a photo", { u"zz_sub" }, true, false },
        { "two folders", { u"여행", u"zz_sub" }, true, false },
        { "a folder and a photo", { u"여행", u"b_green.jpg" }, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_list->UnselectAll(0);
        for (const char16_t* name : c.selected)
            m_list->SelectContentIndex(folder.Get(), folder->IndexOfName(name), 1);
        m_list->FireSelectContentChanged();
        Pump();
        EXPECT_EQ(toolbar.Button(CThumbViewToolbar::kSlideShow).IsWindowEnabled() != FALSE, c.slides);
        EXPECT_EQ(tool.Button(CThumbViewToolWnd::kSlideShow).IsWindowEnabled() != FALSE, c.slides);
        EXPECT_EQ(tool.Button(CThumbViewToolWnd::kRotateLeft).IsWindowEnabled() != FALSE, c.rotate);
        EXPECT_EQ(tool.Button(CThumbViewToolWnd::kDelete).IsWindowEnabled() != FALSE, c.rotate);
    }

    // A folder without photos: no slideshow, whatever is selected.
    m_model->GetContentManager().OpenFolder(W(m_folder / "여행").c_str(), 0, 1);
    Pump();
    EXPECT_FALSE(toolbar.Button(CThumbViewToolbar::kSlideShow).IsWindowEnabled());
    EXPECT_FALSE(tool.Button(CThumbViewToolWnd::kSlideShow).IsWindowEnabled());
    EXPECT_FALSE(tool.Button(CThumbViewToolWnd::kRotateLeft).IsWindowEnabled());
}

} // namespace

namespace {

TEST_F(BrowserWindowTest, ACollectionRebuiltWithTheSamePhotosKeepsItsCells)
{
    LoadThumbnails();
    std::vector<std::u16string> rows { W(m_folder / "c_blue.png"), W(m_folder / "a_red.jpg") };
    SetCollectionSource(kListImportant, [&rows] { return rows; });
    m_browser->SetViewStyle(kListImportant);
    Pump();
    CThumbList* important = m_browser->GetList();
    ASSERT_EQ(important->GetListId(), kListImportant);
    ASSERT_EQ(important->GetItemCount(), 2);
    const FolderRef shown = important->GetShownFolder();
    ASSERT_TRUE(shown);

    // The tree announces another folder: the same rows keep the collection and its cells.
    auto other = m_model->GetContentManager().CreateFolderForPath(W(m_folder / "여행").c_str());
    ASSERT_NE(other, nullptr);
    important->OpenFolder(other);
    EXPECT_EQ(important->GetShownFolder().Get(), shown.Get());
    EXPECT_EQ(important->GetItemCount(), 2);
    EXPECT_EQ(important->GetCurrentFolder().Get(), other);
    other->Release();

    // One row fewer: the collection is made again.
    rows.pop_back();
    important->OpenFolder(nullptr);
    EXPECT_NE(important->GetShownFolder().Get(), shown.Get());
    EXPECT_EQ(important->GetItemCount(), 1);
    EXPECT_GE(important->FindItemByPath(u"c_blue.png"), 0);
    SetCollectionSource(kListImportant, nullptr);
}

// A row whose file is gone is left out without a word, and a collection never shows the way up,
// whatever the list was told before.
TEST_F(BrowserWindowTest, ACollectionLeavesOutMissingFilesAndNeverShowsTheWayUp)
{
    LoadThumbnails();
    std::vector<std::u16string> rows { W(m_folder / "c_blue.png"), W(m_folder / "gone.jpg"), W(m_folder / "a_red.jpg") };
    SetCollectionSource(kListRecent, [&rows] { return rows; });
    m_browser->SetViewStyle(kListRecent);
    Pump();
    CThumbList* recent = m_browser->GetList();
    ASSERT_EQ(recent->GetListId(), kListRecent);
    EXPECT_EQ(recent->GetItemCount(), 2);
    EXPECT_EQ(recent->FindItemByPath(u"gone.jpg"), -1);

    auto sub = m_model->GetContentManager().CreateFolderForPath(W(m_folder / "여행").c_str());
    ASSERT_NE(sub, nullptr);
    recent->SetUpItemFlag(1);
    rows.pop_back(); // a rebuild, not the same cells
    recent->OpenFolder(sub);
    sub->Release();
    EXPECT_EQ(recent->GetUpItemFlag(), 0);
    EXPECT_EQ(recent->GetFolderView()->HasUpItem(), 0);
    ASSERT_EQ(recent->GetItemCount(), 1);
    EXPECT_NE(recent->GetFolderView()->GetItem(0)->GetViewType(), kViewUpFolder);
    SetCollectionSource(kListRecent, nullptr);
}

// An empty collection shows its own picture in the middle of the list: the important list
// picture 9 of the package, the recent list picture 15 (here of two colours; the program's
// package draws both alike).
TEST_F(BrowserWindowTest, EmptyCollectionsShowTheirOwnPictures)
{
    LoadThumbnails();
    SetCollectionSource(kListImportant, [] { return std::vector<std::u16string> {}; });
    SetCollectionSource(kListRecent, [] { return std::vector<std::u16string> {}; });
    constexpr uint32_t kImportant = 0xC03030, kRecent = 0x3030C0;
    const auto png = [this](uint32_t rgb, const char* name) {
        ATL::CImage image;
        image.Create(40, 30, 32, ATL::CImage::createAlphaChannel);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const uint32_t argb = 0xFF000000u | rgb;
                std::memcpy(static_cast<uint8_t*>(image.GetBits()) + y * image.GetPitch() + x * 4, &argb, 4);
            }
        const std::filesystem::path file = tempDir() / name;
        image.Save(file.u16string().c_str());
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::filesystem::path package = tempDir() / "pictures.zip";
    ziptest::WriteZip(package,
        { { "Assets/Images/Main/ThumnailList/img_Important_Noimage.png", png(kImportant, "important.png") },
            { "Assets/Images/Main/ThumnailList/img_Recent_Noimage.png", png(kRecent, "recent.png") } });
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(package.u16string()));

    struct Case {
        const char* name;
        int list;
        uint32_t own;
    };
    for (const Case& c : { Case { "important", kListImportant, kImportant }, Case { "recent", kListRecent, kRecent } }) {
        SCOPED_TRACE(c.name);
        m_browser->SetViewStyle(c.list);
        Pump();
        CThumbList* list = m_browser->GetList();
        ASSERT_EQ(list->GetListId(), c.list);
        ASSERT_EQ(list->GetItemCount(), 0);
        list->Invalidate();
        user::test::PaintPending();
        const RECT view = list->GetFolderView()->GetViewRect();
        const int left = view.left + (view.right - view.left) / 2 - 20;
        const int top = view.top + (view.bottom - view.top) / 2 - 15;
        const auto at = [&](int x, int y) { return user::test::SurfacePixel(list->m_hWnd, x, y) & 0xFFFFFF; };
        EXPECT_EQ(at(left, top), c.own) << std::hex << at(left, top);
        EXPECT_EQ(at(left + 39, top + 29), c.own) << std::hex << at(left + 39, top + 29);
        EXPECT_NE(at(left - 1, top), c.own) << "40 pixels wide, centred";
        EXPECT_NE(at(left + 40, top + 29), c.own);
    }
    m_browser->SetViewStyle(kListLocal);
    Pump();
    SetCollectionSource(kListImportant, nullptr);
    SetCollectionSource(kListRecent, nullptr);
    const std::u16string programs = std::filesystem::path(GLIMMORA_PACKAGE_DIR "/GlimmoraApp.zip").u16string();
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(programs));
}

// A star clicked in the important list reads the collection again: a photo no longer marked
// leaves it. Another cell button, and a star clicked in the recent list, change nothing.
TEST_F(BrowserWindowTest, AStarClickedInTheImportantListReadsTheCollectionAgain)
{
    LoadThumbnails();
    std::vector<std::u16string> marked { W(m_folder / "c_blue.png"), W(m_folder / "a_red.jpg") };
    std::vector<std::u16string> recent = marked;
    SetCollectionSource(kListImportant, [&marked] { return marked; });
    SetCollectionSource(kListRecent, [&recent] { return recent; });
    constexpr UINT kCellButton = 6025;
    constexpr WPARAM kStar = 1156;

    m_browser->SetViewStyle(kListRecent);
    Pump();
    CThumbList* recentList = m_browser->GetList();
    ASSERT_EQ(recentList->GetListId(), kListRecent);
    ASSERT_EQ(recentList->GetItemCount(), 2);
    recent.pop_back();
    recentList->SendMessage(kCellButton, kStar, 0);
    EXPECT_EQ(recentList->GetItemCount(), 2);

    m_browser->SetViewStyle(kListImportant);
    Pump();
    CThumbList* important = m_browser->GetList();
    ASSERT_EQ(important->GetListId(), kListImportant);
    ASSERT_EQ(important->GetItemCount(), 2);
    marked.pop_back();
    important->SendMessage(kCellButton, kStar + 1, 0);
    EXPECT_EQ(important->GetItemCount(), 2);
    important->SendMessage(kCellButton, kStar, 0);
    EXPECT_EQ(important->GetItemCount(), 1);
    EXPECT_GE(important->FindItemByPath(u"c_blue.png"), 0);
    EXPECT_EQ(important->FindItemByPath(u"a_red.jpg"), -1);
    SetCollectionSource(kListImportant, nullptr);
    SetCollectionSource(kListRecent, nullptr);
}

} // namespace

// The panes with a real folder header; the bookmarks the My PC pane is told to mark.
class HeaderPanes : public IBrowserPanes {
public:
    explicit HeaderPanes(std::vector<std::u16string>* bookmarks)
        : m_bookmarks(bookmarks)
    {
    }
    HWND CreateLeftPane(HWND, HWND) override { return nullptr; }
    HWND CreateHeader(HWND parent, HWND) override
    {
        m_header.SetHistory(&m_history);
        RECT area { 0, 0, 400, CDirInfoView::kHeight };
        m_header.Create(parent, area, nullptr, WS_CHILD | WS_VISIBLE);
        return m_header.m_hWnd;
    }
    void Destroy() override
    {
        if (m_header.IsWindow())
            m_header.DestroyWindow();
    }
    bool OpenFolder(CZPFolder*) override { return false; }
    CDirInfoView* GetHeader() override { return m_header.IsWindow() ? &m_header : nullptr; }
    void SelectBookmark(const std::u16string& path) override { m_bookmarks->push_back(path); }
    void OnViewStyleChanged(int style) override { styles.push_back(style); }
    std::vector<int> styles;

private:
    std::vector<std::u16string>* m_bookmarks;
    NavHistory m_history;
    CDirInfoView m_header;
};

class BrowserFolderInfoTest : public BrowserWindowTest {
protected:
    void BeforeBrowserShown() override
    {
        SetBrowserPanesFactory([this] {
            auto panes = std::make_unique<HeaderPanes>(&m_bookmarks);
            m_panes = panes.get();
            return panes;
        });
    }
    void TearDown() override
    {
        SetBrowserPanesFactory(nullptr);
        BrowserWindowTest::TearDown();
    }
    void Open(const std::filesystem::path& folder)
    {
        m_model->GetContentManager().OpenFolder(W(folder).c_str(), 0, 1);
        Pump();
    }
    std::vector<std::u16string> m_bookmarks;
    HeaderPanes* m_panes { nullptr };
};

// The header's summary counts photos, archive photos, folders and archives; the bookmark and the
// window title follow the folder, the caption leaves the folder's name out.
TEST_F(BrowserFolderInfoTest, TheSummaryTheBookmarkAndTheTitleFollowTheFolderShown)
{
    ziptest::WriteZip(m_folder / "묶음.zip", { { "a.jpg", "a" }, { "b.jpg", "b" }, { "c.txt", "c" } });
    struct Case {
        const char* name;
        std::filesystem::path folder;
        std::u16string title;
        int count;
    };
    const Case cases[] = {
        // three photos, two folders, the archive; the text file is not counted
        { "a folder", m_folder, u"사진", 6 },
        { "an empty folder", m_folder / "여행", u"여행", 0 },
        { "an archive", m_folder / "묶음.zip", u"묶음.zip", 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.folder);
        FolderRef shown = m_list->GetCurrentFolder();
        ASSERT_TRUE(shown);
        ASSERT_EQ(NativePathUtf8(shown->GetPath()), c.folder.string());
        CDirInfoView* header = m_browser->GetHeader();
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->GetFolderSummaryName(), c.title);
        EXPECT_EQ(header->GetFolderSummaryCount(), c.count);
        EXPECT_EQ(header->GetFolderSummaryCountText(), win32::FromUtf8(std::to_string(c.count)));
        ASSERT_FALSE(m_bookmarks.empty());
        EXPECT_EQ(m_bookmarks.back(), W(c.folder));
        ASSERT_FALSE(m_frame->titles.empty());
        EXPECT_EQ(m_frame->titles.back(), c.title);
        EXPECT_TRUE(m_frame->captionHidden.back());
    }
    // Without a folder the summary is emptied and nothing else is told.
    const size_t titles = m_frame->titles.size();
    m_browser->UpdateFolderInfo(nullptr, 1);
    CDirInfoView* header = m_browser->GetHeader();
    EXPECT_EQ(header->GetFolderSummaryName(), u"");
    EXPECT_EQ(header->GetFolderSummaryCount(), 0);
    EXPECT_EQ(header->GetFolderSummaryCountText(), u"0");
    EXPECT_EQ(m_frame->titles.size(), titles);
}

// The summary is kept, not drawn: updating it repaints the header's band as it was.
TEST_F(BrowserFolderInfoTest, UpdatingTheSummaryRepaintsTheHeaderWithoutDrawingIt)
{
    CDirInfoView* header = m_browser->GetHeader();
    ASSERT_NE(header, nullptr);
    Pump();
    auto pixel = [&](int x, int y) { return user::test::SurfacePixel(header->m_hWnd, x, y) & 0xFFFFFF; };
    const uint32_t band = pixel(3, 3);
    const uint32_t middle = pixel(200, 2);
    // Something scribbled over the header stays until the header paints again.
    HDC dc = GetDC(header->m_hWnd);
    RECT all { 0, 0, 400, CDirInfoView::kHeight };
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, red);
    DeleteObject(red);
    ReleaseDC(header->m_hWnd, dc);
    Pump();
    const uint32_t scribbled = pixel(3, 3);
    ASSERT_NE(scribbled, band);
    header->SetFolderSummaryName(0, u"아주 긴 폴더 이름");
    header->SetFolderSummaryCount(1, 123456);
    // Each value has its own selector; the other leaves it.
    header->SetFolderSummaryName(1, u"다른 이름");
    header->SetFolderSummaryCount(0, 7);
    EXPECT_EQ(header->GetFolderSummaryName(), u"아주 긴 폴더 이름");
    EXPECT_EQ(header->GetFolderSummaryCount(), 123456);
    header->UpdateFolderSummaryText();
    Pump();
    EXPECT_EQ(header->GetFolderSummaryCountText(), u"123456");
    EXPECT_EQ(pixel(3, 3), band);
    EXPECT_EQ(pixel(200, 2), middle);
}

// A posted folder request gives the keyboard back to the list and the header the list's style.
TEST_F(BrowserFolderInfoTest, AFolderRequestFocusesTheListAndTellsTheHeaderItsStyle)
{
    CDirInfoView* header = m_browser->GetHeader();
    ASSERT_NE(header, nullptr);
    header->SetListStyle(CDirInfoView::kListStyleRecent, std::u16string());
    header->SetFocus();
    ASSERT_NE(GetFocus(), m_list->m_hWnd);
    // A request message without its record changes nothing.
    ::SendMessageW(m_browser->m_hWnd, CThumbnailWnd::kFolderRequestMessage, 0, 0);
    EXPECT_NE(GetFocus(), m_list->m_hWnd);
    EXPECT_EQ(header->GetListStyle(), CDirInfoView::kListStyleRecent);
    BrowserFolderRequest request;
    request.folder = ContentRefPtr<CZPFolder>::Adopt(
        m_model->GetContentManager().CreateFolderForPath(W(m_folder / "여행").c_str()));
    ASSERT_TRUE(request.folder);
    m_browser->RequestFolderAt(request, true);
    Pump();
    EXPECT_EQ(NativePathUtf8(m_list->GetCurrentFolder()->GetPath()), (m_folder / "여행").string());
    EXPECT_EQ(GetFocus(), m_list->m_hWnd);
    EXPECT_EQ(header->GetListStyle(), m_browser->GetViewStyle());
    EXPECT_EQ(header->GetListStyle(), CDirInfoView::kListStyleLocal);
}

// The My PC pane hears every style asked for (its buttons mark it), the current one too.
TEST_F(BrowserFolderInfoTest, ThePanesHearEveryListStyleAskedFor)
{
    HeaderPanes* panes = m_panes;
    ASSERT_NE(panes, nullptr);
    panes->styles.clear();
    m_browser->SetViewStyle(kListRecent);
    m_browser->SetViewStyle(kListRecent);
    m_browser->SetViewStyle(kListLocal);
    EXPECT_EQ(panes->styles, (std::vector<int> { kListRecent, kListRecent, kListLocal }));
    EXPECT_EQ(m_browser->GetViewStyle(), kListLocal);

    // The header names each collection in its bar.
    UiTextTable::SetTextSource([](std::u16string_view id) -> std::u16string {
        if (id == u"DIRINFOVIEW_IMPORTANT_TEXT")
            return u"중요 사진";
        if (id == u"DIRINFOVIEW_RECENT_TEXT")
            return u"최근 본 사진";
        return {};
    });
    const std::pair<int, std::u16string> collections[] = {
        { kListImportant, u"중요 사진" },
        { kListRecent, u"최근 본 사진" },
    };
    for (const auto& [style, name] : collections) {
        SCOPED_TRACE(style);
        m_browser->SetViewStyle(style);
        EXPECT_EQ(m_browser->GetHeader()->Bar().GetPath(), name);
    }
    UiTextTable::SetTextSource(nullptr);
}

} // namespace viewer
