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

#include <thread>
#include <vector>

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
