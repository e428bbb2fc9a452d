/*
 * Drives CMainWndSwitcher over a real popup window and checks which of its two child windows, the
 * basket or the photo-edit window, exists, is visible and where it lies. The fixture gives the
 * switcher its main window, the edit window object and a basket factory before registering it. The
 * children are created when first shown, and the place set for the current one passes to the next.
 * Requests also arrive through the static UIInterfaceMgr, whose current area id outlives a test
 * and is therefore put back in TearDown.
 */
#include "CImageEditWnd.h"
#include "CMainWndSwitcher.h"
#include "EditorTestSupport.h"
#include "PhotoFixtures.h"
#include "UIInterfaceMgr.h"
#include "WindowPump.h"

#include <filesystem>

namespace editor::test {
namespace {

namespace fs = std::filesystem;

// A basket that is a plain child window and counts how often it was made.
class FakeBasket : public IBasketWindow {
public:
    explicit FakeBasket(int& made) : m_made(made) { }
    ~FakeBasket() override
    {
        // The window may be gone already, since destroying the parent destroys its children.
        if (::IsWindow(m_hwnd))
            ::DestroyWindow(m_hwnd);
    }
    HWND Create(HWND parent, const RECT& rect, DWORD style) override
    {
        ++m_made;
        m_hwnd = ::CreateWindowExW(0, u"STATIC", u"", style, rect.left, rect.top, rect.right - rect.left,
            rect.bottom - rect.top, parent, nullptr, nullptr, nullptr);
        return m_hwnd;
    }
    HWND GetHwnd() const override { return m_hwnd; }
    IBaseThumbList* GetBaseThumbList() override { return nullptr; }
    IEditThumbList* GetEditThumbList() override { return nullptr; }

private:
    // Refers to the fixture's counter, so the count goes on if a second basket is made.
    int& m_made;
    HWND m_hwnd { nullptr };
};

class MainWndSwitcherTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        m_main = ::CreateWindowExW(
            0, u"STATIC", u"main", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 781, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_main, nullptr);
        // The parts are handed over before Register, because from then on GetInstance returns this
        // switcher and outside requests can reach it.
        m_switcher = std::make_unique<CMainWndSwitcher>();
        m_switcher->SetMainWnd(m_main);
        m_switcher->SetEditWindow(&m_edit);
        m_switcher->SetBasketFactory([this] { return std::make_unique<FakeBasket>(m_basketsMade); });
        m_switcher->Register();
    }
    void TearDown() override
    {
        // The switcher goes first, while the main window and the edit window object it was given
        // still exist.
        m_switcher.reset();
        ::DestroyWindow(m_main);
        glimmora::test::PumpAndPaint();
        UIInterfaceMgr::NoteCurrentAreaId(UIInterfaceMgr::kEditWindowId);
        EditorTest::TearDown();
    }

    // GetWindowRect answers in screen coordinates, so both corners are converted to the parent's
    // client area, the system in which MoveCurrentWindow takes its rectangle.
    static RECT PlaceIn(HWND window, HWND parent)
    {
        RECT r {};
        ::GetWindowRect(window, &r);
        POINT corners[2] { { r.left, r.top }, { r.right, r.bottom } };
        ::ScreenToClient(parent, &corners[0]);
        ::ScreenToClient(parent, &corners[1]);
        return { corners[0].x, corners[0].y, corners[1].x, corners[1].y };
    }
    static void ExpectRect(const RECT& actual, const RECT& expected)
    {
        EXPECT_EQ(actual.left, expected.left);
        EXPECT_EQ(actual.top, expected.top);
        EXPECT_EQ(actual.right, expected.right);
        EXPECT_EQ(actual.bottom, expected.bottom);
    }

    HWND m_main { nullptr };
    // Declared before the switcher, which holds its address, so it is also destroyed after it.
    CImageEditWnd m_edit;
    std::unique_ptr<CMainWndSwitcher> m_switcher;
    int m_basketsMade { 0 };
};

