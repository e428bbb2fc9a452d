// The page strip of a multi-page TIFF: its pages as cells in their colours, page choices sent
// to the window it stands in, the same TIFF kept, another one opened afresh.

#include "suitelists/CZPCacheManager.h"
#include "ViewerTestSupport.h"
#include "content/folders/CZPContentObserver.h"
#include "content/folders/CZPFolder.h"
#include "thumbs/lists/CTifThumbList.h"
#include "thumbs/strip/CTifThumbWnd.h"
#include "xamlui/ZipManager.h"
#include "ltfil.h"
#include "ltkrn.h"
#include "userscreen.h"
#include "usertest.h"
#include "usertest_paint.h"

#include <gtest/gtest.h>

#include <vector>

namespace viewer {

using namespace content;

using namespace suitelists;

namespace {

using namespace viewertest;

struct Colour {
    uint8_t r, g, b;
};

// A TIFF with one page per colour.
bool WriteTiff(const std::filesystem::path& path, const std::vector<Colour>& pages)
{
    std::filesystem::create_directories(path.parent_path());
    LTPAGELIST list;
    list.Pages.resize(pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        const Colour& c = pages[i];
        LTBITMAP& page = list.Pages[i];
        if (LtCreateBitmap(&page, TYPE_CONV, 200, 150, 24, ORDER_BGR, nullptr, TOP_LEFT) != LT_SUCCESS)
            return false;
        for (int y = 0; y < 150; ++y) {
            uint8_t* row = page.Data + static_cast<size_t>(y) * page.BytesPerLine;
            for (int x = 0; x < 200; ++x) {
                row[x * 3 + 0] = c.b;
                row[x * 3 + 1] = c.g;
                row[x * 3 + 2] = c.r;
            }
        }
    }
    const int result = LtSaveFilePages(win32::FromUtf8(path.string()).c_str(), &list, FILE_TIF, 24, 0, nullptr);
    return result == LT_SUCCESS;
}

std::vector<std::pair<WPARAM, LPARAM>> g_choices;

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CTifThumbWnd::kPageChosenMessage) {
        g_choices.emplace_back(wParam, lParam);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeHost()
{
    static const ATOM atom = [] {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = u"TifStripHost";
        return RegisterClassExW(&wc);
    }();
    (void)atom;
    HWND host = CreateWindowExW(0, u"TifStripHost", u"", WS_POPUP, 0, 0, 400, 500, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(host, SW_SHOW);
    return host;
}

class TifStripTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        user::test::ResetInputState();
        g_choices.clear();
        const std::u16string package = std::filesystem::path(GLIMMORA_PACKAGE_DIR "/GlimmoraApp.zip").u16string();
        ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(package));
        m_host = MakeHost();
    }
    void TearDown() override
    {
        // The strip goes with the window it stands in, as with an image window.
        DestroyWindow(m_host);
        Pump();
        ViewerTest::TearDown();
    }
    void Pump()
    {
        for (int round = 0; round < 50; ++round) {
            CTifThumbWnd::GetInstance().GetLoader().WaitUntilIdle(5000);
            bool worked = false;
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                worked = true;
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            user::test::PaintPending();
            if (!worked)
                return;
        }
    }
    // Which of the page colours the strip shows, top to bottom (each counted once).
    std::vector<int> ColoursShown(const std::vector<Colour>& colours)
    {
        std::vector<int> order;
        for (int y = 0; y < 500; y += 2) {
            for (int x = 0; x < CTifThumbWnd::kStripWidth; x += 2) {
                const uint32_t p = user::test::SurfacePixel(m_host, x, y);
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                for (int i = 0; i < static_cast<int>(colours.size()); ++i) {
                    const Colour& c = colours[static_cast<size_t>(i)];
                    if (std::abs(r - c.r) < 12 && std::abs(g - c.g) < 12 && std::abs(b - c.b) < 12
                        && std::find(order.begin(), order.end(), i) == order.end())
                        order.push_back(i);
                }
            }
        }
        return order;
    }

    HWND m_host { nullptr };
};

const std::vector<Colour> kPages { { 220, 40, 40 }, { 40, 200, 60 }, { 40, 60, 220 } };
const RECT kStripRect { 1, 0, 1 + CTifThumbWnd::kStripWidth, 500 };

TEST_F(TifStripTest, ShowsThePagesAndSendsTheChosenPageToItsWindow)
{
    const auto path = tempDir() / "스캔 문서.TIF";
    ASSERT_TRUE(WriteTiff(path, kPages));
    CTifThumbWnd& strip = CTifThumbWnd::GetInstance();
    strip.Show(m_host, kStripRect, true, W(path), 3);
    Pump();
    ASSERT_TRUE(strip.m_hWnd);
    EXPECT_EQ(strip.IsShown(), 1);
    EXPECT_EQ(strip.GetList().GetItemCount(), 3);
    EXPECT_EQ(strip.GetSelectedPage(), 0);
    if (const char* keep = std::getenv("GLIMMORA_SHOT_KEEP"))
        user::WriteWindowPng(m_host, std::string(keep) + "/tif-strip.png");
    EXPECT_EQ(ColoursShown(kPages), (std::vector<int> { 0, 1, 2 }));
    // The pages fit: the list has no scroll bar and shows the disabled bar's picture (its dark
    // track) along its right edge, where the pages' background would be.
    CTifThumbList& list = strip.GetList();
    EXPECT_FALSE(list.GetStyle() & WS_VSCROLL);
    RECT client {};
    list.GetClientRect(&client);
    EXPECT_EQ(user::test::SurfacePixel(list.m_hWnd, client.right - 3, client.bottom / 2) & 0xFFFFFF, 0x2E313Au);
    EXPECT_EQ(user::test::SurfacePixel(list.m_hWnd, client.right - 14, client.bottom - 4) & 0xFFFFFF, 0x343741u);

    // A click on the second page: 7125 with its index reaches the host.
    const RECT second = strip.GetList().ClientItemRect(1);
    POINT point { (second.left + second.right) / 2, (second.top + second.bottom) / 2 };
    ClientToScreen(strip.GetList().m_hWnd, &point);
    user::test::MouseMove(point.x, point.y);
    user::test::Click();
    Pump();
    ASSERT_EQ(g_choices.size(), 1u);
    EXPECT_EQ(g_choices[0].first, 1u);

    // Down moves to the third page and reports it; Right steps the photo, not the page.
    strip.NextPage();
    Pump();
    ASSERT_EQ(g_choices.size(), 2u);
    EXPECT_EQ(g_choices[1].first, 2u);
    strip.GetList().SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    Pump();
    EXPECT_EQ(g_choices.size(), 2u);
}

