/*
 * Checks how two panels measure and draw the items of their pop-up menus, without showing a menu.
 * The fixture opens the panel, fills a menu and sends the panel the owner-draw messages itself,
 * with a memory bitmap as the drawing surface. Fill has to come before Width and Draw, because
 * they look up the item's id in the menu by position. The tests then read single pixels back from
 * the bitmap.
 */
#include "ContentSigning.h"
#include "ContentTextAndShape.h"
#include "PanelFixture.h"
#include "atlimage.h"
#include "menu/CSkinMenu.h"
#include "xamlui/ZipManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace skin;

namespace editor::panels::test {

namespace {

// A panel's skinned pop-up menu, measured and drawn as the menu would ask its owner.
template <typename P>
class PanelMenuTest : public PanelOf<P> {
protected:
    void SetUp() override
    {
        PanelOf<P>::SetUp();
        ASSERT_TRUE(CSkinMenu_InstallHook());
        // The base class depends on the template argument, so its members are found only through
        // this->.
        this->Open();
        m_menu = CreatePopupMenu();
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateCompatibleBitmap(m_dc, kItemWidth, kItemHeight);
        m_old = SelectObject(m_dc, m_bitmap);
    }
    void TearDown() override
    {
        // A bitmap cannot be deleted while it is selected into a device context, so the old object
        // goes back first.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
        DestroyMenu(m_menu);
        CSkinMenu_RemoveHook();
        PanelOf<P>::TearDown();
    }
    void Fill(int first, int last, std::u16string (*label)(int))
    {
        for (int id = first; id <= last; ++id)
            AppendMenuW(m_menu, MF_STRING, UINT_PTR(id), label(id).c_str());
        // The panel gets this message once the items are in the menu, as it would just before a
        // menu opens.
        SendMessageW(this->m_panel.m_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m_menu), 0);
    }
    UINT Width(int position)
    {
        MEASUREITEMSTRUCT m {};
        m.CtlType = ODT_MENU;
        m.itemID = GetMenuItemID(m_menu, position);
        m.itemData = ULONG_PTR(position);
        SendMessageW(this->m_panel.m_hWnd, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m));
        return m.itemWidth;
    }
    void Draw(int position)
    {
        DRAWITEMSTRUCT d {};
        d.CtlType = ODT_MENU;
        d.itemID = GetMenuItemID(m_menu, position);
        d.itemAction = ODA_DRAWENTIRE;
        // For a menu item this field carries the menu's handle instead of a window's.
        d.hwndItem = reinterpret_cast<HWND>(m_menu);
        d.hDC = m_dc;
        d.rcItem = { 0, 0, kItemWidth, kItemHeight };
        d.itemData = ULONG_PTR(position + 1); // neither the first nor the last: no extra margins
        SendMessageW(this->m_panel.m_hWnd, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&d));
    }
    COLORREF At(int x, int y) { return GetPixel(m_dc, x, y); }

    static constexpr int kItemWidth = 130;
    static constexpr int kItemHeight = 24;
    HMENU m_menu { nullptr };
    HDC m_dc { nullptr };
    HBITMAP m_bitmap { nullptr };
    HGDIOBJ m_old { nullptr };
};

using WidthMenuTest = PanelMenuTest<ContentTextAndShape>;
using PositionMenuTest = PanelMenuTest<ContentSigning>;

} // namespace

TEST_F(WidthMenuTest, EachWidthIsALineOfItsThicknessAndTheFirstItemWidensTheMenu)
{
    Fill(800, 805, &ContentTextAndShape::WidthLabel);
    const UINT first = Width(0);
    EXPECT_EQ(first, 20u + 103u) << "the labels are narrower than the 103 the first item asks";
    EXPECT_LT(Width(1), first);
    EXPECT_EQ(Width(5), Width(1));

    for (int position : { 0, 3, 5 }) {
        SCOPED_TRACE(position);
        Draw(position);
        const int thickness = position + 1;
        int black = 0;
        // The whole column is counted, so black above or below the line would fail as well.
        for (int y = 0; y < kItemHeight; ++y)
            black += At(60, y) == RGB(0, 0, 0);
        EXPECT_EQ(black, thickness);
        const int top = (kItemHeight - thickness) / 2;
        EXPECT_EQ(At(60, top), RGB(0, 0, 0));
        EXPECT_EQ(At(60, top + thickness - 1), RGB(0, 0, 0));
        // From 40 right of the item's left edge to 10 before its right edge.
        EXPECT_EQ(At(40, top), RGB(0, 0, 0));
        EXPECT_NE(At(39, top), RGB(0, 0, 0));
        EXPECT_EQ(At(kItemWidth - 11, top), RGB(0, 0, 0));
        EXPECT_NE(At(kItemWidth - 10, top), RGB(0, 0, 0));
    }
}

