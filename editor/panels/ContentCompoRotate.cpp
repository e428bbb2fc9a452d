/*
 * Turns clicks and slider moves into a list of rotation steps and asks for a preview of the whole
 * list after each change. The step buttons lead to AddStep; the slider, its minus and plus, the
 * fill check and the colour button lead to ApplyFineAngle, because fill and colour travel inside
 * the fine-angle step. OK and cancel hand over to the rotate interface and then empty the list, so
 * that the next preview starts afresh.
 */
#include "ContentCompoRotate.h"

#include "PanelAssets.h"
#include "PanelHub.h"

#include <algorithm>

using namespace skin;

namespace editor::panels {

namespace {


enum RotateStat { kRotStatOpened = 13, kRotStatLeft = 17, kRotStatRight = 18, kRotStatMirrorX = 19, kRotStatMirrorY = 20,
    kRotStatFill = 21, kRotStatColour = 23, kRotStatOk = 24, kRotStatReset = 25 };

struct StepButton {
    int id;
    const char16_t* image;
    int width;
    int x;
    const char16_t* tip;
    int kind;
    int stat;
};

// OnStepButton uses id − 500 as the index, so the rows must stay in id order without gaps.
constexpr StepButton kStepButtons[] {
    { 500, u"btn_right_rotate_01.png", 48, 17, u"왼쪽으로 90도 회전", ContentCompoRotate::kTurnLeft, kRotStatLeft },
    { 501, u"btn_right_rotate_02.png", 47, 65, u"오른쪽으로 90도 회전", ContentCompoRotate::kTurnRight, kRotStatRight },
    { 502, u"btn_right_mirror_01.png", 48, 118, u"좌우 대칭", ContentCompoRotate::kMirrorX, kRotStatMirrorX },
    { 503, u"btn_right_mirror_02.png", 47, 166, u"상하 대칭", ContentCompoRotate::kMirrorY, kRotStatMirrorY },
};

} // namespace

void ContentCompoRotate::AppendStep(std::vector<RotateStep>& steps, int kind)
{
    steps.push_back({ 0.0, RGB(255, 255, 255), 0, kind });
}

void ContentCompoRotate::SetFineAngle(std::vector<RotateStep>& steps, int position, int fill, COLORREF colour)
{
    // Dropping the earlier fine angle keeps angles from adding up while the slider moves: left
    // turn, 10°, mirror becomes left turn, mirror, 15.5° at position 31.
    std::erase_if(steps, [](const RotateStep& s) { return s.kind == kFineAngle; });
    steps.push_back({ position / 2.0, colour, fill, kFineAngle });
}

void ContentCompoRotate::BuildControls()
{
    for (size_t i = 0; i < std::size(kStepButtons); ++i) {
        const StepButton& b = kStepButtons[i];
        // Made at x 0; LayoutControls moves each button to its place without resizing it.
        CreateImageButton(m_buttons[i], { 0, 0, b.width, 25 }, b.id, ContentImage(b.image));
        m_buttons[i].SetToolTip(b.tip, 0, 0, 0, 0);
    }
    // The row comes first: SetupSlider needs its slider and takes m_angle.rect, from which the
    // colour button's y is worked out below.
    CreateSliderRow(m_angle, 77, kMinus, kPlus, SliderStyle::Plain);
    SetupSlider(m_angle, kAngleMin, kAngleMax, 0);
    m_angle.balloon.SetFormat(1);
    CreateRatioBalloon(m_angle.balloon, m_angle.slider, { 37, 26 }, false);
    m_colourWindow = CreateWindowExW(0, u"BUTTON", u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 55,
        m_angle.rect.bottom + 17, 50, 25, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kColourButton)), nullptr,
        nullptr);
    m_colour.SubclassButton(m_colourWindow);
    m_colour.SetCaptionText(u"");
    m_colour.SetBackgroundColor(kBackground);
    m_colour.SetColor(kDefaultFill);
    ::EnableWindow(m_colourWindow, m_fill == 1);
}

