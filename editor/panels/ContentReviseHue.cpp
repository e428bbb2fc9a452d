/*
 * Turns the balance buttons and sliders into a list of value and kind pairs that IImageHue
 * previews as a whole. Button clicks, slider messages and temperature steps go through
 * SetAdjustment, which updates m_adjustments before sending it. The buttons and the first slider
 * show the same quantity: a button moves the slider, and moving the slider by hand clears the
 * buttons. OK applies and cancel drops the preview, and both leave the list empty.
 */
#include "ContentReviseHue.h"

#include "PanelAssets.h"
#include "PanelHub.h"

#include <algorithm>

using namespace skin;

namespace editor::panels {

namespace {

// Numbers 0 to 7 belong to the balance buttons and 8 to 12 to the slider rows.
enum HueStat { kHueStatOk = 13, kHueStatReset = 14, kHueStatOpened = 21 };

struct Balance {
    const char16_t* image;
    int temperature;
    int stat;
};

// Indexed by command id minus kFirstBalance, so the order must match the buttons. Each temperature
// has to lie within the first slider's range, 2000 to 9300.
constexpr Balance kBalances[] {
    { u"48x40_btn_right_temperature_01.png", 2000, 0 },
    { u"48x40_btn_right_temperature_02.png", 2600, 1 },
    { u"48x40_btn_right_temperature_03.png", 4000, 2 },
    { u"50x40_btn_right_temperature_04.png", 5000, 3 },
    { u"48x41_btn_right_temperature_05.png", 5500, 4 },
    { u"48x41_btn_right_temperature_06.png", 6000, 5 },
    { u"48x41_btn_right_temperature_07.png", 7000, 6 },
    { u"50x41_btn_right_temperature_08.png", 8000, 7 },
};

struct HueRow {
    int y;
    int minusId;
    int minimum, maximum, start, step, kind, stat;
    SliderStyle style;
    const char16_t* title;
    int titleY;
    const char16_t* left;
    const char16_t* right;
    int labelY, rightInset;
};

// Row order matters: OnStep computes the row from the button id, so minus ids must run 600, 602,
// 604 and so on, and the temperature row must stay first because OnSlider and OnStep treat index 0
// specially.
constexpr HueRow kHueRows[] {
    { 118, 600, 2000, 9300, 5000, 50, ContentReviseHue::kTemperature, 8, SliderStyle::ColorBar,
        u"img_right_color_sm_title_01.png", 10, u"img_right_minus_2000.png", u"img_right_plus_9300.png", 133, 25 },
    { 182, 602, -100, 100, 0, 1, ContentReviseHue::kBrightness, 9, SliderStyle::Plain,
        u"img_right_color_sm_title_02.png", 164, u"img_right_minus_100.png", u"img_right_plus_100.png", 197, 20 },
    { 231, 604, -100, 100, 0, 1, ContentReviseHue::kLevel, 10, SliderStyle::Plain,
        u"img_right_color_sm_title_03.png", 213, u"img_right_minus_100.png", u"img_right_plus_100.png", 246, 15 },
    { 280, 606, -100, 100, 0, 1, ContentReviseHue::kContrast, 11, SliderStyle::Plain,
        u"img_right_color_sm_title_04.png", 262, u"img_right_minus_100.png", u"img_right_plus_100.png", 295, 15 },
    { 329, 608, -100, 100, 0, 1, ContentReviseHue::kSaturation, 12, SliderStyle::Plain,
        u"img_right_color_sm_title_05.png", 311, u"img_right_minus_100.png", u"img_right_plus_100.png", 344, 20 },
};

} // namespace

// Keeps at most one entry per kind. With (10, 1) and (20, 3) in the list, setting 30 for kind 1
// leaves (20, 3) followed by (30, 1).
void ContentReviseHue::SetAdjustmentIn(std::vector<HueAdjustment>& list, int value, int kind)
{
    std::erase_if(list, [kind](const HueAdjustment& a) { return a.second == kind; });
    list.emplace_back(value, kind);
}

void ContentReviseHue::BuildControls()
{
    // Created at the origin; LayoutControls gives the buttons their places and keeps this size.
    for (size_t i = 0; i < m_balance.size(); ++i)
        CreateImageButton(m_balance[i], { 0, 0, 50, 41 }, kFirstBalance + static_cast<int>(i),
            ContentImage(kBalances[i].image));
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const HueRow& r = kHueRows[i];
        CreateSliderRow(m_rows[i], r.y, r.minusId, r.minusId + 1, r.style);
        SetupSlider(m_rows[i], r.minimum, r.maximum, r.start);
        CreateRatioBalloon(m_rows[i].balloon, m_rows[i].slider, { 37, 26 }, false);
    }
    m_rows[0].slider.AddTick(5150, 6150, 5650);
}

void ContentReviseHue::LayoutControls()
{
    RECT client {};
    GetClientRect(&client);
    // Four buttons to a line. Index 5 lands in the second column of the second line, at x 17 + 48
    // = 65 and y 29 + 40 = 69.
    for (size_t i = 0; i < m_balance.size(); ++i)
        if (m_balance[i].m_hWnd)
            m_balance[i].SetWindowPos(nullptr, 17 + 48 * static_cast<int>(i % 4),
                client.top + 29 + (i < 4 ? 0 : 40), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ContentReviseHue::PaintContent(HDC dc)
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const HueRow& r = kHueRows[i];
        const RECT& s = m_rows[i].rect;
        DrawZipImage(dc, ContentImage(r.title), 17, r.titleY);
        DrawZipImage(dc, ContentImage(r.left), s.left, r.labelY);
        DrawZipImage(dc, ContentImage(r.right), s.right - r.rightInset, r.labelY);
    }
    DrawBottomSeparator(dc, 151);
}

