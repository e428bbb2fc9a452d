// The thumbnail browser inside the running program: what its list shows as the user goes from
// the list to a photo and back.

#include "ViewerAppDriver.h"

#include "core/view/CViewerView.h"
#include "core/frame/MainFrameRules.h"
#include "TempEnv.h"
#include "core/app/ViewerStartup.h"
#include "core/view/ViewerWindowTypes.h"
#include "secret/MemorySecretStore.h"
#include "secretstore.h"
#include "thumbs/browser/CThumbnailWnd.h"
#include "thumbs/lists/CImageListWnd.h"
#include "thumbs/tests/ThumbsTestSupport.h"
#include "thumbs/widgets/CThumbViewToolWnd.h"
#include "thumbs/widgets/CThumbViewToolbar.h"
#include "usertest.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace viewer {

using namespace content;

namespace {

namespace fs = std::filesystem;
using viewertest::ViewerAppDriver;

struct ColourCount {
    int red { 0 };
    int green { 0 };
    int blue { 0 };
    // Where each colour was seen (client coordinates, inclusive).
    RECT redBox { 1 << 20, 1 << 20, -1, -1 };
    RECT greenBox { 1 << 20, 1 << 20, -1, -1 };
    RECT blueBox { 1 << 20, 1 << 20, -1, -1 };
};

void Grow(RECT& box, int x, int y)
{
    box = { std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x),
        std::max<LONG>(box.bottom, y) };
}

ColourCount CountColours(const ViewerAppDriver& driver)
{
    ColourCount count;
    RECT client {};
    GetClientRect(driver.FrameHwnd(), &client);
    for (int y = kCaptionHeight; y < client.bottom; ++y) {
        for (int x = 0; x < client.right; ++x) {
            const uint32_t p = driver.Pixel(x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (r > 180 && g < 90 && b < 90) {
                ++count.red;
                Grow(count.redBox, x, y);
            } else if (g > 160 && r < 90 && b < 110) {
                ++count.green;
                Grow(count.greenBox, x, y);
            } else if (b > 180 && r < 90 && g < 110) {
                ++count.blue;
                Grow(count.blueBox, x, y);
            }
        }
    }
    return count;
}

class BrowserListTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        win32::ResetRegistryForTests();
        secret::SetDefaultStoreForTests(&m_secrets);
        SetUpdateCheck(nullptr);
    }
    void TearDown() override
    {
        m_driver.Stop();
        SetBrowserPanesFactory(nullptr);
        secret::SetDefaultStoreForTests(nullptr);
        win32::ResetRegistryForTests();
    }

    // Three photos of three colours: one wide, one tall, one square, one with a Korean name.
    fs::path ColourFolder()
    {
        const fs::path folder = tempDir() / "사진";
        EXPECT_TRUE(thumbstest::WritePhoto(folder / "1 빨간 지붕.jpg", 400, 300, 220, 40, 40));
        EXPECT_TRUE(thumbstest::WritePhoto(folder / "2 green.jpg", 240, 400, 40, 200, 60));
        EXPECT_TRUE(thumbstest::WritePhoto(folder / "3 blue.png", 300, 300, 40, 60, 220, FILE_PNG));
        return folder;
    }

    void Shot(const char* name)
    {
        ASSERT_TRUE(m_driver.KeptScreenshot(tempDir() / name));
    }

    MemorySecretStore m_secrets;
    ViewerAppDriver m_driver;
};

