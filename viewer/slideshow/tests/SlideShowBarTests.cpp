// The slideshow's control bar on a small page: where its controls sit, the interval limits,
// the settings its check boxes store, what reaches the page, and its pixels as the host fades
// it over the show's frame.

#include "../../imageview/tests/OverlayFixture.h"
#include "MarkupDialogTest.h"

#include "core/app/UiTextTable.h"
#include "common/settings/CZPRegData.h"
#include "imageview/overlay/CZPBitmapCheckBox.h"
#include "commctrl.h"
#include "core/input/ViewerInputHandlers.h"
#include "slideshow/bar/CZPBitmapSlideShowBar.h"
#include "slideshow/window/CSlideShowWnd.h"

#include <gtest/gtest.h>

namespace viewer {

using namespace common;

namespace {

using imageviewtest::Drain;
using imageviewtest::Picture;
using slideshow::CZPBitmapSlideShowBar;
using slideshow::CZPBitmapSlideShowBarWnd;

constexpr uint32_t kBarBlue = 0xFF2040C0;
constexpr uint32_t kBarRed = 0xFFFF0000;
constexpr uint32_t kBarGreen = 0xFF00FF00;
constexpr uint32_t kPageGrey = 0x808080;
constexpr uint32_t kBarLight = 0xFFE0E0E0; // the faces the captions are written on
constexpr int kBarPageW = 480;
constexpr int kBarPageH = 100;

std::vector<uint32_t> Frames(int n, uint32_t colour)
{
    return std::vector<uint32_t>(size_t(n), colour);
}

// Check boxes: unchecked frames red, checked frames green. Heights of 23 and odd strip widths
// show the truncating divisions.
std::vector<Picture> BarPictures()
{
    const std::string dir = "/Assets/Images/SlideShowView/";
    auto box = [] {
        std::vector<uint32_t> c = Frames(4, kBarRed);
        for (int i = 0; i < 4; ++i)
            c.push_back(kBarGreen);
        return c;
    };
    return {
        { dir + "bg_slide_menu_01.png", 393, 34, { kBarBlue } },
        { dir + "toggle_slide_01.png", 44, 23, box() },
        { dir + "btn_slide_left_01.png", 28, 23, Frames(4, 0xFF101010) },
        { dir + "bg_slide_box_01.png", 68, 23, Frames(4, 0xFF000000) },
        { dir + "btn_slide_right_01.png", 28, 23, Frames(4, 0xFF101010) },
        { dir + "btn_slide_play_stop.png", 30, 23, box() },
        { dir + "btn_slide_theme_01.png", 28, 23, Frames(4, kBarLight) },
        { dir + "btn_slide_music_01.png", 28, 23, Frames(4, kBarLight) },
        { dir + "btn_slide_music_on_off.png", 28, 23, box() },
        { dir + "btn_slide_save_01.png", 28, 23, Frames(4, kBarLight) },
        { dir + "btn_slide_close_01.png", 28, 23, Frames(4, 0xFF202020) },
    };
}

class SlideShowBarTest : public imageviewtest::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        OpenPackage(BarPictures(), { { "BITMAPSLIDESHOWBAR_SECNUM", "\xEC\xB4\x88" } }); // "초"
        OpenPage(50, 40, kBarPageW, kBarPageH);
        m_settings.SetSlideshowPeriod(0, 3);
        m_settings.SetShowSlideToolBar(0, 0);
        m_settings.SetSlideshowMusicOn(0, 1);
        m_settings.SetSlideshowTheme(0, 4);
    }
    void TearDown() override
    {
        m_host.Destroy();
        PageTest::TearDown();
    }
    // The bar created, settings read and placed at the page's bottom, as the page does.
    void MakeBar()
    {
        ASSERT_TRUE(m_host.Create(&m_frame));
        m_host.Bar().SetVisible(0);
        m_host.Refresh();
        m_host.Place(kBarPageW, kBarPageH);
    }
    // The bar drawn over a grey picture of the page, as the live show's frame is.
    uint32_t Over(int x, int y)
    {
        if (!m_show.IsValid()) {
            m_show.Create(nullptr, kBarPageW, kBarPageH);
        }
        auto* px = static_cast<DWORD*>(m_show.Bits());
        for (int i = 0; i < kBarPageW * kBarPageH; ++i)
            px[i] = 0xFF000000u | kPageGrey;
        m_host.PaintOver(m_show.GetDC());
        return Shown(x, y);
    }
    // A pixel of the last drawing.
    uint32_t Shown(int x, int y) const { return m_show.Pixels()[size_t(y) * kBarPageW + size_t(x)] & 0xFFFFFFu; }
    void Press(int x, int y, bool down)
    {
        Cursor(x, y);
        m_frame.RouteMessage(m_window, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? MK_LBUTTON : 0, MAKELPARAM(x, y));
    }

