// The list host and the pane registry: the registry finds the host's lists by mode while the
// host lives, and never keeps a list of a host that is gone.

#include "ViewerTestSupport.h"
#include "CellTestSupport.h"
#include "content/folders/CSupportFileFormat.h"
#include "content/folders/CZPContentObserver.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "browse/panes/CPaneHub.h"
#include "browse/tree/CFolderTreeCtrl.h"
#include "thumbs/lists/CImageListWnd.h"
#include "thumbs/lists/CLocalSearchThumbList.h"
#include "thumbs/lists/CStoviaThumbList.h"
#include "thumbs/lists/CThumbList.h"
#include "thumbs/lists/CTifThumbList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace viewer {

using namespace content;

namespace {

using namespace viewertest;

class ListHostTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        CPaneHub::GetInstance().Reset();
        m_window = MakeTestWindow();
    }
    void TearDown() override
    {
        DestroyWindow(m_window);
        CPaneHub::GetInstance().Reset();
        ViewerTest::TearDown();
    }
    std::unique_ptr<CImageListWnd> MakeHost()
    {
        auto host = std::make_unique<CImageListWnd>();
        RECT rect { 0, 0, 400, 300 };
        host->Create(m_window, rect, nullptr, WS_CHILD | WS_VISIBLE);
        return host;
    }

    HWND m_window {};
};

TEST_F(ListHostTest, TheRegistryFindsTheListsOfTheLivingHostOnly)
{
    CPaneHub& hub = CPaneHub::GetInstance();
    auto first = MakeHost();
    ASSERT_TRUE(first->m_hWnd);
    const int modes[] = { 32935, 32937, 32938, 32939 };
    for (int mode : modes)
        EXPECT_EQ(hub.GetList(mode), static_cast<CBaseList*>(first->GetList(mode))) << mode;
    EXPECT_NE(dynamic_cast<CStoviaThumbList*>(hub.GetList(32939)), nullptr);
    EXPECT_NE(dynamic_cast<CLocalSearchThumbList*>(hub.GetList(32937)), nullptr);
    EXPECT_NE(dynamic_cast<CLocalSearchThumbList*>(hub.GetList(32938)), nullptr);
    EXPECT_EQ(hub.GetList(32936), nullptr);

    // A second host while the first lives: the first keeps its place, before and after the
    // second goes.
    auto second = MakeHost();
    for (int mode : modes)
        EXPECT_EQ(hub.GetList(mode), static_cast<CBaseList*>(first->GetList(mode))) << mode;
    second->DestroyWindow();
    for (int mode : modes)
        EXPECT_EQ(hub.GetList(mode), static_cast<CBaseList*>(first->GetList(mode))) << mode;

    // The first host gone: nothing of it is left to be found, and the next host registers.
    first->DestroyWindow();
    for (int mode : modes)
        EXPECT_EQ(hub.GetList(mode), nullptr) << mode;
    auto third = MakeHost();
    EXPECT_EQ(hub.GetList(32935), static_cast<CBaseList*>(third->GetList(32935)));
}

// Pending messages of one kind for a window, taken off its queue.
int TakeMessages(HWND window, UINT message)
{
    int count = 0;
    MSG msg;
    while (PeekMessageW(&msg, window, message, message, PM_REMOVE))
        ++count;
    return count;
}

TEST_F(ListHostTest, ArrivingThumbnailsComeToTheListAsOneNoticeAtATime)
{
    for (const DefaultFormat& format : kDefaultFormats)
        GetSupportFileFormat().AddFormat(format.extension, format.value);
    for (int i = 0; i < 40; ++i)
        Make("photos/" + std::to_string(100 + i) + ".jpg");
    ContentManager contents;
    auto folder = ContentRefPtr<CZPFolder>::Adopt(contents.CreateFolderForPath(W(tempDir() / "photos").c_str()));
    int32_t hidden = 0;
    ASSERT_TRUE(folder && folder->Load(hidden));
    ASSERT_EQ(folder->GetCount(), 40);
    auto host = MakeHost();
    CThumbList* list = host->GetList(32935);
    ASSERT_TRUE(list && list->m_hWnd);
    TakeMessages(list->m_hWnd, CThumbList::kThumbnailReadyMessage);
    std::vector<int> cookies = CThumbList::FollowContentEvents(list->m_hWnd, false);
    auto raise = [&](int from, int to) {
        // From a loader's thread, as the cache manager raises them.
        std::thread([&] {
            for (int i = from; i < to; ++i)
                CZPContentObserver::Instance().RaiseThumbNailUpdated(folder.Get(), folder->GetAt(i).Get(), 1);
        }).join();
    };
    raise(0, 30);
    EXPECT_EQ(TakeMessages(list->m_hWnd, CThumbList::kThumbnailReadyMessage), 1);
    // Until the list takes what came, later thumbnails ride on the notice already sent.
    raise(30, 35);
    EXPECT_EQ(TakeMessages(list->m_hWnd, CThumbList::kThumbnailReadyMessage), 0);
    // Once it took them, the next thumbnail is told again.
    list->SendMessage(CThumbList::kThumbnailReadyMessage, 0, 0);
    raise(35, 36);
    EXPECT_EQ(TakeMessages(list->m_hWnd, CThumbList::kThumbnailReadyMessage), 1);
    CThumbList::StopFollowing(cookies);
    raise(36, 40);
    EXPECT_EQ(TakeMessages(list->m_hWnd, CThumbList::kThumbnailReadyMessage), 0);
}