TEST_F(MainWndSwitcherTest, TheShownWindowTakesThePlaceOfTheOneBeforeAndTheOtherHides)
{
    EXPECT_EQ(CMainWndSwitcher::GetInstance(), m_switcher.get());
    // Nothing laid out yet: no place.
    ExpectRect(m_switcher->GetCurrentRect(), {});
    EXPECT_EQ(m_switcher->GetSideBar(CMainWndSwitcher::kEditId), nullptr) << "no photo-edit window yet";
    EXPECT_EQ(m_switcher->GetImageEditWnd(), nullptr);

    m_switcher->ShowWindowById(CMainWndSwitcher::kBasketId);
    const HWND basket = m_switcher->FindWindow(CMainWndSwitcher::kBasketId);
    ASSERT_NE(basket, nullptr);
    EXPECT_EQ(m_switcher->FindWindow(CMainWndSwitcher::kEditId), nullptr) << "made only when asked for";
    EXPECT_EQ(::GetParent(basket), m_main);
    m_switcher->MoveCurrentWindow({ 1, 26, 999, 781 });
    ExpectRect(PlaceIn(basket, m_main), { 1, 26, 999, 781 });
    ExpectRect(m_switcher->GetCurrentRect(), { 1, 26, 999, 781 });

    // No rectangle is given for the edit window; it has to take over the one the basket had.
    m_switcher->ShowWindowById(CMainWndSwitcher::kEditId);
    EXPECT_EQ(m_switcher->GetCurrentId(), CMainWndSwitcher::kEditId);
    EXPECT_EQ(UIInterfaceMgr::GetCurrentAreaId(), UIInterfaceMgr::kEditWindowId);
    ASSERT_EQ(m_switcher->FindWindow(CMainWndSwitcher::kEditId), m_edit.m_hWnd);
    EXPECT_TRUE(::IsWindowVisible(m_edit.m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(basket));
    ExpectRect(PlaceIn(m_edit.m_hWnd, m_main), { 1, 26, 999, 781 });
    EXPECT_EQ(m_switcher->GetImageEditWnd(), &m_edit);
    EXPECT_EQ(m_switcher->GetImageBoxWnd(), &m_edit.ImageBox());
    EXPECT_EQ(m_switcher->GetSideBar(CMainWndSwitcher::kEditId), m_edit.SideBar());
    EXPECT_EQ(m_switcher->GetSideBar(CMainWndSwitcher::kBasketId), nullptr) << "the basket has no side bar";

    // A window that brings itself forward (the basket's own "show") goes through the switcher.
    m_switcher->MoveCurrentWindow({ 1, 26, 801, 600 });
    // The edit window was moved just before, while the basket was hidden with its old place of 999
    // by 781 as right and bottom. Coming back, the basket must take the newer 801 by 600.
    UIInterfaceMgr::SetCurrentAreaId(UIInterfaceMgr::kBasketWindowId);
    EXPECT_EQ(m_switcher->GetCurrentId(), CMainWndSwitcher::kBasketId);
    EXPECT_TRUE(::IsWindowVisible(basket));
    EXPECT_FALSE(::IsWindowVisible(m_edit.m_hWnd));
    ExpectRect(PlaceIn(basket, m_main), { 1, 26, 801, 600 });
    EXPECT_EQ(m_basketsMade, 1) << "hiding never destroys: the same basket comes back";
}

TEST_F(MainWndSwitcherTest, AnIdWithoutAWindowHidesThemAllAndMovesNothing)
{
    m_switcher->ShowWindowById(CMainWndSwitcher::kEditId);
    m_switcher->MoveCurrentWindow({ 1, 26, 999, 781 });
    // Id 2 belongs to neither window. It still becomes the current id, so the move below finds no
    // window and must leave the hidden edit window where it was.
    m_switcher->ShowWindowById(2);
    EXPECT_EQ(m_switcher->GetCurrentId(), 2);
    EXPECT_EQ(m_switcher->FindWindow(2), nullptr);
    EXPECT_FALSE(::IsWindowVisible(m_edit.m_hWnd));
    m_switcher->MoveCurrentWindow({ 0, 0, 10, 10 });
    ExpectRect(PlaceIn(m_edit.m_hWnd, m_main), { 1, 26, 999, 781 });
    // Without a basket factory id 0 makes nothing either.
    m_switcher->SetBasketFactory({});
    // No basket was made earlier in this test, so the empty factory is really asked and the list
    // getters have to cope with a missing basket.
    m_switcher->ShowWindowById(CMainWndSwitcher::kBasketId);
    EXPECT_EQ(m_switcher->FindWindow(CMainWndSwitcher::kBasketId), nullptr);
    EXPECT_EQ(m_switcher->GetPhotoBasketList(), nullptr);
    EXPECT_EQ(m_switcher->GetCurrentList(), nullptr);
}

TEST_F(MainWndSwitcherTest, OpeningAPhotoShowsThePhotoEditWindowWithIt)
{
    m_switcher->ShowWindowById(CMainWndSwitcher::kBasketId);
    m_switcher->MoveCurrentWindow({ 1, 26, 999, 781 });
    // An empty path is refused before anything is switched: the basket stays current and the edit
    // window is not even created.
    EXPECT_FALSE(m_switcher->OpenInEditWindow(u""));
    EXPECT_EQ(m_switcher->GetCurrentId(), CMainWndSwitcher::kBasketId) << "no path changes nothing";
    EXPECT_EQ(m_switcher->FindWindow(CMainWndSwitcher::kEditId), nullptr);

    const fs::path photo = tempDir() / "photos" / "a.jpg";
    fs::create_directories(photo.parent_path());
    WriteJpeg(photo, 64, 48, 1);
    EXPECT_TRUE(m_switcher->OpenInEditWindow(photo.u16string()));
    EXPECT_EQ(m_switcher->GetCurrentId(), CMainWndSwitcher::kEditId);
    EXPECT_EQ(m_edit.GetPhotoPath(), photo.u16string());
    EXPECT_TRUE(::IsWindowVisible(m_edit.m_hWnd));
    // The place was set while the edit window did not exist yet, so it must come from the switcher
    // and not from the window.
    ExpectRect(PlaceIn(m_edit.m_hWnd, m_main), { 1, 26, 999, 781 });
}

TEST_F(MainWndSwitcherTest, DestroyedWindowsAreForgottenAndTheirRequestsMakeNothing)
{
    m_switcher->ShowWindowById(CMainWndSwitcher::kEditId);
    m_switcher->ShowWindowById(CMainWndSwitcher::kBasketId);
    ASSERT_NE(UIInterfaceMgr::GetImageEditWindow(), nullptr);
    // Only the windows go. The edit object belongs to the fixture and lives on with a null handle,
    // which the checks below read.
    m_switcher->DestroyWindows();
    EXPECT_EQ(m_switcher->FindWindow(CMainWndSwitcher::kEditId), nullptr);
    EXPECT_EQ(m_switcher->FindWindow(CMainWndSwitcher::kBasketId), nullptr);
    EXPECT_EQ(m_edit.m_hWnd, nullptr);
    EXPECT_EQ(m_switcher->GetBasket(), nullptr);
    m_switcher->Unregister();
    EXPECT_EQ(CMainWndSwitcher::GetInstance(), nullptr);
    // With the switcher gone a request only records the id.
    UIInterfaceMgr::ShowMainArea(UIInterfaceMgr::kEditWindowId);
    EXPECT_EQ(m_edit.m_hWnd, nullptr);
    // The request made without a switcher must not create a window, but the id it asked for is
    // kept.
    EXPECT_EQ(UIInterfaceMgr::GetCurrentAreaId(), UIInterfaceMgr::kEditWindowId);
}

} // namespace
} // namespace editor::test