TEST_F(TifStripTest, TheSameTiffKeepsItsPagesAnotherOpensAfreshAndHidingHides)
{
    const auto first = tempDir() / "a.tif";
    const auto second = tempDir() / "b.tiff";
    ASSERT_TRUE(WriteTiff(first, kPages));
    ASSERT_TRUE(WriteTiff(second, { { 40, 200, 60 }, { 220, 40, 40 } }));
    CTifThumbWnd& strip = CTifThumbWnd::GetInstance();
    strip.Show(m_host, kStripRect, true, W(first), 3);
    Pump();
    CZPFolder* pages = strip.GetFolder();
    ASSERT_NE(pages, nullptr);
    strip.SelectPage(2);
    EXPECT_EQ(strip.GetSelectedPage(), 2);

    // Hidden, then the same TIFF again: the same page folder, back on the first page.
    strip.Show(m_host, kStripRect, false, W(first), 3);
    Pump();
    EXPECT_EQ(strip.IsShown(), 0);
    EXPECT_FALSE(IsWindowVisible(strip.m_hWnd));
    strip.Show(m_host, kStripRect, true, W(first), 3);
    Pump();
    EXPECT_EQ(strip.GetFolder(), pages);
    EXPECT_EQ(strip.GetSelectedPage(), 0);

    // Another TIFF: its own two pages, green first.
    strip.Show(m_host, kStripRect, true, W(second), 2);
    Pump();
    EXPECT_NE(strip.GetFolder(), pages);
    EXPECT_EQ(strip.GetList().GetItemCount(), 2);
    EXPECT_EQ(ColoursShown(kPages), (std::vector<int> { 1, 0 }));
}

TEST_F(TifStripTest, APageChoiceWithoutAWindowIsDropped)
{
    CTifThumbWnd& strip = CTifThumbWnd::GetInstance();
    const auto path = tempDir() / "c.tif";
    ASSERT_TRUE(WriteTiff(path, kPages));
    strip.Show(m_host, kStripRect, true, W(path), 3);
    Pump();
    strip.SetTargetWnd(nullptr);
    strip.NextPage();
    Pump();
    EXPECT_TRUE(g_choices.empty());
}

// While the strip is shown its page list follows the content events (a change reaches it as a
// rebuild of its cells); hidden, it hears none. Up steps back a page and reports it.
TEST_F(TifStripTest, ThePagesFollowContentEventsOnlyWhileShown)
{
    const auto path = tempDir() / "d.tif";
    ASSERT_TRUE(WriteTiff(path, kPages));
    CTifThumbWnd& strip = CTifThumbWnd::GetInstance();
    strip.Show(m_host, kStripRect, true, W(path), 3);
    Pump();
    CTifThumbList& list = strip.GetList();
    auto toldOfChanges = [&] {
        int told = 0;
        MSG msg;
        while (PeekMessageW(&msg, list.m_hWnd, CThumbList::kContentsChangedMessage, CThumbList::kContentsChangedMessage,
            PM_REMOVE))
            ++told;
        return told;
    };
    CZPFolder* pages = strip.GetFolder();
    ASSERT_NE(pages, nullptr);
    ContentRef page = pages->GetAt(1);
    ASSERT_TRUE(page);
    toldOfChanges();
    CZPContentObserver::Instance().RaiseContentModified(pages, page.Get());
    CZPContentObserver::Instance().RaiseContentAdded(pages, page.Get());
    EXPECT_EQ(toldOfChanges(), 2);

    strip.SelectPage(2);
    g_choices.clear();
    strip.PrevPage();
    Pump();
    ASSERT_EQ(g_choices.size(), 1u);
    EXPECT_EQ(g_choices[0].first, 1u);

    strip.Show(m_host, kStripRect, false, W(path), 3);
    Pump();
    toldOfChanges();
    CZPContentObserver::Instance().RaiseContentModified(pages, page.Get());
    CZPContentObserver::Instance().RaiseContentAdded(pages, page.Get());
    CZPContentObserver::Instance().RaiseContentRemoved(pages, page.Get());
    EXPECT_EQ(toldOfChanges(), 0);
    // Shown again, it follows them again.
    strip.Show(m_host, kStripRect, true, W(path), 3);
    Pump();
    CZPContentObserver::Instance().RaiseContentRemoved(pages, page.Get());
    EXPECT_EQ(toldOfChanges(), 1);
}

} // namespace

} // namespace viewer