// The host shows one list at a time, in its scroll wrapper over the whole client area and with
// the focus: the folder list once made; another list from its top; a mode without a list hides
// them all. A resize moves the shown list's wrapper only.
TEST_F(ListHostTest, TheHostShowsOneListAtATimeFromItsTop)
{
    for (const DefaultFormat& format : kDefaultFormats)
        GetSupportFileFormat().AddFormat(format.extension, format.value);
    for (int i = 0; i < 40; ++i)
        Make("photos/" + std::to_string(100 + i) + ".jpg");
    ContentManager contents;
    auto folder = ContentRefPtr<CZPFolder>::Adopt(contents.CreateFolderForPath(W(tempDir() / "photos").c_str()));
    int32_t hidden = 0;
    ASSERT_TRUE(folder && folder->Load(hidden));
    auto host = MakeHost();
    const int modes[] = { 32935, 32937, 32938, 32939 };
    // The window standing in the host for a list (its scroll wrapper).
    auto wrapper = [&](int mode) {
        HWND w = host->GetList(mode)->m_hWnd;
        while (w && GetParent(w) != host->m_hWnd)
            w = GetParent(w);
        return w;
    };
    auto shown = [&] {
        std::vector<int> visible;
        for (int mode : modes)
            if ((GetWindowLongW(wrapper(mode), GWL_STYLE) & WS_VISIBLE)
                && (GetWindowLongW(host->GetList(mode)->m_hWnd, GWL_STYLE) & WS_VISIBLE))
                visible.push_back(mode);
        return visible;
    };
    auto placeOf = [&](int mode) {
        RECT r {};
        GetWindowRect(wrapper(mode), &r);
        MapWindowPoints(nullptr, host->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return std::vector<LONG> { r.left, r.top, r.right, r.bottom };
    };
    for (int mode : modes)
        ASSERT_NE(wrapper(mode), host->GetList(mode)->m_hWnd) << mode;
    EXPECT_EQ(shown(), std::vector<int> { 32935 });
    EXPECT_EQ(host->GetMode(), 32935);
    EXPECT_EQ(GetFocus(), host->GetList(32935)->m_hWnd);
    EXPECT_EQ(placeOf(32935), (std::vector<LONG> { 0, 0, 400, 300 }));

    CThumbList* local = host->GetList(32935);
    local->OpenFolder(folder.Get());
    local->SetScrollOffset(200);
    ASSERT_EQ(local->GetScrollOffset(), 200);
    host->ShowList(32937);
    EXPECT_EQ(shown(), std::vector<int> { 32937 });
    EXPECT_EQ(GetFocus(), host->GetList(32937)->m_hWnd);
    EXPECT_EQ(placeOf(32937), (std::vector<LONG> { 0, 0, 400, 300 }));
    host->ShowList(32935);
    EXPECT_EQ(shown(), std::vector<int> { 32935 });
    EXPECT_EQ(local->GetScrollOffset(), 0);

    host->ShowList(32936);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(host->GetMode(), 32936);
    host->MoveWindow(0, 0, 420, 320); // nothing to move

    host->ShowList(32939);
    EXPECT_EQ(shown(), std::vector<int> { 32939 });
    EXPECT_EQ(placeOf(32939), (std::vector<LONG> { 0, 0, 420, 320 }));
    host->MoveWindow(0, 0, 500, 350);
    EXPECT_EQ(placeOf(32939), (std::vector<LONG> { 0, 0, 500, 350 }));
    EXPECT_EQ(placeOf(32935), (std::vector<LONG> { 0, 0, 400, 300 }));
    host->DestroyWindow();
}

// Watches one list's folder event: the first handler takes the list's window away in the
// middle of the raise, the second reads the registry after it.
struct RemovalDuringRaise {
    CThumbList* dying { nullptr };
    std::vector<CBaseList*> seen;
    void Remove(CZPFolder*, int)
    {
        if (dying->m_hWnd)
            dying->DestroyWindow();
    }
    void Read(CZPFolder*, int)
    {
        seen.clear();
        for (int mode : { 32935, 32937, 32938, 32939 })
            seen.push_back(CPaneHub::GetInstance().GetList(mode));
    }
};

TEST_F(ListHostTest, AListThatGoesLeavesTheRegistryAndTheOthersStay)
{
    CPaneHub& hub = CPaneHub::GetInstance();
    auto host = MakeHost();
    auto other = MakeHost(); // registered nowhere: the first host's lists hold every mode
    ASSERT_TRUE(host->m_hWnd && other->m_hWnd);
    auto listOf = [&](int mode) { return static_cast<CBaseList*>(host->GetList(mode)); };
    // The panes around the lists are registered too, and have nothing to do with a list.
    CFolderTreeCtrl tree;
    hub.SetFolderTree(&tree);
    hub.SetCurrentTree(&tree);

    // A list of the unregistered host goes: no mode changes hands.
    other->GetList(32939)->DestroyWindow();
    for (int mode : { 32935, 32937, 32938, 32939 })
        EXPECT_EQ(hub.GetList(mode), listOf(mode)) << mode;

    // The cloud list goes inside a raise of its own event: the handler run after the removal
    // finds no list of that mode and every other list in place; nothing else is forgotten.
    RemovalDuringRaise watch;
    watch.dying = host->GetList(32939);
    watch.dying->OnCurrentFolderChanged.Hook(&watch, &RemovalDuringRaise::Read);
    watch.dying->OnCurrentFolderChanged.Hook(&watch, &RemovalDuringRaise::Remove);
    watch.dying->OnCurrentFolderChanged.Raise(nullptr, 0);
    EXPECT_EQ(watch.dying->m_hWnd, nullptr);
    const std::vector<CBaseList*> expected { listOf(32935), listOf(32937), listOf(32938), nullptr };
    EXPECT_EQ(watch.seen, expected);
    EXPECT_EQ(hub.GetFolderTree(), &tree);
    EXPECT_EQ(hub.GetCurrentTree(), &tree);
    // Raised again with the list gone, and whatever was posted to it handled: still safe.
    watch.dying->OnCurrentFolderChanged.Raise(nullptr, 0);
    EXPECT_EQ(watch.seen, expected);
    MSG message {};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);

    // The mode is free for the next list that registers; the rest go with their host.
    hub.RegisterList(32939, other->GetList(32935));
    EXPECT_EQ(hub.GetList(32939), static_cast<CBaseList*>(other->GetList(32935)));
    host->DestroyWindow();
    for (int mode : { 32935, 32937, 32938 })
        EXPECT_EQ(hub.GetList(mode), nullptr) << mode;
    EXPECT_EQ(hub.GetList(32939), static_cast<CBaseList*>(other->GetList(32935)));
    EXPECT_EQ(hub.GetFolderTree(), &tree);
    hub.SetFolderTree(nullptr);
    hub.SetCurrentTree(nullptr);
}