// OnBalance clears the others before checking one, so the first hit is the only one.
int ContentReviseHue::CheckedBalance() const
{
    for (size_t i = 0; i < m_balance.size(); ++i)
        if (m_balance[i].m_hWnd && m_balance[i].GetCheckState())
            return kFirstBalance + static_cast<int>(i);
    return -1;
}

void ContentReviseHue::UncheckBalance()
{
    for (CImageButton& b : m_balance)
        if (b.m_hWnd)
            b.SetCheckState(0);
}

// Without a hue object the change is not recorded either, so the list holds only values that were
// sent for preview.
void ContentReviseHue::SetAdjustment(int value, int kind)
{
    IImageHue* hue = PanelHub::GetImageHue();
    if (!hue)
        return;
    SetAdjustmentIn(m_adjustments, value, kind);
    hue->PreviewHue(ToHueSteps(m_adjustments));
}

LRESULT ContentReviseHue::OnBalance(WORD, WORD id, HWND, BOOL&)
{
    CSkinSliderEx& temperature = m_rows[0].slider;
    CImageButton& clicked = m_balance[static_cast<size_t>(id - kFirstBalance)];
    // The start value is the result when a checked button is clicked again; a newly checked one
    // overwrites it below. Id 505 gives index 5 and thus 6000.
    temperature.SetPos(kTemperatureStart);
    if (clicked.GetCheckState()) {
        clicked.SetCheckState(0);
    } else {
        UncheckBalance();
        clicked.SetCheckState(1);
        const Balance& b = kBalances[id - kFirstBalance];
        SendStatistic(kStatRevise, b.stat);
        temperature.SetPos(b.temperature);
    }
    // Reads the slider back so the list holds what it shows. Unchecking therefore records the
    // start temperature and does not remove the entry.
    SetAdjustment(temperature.GetPos(), kTemperature);
    return 0;
}

void ContentReviseHue::OnSlider(UINT message, int position, HWND slider)
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].slider.m_hWnd != slider)
            continue;
        // A temperature chosen by hand no longer stands for a balance button.
        if (i == 0)
            UncheckBalance();
        SendStatistic(kStatRevise, kHueRows[i].stat, message == WM_SKINSLIDER_CHANGED);
        SetAdjustment(position, kHueRows[i].kind);
        return;
    }
}

LRESULT ContentReviseHue::OnStep(WORD, WORD id, HWND, BOOL&)
{
    // Each row owns two consecutive ids, the even offset being minus. Id 607 has offset 7, so it
    // is row 3, contrast, and plus.
    const size_t row = static_cast<size_t>((id - kFirstStep) / 2);
    const bool minus = (id - kFirstStep) % 2 == 0;
    const HueRow& r = kHueRows[row];
    SliderRow& s = m_rows[row];
    // The temperature row is previewed and counted right here with the position StepRow returns;
    // the other rows leave that to StepAsRelease.
    if (row == 0) {
        const int position = StepRow(s, minus ? -r.step : r.step);
        UncheckBalance();
        SetAdjustment(position, r.kind);
        SendStatistic(kStatRevise, r.stat);
        return 0;
    }
    StepAsRelease(s, minus ? -r.step : r.step);
    return 0;
}

// Sends no preview, so the photo is left as it is; callers apply or cancel beforehand where
// needed.
void ContentReviseHue::ResetPanel()
{
    UncheckBalance();
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].slider.SetPos(kHueRows[i].start);
    m_adjustments.clear();
}

void ContentReviseHue::OnOk(bool fromButton)
{
    if (IImageHue* hue = PanelHub::GetImageHue()) {
        hue->ApplyHue();
        ResetPanel();
    }
    // The click is counted like cancel's, with or without a photo to apply to.
    SendStatistic(kStatRevise, kHueStatOk, fromButton);
    // ResetPanel has already emptied the list when there was a hue object; this covers the path
    // without one.
    m_adjustments.clear();
}

// The controls are reset even when there is no hue object to cancel on.
void ContentReviseHue::OnCancel(bool fromButton)
{
    if (IImageHue* hue = PanelHub::GetImageHue())
        hue->CancelHue();
    ResetPanel();
    SendStatistic(kStatRevise, kHueStatReset, fromButton);
}

void ContentReviseHue::OnActivate(bool opened, bool byUser)
{
    if (!IsEditable())
        return;
    SendStatistic(kStatRevise, kHueStatOpened, opened && byUser);
    // Opening and closing both cancel, so each visit starts from the start positions with an empty
    // list.
    OnCancel(false);
}

void ContentReviseHue::OnImageLoaded(const ImageFileInfo&)
{
    if (!IsLive())
        return;
    // The preview is cancelled before the controls return to their start values.
    if (IImageHue* hue = PanelHub::GetImageHue())
        hue->CancelHue();
    ResetPanel();
}

// Resets only a visible panel with an editable photo, and does not call the hue object.
void ContentReviseHue::ResetWhenShown()
{
    if (m_hWnd && IsWindowVisible() && IsEditable() != 0)
        ResetPanel();
}

} // namespace editor::panels
