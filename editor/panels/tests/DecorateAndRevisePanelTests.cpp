/*
 * Tests the frame, sharpness and red-eye panels against a recording edit window. A test opens its
 * panel, drives it through tiles, commands, slider messages or the edit window's listener
 * notifications, and then compares two logs: the calls in m_window.calls and the number pairs in
 * m_stats.sent. Order counts in both logs. Some tests take the host away after opening, to show
 * what a panel still does without an edit window.
 */
#include "ContentDecoFrame.h"
#include "ContentReviseSharpness.h"
#include "PanelFixture.h"

using namespace skin;

namespace editor::panels::test {

TEST(FrameTableTest, ThumbnailsAndFoldersOfTheFortyFrames)
{
    // Ids run from 401 and picture numbers from 01, so index 9 gives id 410, picture 10.png and
    // folder frame_10. Index 0 is the exception: it has a thumbnail but an empty folder.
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
    // A double click previews just as a single click does; applying is left to OK. Index 7 is
    // frame 408, the one that OK must take.
    m_panel.OnImageDoubleClicked(*m_panel.Grid().GetItemAt(7));
    Command(Panel(), kIdOk);
    EXPECT_EQ(m_window.calls, (Calls { "PreviewFrame 404", "PreviewFrame 408", "ApplyFrame 408" }));
    EXPECT_EQ(m_panel.Selected(), nullptr);
    // OK without a tile applies nothing.
    Command(Panel(), kIdOk);
    EXPECT_EQ(m_window.calls.size(), 3u);
    // Both presses of OK are counted, although the second had no tile to apply.
    EXPECT_EQ(m_stats.sent, (Stats { { 19, 16 }, { 19, 16 } }));
}

TEST_F(FramePanelTest, ShowingOrHidingDropsThePreview)
{
    Open();
    m_panel.OnImageSelected(*m_panel.Grid().GetItemAt(2));
    // Activation cancels the preview in the edit window and forgets the tile, so a later OK cannot
    // apply a frame chosen before.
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
    // The grid's mark and the panel's own selection are set separately here, because the
    // notification has to clear both.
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
    // At the upper end the step leaves the position at 100 but still previews and counts as a
    // release.
    m_panel.SendMessage(WM_COMMAND, ContentReviseSharpness::kPlus, 0);
    EXPECT_EQ(m_panel.Slider().GetPos(), 100);
    // The level travels in WPARAM, so -30 has to survive the trip through an unsigned type. A
    // moving slider previews without adding a pair to the statistics.
    m_panel.SendMessage(WM_SKINSLIDER_CHANGING, static_cast<WPARAM>(-30), reinterpret_cast<LPARAM>(m_panel.Slider().m_hWnd));
    EXPECT_EQ(m_window.calls, (Calls { "PreviewSharpen 100", "PreviewSharpen -30" }));
    EXPECT_EQ(m_stats.sent, (Stats { { 17, 15 } }));
    Command(Panel(), kIdOk);
    EXPECT_EQ(m_window.calls.back(), "ApplySharpen");
    EXPECT_EQ(m_panel.Slider().GetPos(), 0);
    Activate(true, true);
    EXPECT_EQ(m_window.calls.back(), "CancelSharpen");
    // In order, the pairs come from the plus step, OK and the activation.
    EXPECT_EQ(m_stats.sent, (Stats { { 17, 15 }, { 17, 16 }, { 17, 22 } }));
}

TEST_F(SharpnessPanelTest, ThePhotosNotificationsResetTheSliderOnlyWhileThePanelShows)
{
    Open();
    // The loop runs over a copy of the listener list, so a change to the original during a call
    // cannot invalidate the iteration.
    const auto notify = [this](auto call) {
        for (IImageEditWindowListener* l : std::vector<IImageEditWindowListener*>(m_window.listeners))
            call(l);
    };
    const ImageFileInfo photo {};
    m_panel.Slider().SetPos(30);
    notify([](IImageEditWindowListener* l) { l->OnUndo(); });
    EXPECT_EQ(m_panel.Slider().GetPos(), 0);
    m_panel.Slider().SetPos(30);
    notify([](IImageEditWindowListener* l) { l->OnOriginalRestored(); });
    EXPECT_EQ(m_panel.Slider().GetPos(), 0);
    // Undo and restoring the original reset the slider silently; a newly loaded photo also sends
    // CancelSharpen, as the next step shows.
    EXPECT_TRUE(m_window.calls.empty());
    m_panel.Slider().SetPos(30);
    notify([&](IImageEditWindowListener* l) { l->OnImageLoaded(photo); });
    EXPECT_EQ(m_window.calls, (Calls { "CancelSharpen" }));
    EXPECT_EQ(m_panel.Slider().GetPos(), 0);

    // Hidden, the panel leaves its slider alone.
    m_panel.ShowWindow(SW_HIDE);
    m_panel.Slider().SetPos(30);
    notify([](IImageEditWindowListener* l) { l->OnRedo(); });
    notify([&](IImageEditWindowListener* l) { l->OnImageLoaded(photo); });
    EXPECT_EQ(m_panel.Slider().GetPos(), 30);
    EXPECT_EQ(m_window.calls.size(), 1u);
}

TEST_F(SharpnessPanelTest, WithoutThePhotoOkAndCancelChangeNothing)
{
    Open();
    // The host is removed after Open, so the panel has its controls but finds no edit window when
    // a command arrives. OK and Cancel then neither move the slider nor count.
    PanelHub::SetHost(nullptr);
    m_panel.Slider().SetPos(30);
    Command(Panel(), kIdOk);
    Command(Panel(), kIdCancel);
    EXPECT_EQ(m_panel.Slider().GetPos(), 30);
    // The steps still move the slider and count as a release.
    m_panel.SendMessage(WM_COMMAND, ContentReviseSharpness::kMinus, 0);
    EXPECT_EQ(m_panel.Slider().GetPos(), 29);
    EXPECT_EQ(m_stats.sent, (Stats { { 17, 15 } }));
    EXPECT_TRUE(m_window.calls.empty());
}

using RedeyePanelTest = PanelOf<ContentReviseRedeye>;

TEST_F(RedeyePanelTest, TheMarkerFollowsThePanelAndTheSlider)
{
    Open();
    Activate(true, true);
    // 1 is the lowest radius, so minus stays there, yet the radius is still sent and counted.
    m_panel.Slider().SetPos(1);
    m_panel.SendMessage(WM_COMMAND, ContentReviseRedeye::kMinus, 0);
    EXPECT_EQ(m_panel.Slider().GetPos(), 1);
    Command(Panel(), kIdOk);
    // Applying does not end the tool: a second OK applies again without another StartRedEyeTool.
    Command(Panel(), kIdOk);
    EXPECT_EQ(m_window.calls, (Calls { "StartRedEyeTool 50", "SetRedEyeRadius 1", "ApplyRedEye", "ApplyRedEye" }));
    Command(Panel(), kIdCancel);
    EXPECT_EQ(m_panel.Slider().GetPos(), 50);
    // The radius call that follows a slider reset is checked after the message queue has been
    // worked off. The reset also counts as a release, which is the last {17, 18} below.
    Pump();
    EXPECT_EQ(m_window.calls.back(), "SetRedEyeRadius 50");
    Activate(false, true);
    EXPECT_EQ(m_window.calls.back(), "StopRedEyeTool");
    EXPECT_EQ(m_stats.sent, (Stats { { 17, 23 }, { 17, 18 }, { 17, 19 }, { 17, 19 }, { 17, 20 }, { 17, 18 } }));
}

TEST_F(RedeyePanelTest, AnotherPhotoPutsTheMarkerBackToItsStartSize)
{
    Open();
    // With false as the second argument the tool starts but no {17, 23} is counted, so the one
    // pair expected below comes from the slider reset.
    Activate(true, false);
    m_panel.Slider().SetPos(20);
    const ImageFileInfo photo {};
    for (IImageEditWindowListener* l : std::vector<IImageEditWindowListener*>(m_window.listeners))
        l->OnImageLoaded(photo);
    EXPECT_EQ(m_panel.Slider().GetPos(), 50);
    Pump();
    EXPECT_EQ(m_window.calls, (Calls { "StartRedEyeTool 50", "SetRedEyeRadius 50" }));
    EXPECT_EQ(m_stats.sent, (Stats { { 17, 18 } }));

    // Undo and redo leave the marker alone, and so does a photo loaded while the panel is hidden.
    m_panel.Slider().SetPos(20);
    for (IImageEditWindowListener* l : std::vector<IImageEditWindowListener*>(m_window.listeners))
        l->OnUndo();
    m_panel.ShowWindow(SW_HIDE);
    for (IImageEditWindowListener* l : std::vector<IImageEditWindowListener*>(m_window.listeners))
        l->OnImageLoaded(photo);
    Pump();
    EXPECT_EQ(m_panel.Slider().GetPos(), 20);
    // Still the two calls from before: neither the undo nor the load into the hidden panel added
    // one.
    EXPECT_EQ(m_window.calls.size(), 2u);
}

TEST_F(RedeyePanelTest, NotEditableNoMarkerIsPlaced)
{
    // Opened with 0, the panel neither starts nor stops the tool, and showing it is not counted.
    Open(0);
    Activate(true, true);
    Activate(false, true);
    EXPECT_TRUE(m_window.calls.empty());
    EXPECT_TRUE(m_stats.sent.empty());
}

TEST_F(RedeyePanelTest, WithoutThePhotoOkCountsAndCancelResetsTheSlider)
{
    Open();
    PanelHub::SetHost(nullptr);
    Activate(true, true);
    m_panel.Slider().SetPos(20);
    Command(Panel(), kIdOk);
    Command(Panel(), kIdCancel);
    EXPECT_EQ(m_panel.Slider().GetPos(), 50);
    Pump();
    EXPECT_TRUE(m_window.calls.empty());
    // Without a host the activation goes uncounted, but OK, Cancel and the slider reset each leave
    // their pair. The sharpness panel differs: there OK and Cancel count nothing in this state.
    EXPECT_EQ(m_stats.sent, (Stats { { 17, 19 }, { 17, 20 }, { 17, 18 } }));
}

} // namespace editor::panels::test