TEST_F(WidthMenuTest, ItemsOutsideTheWidthsAreLeftToTheDefaultDrawing)
{
    Fill(600, 601, &ContentTextAndShape::SizeLabel);
    AppendMenuW(m_menu, MF_STRING, 810, u"x"); // just past the ten widths
    // Item 810 was added after Fill had sent this message, so it is sent again for the full menu.
    SendMessageW(m_panel.m_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m_menu), 0);
    EXPECT_LT(Width(0), 20u + 103u);
    for (int position : { 0, 2 }) {
        // Drawn as an eleventh width, item 810 would be 11 thick and fill rows 6 to 16, which
        // include the row 12 read here.
        Draw(position);
        for (int x = 40; x < kItemWidth - 10; ++x)
            EXPECT_NE(At(x, kItemHeight / 2), RGB(0, 0, 0)) << position << " " << x;
    }
}

TEST_F(PositionMenuTest, EachPositionShowsItsPictureBeforeItsName)
{
    Fill(700, 708, &ContentSigning::PositionName);
    EXPECT_EQ(Width(0), 20u + 103u);
    EXPECT_LT(Width(4), Width(0));

    Draw(4);
    // The 12-pixel picture 8 from the left, centred: rows 6 to 17.
    int picture = 0;
    for (int y = 6; y < 18; ++y)
        for (int x = 8; x < 20; ++x)
            picture += At(x, y) != skinmenu::kBackground;
    // Makes sure that something was drawn, since a blank picture would pass the comparison below.
    EXPECT_GT(picture, 20);
    for (int y = 0; y < kItemHeight; ++y)
        EXPECT_EQ(At(7, y), skinmenu::kBackground) << y;
    // Exactly the picture as drawn at (8, 6) on the menu's background.
    CImage* icon = XamlUi::ZipManager::GetInstance()->GetCImage(u"/Assets/Images/editor/sidebar/signing/icon_center_center.png");
    ASSERT_NE(icon, nullptr);
    HDC expected = CreateCompatibleDC(nullptr);
    HBITMAP surface = CreateCompatibleBitmap(expected, kItemWidth, kItemHeight);
    HGDIOBJ old = SelectObject(expected, surface);
    HBRUSH back = CreateSolidBrush(skinmenu::kBackground);
    RECT all { 0, 0, kItemWidth, kItemHeight };
    FillRect(expected, &all, back);
    DeleteObject(back);
    icon->Draw(expected, 8, 6);
    // Only the picture's columns 8 to 19 are compared, because the item also holds the name, which
    // the expected surface lacks.
    int differing = 0;
    for (int y = 0; y < kItemHeight; ++y)
        for (int x = 8; x < 20; ++x)
            differing += GetPixel(expected, x, y) != At(x, y);
    EXPECT_EQ(differing, 0);
    SelectObject(expected, old);
    DeleteObject(surface);
    DeleteDC(expected);

    // The name starts 12 right of the edge the picture leaves (8 + 12 + 8 = 28 from the left).
    DRAWITEMSTRUCT item {};
    item.itemID = 704;
    RECT rect { 0, 0, kItemWidth, kItemHeight };
    ContentSigning::DrawMenuItem(m_dc, &item, &rect);
    EXPECT_EQ(rect.left, 12 + 8);
    // The first call moved the left edge of rect, so it is set anew. Id 709 is one past the last
    // position, 708, and leaves the edge alone.
    item.itemID = 709;
    rect = { 0, 0, kItemWidth, kItemHeight };
    ContentSigning::DrawMenuItem(m_dc, &item, &rect);
    EXPECT_EQ(rect.left, 0) << "not a position";
}

} // namespace editor::panels::test
