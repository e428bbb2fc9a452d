/*
 * Fills a grid with frame thumbnails and passes the chosen one to the frame interface. A click
 * stores the item and previews it, OnOk applies the stored item, and OnCancel withdraws the
 * preview. ResetPanel clears only the panel's own selection, so whoever wants the preview gone
 * must call CancelFrame as well.
 */
#include "ContentDecoFrame.h"

#include "PanelHub.h"

namespace editor::panels {

namespace {

constexpr char16_t kFrameFolder[] = u"/Assets/Images/editor/sidebar/frame/";
enum FrameStat { kFrameStatOpened = 0, kFrameStatOk = 16, kFrameStatReset = 17 };

// Holds for 0 to 99 only; the frames need 01 to 40.
std::u16string TwoDigits(int n)
{
    return std::u16string { static_cast<char16_t>(u'0' + n / 10), static_cast<char16_t>(u'0' + n % 10) };
}

} // namespace

// File numbers start at 1 and ids at 401: index 1 gives id 402, picture 02.png and folder
// frame_02. Index 0 has a picture but no folder.
ImageItemInfo ContentDecoFrame::FrameInfo(int index)
{
    const std::u16string folder = index == 0 ? u"" : kFrameFolder + (u"frame_" + TwoDigits(index + 1));
    return { kItemFrame, 0, kFirstFrameId + index, kFrameFolder + TwoDigits(index + 1) + u".png", u"", folder };
}

void ContentDecoFrame::BuildControls()
{
    RECT client {};
    GetClientRect(&client);
    client.bottom = 332;
    m_grid.Create(m_hWnd, client, 4);
    m_grid.SetListener(this);
    for (int i = 0; i < kFrames; ++i)
        m_grid.AddItem(FrameInfo(i));
    m_grid.SetGaps(8, 10);
    m_grid.SetMargins(7, 11);
    m_grid.SetAutoScrollBar(true);
    m_grid.Layout();
    AttachGridScroll(m_scroll, m_grid.m_hWnd);
}

void ContentDecoFrame::OnImageSelected(ImageItem& item)
{
    // Points at the grid's item and is not owned here.
    m_selected = &item;
    if (IImageFrame* frame = PanelHub::GetImageFrame())
        frame->PreviewFrame(ToFrameItem(item.Info()));
}

void ContentDecoFrame::ResetPanel()
{
    m_grid.SelectIndex(-1);
    if (m_grid.m_hWnd) {
        m_grid.Invalidate(FALSE);
        m_grid.UpdateWindow();
    }
    m_selected = nullptr;
    Invalidate(FALSE);
    UpdateWindow();
}

void ContentDecoFrame::OnOk(bool fromButton)
{
    IImageFrame* frame = PanelHub::GetImageFrame();
    // Without a selection OK applies nothing.
    if (frame && m_selected) {
        frame->ApplyFrame(ToFrameItem(m_selected->Info()));
        ResetPanel();
    }
    SendStatistic(kStatDecorate, kFrameStatOk, fromButton);
}

void ContentDecoFrame::OnCancel(bool fromButton)
{
    if (IImageFrame* frame = PanelHub::GetImageFrame())
        frame->CancelFrame();
    ResetPanel();
    SendStatistic(kStatDecorate, kFrameStatReset, fromButton);
}

void ContentDecoFrame::OnActivate(bool opened, bool byUser)
{
    // When editing is off, only the selection is dropped and CancelFrame is not called.
    if (IsEditable() == 0) {
        ResetPanel();
        return;
    }
    SendStatistic(kStatDecorate, kFrameStatOpened, opened && byUser);
    OnCancel(false);
}

void ContentDecoFrame::OnImageLoaded(const ImageFileInfo&)
{
    if (IsLive())
        ResetPanel();
}

void ContentDecoFrame::ResetWhenShown()
{
    if (m_hWnd && IsWindowVisible() && IsEditable() != 0)
        ResetPanel();
}

} // namespace editor::panels