    CZPRegData m_settings;
    CZPBitmapSlideShowBarWnd m_host { &m_settings };
    DibSurface m_show;
};

TEST_F(SlideShowBarTest, ControlsSitLeftToRightWithTheirGapsAndTruncatedSizes)
{
    MakeBar();
    EXPECT_EQ(m_host.GetBarWidth(), 393);
    EXPECT_EQ(m_host.GetBarHeight(), 34);
    // Centred, 20 px above the bottom.
    const RECT bar = m_host.GetWindowRect();
    EXPECT_EQ(bar.left, (kBarPageW - 393) / 2);
    EXPECT_EQ(bar.top, kBarPageH - 34 - 20);
    struct Case {
        int id;
        RECT rect;
    };
    // Image height 23: top (34 - 23) / 2 = 5; strips of 8 and 4 frames.
    const Case cases[] = {
        { 1000, { 10, 5, 54, 28 } },
        { 1002, { 68, 5, 96, 28 } },
        { 10015, { 96, 5, 164, 28 } },
        { 1003, { 164, 5, 192, 28 } },
        { 1006, { 195, 5, 225, 28 } },
        { 1014, { 234, 5, 262, 28 } },
        { 1010, { 263, 5, 291, 28 } },
        { 1011, { 292, 5, 320, 28 } },
        { 1015, { 326, 5, 354, 28 } },
        { 1013, { 355, 5, 383, 28 } },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        CZPBitmapWindow* control = m_host.Bar().Control(i);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetId(), cases[i].id) << i;
        RECT r {};
        control->GetRect(&r);
        EXPECT_EQ(r.left, cases[i].rect.left) << cases[i].id;
        EXPECT_EQ(r.top, cases[i].rect.top) << cases[i].id;
        EXPECT_EQ(r.right, cases[i].rect.right) << cases[i].id;
        EXPECT_EQ(r.bottom, cases[i].rect.bottom) << cases[i].id;
    }
}

TEST_F(SlideShowBarTest, SettingsLoadIntoTheBarAndAnUnpinnedBarStartsHidden)
{
    m_settings.SetSlideshowMusicOn(0, 0);
    MakeBar();
    EXPECT_EQ(m_host.Bar().GetInterval(), 3);
    EXPECT_EQ(m_host.Bar().GetThemeIndex(), 4);
    EXPECT_EQ(m_host.GetWindowAlpha(), 0);
    EXPECT_EQ(m_host.Bar().PinBox()->IsChecked(), 0);
    EXPECT_EQ(m_host.Bar().PlayBox()->IsChecked(), 1);
    EXPECT_EQ(m_host.Bar().MusicBox()->IsChecked(), 0);

    m_settings.SetShowSlideToolBar(0, 1);
    m_host.Refresh();
    EXPECT_EQ(m_host.GetWindowAlpha(), 179);
    EXPECT_EQ(m_host.Bar().PinBox()->IsChecked(), 1);

    m_host.Bar().SetThemeIndex(7);
    EXPECT_EQ(m_settings.GetSlideshowTheme(), 7);
    m_host.Bar().SetPlayBox(true);
    EXPECT_EQ(m_host.Bar().PlayBox()->IsChecked(), 0);
    m_host.Bar().SetMusicBox(true);
    EXPECT_EQ(m_host.Bar().MusicBox()->IsChecked(), 1);
}