// The lists' edge shadows lie over the cells: the top one along the top edge, the bottom one
// (of the look the host gives the folder and collection lists) along the bottom edge, each of
// its own height, across the whole width. The TIFF page strip draws none.
TEST_F(ListHostTest, TheListsDrawTheirEdgeShadowsOverTheCells)
{
    constexpr COLORREF kTop = RGB(200, 30, 30);
    constexpr COLORREF kBottomFirst = RGB(30, 160, 30);
    constexpr COLORREF kBottomSecond = RGB(30, 30, 200);
    const std::string background = "Assets/Images/Main/Background/";
    const std::string zip = ziptest::Build({
        { background + "bg_Top_shadow_01.png", celltest::Png(tempDir(), 8, 6, kTop) },
        { background + "br_btm_shadow_01.png", celltest::Png(tempDir(), 8, 5, kBottomFirst) },
        { background + "br_btm_shadow_02.png", celltest::Png(tempDir(), 8, 7, kBottomSecond) },
    });
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackageFromMemory(zip.data(), static_cast<int>(zip.size())));
    auto host = MakeHost();
    host->SetBottomShadowVariant(1);
    // Draws the list into `image` (of its client size) and answers its client rectangle.
    auto draw = [](CThumbList& list, ATL::CImage& image) {
        RECT client {};
        list.GetClientRect(&client);
        image.Create(client.right, client.bottom, 32);
        list.DrawList(image.GetDC(), client);
        image.ReleaseDC();
        return client;
    };
    struct Case {
        const char* name;
        int mode;
        COLORREF bottom;
        int bottomHeight;
    };
    const Case cases[] = {
        { "folder list", 32935, kBottomSecond, 7 },
        { "recent list", 32937, kBottomSecond, 7 },
        { "important list", 32938, kBottomSecond, 7 },
        { "cloud list", 32939, kBottomFirst, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ATL::CImage image;
        const RECT client = draw(*host->GetList(c.mode), image);
        const int w = client.right, h = client.bottom;
        ASSERT_GT(h, 20);
        for (int x : { 0, w / 2, w - 1 }) {
            SCOPED_TRACE(x);
            EXPECT_EQ(image.GetPixel(x, 0), kTop);
            EXPECT_EQ(image.GetPixel(x, 5), kTop);
            EXPECT_EQ(image.GetPixel(x, 6), CThumbList::kBackground);
            EXPECT_EQ(image.GetPixel(x, h - 1), c.bottom);
            EXPECT_EQ(image.GetPixel(x, h - c.bottomHeight), c.bottom);
            EXPECT_EQ(image.GetPixel(x, h - c.bottomHeight - 1), CThumbList::kBackground);
        }
    }
    host->SetBottomShadowVariant(0);
    ATL::CImage first;
    const RECT client = draw(*host->GetList(32935), first);
    EXPECT_EQ(first.GetPixel(0, client.bottom - 1), kBottomFirst);
    EXPECT_EQ(first.GetPixel(0, client.bottom - 6), CThumbList::kBackground);

    CTifThumbList strip;
    strip.CreateList(m_window, RECT { 0, 0, 200, 120 });
    ATL::CImage plain;
    const RECT stripClient = draw(strip, plain);
    EXPECT_EQ(plain.GetPixel(0, 0), CTifThumbList::kStripBackground);
    EXPECT_EQ(plain.GetPixel(0, stripClient.bottom - 1), CTifThumbList::kStripBackground);
    strip.DestroyWindow();
    host->DestroyWindow();
    XamlUi::ZipManager::ReleaseInstance();
}

