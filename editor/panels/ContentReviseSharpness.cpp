/*
 * Turns slider moves into calls on the sharpness and red-eye interfaces fetched from PanelHub, and
 * carries OK, cancel, activation and image loading through to them. A slider message ends in
 * OnSlider, which passes the position on at once; the plus and minus buttons go through OnStep and
 * StepAsRelease. The slider is the only place where a panel keeps its value, so the paths that
 * drop an effect also put the slider back to its start. The hub can return null for either
 * interface, so it is asked again in each handler and tested before use.
 */
#include "ContentReviseSharpness.h"

#include "PanelAssets.h"
#include "PanelHub.h"

using namespace skin;

namespace editor::panels {

namespace {

// These numbers are sent with kStatRevise, which the red-eye values below share, so the two sets
// must not overlap.
enum SharpStat { kSharpStatRelease = 15, kSharpStatOk = 16, kSharpStatReset = 17, kSharpStatOpened = 22 };
enum RedeyeStat { kRedeyeStatRelease = 18, kRedeyeStatOk = 19, kRedeyeStatReset = 20, kRedeyeStatOpened = 23 };

} // namespace

// The slider runs from -100 to 100 and starts at 0, the value the other methods restore when an
// effect is dropped.
void ContentReviseSharpness::BuildControls()
{
    CreateSliderRow(m_row, 10, kMinus, kPlus, SliderStyle::Plain);
    SetupSlider(m_row, -100, 100, 0);
    m_row.slider.AddTick(-10, 10, 0);
    CreateRatioBalloon(m_row.balloon, m_row.slider, { 37, 26 }, false);
}

void ContentReviseSharpness::PaintContent(HDC dc)
{
    DrawZipImage(dc, ContentImage(u"img_right_minus_100.png"), m_row.rect.left, 25);
    DrawZipImage(dc, ContentImage(u"img_right_plus_100.png"), m_row.rect.right - 20, 25);
}

void ContentReviseSharpness::OnSlider(UINT message, int position, HWND slider)
{
    // Messages from another slider are ignored, so only this row's position can reach the preview.
    if (slider != m_row.slider.m_hWnd)
        return;
    if (IImageSharpness* sharpness = PanelHub::GetImageSharpness())
        sharpness->PreviewSharpen(position);
    // The preview above runs for every slider message, but the statistic's last argument is true
    // only for WM_SKINSLIDER_CHANGED.
    SendStatistic(kStatRevise, kSharpStatRelease, message == WM_SKINSLIDER_CHANGED);
}

LRESULT ContentReviseSharpness::OnStep(WORD, WORD id, HWND, BOOL&)
{
    StepAsRelease(m_row, id == kMinus ? -1 : 1);
    return 0;
}

// Shared end of OK, cancel and activation. Without a sharpness interface it returns early, leaving
// the slider where it is and sending no statistic.
void ContentReviseSharpness::Finish(bool apply, bool fromButton)
{
    IImageSharpness* sharpness = PanelHub::GetImageSharpness();
    if (!sharpness)
        return;
    if (apply)
        sharpness->ApplySharpen();
    else
        sharpness->CancelSharpen();
    m_row.slider.SetPos(0);
    SendStatistic(kStatRevise, apply ? kSharpStatOk : kSharpStatReset, fromButton);
}

// Opening and closing both drop a pending preview through Finish, whose false second argument
// marks the reset as not coming from a button. Nothing happens while the panel is not editable.
void ContentReviseSharpness::OnActivate(bool opened, bool byUser)
{
    if (!IsEditable())
        return;
    SendStatistic(kStatRevise, kSharpStatOpened, opened && byUser);
    Finish(false, false);
}

// A preview belongs to the picture it was made on, so it is cancelled before the slider returns to
// 0.
void ContentReviseSharpness::OnImageLoaded(const ImageFileInfo&)
{
    if (!IsLive())
        return;
    if (IImageSharpness* sharpness = PanelHub::GetImageSharpness())
        sharpness->CancelSharpen();
    m_row.slider.SetPos(0);
}

void ContentReviseSharpness::ResetWhenShown()
{
    // The window handle is tested first because IsWindowVisible needs an existing window.
    if (m_hWnd && IsWindowVisible() && IsEditable() != 0)
        m_row.slider.SetPos(0);
}

// The radius slider runs from 1 to 100, so a radius of 0 cannot be chosen, and it starts at
// kStartSize, 50.
void ContentReviseRedeye::BuildControls()
{
    CreateSliderRow(m_row, 29, kMinus, kPlus, SliderStyle::Plain);
    SetupSlider(m_row, 1, 100, kStartSize);
    m_row.slider.AddTick(45, 55, 50);
    CreateRatioBalloon(m_row.balloon, m_row.slider, { 37, 26 }, false);
}

void ContentReviseRedeye::PaintContent(HDC dc)
{
    const RECT& s = m_row.rect;
    DrawZipImage(dc, ContentImage(u"img_right_redeye_sm_title_01.png"), 17, 10);
    DrawZipImage(dc, ContentImage(u"img_right_plus_1.png"), s.left, s.bottom);
    DrawZipImage(dc, ContentImage(u"img_right_plus_100_02.png"), s.right - 18, s.bottom);
    DrawZipImage(dc, ContentImage(u"img_right_redeye_help_01.png"), 22, s.bottom + 15);
}

void ContentReviseRedeye::OnSlider(UINT message, int position, HWND)
{
    if (IRemoveRedEye* redEye = PanelHub::GetRemoveRedEye())
        redEye->SetRedEyeRadius(position);
    SendStatistic(kStatRevise, kRedeyeStatRelease, message == WM_SKINSLIDER_CHANGED);
}

LRESULT ContentReviseRedeye::OnStep(WORD, WORD id, HWND, BOOL&)
{
    StepAsRelease(m_row, id == kMinus ? -1 : 1);
    return 0;
}

// Moves the slider to 50 and posts the message a slider change would send, so the new radius takes
// the usual route to OnSlider. Being posted, it is handled after the current handler has returned.
void ContentReviseRedeye::PostSize()
{
    m_row.slider.SetPos(kStartSize);
    PostMessage(WM_SKINSLIDER_CHANGED, kStartSize, reinterpret_cast<LPARAM>(m_row.slider.m_hWnd));
}

void ContentReviseRedeye::OnOk(bool fromButton)
{
    if (IRemoveRedEye* redEye = PanelHub::GetRemoveRedEye())
        redEye->ApplyRedEye();
    SendStatistic(kStatRevise, kRedeyeStatOk, fromButton);
}

void ContentReviseRedeye::OnCancel(bool fromButton)
{
    // The cancel comes before PostSize, so the radius message is handled once the red-eye work has
    // been dropped.
    if (IRemoveRedEye* redEye = PanelHub::GetRemoveRedEye())
        redEye->CancelRedEye();
    PostSize();
    SendStatistic(kStatRevise, kRedeyeStatReset, fromButton);
}

// Opening starts the tool with the radius the slider shows now. Closing stops it and resets the
// slider directly, with no posted message, as the tool no longer runs.
void ContentReviseRedeye::OnActivate(bool opened, bool byUser)
{
    IRemoveRedEye* redEye = PanelHub::GetRemoveRedEye();
    if (!IsEditable() || !redEye)
        return;
    if (opened) {
        redEye->StartRedEyeTool(m_row.slider.GetPos());
        SendStatistic(kStatRevise, kRedeyeStatOpened, byUser);
    } else {
        redEye->StopRedEyeTool();
        m_row.slider.SetPos(kStartSize);
    }
}

void ContentReviseRedeye::OnImageLoaded(const ImageFileInfo&)
{
    if (IsLive())
        PostSize();
}

} // namespace editor::panels