// Going to a photo releases the list's large thumbnails; coming back makes them again, and the
// cells must draw them instead of the photos' file icons. Twice, since the second return walks
// the same road with the cache's records already written.
TEST_F(BrowserListTest, CellsShowThePhotosAgainAfterReturningFromThePhoto)
{
    ASSERT_TRUE(m_driver.StartOn(ColourFolder()));
    CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetCurrentWndType(), kWndBrowser);
    const ColourCount before = CountColours(m_driver);
    ASSERT_GT(before.red, 200);
    ASSERT_GT(before.green, 200);
    ASSERT_GT(before.blue, 200);

    for (int trip = 0; trip < 2; ++trip) {
        SCOPED_TRACE(trip);
        m_driver.SendKey(VK_HOME);
        m_driver.SendKey(VK_RETURN);
        ASSERT_EQ(view->GetCurrentWndType(), kWndImageView);
        m_driver.PumpUntil([&] { return CountColours(m_driver).red > 4 * before.red; });

        m_driver.SendKey(VK_RETURN);
        ASSERT_EQ(view->GetCurrentWndType(), kWndBrowser);
        ColourCount back;
        m_driver.PumpUntil([&] {
            back = CountColours(m_driver);
            return back.red >= before.red * 9 / 10 && back.green >= before.green * 9 / 10
                && back.blue >= before.blue * 9 / 10;
        });
        Shot(trip == 0 ? "browser-back-1.png" : "browser-back-2.png");
        // Each cell shows its photo about as large as before leaving.
        EXPECT_GE(back.red, before.red * 9 / 10);
        EXPECT_GE(back.green, before.green * 9 / 10);
        EXPECT_GE(back.blue, before.blue * 9 / 10);
        EXPECT_LE(back.red, before.red * 11 / 10);
    }
}

// Photos of three shapes, each larger than a cell: their pictures stand on one line, and each
// name is written under its picture, a long one cut to its cell.
TEST_F(BrowserListTest, PhotoCellsShareOneBaselineWithTheirNamesUnderThem)
{
    const fs::path folder = tempDir() / "여름";
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "1 바닷가 풍경.jpg", 800, 500, 220, 40, 40));
    ASSERT_TRUE(thumbstest::WritePhoto(
        folder / "2 아주 긴 이름의 세로 사진 한 장입니다 정말로 길어요.jpg", 400, 700, 40, 200, 60));
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "3 square.png", 600, 600, 40, 60, 220, FILE_PNG));
    ASSERT_TRUE(m_driver.StartOn(folder));
    Shot("browser-cells.png");
    const ColourCount cells = CountColours(m_driver);
    ASSERT_GT(cells.red, 200);
    ASSERT_GT(cells.green, 200);
    ASSERT_GT(cells.blue, 200);
    // One line under the three pictures (a pixel of resampling at the red one's edge).
    EXPECT_NEAR(cells.redBox.bottom, cells.greenBox.bottom, 1);
    EXPECT_NEAR(cells.redBox.bottom, cells.blueBox.bottom, 1);

    // Each label: grey text in the row under its picture (below its shadow), between the middles
    // of the gaps to its neighbours, and there inside its own cell.
    struct Label {
        const char* name;
        RECT picture;
        int searchLeft;
        int searchRight;
        bool fillsTheCell;
    };
    const int gap1 = (cells.redBox.right + cells.greenBox.left) / 2;
    const int gap2 = (cells.greenBox.right + cells.blueBox.left) / 2;
    const Label labels[] = {
        { "short Korean name", cells.redBox, cells.redBox.left - 30, gap1, false },
        { "long name, cut", cells.greenBox, gap1, gap2, true },
        { "latin name", cells.blueBox, gap2, cells.blueBox.right + 60, false },
    };
    for (const Label& label : labels) {
        SCOPED_TRACE(label.name);
        RECT ink { 1 << 20, 1 << 20, -1, -1 };
        const int cellLeft = label.picture.left - 8, cellRight = label.picture.right + 8;
        for (int y = label.picture.bottom + 11; y < label.picture.bottom + 34; ++y) {
            for (int x = label.searchLeft; x <= label.searchRight; ++x) {
                const uint32_t p = m_driver.Pixel(x, y);
                if (((p >> 16) & 0xFF) < 170 && ((p >> 8) & 0xFF) < 170 && (p & 0xFF) < 170)
                    Grow(ink, x, y);
            }
        }
        ASSERT_GE(ink.right, ink.left);
        EXPECT_GE(ink.bottom - ink.top, 6);
        EXPECT_GE(ink.left, cellLeft);
        EXPECT_LE(ink.right, cellRight);
        if (label.fillsTheCell)
            EXPECT_GT(ink.right - ink.left, (label.picture.right - label.picture.left) * 8 / 10);
        else
            EXPECT_LT(ink.right - ink.left, (label.picture.right - label.picture.left) * 9 / 10);
    }
}