// A picture of 4 × 4 pixels: four 2 × 2 squares, the bottom right one fully transparent.
std::string QuarteredTile(const std::filesystem::path& dir, COLORREF topLeft, COLORREF topRight, COLORREF bottomLeft)
{
    ATL::CImage image;
    image.Create(4, 4, 32, ATL::CImage::createAlphaChannel);
    for (int y = 0; y < 4; ++y) {
        auto* row = static_cast<uint8_t*>(image.GetBits()) + y * image.GetPitch();
        for (int x = 0; x < 4; ++x) {
            const bool clear = x >= 2 && y >= 2;
            const COLORREF c = clear ? RGB(0, 0, 0) : y < 2 ? (x < 2 ? topLeft : topRight) : bottomLeft;
            row[x * 4 + 0] = GetBValue(c);
            row[x * 4 + 1] = GetGValue(c);
            row[x * 4 + 2] = GetRValue(c);
            row[x * 4 + 3] = clear ? 0 : 255;
        }
    }
    const auto file = dir / "tile.png";
    image.Save(file.u16string().c_str());
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The folder, collection and cloud lists paint the ground picture of the package tiled from
// their top-left corner instead of their colour, its transparent pixels white; the TIFF page
// strip keeps its own colour. A list made while the package has no such picture paints its
// colour.
TEST_F(ListHostTest, TheListsTileTheirGroundPictureFromTheirCorner)
{
    constexpr COLORREF kA = RGB(210, 40, 40);
    constexpr COLORREF kB = RGB(40, 190, 40);
    constexpr COLORREF kC = RGB(40, 40, 210);
    constexpr COLORREF kClear = RGB(255, 255, 255);
    const std::string zip = ziptest::Build({
        { "Assets/Images/Main/Background/bg_body_01.png", QuarteredTile(tempDir(), kA, kB, kC) },
    });
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackageFromMemory(zip.data(), static_cast<int>(zip.size())));
    auto host = MakeHost();
    auto draw = [](CThumbList& list, ATL::CImage& image) {
        RECT client {};
        list.GetClientRect(&client);
        image.Create(client.right, client.bottom, 32);
        list.DrawList(image.GetDC(), client);
        image.ReleaseDC();
        return client;
    };
    // What the tile puts at a pixel of the list.
    auto expected = [&](int x, int y) {
        const bool right = x % 4 >= 2, low = y % 4 >= 2;
        return low ? (right ? kClear : kC) : (right ? kB : kA);
    };
    for (int mode : { 32935, 32937, 32938, 32939 }) {
        SCOPED_TRACE(mode);
        ATL::CImage image;
        const RECT client = draw(*host->GetList(mode), image);
        const int w = client.right, h = client.bottom;
        ASSERT_GT(w, 40);
        ASSERT_GT(h, 40);
        for (POINT p : std::vector<POINT> { { 0, 0 }, { 1, 1 }, { 2, 0 }, { 3, 1 }, { 0, 2 }, { 1, 3 }, { 2, 2 },
                 { 3, 3 }, { 4, 4 }, { 6, 5 }, { 21, 38 }, { w / 2, h / 2 }, { w - 1, 0 }, { 0, h - 1 },
                 { w - 1, h - 1 } }) {
            SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
            EXPECT_EQ(image.GetPixel(p.x, p.y), expected(p.x, p.y));
        }
    }
    CTifThumbList strip;
    strip.CreateList(m_window, RECT { 0, 0, 200, 120 });
    EXPECT_EQ(strip.GetGroundBrush(), nullptr);
    ATL::CImage plain;
    draw(strip, plain);
    EXPECT_EQ(plain.GetPixel(0, 0), CTifThumbList::kStripBackground);
    EXPECT_EQ(plain.GetPixel(3, 3), CTifThumbList::kStripBackground);
    strip.DestroyWindow();
    host->DestroyWindow();

    // A picture of one colour (translucent over white) paints that colour everywhere, with a
    // plain brush.
    const std::string flat = ziptest::Build({
        { "Assets/Images/Main/Background/bg_body_01.png", celltest::Png(tempDir(), 4, 4, RGB(0, 0, 0), 128) },
    });
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackageFromMemory(flat.data(), static_cast<int>(flat.size())));
    auto flatHost = MakeHost();
    HBRUSH flatBrush = flatHost->GetList(32935)->GetGroundBrush();
    ASSERT_NE(flatBrush, nullptr);
    LOGBRUSH logBrush {};
    ASSERT_GT(GetObjectW(flatBrush, sizeof logBrush, &logBrush), 0);
    EXPECT_EQ(logBrush.lbStyle, UINT(BS_SOLID));
    ATL::CImage grey;
    const RECT flatClient = draw(*flatHost->GetList(32935), grey);
    const COLORREF half = grey.GetPixel(0, 0);
    EXPECT_NEAR(GetRValue(half), 127, 1);
    EXPECT_EQ(GetRValue(half), GetGValue(half));
    EXPECT_EQ(GetRValue(half), GetBValue(half));
    for (POINT p : std::vector<POINT> { { 1, 1 }, { 3, 2 }, { flatClient.right - 1, flatClient.bottom - 1 } })
        EXPECT_EQ(grey.GetPixel(p.x, p.y), half) << p.x << "," << p.y;
    flatHost->DestroyWindow();

    // No ground picture in the package: the colour.
    const std::string bare = ziptest::Build({
        { "Assets/Images/Main/Background/bg_other.png", celltest::Png(tempDir(), 4, 4, kA) },
    });
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackageFromMemory(bare.data(), static_cast<int>(bare.size())));
    auto plainHost = MakeHost();
    EXPECT_EQ(plainHost->GetList(32935)->GetGroundBrush(), nullptr);
    ATL::CImage coloured;
    draw(*plainHost->GetList(32935), coloured);
    EXPECT_EQ(coloured.GetPixel(0, 0), CThumbList::kBackground);
    EXPECT_EQ(coloured.GetPixel(3, 3), CThumbList::kBackground);
    plainHost->DestroyWindow();
    XamlUi::ZipManager::ReleaseInstance();
}

// The lists write in one 8-point font at the screen's resolution (the rename edit takes it), the
// same cached font for all four.
TEST_F(ListHostTest, TheListsShareOneEightPointFont)
{
    auto host = MakeHost();
    HDC screen = GetDC(nullptr);
    const int height = -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    HFONT shared = nullptr;
    for (int mode : { 32935, 32937, 32938, 32939 }) {
        SCOPED_TRACE(mode);
        HWND edit = FindWindowExW(host->GetList(mode)->m_hWnd, nullptr, nullptr, nullptr);
        ASSERT_TRUE(edit);
        auto font = reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0));
        ASSERT_TRUE(font);
        LOGFONTW log {};
        ASSERT_GT(GetObjectW(font, sizeof log, &log), 0);
        EXPECT_EQ(log.lfHeight, height);
        EXPECT_EQ(log.lfWeight, FW_NORMAL);
        if (!shared)
            shared = font;
        EXPECT_EQ(font, shared);
    }
}

} // namespace

} // namespace viewer