TEST_F(SlideShowBarTest, IntervalStaysWithinOneToThirtySeconds)
{
    struct Case {
        int stored;
        bool increase;
        int expected;
    };
    const Case cases[] = {
        { 29, true, 30 },
        { 30, true, 30 },
        { 2, false, 1 },
        { 1, false, 1 },
        { 3, true, 4 },
        { 3, false, 2 },
    };
    MakeBar();
    std::vector<std::pair<int, int>> clicks;
    SetClickCodeSender([&](int kind, int entry) { clicks.emplace_back(kind, entry); });
    for (const Case& c : cases) {
        m_settings.SetSlideshowPeriod(0, c.stored);
        m_host.Refresh();
        clicks.clear();
        if (c.increase)
            m_host.IncreaseInterval();
        else
            m_host.DecreaseInterval();
        EXPECT_EQ(m_host.Bar().GetInterval(), c.expected) << c.stored << (c.increase ? " +" : " -");
        EXPECT_EQ(m_settings.GetSlideshowPeriod(), c.expected) << c.stored;
        // Counted (kind 8, entry 0) also at either end.
        EXPECT_EQ(clicks, (std::vector<std::pair<int, int>> { { 8, 0 } })) << c.stored;
    }
    SetClickCodeSender(nullptr);
}

TEST_F(SlideShowBarTest, SecondsTextPutsTheNumberBeforeTheUnitOrIntoTheFormat)
{
    std::u16string unit = u"\uCD08";
    UiTextTable::SetTextSource([&](std::u16string_view id) {
        return id == u"BITMAPSLIDESHOWBAR_SECNUM" ? unit : std::u16string();
    });
    MakeBar();
    EXPECT_EQ(m_host.Bar().SecondsText(), u"3\uCD08");
    unit = u"%d s";
    m_host.IncreaseInterval();
    EXPECT_EQ(m_host.Bar().SecondsText(), u"4 s");
    UiTextTable::SetTextSource(nullptr);
}

TEST_F(SlideShowBarTest, PinToggledTwiceReturnsAndNotifiesBothTimes)
{
    MakeBar();
    int notices = 0;
    const auto cookie = m_settings.OnRegDataChanged.Hook([&](int) { ++notices; });
    const RECT bar = m_host.GetWindowRect();
    m_host.SetWindowAlpha(179, false);
    Drain(m_window, kNotifyButtonPressed, kNotifyCheckClicked);
    for (int round = 0; round < 2; ++round) {
        Press(bar.left + 20, bar.top + 15, true);
        Press(bar.left + 20, bar.top + 15, false);
    }
    m_settings.OnRegDataChanged.Unhook(cookie);
    EXPECT_EQ(m_settings.GetShowSlideToolBar(), 0);
    EXPECT_EQ(notices, 2);
    // Both toggles reach the page: first the unchecked id, then the checked one.
    std::vector<WPARAM> ids;
    for (const MSG& m : Drain(m_window, kNotifyCheckClicked, kNotifyCheckClicked))
        ids.push_back(m.wParam);
    EXPECT_EQ(ids, (std::vector<WPARAM> { 1000, 1001 }));
}

TEST_F(SlideShowBarTest, MusicBoxStoresItsSettingAndIncreaseReportsAReleaseOutside)
{
    MakeBar();
    m_host.SetWindowAlpha(179, false);
    const RECT bar = m_host.GetWindowRect();
    Drain(m_window, kNotifyButtonPressed, kNotifyCheckClicked);
    Press(bar.left + 300, bar.top + 15, true);
    Press(bar.left + 300, bar.top + 15, false);
    EXPECT_EQ(m_settings.GetSlideshowMusicOn(), 0);

    // Pressed on the increase button, released far off it: the click still comes.
    Press(bar.left + 170, bar.top + 15, true);
    Press(5, 5, false);
    std::vector<std::pair<UINT, WPARAM>> seen;
    for (const MSG& m : Drain(m_window, kNotifyButtonPressed, kNotifyCheckClicked))
        seen.emplace_back(m.message, m.wParam);
    const std::vector<std::pair<UINT, WPARAM>> expected { { kNotifyCheckClicked, 1012 },
        { kNotifyButtonPressed, 1003 }, { kNotifyButtonClicked, 1003 } };
    EXPECT_EQ(seen, expected);
}

