// The font drop-down: its rows, the face it keeps selected, choosing and closing.

#include "lists/font/CFontListWnd.h"

#include "TempEnv.h"
#include "WindowPump.h"
#include "suitelists/CThumbImageCache.h"
#include "xamlui/ZipManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace suitelists;

using namespace editorlists;
using glimmora::test::PumpAndPaint;
using glimmora::test::ShownColour;

namespace {

class Chosen : public IFontListNotify {
public:
    std::vector<std::u16string> faces;
    void OnFontSelected(const std::u16string& face) override { faces.push_back(face); }
};

class FontListTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        XamlUi::ZipManager::ReleaseInstance();
        ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(GLIMMORA_PACKAGE_DIR u"/GlimmoraApp.zip"));
        CThumbImageCache::GetInstance().Unload();
        m_anchor = CreateWindowExW(
            0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 40, 20, 80, 20, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_popup.Create(m_anchor, u"나눔", &m_chosen), nullptr);
        m_popup.SetFaces({ u"가나", u"나눔", u"Arial", u"Courier", u"Times" });
    }
    void TearDown() override
    {
        m_popup.DestroyWindow();
        DestroyWindow(m_anchor);
        PumpAndPaint();
    }
    void ClickRow(int row)
    {
        CFontList& list = m_popup.GetList();
        const LPARAM at = MAKELPARAM(20, row * CFontListWnd::kRowHeight + 5);
        list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        list.SendMessage(WM_LBUTTONUP, 0, at);
        PumpAndPaint();
    }

    HWND m_anchor { nullptr };
    Chosen m_chosen;
    CFontListWnd m_popup;
};

TEST_F(FontListTest, ShowsTheFacesUnderTheAnchorWithTheCurrentOneSelected)
{
    m_popup.Show();
    PumpAndPaint();
    EXPECT_TRUE(m_popup.IsShown());
    RECT placed {};
    m_popup.GetWindowRect(&placed);
    EXPECT_EQ(placed.left, 25); // 15 px left of the anchor
    EXPECT_EQ(placed.top, 41); // 1 px below it
    EXPECT_EQ(placed.right - placed.left, CFontListWnd::kWidth);
    EXPECT_EQ(placed.bottom - placed.top, CFontListWnd::kHeight);
    EXPECT_EQ(m_popup.GetSelectedIndex(), 1);
    CFontList& list = m_popup.GetList();
    EXPECT_EQ(list.GetItemCount(), 5);
    EXPECT_EQ(list.GetFirstSelectedIndex(), 1);

    // The list's frame fills the inside, so the dark line under it lies on the bottom border,
    // between the border's sides; the light one would fall below the pop-up.
    EXPECT_EQ(ShownColour(m_popup, 5, CFontListWnd::kHeight - 1), 0xB8B8B8u);
    EXPECT_EQ(ShownColour(m_popup, 0, CFontListWnd::kHeight - 1), 0x777777u);
    // The border, the rows' ground and the line under each row; the selected row's overlay.
    EXPECT_EQ(ShownColour(m_popup, 0, 0), 0x777777u);
    EXPECT_EQ(ShownColour(list, 200, 3), 0xF3F3F3u);
    EXPECT_EQ(ShownColour(list, 200, 26), 0xDEDEDEu);
    EXPECT_EQ(ShownColour(list, 200, 27 * 4 + 26), 0xDEDEDEu);
    EXPECT_NE(ShownColour(list, 200, 27 + 3), 0xF3F3F3u);
    // Each row's name is written from 11 px in.
    bool written = false;
    for (int x = 11; x < 40 && !written; ++x)
        for (int y = 2 * 27 + 6; y < 2 * 27 + 21 && !written; ++y)
            written = ShownColour(list, x, y) != 0xF3F3F3u;
    EXPECT_TRUE(written);
    for (int y = 2 * 27 + 1; y < 2 * 27 + 26; ++y)
        EXPECT_EQ(ShownColour(list, 5, y), 0xF3F3F3u) << y;
}

TEST_F(FontListTest, AChoiceHidesThePopUpTellsThePanelAndStaysSelected)
{
    m_popup.Show();
    PumpAndPaint();
    ClickRow(3);
    EXPECT_EQ(m_chosen.faces, std::vector<std::u16string> { u"Courier" });
    EXPECT_FALSE(m_popup.IsWindowVisible());
    EXPECT_FALSE(m_popup.IsShown());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m_popup.GetList().RowAt(i)->GetFlag(), i <= 3 ? 1 : 0) << i;

    // Shown again by the next click of the font button: the chosen face, not the panel's, is
    // the selected row.
    m_popup.Show();
    PumpAndPaint();
    EXPECT_TRUE(m_popup.IsWindowVisible());
    EXPECT_EQ(m_popup.GetSelectedIndex(), 3);
    EXPECT_EQ(m_popup.GetList().GetFirstSelectedIndex(), 3);

    // A click below the last row chooses nothing and keeps the pop-up.
    m_popup.GetList().ClearSelection(0);
    ClickRow(7);
    EXPECT_EQ(m_chosen.faces.size(), 1u);
    EXPECT_TRUE(m_popup.IsWindowVisible());

    // Other keys leave it open; Esc hides it and the next Show works again.
    m_popup.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_TRUE(m_popup.IsShown());
    m_popup.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(m_popup.IsShown());
    EXPECT_FALSE(m_popup.IsWindowVisible());
    m_popup.Show();
    EXPECT_TRUE(m_popup.IsShown());
}

TEST_F(FontListTest, TheFocusLeavingItsWindowsHidesIt)
{
    m_popup.Show();
    PumpAndPaint();
    // Within its own windows it stays.
    ::SetFocus(m_popup.GetList().m_hWnd);
    m_popup.SendMessage(WM_TIMER, CFontListWnd::kFocusTimer, 0);
    EXPECT_TRUE(m_popup.IsShown());
    ::SetFocus(m_anchor);
    m_popup.SendMessage(WM_TIMER, CFontListWnd::kFocusTimer, 0);
    EXPECT_FALSE(m_popup.IsShown());
}

TEST_F(FontListTest, TheFirstFaceCanBeThePanelsFace)
{
    CFontListWnd first;
    ASSERT_NE(first.Create(m_anchor, u"Arial", nullptr), nullptr);
    first.SetFaces({ u"Arial", u"Times" });
    first.Show();
    EXPECT_EQ(first.GetSelectedIndex(), 0);
    EXPECT_EQ(first.GetList().GetFirstSelectedIndex(), 0);
    first.DestroyWindow();
}

TEST_F(FontListTest, APanelFaceNotListedSelectsNothing)
{
    CFontListWnd other;
    ASSERT_NE(other.Create(m_anchor, u"NoSuchFace", nullptr), nullptr);
    other.SetFaces({ u"Arial", u"arial" });
    other.Show();
    PumpAndPaint();
    EXPECT_EQ(other.GetSelectedIndex(), -1);
    EXPECT_EQ(other.GetList().GetFirstSelectedIndex(), -1);
    // Without a panel a choice only hides the pop-up.
    const LPARAM at = MAKELPARAM(20, 27 + 5);
    other.GetList().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    PumpAndPaint();
    EXPECT_FALSE(other.IsWindowVisible());
    EXPECT_EQ(other.GetSelectedIndex(), 1);
    other.DestroyWindow();
}

} // namespace