void ContentCompoRotate::LayoutControls()
{
    for (size_t i = 0; i < std::size(kStepButtons); ++i)
        if (m_buttons[i].m_hWnd)
            m_buttons[i].SetWindowPos(nullptr, kStepButtons[i].x, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ContentCompoRotate::PaintContent(HDC dc)
{
    // The marks under the slider follow its rectangle, while the title above it and the fill check
    // stand at fixed points and must be moved by hand if the row moves.
    const RECT& s = m_angle.rect;
    DrawBottomSeparator(dc, 47);
    DrawZipImage(dc, ContentImage(u"img_right_size_sm_title_01.png"), 17, 59);
    DrawZipImage(dc, ContentImage(m_fill == 1 ? u"btn_auto_check_on_02.png" : u"btn_auto_check_off_02.png"), kFillCheck.left,
        kFillCheck.top);
    DrawZipImage(dc, ContentImage(u"img_right_minus_42.png"), s.left, s.bottom + 2);
    DrawZipImage(dc, ContentImage(u"img_right_plus_42.png"), s.right - 16, s.bottom + 2);
    DrawZipImage(dc, ContentImage(u"img_right_size_sm_title_02.png"), 17, s.bottom + 23);
}

void ContentCompoRotate::AddStep(int kind)
{
    IImageRotate* rotate = PanelHub::GetImageRotate();
    if (!rotate)
        return;
    // Added only once the interface is there, so the list does not gather steps that were not sent
    // for preview.
    AppendStep(m_steps, kind);
    rotate->PreviewRotate(ToRotationSteps(m_steps));
}

void ContentCompoRotate::ApplyFineAngle(int position)
{
    IImageRotate* rotate = PanelHub::GetImageRotate();
    if (!rotate || !IsEditable())
        return;
    // Position 0 is stored too, as a step of 0 degrees, which takes the place of the earlier
    // angle.
    SetFineAngle(m_steps, position, m_fill, m_colour.GetColor());
    rotate->PreviewRotate(ToRotationSteps(m_steps));
}

void ContentCompoRotate::ResetControls(bool full)
{
    // The step list is not touched here; callers clear it. OK and a photo change pass false and
    // keep the fill choice and colour, cancel passes true.
    m_angle.slider.SetPos(0);
    if (!full)
        return;
    m_colour.SetColor(kDefaultFill);
    m_fill = 0;
    ::EnableWindow(m_colourWindow, FALSE);
    InvalidateRect(&kFillCheck, FALSE);
}

LRESULT ContentCompoRotate::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    // PtInRect leaves out the right and bottom edges, so clicks count from x 136 to 210 and y 60
    // to 71.
    if (!PtInRect(&kFillCheck, p))
        return 0;
    m_fill = m_fill ? 0 : 1;
    ::EnableWindow(m_colourWindow, m_fill == 1);
    InvalidateRect(&kFillCheck, FALSE);
    // Rebuilds the fine-angle step at the unchanged slider position, since the step holds its own
    // copy of the fill flag.
    ApplyFineAngle(m_angle.slider.GetPos());
    SendStatistic(kStatComposition, kRotStatFill);
    return 0;
}

LRESULT ContentCompoRotate::OnStepButton(WORD, WORD id, HWND, BOOL&)
{
    const StepButton& b = kStepButtons[id - kRotateLeft];
    if (IsEditable())
        AddStep(b.kind);
    SendStatistic(kStatComposition, b.stat);
    return 0;
}

LRESULT ContentCompoRotate::OnAngleStep(WORD, WORD id, HWND, BOOL&)
{
    // One click is one position, or half a degree; at 90, plus gives 90 again, still 45 degrees.
    const int position = StepPosition(m_angle.slider, id == kMinus ? -1 : 1);
    ApplyFineAngle(position);
    m_angle.slider.SetPos(position);
    m_angle.slider.ShowBalloon(2000);
    return 0;
}

void ContentCompoRotate::OnSlider(UINT, int position, HWND) { ApplyFineAngle(position); }

// Codes other than the two below stay unhandled, so the map goes on to REFLECT_NOTIFICATIONS,
// which sends them back to the control.
LRESULT ContentCompoRotate::OnColourNotify(int, LPNMHDR header, BOOL& handled)
{
    // A new colour acts like a slider release at the present position: the base map leads the
    // message to OnSlider, and ApplyFineAngle reads the colour itself. Posting lets this
    // notification return before the preview runs.
    if (header->code == CLRBN_SELCHANGE)
        PostMessage(WM_SKINSLIDER_CHANGED, static_cast<WPARAM>(m_angle.slider.GetPos()),
            reinterpret_cast<LPARAM>(m_angle.slider.m_hWnd));
    else if (header->code == CLRBN_DROPDOWN)
        SendStatistic(kStatComposition, kRotStatColour);
    else
        handled = FALSE;
    return 0;
}

void ContentCompoRotate::OnOk(bool fromButton)
{
    if (IsEditable()) {
        if (IImageRotate* rotate = PanelHub::GetImageRotate())
            rotate->ApplyRotate();
        ResetControls(false);
        SendStatistic(kStatComposition, kRotStatOk, fromButton);
    }
    // Applied steps must go, or the next preview would send them again along with the new ones.
    m_steps.clear();
}

void ContentCompoRotate::OnCancel(bool fromButton)
{
    if (IsEditable()) {
        if (IImageRotate* rotate = PanelHub::GetImageRotate())
            rotate->CancelRotate();
        ResetControls(true);
        SendStatistic(kStatComposition, kRotStatReset, fromButton);
    }
    m_steps.clear();
}

void ContentCompoRotate::OnActivate(bool opened, bool byUser)
{
    if (!IsEditable())
        return;
    if (opened) {
        if (IImageEditWindow* window = PanelHub::GetImageEditWindow())
            window->ZoomFitWindow();
        SendStatistic(kStatComposition, kRotStatOpened, byUser);
        // Opening goes through cancel to start with an empty list and default controls; false
        // tells it that no button was pressed.
        OnCancel(false);
    } else {
        OnCancel(byUser);
    }
}

void ContentCompoRotate::OnImageChanging()
{
    // A hidden or non-editable panel has no preview to cancel here and keeps its controls and list
    // as they are.
    if (!IsLive())
        return;
    if (IImageRotate* rotate = PanelHub::GetImageRotate())
        rotate->CancelRotate();
    ResetControls(false);
    m_steps.clear();
}

} // namespace editor::panels