TEST_F(SlideShowBarTest, AFadedOutBarTakesNoClicks)
{
    MakeBar();
    ASSERT_EQ(m_host.GetWindowAlpha(), 0);
    const RECT bar = m_host.GetWindowRect();
    Drain(m_window, kNotifyButtonPressed, kNotifyCheckClicked);
    Press(bar.left + 20, bar.top + 15, true);
    Press(bar.left + 20, bar.top + 15, false);
    EXPECT_EQ(m_settings.GetShowSlideToolBar(), 0);
    EXPECT_TRUE(Drain(m_window, kNotifyButtonPressed, kNotifyCheckClicked).empty());
}

TEST_F(SlideShowBarTest, PixelsFollowTheHostAlphaOverTheShow)
{
    MakeBar();
    const RECT bar = m_host.GetWindowRect();
    const int bgX = bar.left + 3, bgY = bar.top + 2; // background only
    const int playX = bar.left + 200, playY = bar.top + 15; // play box, checked (green)
    const int pinX = bar.left + 20; // pin box, unchecked (red)
    struct Case {
        int alpha;
        uint32_t background;
        uint32_t play;
        uint32_t pin;
    };
    // Page grey 128 under the blue bar (32, 64, 192), a pure green and a pure red control:
    // (under × (255 − a) + over × a + 127) / 255 per channel. The controls' own blend at full
    // opacity scales by 255/256 first (192 -> 191, 255 -> 254).
    const Case cases[] = {
        { 0, 0x808080, 0x808080, 0x808080 },
        { 35, 0x737789, 0x6E916E, 0x916E6E },
        { 179, 0x3D53AC, 0x26D826, 0xD82626 },
    };
    for (const Case& c : cases) {
        m_host.SetWindowAlpha(c.alpha, false);
        EXPECT_EQ(Over(bgX, bgY), c.background) << c.alpha;
        EXPECT_EQ(Over(playX, playY), c.play) << c.alpha;
        EXPECT_EQ(Over(pinX, playY), c.pin) << c.alpha;
    }
    // Outside the bar the show is untouched; the seconds are drawn in white in their box.
    EXPECT_EQ(Over(bar.left - 1, bgY), kPageGrey);
    // The seconds box is black under them: a pixel light in every channel is the text.
    int white = 0;
    for (int x = bar.left + 112; x < bar.left + 148; ++x) {
        for (int y = bar.top + 5; y < bar.top + 28; ++y) {
            const uint32_t p = Shown(x, y);
            white += ((p >> 16) & 0xFF) > 0x90 && ((p >> 8) & 0xFF) > 0x90 && (p & 0xFF) > 0x90 ? 1 : 0;
        }
    }
    EXPECT_GT(white, 10);
    imageviewtest::WidgetTest::Screenshot(m_window, "slideshow-bar");
}