// Panes standing in for the panes' module: two plain windows where the My PC pane and the
// folder information header go.
class FakePanes : public IBrowserPanes {
public:
    struct Made {
        HWND leftPane { nullptr };
        HWND header { nullptr };
        int destroyed { 0 };
    };
    explicit FakePanes(Made& made)
        : m_made(made)
    {
    }
    HWND CreateLeftPane(HWND parent, HWND) override { return m_made.leftPane = Plain(parent); }
    HWND CreateHeader(HWND parent, HWND) override { return m_made.header = Plain(parent); }
    void Destroy() override { ++m_made.destroyed; }
    bool OpenFolder(CZPFolder*) override { return false; }

private:
    static HWND Plain(HWND parent)
    {
        return CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
    }
    Made& m_made;
};

RECT RectIn(HWND parent, HWND child)
{
    RECT r {};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class BrowserPanesTest : public BrowserListTest {
protected:
    CThumbnailWnd* StartBrowser(bool withPanes)
    {
        if (withPanes)
            SetBrowserPanesFactory([this] { return std::make_unique<FakePanes>(m_made); });
        if (!m_driver.StartOn(ColourFolder()))
            return nullptr;
        return static_cast<CThumbnailWnd*>(
            CViewerApplication::GetInstance()->GetViewerView()->GetViewerWnd(kWndBrowser, 0));
    }
    // Drags with the left button from one browser point to another, as the user would.
    void Drag(CThumbnailWnd* browser, POINT from, POINT to)
    {
        ClientToScreen(browser->m_hWnd, &from);
        ClientToScreen(browser->m_hWnd, &to);
        user::test::MouseMove(from.x, from.y);
        user::test::MouseButton(VK_LBUTTON, true);
        user::test::MouseMove((from.x + to.x) / 2, (from.y + to.y) / 2);
        user::test::MouseMove(to.x, to.y);
        user::test::MouseButton(VK_LBUTTON, false);
        m_driver.PumpUntilIdle();
    }

    FakePanes::Made m_made;
};

// The browser's splitters: My PC pane left, header above the list, the tool window under the
// list and the toolbar at the bottom, at their fixed sizes.
TEST_F(BrowserPanesTest, PanesSurroundTheListAtTheirSizes)
{
    CThumbnailWnd* browser = StartBrowser(true);
    ASSERT_NE(browser, nullptr);
    ASSERT_NE(m_made.leftPane, nullptr);
    ASSERT_NE(m_made.header, nullptr);
    RECT client {};
    browser->GetClientRect(&client);
    const RECT left = RectIn(browser->m_hWnd, m_made.leftPane);
    const RECT header = RectIn(browser->m_hWnd, m_made.header);
    const RECT list = RectIn(browser->m_hWnd, browser->GetListHost()->m_hWnd);
    const RECT tools = RectIn(browser->m_hWnd, browser->GetToolWnd()->m_hWnd);
    const RECT toolbar = RectIn(browser->m_hWnd, browser->GetToolbar()->m_hWnd);

    // The root splitter leaves a pixel at each side.
    EXPECT_EQ(toolbar.left, 1);
    EXPECT_EQ(toolbar.right, client.right - 1);
    EXPECT_EQ(toolbar.bottom, client.bottom);
    EXPECT_EQ(toolbar.bottom - toolbar.top, CThumbnailWnd::kToolbarHeight);
    EXPECT_EQ(left.left, 1);
    EXPECT_EQ(left.right - left.left, CThumbnailWnd::kMinLeftPane);
    EXPECT_EQ(left.top, 0);
    EXPECT_EQ(left.bottom, toolbar.top);
    EXPECT_EQ(header.left, left.right);
    EXPECT_EQ(header.top, 0);
    EXPECT_EQ(header.bottom - header.top, CThumbnailWnd::kHeaderHeight);
    EXPECT_EQ(list.left, left.right);
    EXPECT_EQ(list.top, header.bottom);
    EXPECT_EQ(list.right, client.right - 1);
    EXPECT_EQ(list.bottom, tools.top);
    EXPECT_EQ(tools.left, list.left);
    EXPECT_EQ(tools.right, list.right);
    EXPECT_EQ(tools.bottom - tools.top, CThumbnailWnd::kToolWndHeight);
    EXPECT_EQ(tools.bottom, toolbar.top);

    // A larger frame: the fixed panes keep their sizes, the list takes the rest.
    ::ShowWindow(m_driver.FrameHwnd(), SW_MAXIMIZE);
    m_driver.PumpUntilIdle();
    RECT grown {};
    browser->GetClientRect(&grown);
    ASSERT_GT(grown.bottom, client.bottom);
    EXPECT_EQ(RectIn(browser->m_hWnd, browser->GetToolbar()->m_hWnd).bottom
            - RectIn(browser->m_hWnd, browser->GetToolbar()->m_hWnd).top,
        CThumbnailWnd::kToolbarHeight);
    EXPECT_EQ(RectIn(browser->m_hWnd, browser->GetToolWnd()->m_hWnd).bottom
            - RectIn(browser->m_hWnd, browser->GetToolWnd()->m_hWnd).top,
        CThumbnailWnd::kToolWndHeight);
    EXPECT_EQ(RectIn(browser->m_hWnd, m_made.leftPane).right - 1, CThumbnailWnd::kMinLeftPane);
    EXPECT_EQ(RectIn(browser->m_hWnd, browser->GetListHost()->m_hWnd).right, grown.right - 1);
    Shot("browser-panes.png");
}

// Dragging the left pane's edge resizes it within its limits: never below its minimum, never so
// far that the list area gets less than that minimum.
TEST_F(BrowserPanesTest, DraggingTheLeftPaneEdgeResizesItWithinItsLimits)
{
    CThumbnailWnd* browser = StartBrowser(true);
    ASSERT_NE(browser, nullptr);
    RECT client {};
    browser->GetClientRect(&client);
    const int edge = RectIn(browser->m_hWnd, m_made.leftPane).right;
    const int y = client.bottom / 2;
    const int sideWidth = client.right - 2;
    struct Case {
        const char* name;
        int from;
        int to;
        int width;
    };
    const Case cases[] = {
        { "wider", edge, 300, 300 },
        { "a press beside the band moves nothing", 300 + CThumbnailWnd::kPaneEdgeBand + 3, 400, 300 },
        { "at the band's far end, narrower", 300 + CThumbnailWnd::kPaneEdgeBand, 260, 260 },
        { "not below the minimum", 260, 40, CThumbnailWnd::kMinLeftPane },
        { "the list keeps the minimum", CThumbnailWnd::kMinLeftPane, client.right - 5,
            sideWidth - CThumbnailWnd::kMinLeftPane },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drag(browser, { c.from, y }, { c.to, y });
        EXPECT_EQ(browser->GetLeftPaneWidth(), c.width);
        const RECT left = RectIn(browser->m_hWnd, m_made.leftPane);
        const RECT list = RectIn(browser->m_hWnd, browser->GetListHost()->m_hWnd);
        EXPECT_EQ(left.right - left.left, c.width);
        EXPECT_EQ(list.left, left.right);
    }
}

// Without panes the list area fills the browser above the toolbar, the tool window under it.
TEST_F(BrowserPanesTest, WithoutPanesTheListFillsTheBrowserAboveTheToolWindow)
{
    CThumbnailWnd* browser = StartBrowser(false);
    ASSERT_NE(browser, nullptr);
    RECT client {};
    browser->GetClientRect(&client);
    const RECT list = RectIn(browser->m_hWnd, browser->GetListHost()->m_hWnd);
    const RECT tools = RectIn(browser->m_hWnd, browser->GetToolWnd()->m_hWnd);
    const RECT toolbar = RectIn(browser->m_hWnd, browser->GetToolbar()->m_hWnd);
    EXPECT_EQ(list.left, 1);
    EXPECT_EQ(list.top, 0);
    EXPECT_EQ(list.right, client.right - 1);
    EXPECT_EQ(list.bottom, tools.top);
    EXPECT_EQ(tools.bottom - tools.top, CThumbnailWnd::kToolWndHeight);
    EXPECT_EQ(toolbar.top, tools.bottom);
    EXPECT_EQ(toolbar.bottom, client.bottom);
    // The list still shows the photos.
    const ColourCount cells = CountColours(m_driver);
    EXPECT_GT(cells.red, 200);
    EXPECT_GT(cells.blue, 200);
}

} // namespace

} // namespace viewer
