/*
 * Tests the basket pane against a fake store, with real image files in a test folder and a real
 * window. Creating the window starts a loader that reads the store on its own thread and posts its
 * results, so a test fills the store first, then waits for the loader and pumps messages before it
 * looks at the pane. Drops go in as messages that carry a DropRecord, or as mouse input through a
 * drag. Tests that add photos themselves stop the loader first, so its results do not mix with
 * theirs.
 */
#include "browse/basket/BasketStore.h"
#include "browse/basket/CBasketWnd.h"
#include "browse/panes/DropRecord.h"
#include "BrowseFixture.h"
#include "FileDropObject.h"

#include "core/input/ViewerInputHandlers.h"
#include "core/app/ViewerStartup.h"
#include "common/windows/SuiteWindows.h"
#include "content/bitmap/CZPLeadBitmap.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <map>

namespace viewer {

using namespace common;

using namespace content;

using namespace suitelists;

namespace fs = std::filesystem;
using browsetest::U16;

namespace {

using Paths = std::vector<std::u16string>;

// The plan is a pure function of two lists. The removed entries are indexes into the shown list,
// counted before anything is taken out, and the added paths keep the order of the listed ones.
TEST(BasketRefresh, DifferenceTable)
{
    struct Case {
        const char* name;
        Paths shown;
        Paths listed;
        std::vector<size_t> removed;
        Paths added;
    };
    const Case cases[] = {
        { "nothing changed", { u"a", u"b" }, { u"a", u"b" }, {}, {} },
        { "new at the front", { u"a", u"b" }, { u"x", u"y", u"a", u"b" }, {}, { u"x", u"y" } },
        { "one removed", { u"a", u"b", u"c" }, { u"a", u"c" }, { 1 }, {} },
        { "first removed, new ahead", { u"a", u"b" }, { u"x", u"b" }, { 0 }, { u"x" } },
        { "all gone", { u"a", u"b" }, {}, { 0, 1 }, {} },
        { "empty pane", {}, { u"x", u"y" }, {}, { u"x", u"y" } },
        { "none kept: every listed path is new", { u"a" }, { u"x", u"y" }, { 0 }, { u"x", u"y" } },
        { "exact case", { u"A" }, { u"a" }, { 0 }, { u"a" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BasketRefreshPlan plan = PlanBasketRefresh(c.shown, c.listed);
        EXPECT_EQ(plan.removed, c.removed);
        EXPECT_EQ(plan.added, c.added);
    }
}

// The editor's basket table as a list; the loader may be held at its first read.
struct FakeStore : IBasketStore {
    Paths paths;
    Paths addedPaths;
    bool hold { false };
    // A promise can be fulfilled once, so one store can hold one read.
    std::promise<void> entered;
    std::mutex lock;
    std::condition_variable released;
    bool open { false };
    Paths GetEditablePaths() override
    {
        // hold clears itself, so later reads pass straight through. A second set_value on the same
        // promise would throw.
        if (hold) {
            hold = false;
            entered.set_value();
            std::unique_lock guard(lock);
            // The predicate covers a Release that comes before the wait begins: open is already
            // true then, and the thread does not sleep through a notice it missed.
            released.wait(guard, [this] { return open; });
        }
        return paths;
    }
    int AddEditable(const std::u16string& path) override
    {
        // A path already listed returns 0 and changes nothing, which lets the drop tests tell a
        // new photo from a known one.
        if (std::find(paths.begin(), paths.end(), path) != paths.end())
            return 0;
        // New paths go to the front, so paths reads newest first, while addedPaths keeps the order
        // of the calls.
        paths.insert(paths.begin(), path);
        addedPaths.push_back(path);
        return 1;
    }
    void Release()
    {
        std::lock_guard guard(lock);
        open = true;
        released.notify_all();
    }
};

class BasketTest : public browsetest::BrowseTest {
protected:
    void SetUp() override
    {
        BrowseTest::SetUp();
        LoadFormatSettings();
        // The fake store is in place before any test creates the window, since the loader reads
        // the store from then on. The notice callback collects texts in m_notices, where the tests
        // count the refusals.
        m_store = std::make_shared<FakeStore>();
        SetBasketStore(m_store);
        m_basket.SetContentManager(&m_manager);
        m_basket.SetNotice([this](const std::u16string& text, const std::u16string&) { m_notices.push_back(text); });
    }
    void TearDown() override
    {
        // The window goes before the store is taken away, so the pane is not left running against
        // a store that has been replaced. A test may have destroyed the window already, hence the
        // check.
        if (m_basket.IsWindow())
            m_basket.DestroyWindow();
        SetBasketStore(nullptr);
        BrowseTest::TearDown();
    }
    // Writes a real 64 by 48 picture, because the loader keeps just the files it can add as
    // photos. A name with folders in it gets those folders made first.
    std::u16string Photo(const char* name)
    {
        const fs::path file = Root() / name;
        fs::create_directories(file.parent_path());
        CZPLeadBitmap bitmap;
        EXPECT_TRUE(bitmap.CreateBlank(64, 48, 24));
        EXPECT_TRUE(bitmap.SaveFile(U16(file).c_str(), 10, 24, 80));
        return U16(file);
    }
    // Set m_store->paths and hold before this call; the loader may read them as soon as the window
    // exists.
    void Create()
    {
        RECT area { 0, 0, 220, CBasketWnd::kPreferredHeight };
        ASSERT_TRUE(m_basket.Create(m_host, area, nullptr, WS_CHILD | WS_VISIBLE));
    }

    ContentManager m_manager;
    std::shared_ptr<FakeStore> m_store;
    CBasketWnd m_basket;
    Paths m_notices;
};

// The text file between the two photos must be left out without ending the pass, so b still
// arrives after it.
TEST_F(BasketTest, LoaderPostsThePhotosItCouldAdd)
{
    const std::u16string a = Photo("a.jpg");
    const std::u16string b = Photo("b.jpg");
    MakeFile(Root() / "notes.txt");
    m_store->paths = { a, U16(Root() / "notes.txt"), b };
    Create();
    // The loader has finished here, but its results wait in the message queue until Pump, so the
    // count is still 0.
    m_basket.WaitForLoader();
    EXPECT_EQ(m_basket.GetCount(), 0) << "nothing is added from the loader's thread";
    Pump();
    EXPECT_EQ(m_basket.ShownPaths(), (Paths { a, b }));
    EXPECT_EQ(m_basket.GetCount(), 2);
    KeepPicture("basket");
}

TEST_F(BasketTest, LoaderStopsWhenAsked)
{
    m_store->paths = { Photo("a.jpg"), Photo("b.jpg") };
    m_store->hold = true;
    // The future is taken before the window exists, so the test is ready when the loader reports
    // its first read.
    std::future<void> entered = m_store->entered.get_future();
    Create();
    // From here the loader is known to be inside GetEditablePaths. The stop is requested while it
    // is held there, so it is seen after the read returns and before a photo is shown. Release
    // must come before StopLoader, or the loader would stay in the store's wait.
    entered.wait();
    m_basket.RequestLoaderStop();
    m_store->Release();
    m_basket.StopLoader();
    Pump();
    EXPECT_EQ(m_basket.GetCount(), 0);
}

// The second list drops b and puts c ahead of a, so one refresh has to remove and insert at once
// and end in the order of the store.
TEST_F(BasketTest, RefreshFollowsTheList)
{
    const std::u16string a = Photo("a.jpg");
    const std::u16string b = Photo("b.jpg");
    m_store->paths = { a, b };
    Create();
    m_basket.WaitForLoader();
    Pump();
    const std::u16string c = Photo("c.jpg");
    m_store->paths = { c, a };
    m_basket.Refresh();
    EXPECT_EQ(m_basket.ShownPaths(), (Paths { c, a }));
}

// Both the refresh and the loader's waiting results name a and b. The refresh shows them at once,
// and the results taken later by Pump must not add them a second time.
TEST_F(BasketTest, ARefreshBeforeTheFirstPassArrivesShowsEachPhotoOnce)
{
    const std::u16string a = Photo("a.jpg");
    const std::u16string b = Photo("b.jpg");
    m_store->paths = { a, b };
    Create();
    m_basket.WaitForLoader();
    // The notice from the editor comes before the loader's results are taken.
    m_basket.Refresh();
    EXPECT_EQ(m_basket.ShownPaths(), (Paths { a, b }));
    Pump();
    EXPECT_EQ(m_basket.ShownPaths(), (Paths { a, b }));
    EXPECT_EQ(m_basket.GetCount(), 2);
}

TEST_F(BasketTest, DropAddsPhotosAndRefusesPsdAndTiff)
{
    Create();
    // The store is empty and the loader is stopped, so what the pane shows later comes from the
    // drop alone.
    m_basket.StopLoader();
    const std::u16string jpg = Photo("new.jpg");
    MakeFile(Root() / "layers.psd");
    MakeFile(Root() / "scan.tif");
    browsetest::FileDropObject drop(
        { jpg, U16(Root() / "layers.psd"), U16(Root() / "scan.tif"), U16(Root() / "x.txt") });
    // The record holds the address of effect, and the pane writes its answer there, so both must
    // outlive the messages sent with them.
    DWORD effect = 0;
    DropRecord record { &drop, 0, 0, 0, &effect };
    ::SendMessageW(m_basket, kMsgDragEnter, reinterpret_cast<WPARAM>(&record), 0);
    // The effect 1 is DROPEFFECT_COPY. One usable photo among the four files is enough for the
    // drag to be accepted.
    EXPECT_EQ(effect, 1u);
    ::SendMessageW(m_basket, kMsgDrop, reinterpret_cast<WPARAM>(&record), 0);
    // The PSD and the TIFF are told of, while the text file is passed over without a notice.
    EXPECT_EQ(m_notices.size(), 2u); // one box per refused file
    EXPECT_EQ(m_store->addedPaths, (Paths { jpg }));
    EXPECT_EQ(m_basket.ShownPaths(), (Paths { jpg }));
    // Again: already there, nothing added.
    ::SendMessageW(m_basket, kMsgDrop, reinterpret_cast<WPARAM>(&record), 0);
    EXPECT_EQ(m_store->addedPaths.size(), 1u);

    // With nothing but a text file the drag is refused: effect was 1 from before and must be set
    // back to 0.
    browsetest::FileDropObject text({ U16(Root() / "x.txt") });
    DropRecord refused { &text, 0, 0, 0, &effect };
    ::SendMessageW(m_basket, kMsgDragEnter, reinterpret_cast<WPARAM>(&refused), 0);
    EXPECT_EQ(effect, 0u);
}

// Each suite main window counts the edit-list notices it is posted.
std::map<HWND, int> g_editListNotices;

// Counts by window handle, so windows of the same class stay apart. The message still goes on to
// DefWindowProcW.
LRESULT CALLBACK SuiteWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SUITE_EDITLIST_CHANGED)
        ++g_editListNotices[hwnd];
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(BasketTest, AnAddedPhotoIsAnnouncedToTheOtherSuiteWindowsOnly)
{
    // The map outlives a test, and a handle may be used again by the system, so old counts are
    // cleared first.
    g_editListNotices.clear();
    auto window = [](LPCWSTR cls) {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = SuiteWindowProc;
        wc.lpszClassName = cls;
        // The viewer class is registered twice. The second call fails and its result is ignored,
        // because CreateWindowExW finds the class from the first.
        RegisterClassExW(&wc);
        return CreateWindowExW(0, cls, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    };
    const HWND own = window(kViewerWindowClass);
    const HWND otherViewer = window(kViewerWindowClass);
    const HWND editor = window(kEditorWindowClass);
    ASSERT_TRUE(own && otherViewer && editor);
    // The pane has to know its own frame, since own and otherViewer share one class and differ by
    // handle alone.
    m_basket.SetOwnFrame(own);
    Create();
    m_basket.StopLoader();

    browsetest::FileDropObject drop({ Photo("a.jpg"), U16(Root() / "b.psd") });
    MakeFile(Root() / "b.psd");
    DWORD effect = 0;
    DropRecord record { &drop, 0, 0, 0, &effect };
    ::SendMessageW(m_basket, kMsgDrop, reinterpret_cast<WPARAM>(&record), 0);
    // The notices are posted, not sent, so they are counted only after the queue has been pumped.
    Pump();
    EXPECT_EQ(m_notices.size(), 1u) << "one refusal box for the PSD file";
    // One photo was added and the PSD refused, so each other window gets a single notice. A window
    // that got none reads 0, because the map makes a missing entry on access.
    EXPECT_EQ(g_editListNotices[otherViewer], 1);
    EXPECT_EQ(g_editListNotices[editor], 1);
    EXPECT_EQ(g_editListNotices[own], 0);

    // Dropped again: nothing new, nobody told.
    ::SendMessageW(m_basket, kMsgDrop, reinterpret_cast<WPARAM>(&record), 0);
    Pump();
    EXPECT_EQ(g_editListNotices[otherViewer], 1);
    EXPECT_EQ(g_editListNotices[editor], 1);
    for (HWND w : { own, otherViewer, editor })
        DestroyWindow(w);
}

TEST_F(BasketTest, FilesDraggedFromAnotherWindowJoinTheBasket)
{
    Create();
    m_basket.StopLoader();
    ASSERT_TRUE(m_basket.IsDropTargetRegistered());
    const std::u16string jpg = Photo("dragged.jpg");
    RECT basket {};
    m_basket.GetWindowRect(&basket);
    // The drag starts over the host, outside the basket, and ends on the basket.
    POINT from { basket.left + 10, basket.bottom + 20 };
    // The middle of the basket in screen coordinates, as GetWindowRect gives them, which is also
    // what the mouse functions take here.
    POINT onto { (basket.left + basket.right) / 2, (basket.top + basket.bottom) / 2 };
    auto dragTo = [&](POINT end) {
        // The pointer is moved and pumped before the press, so the drag begins from a settled
        // place over the host.
        user::test::MouseMove(from.x, from.y);
        Pump();
        user::test::MouseButton(VK_LBUTTON, true);
        // The move and the release go in without a Pump between them, so they are still waiting
        // when DragFolderOut starts and the drag can end by itself.
        user::test::MouseMove(end.x, end.y);
        user::test::MouseButton(VK_LBUTTON, false);
        DragFolderOut(jpg, nullptr, POINT {});
        Pump();
    };
    // Pressed and released at the same place over the host: the drag runs but ends on no target,
    // so the store must stay as it was.
    dragTo(from);
    EXPECT_TRUE(m_store->addedPaths.empty()) << "released outside the basket";
    dragTo(onto);
    EXPECT_EQ(m_store->addedPaths, (Paths { jpg }));
    EXPECT_EQ(m_basket.ShownPaths(), (Paths { jpg }));
    // The highlight of a drag over the pane must not stay behind after the drop.
    EXPECT_FALSE(m_basket.IsDropHighlighted());

    // Gone with its window: a drag over the place finds no target.
    m_basket.DestroyWindow();
    // Cleared so that the last check sees only what the drag after the window's end adds. Without
    // this, the path from the earlier drop would still be there.
    m_store->addedPaths.clear();
    dragTo(onto);
    EXPECT_TRUE(m_store->addedPaths.empty());
}

TEST_F(BasketTest, DrawsThePhotoIconAndTheMoreMark)
{
    UsePackage();
    // Twelve photos are listed, and the count must give all twelve, however many of them the pane
    // has room to draw.
    for (int i = 0; i < 12; ++i)
        m_store->paths.push_back(Photo(("p" + std::to_string(i) + ".jpg").c_str()));
    Create();
    m_basket.WaitForLoader();
    Pump();
    ASSERT_EQ(m_basket.GetCount(), 12);
    m_basket.Invalidate();
    Pump();
    KeepPicture("basket-package");
    // The photo icon's accent frame where the icon stands (11, 10), 16 pixels square.
    bool accent = false;
    // The search stops at the first matching pixel. The top byte is masked off, so the colour
    // alone decides.
    for (int x = 11; x < 27 && !accent; ++x)
        for (int y = 10; y < 26 && !accent; ++y)
            accent = (user::test::SurfacePixel(m_basket, x, y) & 0xFFFFFF) == 0x2F80EDu;
    EXPECT_TRUE(accent);
}

// The add button at the title row's right end: 24 by 24 frames, 5 pixels from the right edge
// of the 220-pixel pane, 7 below its top.
constexpr RECT kAddButton { 220 - 24 - 5, 7, 220 - 5, 7 + 24 };
// These are compared with pixels whose top byte has been masked off, so they hold 24 bits of
// colour and no alpha.
constexpr uint32_t kPaneBack = 0xEAE9E9;
constexpr uint32_t kHoverBand = 0x4495E6;
constexpr uint32_t kFrameNormal = 0xFFFFFF;
constexpr uint32_t kFrameOver = 0xE3EEFD;

// Each case looks at the frame's face and at the pixels on both sides of each edge, so a button
// that is one pixel off or has the wrong size fails.
TEST_F(BasketTest, AddButtonStandsAtTheTitleRowEndInItsState)
{
    UsePackage();
    Create();
    m_basket.StopLoader();
    struct Case {
        const char* name;
        bool hovered;
        POINT mouse;
        uint32_t face; // a pixel of the frame's face, inside its border
        uint32_t around; // the pane just outside the button
    };
    const Case cases[] = {
        { "idle picture when the pane is not hovered", false, {}, kFrameNormal, kPaneBack },
        { "normal state when hovered elsewhere", true, { 40, 70 }, kFrameNormal, kHoverBand },
        { "over state when the mouse is on it", true, { kAddButton.left + 2, kAddButton.top + 2 }, kFrameOver,
            kHoverBand },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer itself moves, so the pane's leave tracking sees where it is; below the
        // pane is the host.
        POINT at = c.hovered ? c.mouse : POINT { 40, CBasketWnd::kPreferredHeight + 30 };
        ClientToScreen(m_basket, &at);
        user::test::MouseMove(at.x, at.y);
        Pump();
        // A wrong hover state would make the colour checks below meaningless, so it ends the test
        // here.
        ASSERT_EQ(m_basket.IsHovered(), c.hovered);
        KeepPicture(std::string("basket-add-") + (c.hovered ? "hovered" : "idle"));
        const auto pixel = [&](int x, int y) { return user::test::SurfacePixel(m_basket, x, y) & 0xFFFFFF; };
        // The button covers x 191 to 214 and y 7 to 30, so the middle is (203, 19) and the face is
        // read at (203, 10).
        const int midX = (kAddButton.left + kAddButton.right) / 2;
        const int midY = (kAddButton.top + kAddButton.bottom) / 2;
        EXPECT_EQ(pixel(midX, kAddButton.top + 3), c.face);
        // Its edges are the frame's border; the pixels beyond them are the pane's.
        EXPECT_NE(pixel(kAddButton.left, midY), c.around);
        EXPECT_NE(pixel(kAddButton.right - 1, midY), c.around);
        EXPECT_NE(pixel(midX, kAddButton.top), c.around);
        // Right and bottom of a RECT lie outside it: column 215 already belongs to the pane, and
        // so do column 190 and row 6.
        EXPECT_EQ(pixel(kAddButton.left - 1, midY), c.around);
        EXPECT_EQ(pixel(kAddButton.right, midY), c.around);
        EXPECT_EQ(pixel(midX, kAddButton.top - 1), c.around);
        // The button's own rectangle is compared in the hovered cases; the idle case rests on the
        // pixels.
        if (c.hovered) {
            const RECT placed = m_basket.GetAddButton().GetRect();
            EXPECT_TRUE(EqualRect(&placed, &kAddButton));
        }
    }
}

// The count after the title: green on the idle pane, white like the title on the hovered band.
TEST_F(BasketTest, TheCountIsGreenAndWhiteOnTheHoveredBand)
{
    UsePackage();
    m_store->paths = { Photo("a.jpg"), Photo("b.jpg") };
    Create();
    m_basket.WaitForLoader();
    Pump();
    ASSERT_EQ(m_basket.GetCount(), 2);
    const auto pixel = [&](int x, int y) { return user::test::SurfacePixel(m_basket, x, y) & 0xFFFFFF; };
    // Takes a point in the pane's coordinates. The second Pump comes after Invalidate, so the
    // pixels read next are of the new hover state.
    const auto hover = [&](POINT at) {
        ClientToScreen(m_basket, &at);
        user::test::MouseMove(at.x, at.y);
        Pump();
        m_basket.Invalidate();
        Pump();
    };
    // Below the pane's bottom edge, so the pointer is over the host and the pane is idle.
    hover({ 40, CBasketWnd::kPreferredHeight + 30 });
    ASSERT_FALSE(m_basket.IsHovered());
    // The columns of the green number, in the title row between the photo icon and the button.
    int first = -1, last = -1;
    for (int x = 30; x < kAddButton.left; ++x)
        for (int y = 7; y < 31; ++y)
            if (pixel(x, y) == 0x3E9237u) {
                // first keeps the leftmost column with a green pixel and last moves on to the
                // rightmost; -1 means none was found yet.
                first = first < 0 ? x : first;
                last = x;
            }
    // Without green columns the loop below would start at -1, so the test ends here.
    ASSERT_GE(first, 0) << "the count is drawn in green";
    hover({ 40, 70 });
    ASSERT_TRUE(m_basket.IsHovered());
    int white = 0, green = 0;
    // Looks at the columns that held the number, because the white title beside it would otherwise
    // be counted as well.
    for (int x = first; x <= last; ++x)
        for (int y = 7; y < 31; ++y) {
            white += pixel(x, y) == 0xFFFFFFu;
            green += pixel(x, y) == 0x3E9237u;
        }
    EXPECT_GT(white, 0);
    EXPECT_EQ(green, 0);
}

TEST_F(BasketTest, ClickCountsTheAddButtonOnlyInsideItsRectangle)
{
    UsePackage();
    Create();
    m_basket.StopLoader();
    std::vector<std::pair<int, int>> sent;
    // The sender holds a reference to the local vector, so it is taken out again at the end of the
    // test, before that vector is gone.
    SetClickCodeSender([&sent](int kind, int entry) { sent.emplace_back(kind, entry); });
    struct Case {
        POINT point;
        int entry;
    };
    // The corners (191, 7) and (214, 30) are the first and last pixels of the button. One step
    // beyond each of its four edges already counts as the pane, entry 15 and not 16.
    const Case cases[] = {
        { { kAddButton.left, kAddButton.top }, 16 },
        { { kAddButton.right - 1, kAddButton.bottom - 1 }, 16 },
        { { kAddButton.left + 10, kAddButton.top + 10 }, 16 },
        { { kAddButton.left - 1, kAddButton.top + 10 }, 15 },
        { { kAddButton.right, kAddButton.top + 10 }, 15 },
        { { kAddButton.left + 10, kAddButton.top - 1 }, 15 },
        { { kAddButton.left + 10, kAddButton.bottom }, 15 },
        { { 30, 80 }, 15 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        sent.clear();
        const LPARAM at = MAKELPARAM(c.point.x, c.point.y);
        ::SendMessageW(m_basket, WM_MOUSEMOVE, 0, at);
        ::SendMessageW(m_basket, WM_LBUTTONUP, 0, at);
        // Exactly one pair per click: a click on the button must not also be counted as a click on
        // the pane.
        EXPECT_EQ(sent, (std::vector<std::pair<int, int>> { { 0, c.entry } }));
        // The button tells the pane of its own click; the pane takes the notice and does nothing more.
        MSG notice {};
        // The filter takes out the button's click message alone and leaves others in the queue.
        // Removing it here keeps it from being handled by the Pump below, or found in the next
        // case.
        const bool posted = PeekMessageW(&notice, m_basket, CThumbCellButton::kClickMessage,
                                CThumbCellButton::kClickMessage, PM_REMOVE)
            != FALSE;
        EXPECT_EQ(posted, c.entry == 16);
        if (posted) {
            EXPECT_EQ(notice.wParam, 0u);
            EXPECT_EQ(::SendMessageW(m_basket, notice.message, notice.wParam, notice.lParam), 0);
        }
        Pump();
    }
    SetClickCodeSender(nullptr);
}

TEST_F(BasketTest, WithoutTheEditorDatabaseTheBasketIsEmpty)
{
    // Replaces the fake store from SetUp with none before the window exists, so the loader, the
    // refresh and the drop each have to cope with a null store.
    SetBasketStore(nullptr);
    Create();
    m_basket.Refresh();
    EXPECT_EQ(m_basket.GetCount(), 0);
    // The file is a real photo, so 0 comes from the missing store and not from the file.
    EXPECT_EQ(m_basket.AddDroppedFiles({ Photo("a.jpg") }), 0);
    Pump();
    KeepPicture("basket-empty");
}

} // namespace

} // namespace viewer