// Theme, music and save write their captions dark over their faces, right of the sign square
// at the faces' left; the other controls have none.
TEST_F(SlideShowBarTest, TextButtonsWriteTheirCaptions)
{
    // Faces of 40: a 24-pixel sign square and 16 for the caption; the band 36 wider for them.
    std::vector<Picture> pictures = BarPictures();
    pictures[0] = { pictures[0].entry, 429, 34, { kBarBlue } };
    for (size_t i : { 6, 7, 9 })
        pictures[i] = { pictures[i].entry, 40, 23, Frames(4, kBarLight) };
    OpenPackage(pictures, { { "BITMAPSLIDESHOWBAR_SECNUM", "\xEC\xB4\x88" } });
    std::u16string theme, music, save;
    UiTextTable::SetTextSource([&](std::u16string_view id) {
        return id == u"SLIDESHOWBAR_BTN_THEME" ? theme
            : id == u"SLIDESHOWBAR_BTN_MUSIC"   ? music
            : id == u"SLIDESHOWBAR_BTN_SAVE"    ? save
                                                : std::u16string();
    });
    MakeBar();
    m_host.SetWindowAlpha(179, false);
    const RECT bar = m_host.GetWindowRect();
    // Pixels dark in every channel within a control: the light face mixed over grey stays
    // near 195, the caption's ink near 66.
    auto dark = [&](size_t control) {
        RECT r {};
        m_host.Bar().Control(control)->GetRect(&r);
        int n = 0;
        for (int y = bar.top + r.top; y < bar.top + r.bottom; ++y)
            for (int x = bar.left + r.left; x < bar.left + r.right; ++x) {
                const uint32_t p = Shown(x, y);
                const bool ink = ((p >> 16) & 0xFF) < 0x70 && ((p >> 8) & 0xFF) < 0x70 && (p & 0xFF) < 0x70;
                n += ink ? 1 : 0;
                EXPECT_FALSE(ink && x < bar.left + r.left + 24) << control << " ink on the sign at " << x - bar.left;
            }
        return n;
    };
    Over(0, 0);
    EXPECT_EQ(dark(5), 0);
    EXPECT_EQ(dark(6), 0);
    EXPECT_EQ(dark(8), 0);
    theme = u"\uD14C\uB9C8"; // "테마"
    music = u"\uC74C\uC545"; // "음악"
    save = u"\uC800\uC7A5"; // "저장"
    Over(0, 0);
    // Controls 5, 6 and 8 are theme, music and save.
    EXPECT_GT(dark(5), 5);
    EXPECT_GT(dark(6), 5);
    EXPECT_GT(dark(8), 5);
    // Only their own: the face of music on/off between them keeps no ink.
    EXPECT_EQ(dark(7), 0);
    UiTextTable::SetTextSource(nullptr);
}

// Shown at its full alpha the bar carries the eight tooltips of its controls (the seconds box
// and save have none); hidden, it carries none.
TEST_F(SlideShowBarTest, AShownBarCarriesItsControlsTooltips)
{
    UiTextTable::SetTextSource([](std::u16string_view id) {
        return id == u"SLIDESHOWBAR_TIP_CLOSE" ? std::u16string(u"닫기")
            : id == u"SLIDESHOWBAR_TIP_INCREASE_TIME" ? std::u16string(u"길게")
                                                     : std::u16string();
    });
    MakeBar();
    HWND tips = m_frame.GetToolTipWindow();
    auto count = [&] { return tips ? ::SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0) : 0; };
    EXPECT_EQ(count(), 0) << "an unpinned bar starts hidden";
    m_settings.SetShowSlideToolBar(0, 1);
    m_host.Refresh();
    tips = m_frame.GetToolTipWindow();
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(count(), 8);
    auto tipOf = [&](int id) {
        TOOLINFOW tool {};
        tool.cbSize = sizeof(tool);
        tool.hwnd = m_window;
        tool.uId = UINT_PTR(id);
        char16_t text[256] {};
        tool.lpszText = text;
        ::SendMessageW(tips, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
        return std::u16string(text);
    };
    EXPECT_EQ(tipOf(CZPBitmapSlideShowBar::kCloseId), u"닫기");
    EXPECT_EQ(tipOf(CZPBitmapSlideShowBar::kIncreaseId), u"길게");
    EXPECT_EQ(tipOf(CZPBitmapSlideShowBar::kSaveId), u"");
    // Faded out, the bar takes no clicks and shows no tips; faded in again, it does.
    m_host.SetWindowAlpha(0, false);
    EXPECT_EQ(count(), 0);
    m_host.SetWindowAlpha(35, false);
    EXPECT_EQ(count(), 8);
    m_host.SetWindowAlpha(179, false);
    EXPECT_EQ(count(), 8);
    m_host.Bar().SetVisible(0);
    EXPECT_EQ(count(), 0);
    m_host.Bar().SetVisible(1);
    EXPECT_EQ(count(), 8);
    UiTextTable::SetTextSource(nullptr);
}

