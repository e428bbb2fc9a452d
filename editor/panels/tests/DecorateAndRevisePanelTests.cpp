#include "ContentDecoFrame.h"
#include "ContentReviseSharpness.h"
#include "PanelFixture.h"

namespace editor::panels::test {

TEST(FrameTableTest, ThumbnailsAndFoldersOfTheFortyFrames)
{
    struct Case {
        int index, id;
        const char16_t* picture;
        const char16_t* folder;
    } cases[] {
        { 0, 401, u"/Assets/Images/editor/sidebar/frame/01.png", u"" },
        { 1, 402, u"/Assets/Images/editor/sidebar/frame/02.png", u"/Assets/Images/editor/sidebar/frame/frame_02" },
        { 9, 410, u"/Assets/Images/editor/sidebar/frame/10.png", u"/Assets/Images/editor/sidebar/frame/frame_10" },
        { 39, 440, u"/Assets/Images/editor/sidebar/frame/40.png", u"/Assets/Images/editor/sidebar/frame/frame_40" },
    };
    for (const Case& c : cases) {
        const ImageItemInfo info = ContentDecoFrame::FrameInfo(c.index);
        EXPECT_EQ(info.kind, kItemFrame);
        EXPECT_EQ(info.id, c.id);
        EXPECT_EQ(info.picture, c.picture);
        EXPECT_EQ(info.text, c.folder);
    }
}

using FramePanelTest = PanelOf<ContentDecoFrame>;

TEST_F(FramePanelTest, ATilePreviewsAndOkAppliesOnlyTheLastOne)
{
    Open();
    ASSERT_EQ(m_panel.Grid().GetItemCount(), 40);
    m_panel.OnImageSelected(*m_panel.Grid().GetItemAt(3));
    m_panel.OnImageDoubleClicked(*m_panel.Grid().GetItemAt(7));
    Command(Panel(), kIdOk);
    EXPECT_EQ(m_window.calls, (Calls { "PreviewFrame 404", "PreviewFrame 408", "ApplyFrame 408" }));
    EXPECT_EQ(m_panel.Selected(), nullptr);
    // OK without a tile applies nothing.
    Command(Panel(), kIdOk);
    EXPECT_EQ(m_window.calls.size(), 3u);
    EXPECT_EQ(m_stats.sent, (Stats { { 19, 16 }, { 19, 16 } }));
}

TEST_F(FramePanelTest, ShowingOrHidingDropsThePreview)
{
    Open();
    m_panel.OnImageSelected(*m_panel.Grid().GetItemAt(2));
    Activate(true, true);
    EXPECT_EQ(m_window.calls, (Calls { "PreviewFrame 403", "CancelFrame" }));
    EXPECT_EQ(m_panel.Selected(), nullptr);
    Activate(false, false);
    EXPECT_EQ(m_window.calls.back(), "CancelFrame");
    EXPECT_EQ(m_stats.sent, (Stats { { 19, 0 } }));
}

TEST_F(FramePanelTest, UndoClearsTheSelection)
{
    Open();
    m_panel.Grid().SelectIndex(5);
    m_panel.OnImageSelected(*m_panel.Grid().GetItemAt(5));
    for (IImageEditWindowListener* l : m_window.listeners)
        l->OnRedo();
    EXPECT_EQ(m_panel.Selected(), nullptr);
    EXPECT_FALSE(m_panel.Grid().GetItemAt(5)->IsSelected());
}

using SharpnessPanelTest = PanelOf<ContentReviseSharpness>;

TEST_F(SharpnessPanelTest, TheSliderPreviewsAndTheStepsStopAtTheEnds)
{
    Open();
    m_panel.Slider().SetPos(100);
    m_panel.SendMessage(WM_COMMAND, ContentReviseSharpness::kPlus, 0);
    EXPECT_EQ(m_panel.Slider().GetPos(), 100);
    m_panel.SendMessage(WM_SKINSLIDER_CHANGING, static_cast<WPARAM>(-30), reinterpret_cast<LPARAM>(m_panel.Slider().m_hWnd));
    EXPECT_EQ(m_window.calls, (Calls { "PreviewSharpen 100", "PreviewSharpen -30" }));
    EXPECT_EQ(m_stats.sent, (Stats { { 17, 15 } }));
    Command(Panel(), kIdOk);
    EXPECT_EQ(m_window.calls.back(), "ApplySharpen");
    EXPECT_EQ(m_panel.Slider().GetPos(), 0);
    Activate(true, true);
    EXPECT_EQ(m_window.calls.back(), "CancelSharpen");
    EXPECT_EQ(m_stats.sent, (Stats { { 17, 15 }, { 17, 16 }, { 17, 22 } }));
}

using RedeyePanelTest = PanelOf<ContentReviseRedeye>;

TEST_F(RedeyePanelTest, TheMarkerFollowsThePanelAndTheSlider)
{
    Open();
    Activate(true, true);
    m_panel.Slider().SetPos(1);
    m_panel.SendMessage(WM_COMMAND, ContentReviseRedeye::kMinus, 0);
    EXPECT_EQ(m_panel.Slider().GetPos(), 1);
    Command(Panel(), kIdOk);
    Command(Panel(), kIdOk);
    EXPECT_EQ(m_window.calls, (Calls { "StartRedEyeTool 50", "SetRedEyeRadius 1", "ApplyRedEye", "ApplyRedEye" }));
    Command(Panel(), kIdCancel);
    EXPECT_EQ(m_panel.Slider().GetPos(), 50);
    Pump();
    EXPECT_EQ(m_window.calls.back(), "SetRedEyeRadius 50");
    Activate(false, true);
    EXPECT_EQ(m_window.calls.back(), "StopRedEyeTool");
    EXPECT_EQ(m_stats.sent, (Stats { { 17, 23 }, { 17, 18 }, { 17, 19 }, { 17, 19 }, { 17, 20 }, { 17, 18 } }));
}

} // namespace editor::panels::test
