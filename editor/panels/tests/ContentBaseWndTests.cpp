/*
 * Checks the window behaviour that content panels inherit from ContentBaseWnd, and the ItemStorage
 * container beside it. Two small subclasses stand in for real panels: one with a settable height,
 * one with a slider row. The window tests create a panel in Host(), examine real rectangles,
 * pixels and child windows, and destroy the window before the panel leaves scope. The edit window
 * m_window comes from the fixture and exposes its listener lists, so registration can be read from
 * them directly.
 */
#include "ContentBaseWnd.h"
#include "ItemStorage.h"
#include "PanelFixture.h"

namespace editor::panels::test {

namespace {

class PlainPanel : public ContentBaseWnd {
public:
    // Create sizes the window from this value, so a test has to set height before it calls Create.
    int PanelHeight() const override { return height; }
    int height { kDefaultSize };
};

// One slider row at y 40, as the panels build theirs.
class RowPanel : public ContentBaseWnd {
public:
    static constexpr int kY = 40;
    void BuildControls() override { CreateSliderRow(row, kY, 700, 701, SliderStyle::Plain); }
    SliderRow row;
};

// GetClientRect puts left and top at 0, so right and bottom can be read as width and height.
RECT ClientOf(HWND hwnd)
{
    RECT r {};
    GetClientRect(hwnd, &r);
    return r;
}

} // namespace

using ContentBaseWndTest = PanelTest;

TEST_F(ContentBaseWndTest, WidthRuleAndHeightOfThePanelClass)
{
    // A width of zero or less falls back to 230, while a positive one is taken as it is, even a
    // single pixel: -5 gives 230, 1 gives 1. The height comes from the panel class.
    struct Case {
        const char* name;
        int width;
        int height;
        SIZE expected;
    } cases[] {
        { "zero width", 0, 230, { 230, 230 } },
        { "negative width", -5, 230, { 230, 230 } },
        { "one pixel", 1, 230, { 1, 230 } },
        { "given width", 214, 230, { 214, 230 } },
        { "crop height", 214, 110, { 214, 110 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainPanel panel;
        panel.height = c.height;
        ASSERT_TRUE(panel.Create(Host(), c.width));
        const RECT r = ClientOf(panel.m_hWnd);
        EXPECT_EQ(r.right, c.expected.cx);
        EXPECT_EQ(r.bottom, c.expected.cy);
        // Create leaves the panel hidden, which is why tests that look at visibility or pixels
        // call ShowWindow first.
        EXPECT_FALSE(IsWindowVisible(panel.m_hWnd));
        panel.DestroyWindow();
    }
}

TEST_F(ContentBaseWndTest, ButtonsSitAtTheBottomAfterAResize)
{
    PlainPanel panel;
    ASSERT_TRUE(panel.Create(Host(), 230));
    // The width grows from 230 to 260 after Create, so the positions below hold only if the
    // buttons are laid out again on a resize. In the height of 230 their tops lie 28 and 21 pixels
    // above the bottom edge.
    panel.SetWindowPos(nullptr, 0, 0, 260, 230, SWP_NOZORDER);
    EXPECT_EQ(panel.GetChildRectInClient(panel.OkButton().m_hWnd).left, 103);
    EXPECT_EQ(panel.GetChildRectInClient(panel.OkButton().m_hWnd).top, 202);
    EXPECT_EQ(panel.GetChildRectInClient(panel.CancelButton().m_hWnd).left, 201);
    EXPECT_EQ(panel.GetChildRectInClient(panel.CancelButton().m_hWnd).top, 209);
    panel.DestroyWindow();
}

TEST_F(ContentBaseWndTest, RegistersWithTheEditWindowWhileItsWindowLives)
{
    PlainPanel panel;
    ASSERT_TRUE(panel.Create(Host(), 230));
    ASSERT_EQ(m_window.listeners.size(), 1u);
    // The cast yields the address of the listener base, which can differ from the panel's own
    // address under multiple inheritance.
    EXPECT_EQ(m_window.listeners[0], static_cast<IImageEditWindowListener*>(&panel));
    ASSERT_EQ(m_window.editList.fileListeners.size(), 1u);
    EXPECT_EQ(m_window.editList.fileListeners[0], static_cast<IEditListFileChangeListener*>(&panel));
    EXPECT_FALSE(panel.FontKey().empty());
    // The panel object still exists after this, so the checks below tie deregistration to the end
    // of the window and not to the destructor.
    panel.DestroyWindow();
    EXPECT_TRUE(m_window.listeners.empty());
    EXPECT_TRUE(m_window.editList.fileListeners.empty());
    EXPECT_TRUE(panel.FontKey().empty());
}

TEST_F(ContentBaseWndTest, WithoutAnEditWindowNothingIsRegistered)
{
    // The host must be gone before Create, because that is when a panel registers.
    PanelHub::SetHost(nullptr);
    PlainPanel panel;
    ASSERT_TRUE(panel.Create(Host(), 230));
    panel.DestroyWindow();
    EXPECT_TRUE(m_window.listeners.empty());
    EXPECT_TRUE(m_window.editList.fileListeners.empty());
}

TEST_F(ContentBaseWndTest, SeparatorAboveTheButtonsOnlyWhenTheyAreShown)
{
    for (int shown : { 1, 0 }) {
        SCOPED_TRACE(shown);
        PlainPanel panel;
        panel.SetButtonsVisible(shown);
        ASSERT_TRUE(panel.Create(Host(), 230));
        panel.ShowWindow(SW_SHOW);
        // Painting has to be done before pixels are read back.
        Pump();
        // 230 high: the line pair at 195 and 196.
        EXPECT_EQ(Pixel(panel.m_hWnd, 5, 195) & 0xFFFFFF, shown ? 0xC5C5C5u : 0xE0E0E0u);
        EXPECT_EQ(Pixel(panel.m_hWnd, 5, 196) & 0xFFFFFF, shown ? 0xE8E8E8u : 0xE0E0E0u);
        // The row just above the pair keeps the background colour in both runs, so the separator
        // is no thicker than two pixels.
        EXPECT_EQ(Pixel(panel.m_hWnd, 5, 194) & 0xFFFFFF, 0xE0E0E0u);
        EXPECT_EQ(IsWindowVisible(panel.OkButton().m_hWnd) != 0, shown == 1);
        EXPECT_EQ(IsWindowVisible(panel.CancelButton().m_hWnd) != 0, shown == 1);
        panel.DestroyWindow();
    }
}

TEST_F(ContentBaseWndTest, ControlMapShowsOneKeyAndHidesEveryOtherWindow)
{
    PlainPanel panel;
    ASSERT_TRUE(panel.Create(Host(), 230));
    HWND w[4];
    // The children start out visible, so a window that the map fails to hide shows up as a
    // failure.
    for (HWND& h : w)
        h = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, panel.m_hWnd, nullptr, nullptr, nullptr);
    panel.AddControlMapEntry(500, w[0]);
    panel.AddControlMapEntry(501, w[1]);
    panel.AddControlMapEntry(501, w[2]);
    panel.AddControlMapEntry(501, w[3]);
    // IsWindowVisible also requires visible parents; with the panel hidden, the positive checks
    // below would fail.
    panel.ShowWindow(SW_SHOW);
    panel.ShowMappedControl(501);
    EXPECT_FALSE(IsWindowVisible(w[0]));
    EXPECT_TRUE(IsWindowVisible(w[1]) && IsWindowVisible(w[2]) && IsWindowVisible(w[3]));
    // A key without entries is accepted and hides the mapped windows of the other keys as well.
    panel.ShowMappedControl(777);
    for (HWND h : w)
        EXPECT_FALSE(IsWindowVisible(h));
    panel.ShowMappedControl(500);
    EXPECT_TRUE(IsWindowVisible(w[0]));
    panel.DestroyWindow();
}

TEST(ItemStorageTest, RefusesNullAndTakenIdsAndKeepsInsertionOrder)
{
    ItemStorage<int> storage;
    EXPECT_TRUE(storage.Add(7, std::make_unique<int>(70)));
    EXPECT_TRUE(storage.Add(3, std::make_unique<int>(30)));
    // A refused Add leaves the stored item in place: Find(7) below still gives 70, not 99.
    EXPECT_FALSE(storage.Add(7, std::make_unique<int>(99)));
    EXPECT_FALSE(storage.Add(9, nullptr));
    ASSERT_EQ(storage.Count(), 2);
    EXPECT_EQ(*storage.GetAt(0), 70);
    EXPECT_EQ(*storage.GetAt(1), 30);
    // GetAt takes a position, not an id. With two items 0 and 1 are valid, and either side of that
    // range yields null.
    EXPECT_EQ(storage.GetAt(-1), nullptr);
    EXPECT_EQ(storage.GetAt(2), nullptr);
    EXPECT_TRUE(storage.Contains(3));
    EXPECT_FALSE(storage.Contains(9));
    EXPECT_EQ(*storage.Find(7), 70);
    storage.Clear();
    EXPECT_EQ(storage.Count(), 0);
    EXPECT_FALSE(storage.Contains(7));
}

TEST_F(ContentBaseWndTest, APressOnASliderRowReachesTheControlUnderIt)
{
    RowPanel panel;
    ASSERT_TRUE(panel.Create(Host(), 230));
    panel.ShowWindow(SW_SHOW);
    const int y = RowPanel::kY;
    const HWND minus = panel.row.minus.m_hWnd, plus = panel.row.plus.m_hWnd, slider = panel.row.slider.m_hWnd;
    // ChildWindowFromPointEx returns the parent itself for a point in its client area that no
    // child covers, so the panel's handle stands for a miss.
    const HWND none = panel.m_hWnd;
    // The points probe both sides of each edge. Across, minus covers x 17 to 30, the slider 36 to
    // 193 and plus 199 to 212. Down, the slider covers 12 pixels from y 41 and minus 15 pixels
    // from y 40.
    struct Case {
        const char* name;
        POINT at;
        HWND expected;
    } cases[] {
        { "left of the row", { 16, y + 7 }, none },
        { "minus, first column", { 17, y + 7 }, minus },
        { "minus, last column", { 30, y + 7 }, minus },
        { "gap after minus", { 31, y + 7 }, none },
        { "gap before the slider", { 35, y + 7 }, none },
        { "slider, first column", { 36, y + 7 }, slider },
        { "slider, last column", { 193, y + 7 }, slider },
        { "gap after the slider", { 194, y + 7 }, none },
        { "gap before plus", { 198, y + 7 }, none },
        { "plus, first column", { 199, y + 7 }, plus },
        { "plus, last column", { 212, y + 7 }, plus },
        { "right of the row", { 213, y + 7 }, none },
        { "above the slider", { 100, y }, none },
        { "slider, top row", { 100, y + 1 }, slider },
        { "slider, bottom row", { 100, y + 12 }, slider },
        { "below the slider", { 100, y + 13 }, none },
        { "minus, top row", { 20, y }, minus },
        { "minus, bottom row", { 20, y + 14 }, minus },
        { "below minus", { 20, y + 15 }, none },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChildWindowFromPointEx(panel.m_hWnd, c.at, CWP_SKIPINVISIBLE), c.expected);
    }
    panel.DestroyWindow();
}

} // namespace editor::panels::test