// The package's theme, music and save faces: 64 a state, a sign of their own in the 24-pixel
// square at the left over the same plain ground, four states told apart; the band is wide enough
// for the bar's controls with its 10-pixel margins.
TEST(SlideShowBarPackage, ThemeMusicAndSaveFacesCarryDistinctSigns)
{
    const std::u16string package = (glimmora::test::BinFolder() / "GlimmoraApp.zip").u16string();
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(package.c_str())) << "build the assets target first";
    const std::u16string dir = u"/Assets/Images/SlideShowView/";
    CImage* band = XamlUi::ZipManager::GetInstance()->GetCImage((dir + u"bg_slide_menu_01.png").c_str());
    ASSERT_NE(band, nullptr);
    // 10 + pin 44 + 14 + 28 + 68 + 28 + 3 + play 30 + 9 + theme 64 + 1 + music 64 + 1 + on/off 28
    // + 6 + save 64 + 1 + close 28 + 10.
    EXPECT_EQ(band->GetWidth(), 501);
    const char16_t* names[] = { u"btn_slide_theme_01.png", u"btn_slide_music_01.png", u"btn_slide_save_01.png" };
    std::vector<CImage*> faces;
    for (const char16_t* name : names) {
        CImage* face = XamlUi::ZipManager::GetInstance()->GetCImage((dir + name).c_str());
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->GetWidth(), 4 * 64);
        EXPECT_EQ(face->GetHeight(), 24);
        faces.push_back(face);
    }
    // Pixels that differ between two 64 x 24 areas, over columns [from, to).
    auto differ = [](CImage* a, int ax, CImage* b, int bx, int from, int to) {
        int n = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = from; x < to; ++x)
                n += a->GetPixel(ax + x, y) != b->GetPixel(bx + x, y) ? 1 : 0;
        return n;
    };
    for (size_t i = 0; i < faces.size(); ++i) {
        for (int s = 0; s < 4; ++s)
            for (int t = s + 1; t < 4; ++t)
                EXPECT_GT(differ(faces[i], s * 64, faces[i], t * 64, 0, 64), 100) << i << ": states " << s << ", " << t;
        for (size_t j = i + 1; j < faces.size(); ++j)
            for (int s = 0; s < 4; ++s) {
                EXPECT_GT(differ(faces[i], s * 64, faces[j], s * 64, 0, 24), 20)
                    << i << " and " << j << ", state " << s;
                EXPECT_EQ(differ(faces[i], s * 64, faces[j], s * 64, 24, 64), 0)
                    << i << " and " << j << ", state " << s;
            }
    }
    XamlUi::ZipManager::ReleaseInstance();
}

} // namespace

// The window's settings receiver hooks the store once, however often it is asked, and not at
// all without a store; unhooked, it hears nothing more.
TEST(SlideShowWndEvent, HooksTheStoreOnceAndHearsNothingOnceUnhooked)
{
    CZPRegData settings;
    slideshow::CSlideShowWndEvent receiver(nullptr, &settings);
    receiver.Subscribe();
    receiver.Subscribe();
    EXPECT_TRUE(receiver.IsSubscribed());
    settings.OnRegDataChanged.Raise(47);
    EXPECT_EQ(receiver.Heard(), 1);
    receiver.Unsubscribe();
    EXPECT_FALSE(receiver.IsSubscribed());
    settings.OnRegDataChanged.Raise(47);
    EXPECT_EQ(receiver.Heard(), 1);
    {
        slideshow::CSlideShowWndEvent gone(nullptr, &settings);
        gone.Subscribe();
    }
    settings.OnRegDataChanged.Raise(47); // the one destroyed has unhooked itself

    slideshow::CSlideShowWndEvent storeless(nullptr, nullptr);
    storeless.Subscribe();
    EXPECT_FALSE(storeless.IsSubscribed());
}

} // namespace viewer
