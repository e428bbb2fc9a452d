/*
 * Lets the user size the collage canvas by preset, ratio, orientation or typed pixels. These
 * routes feed their choice into the shared m_property, take the outcome into m_result, show it in
 * the two edits and call Apply, which hands a copy of m_property to the edit window's
 * ILayoutReSize. Apply checks m_result and not m_property, so m_result must be set first. While
 * the panel is hidden or disabled, choices still change this state but are not sent.
 */
#include "tools/collage/CLayoutSizePanel.h"

#include "tools/hub/UIInterfaceMgr.h"

#include "shell/CollageInterfaces.h"
#include "winutf.h"
#include "xamlui/ZipManager.h"

#include <cmath>
#include <memory>

using namespace skin;

namespace editor::tools {

namespace {

constexpr char16_t kSizeFolder[] = u"/Assets/Images/editor/Layout/sideBar/";
constexpr char16_t kTimesImage[] = u"/Assets/Images/editor/sidebar/content/img_right_x_01.png";
constexpr int kSizeStatKind = 25;
constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL;

// Indexed by preset id minus kFreePreset, so the order is tied to the menu ids: 701 is the first
// entry and 714 the last. A new name needs its place here and a longer loop in OnPresetMenu.
constexpr const char16_t* kPresetNames[] = {
    u"자유롭게 크기 조절",
    u"레이아웃 기본 크기",
    u"Chirpo 사진 (가로 500)",
    u"Velora 카페 사진 (가로 550)",
    u"Velora 블로그 사진 (가로 740)",
    u"가로 800 px",
    u"가로 1024 px",
    u"가로 1280 px",
    u"가로 1366 px",
    u"가로 1440 px",
    u"가로 1680 px",
    u"가로 1920 px",
    u"가로 2048 px",
    u"가로 2560 px",
};
// Indexed by ratio id minus kNoRatio: 801 is the first entry and 806, for 16:10, the last.
constexpr const char16_t* kRatioNames[] = { u"비율없음", u"1:1", u"3:2", u"4:3", u"16:9", u"16:10" };

std::u16string SizeNumber(long n)
{
    return win32::FromUtf8(std::to_string(n));
}

// Width of one frame in a strip of equally wide frames; 0 when the image isn't found. frames must
// not be 0.
int ImageWidth(const std::u16string& asset, int frames)
{
    CImage* image = XamlUi::ZipManager::GetInstance()->GetCImage(asset);
    return image ? image->GetWidth() / frames : 0;
}

} // namespace

CLayoutSizePanel::CLayoutSizePanel()
{
    SetButtonsVisible(0);
}

// Ids outside the table give an empty string. The command range in the message map is wider than
// the table, so 700 and 715 end up here without a name.
std::u16string CLayoutSizePanel::PresetName(int preset)
{
    const int i = preset - kFreePreset;
    return i >= 0 && i < int(std::size(kPresetNames)) ? kPresetNames[i] : u"";
}

std::u16string CLayoutSizePanel::RatioName(int ratio)
{
    const int i = ratio - kNoRatio;
    return i >= 0 && i < int(std::size(kRatioNames)) ? kRatioNames[i] : u"";
}

bool CLayoutSizePanel::WithinLimits(SIZE s)
{
    return s.cx >= kMinSide && s.cx <= kMaxSide && s.cy >= kMinSide && s.cy <= kMaxSide;
}

void CLayoutSizePanel::BuildControls()
{
    const RECT fromImage { 17, 10, 16, 9 };
    CreateImageButton(m_preset, fromImage, kPresetButton, std::u16string(kSizeFolder) + u"btn_right_layout_01.png", { 7, 0 });
    int y = 40;
    const std::u16string title = std::u16string(kSizeFolder) + u"img_right_sm_title_01.png";
    const int titleWidth = ImageWidth(title, 1);
    m_titleRect = { 17, y + 6, 17 + titleWidth, y + 20 };
    int x = 17 + titleWidth + 4;
    // Places buttons from left to right, with x as the running position. The width is read back
    // from the created window, so a button 60 wide at x 51 moves x to 111, and the next one with
    // gap 5 starts at 116. A button that wasn't created adds only its gap.
    auto place = [&](CImageButton& button, int id, const char16_t* name, int gap) {
        x += gap;
        CreateImageButton(button, { x, y, x - 1, y - 1 }, id, std::u16string(kSizeFolder) + name, { 8, 0 });
        RECT r {};
        if (button.m_hWnd) {
            button.GetWindowRect(&r);
            x += r.right - r.left;
        }
    };
    place(m_ratio, kRatioButton, u"btn_right_ratio_01.png", 0);
    place(m_horizontal, kHorizontal, u"btn_right_ratio_02.png", 5);
    place(m_vertical, kVertical, u"btn_right_ratio_03.png", 0);
    if (m_vertical.m_hWnd)
        m_vertical.SetToolTip(u"세로로 비율 지정", 200, 0, 0, 0);
    y += 30;
    m_width.CreateField(m_hWnd, { 17, y, 105, y + 20 }, kEditStyle, kWidthEdit, 4, Font(), u"px", u"0");
    m_height.CreateField(m_hWnd, { 125, y, 213, y + 20 }, kEditStyle, kHeightEdit, 4, Font(), u"px", u"0");
    // The panel is still hidden while it is built: these choices send nothing.
    ChoosePreset(kDefaultPreset);
    ChooseRatio(kSquare);
    // The square ratio leaves both orientation buttons disabled, yet one is set and checked here
    // so that a later pick such as 3:2 already has an orientation.
    m_property.SetHorizontal(true);
    if (m_horizontal.m_hWnd)
        m_horizontal.SetCheckState(1);
}

void CLayoutSizePanel::PaintContent(HDC dc)
{
    DrawZipImage(dc, std::u16string(kSizeFolder) + u"img_right_sm_title_01.png", m_titleRect.left, m_titleRect.top);
    if (m_width.m_hWnd) {
        // The sign follows the width edit's actual right edge, so it stays in the gap between the
        // edits if they are moved.
        const RECT r = GetChildRectInClient(m_width.m_hWnd);
        DrawZipImage(dc, kTimesImage, r.right + 2, r.top + 6);
    }
}

void CLayoutSizePanel::SetText(CImageButton& button, const std::u16string& text)
{
    if (!button.m_hWnd)
        return;
    button.SetWindowText(text.c_str());
    button.Invalidate(FALSE);
}

bool CLayoutSizePanel::CurrentSize(SIZE& size) const
{
    ILayoutReSize* resize = UIInterfaceMgr::GetInstance().GetLayoutReSize();
    if (!resize)
        return false;
    size = resize->GetLayoutSize();
    // Only a size of 0 by 0 counts as not set; one zero side alone is passed on as it is.
    if (size.cx == 0 && size.cy == 0)
        size = resize->GetDefaultLayoutSize();
    return true;
}

void CLayoutSizePanel::ShowSize(SIZE size)
{
    m_width.SetText(SizeNumber(size.cx));
    m_height.SetText(SizeNumber(size.cy));
}

// False means only that m_result is outside the limits. With the panel hidden or disabled, or no
// ILayoutReSize, nothing is sent but the answer is still true, so ChooseRatio keeps the choice.
bool CLayoutSizePanel::Apply()
{
    if (!WithinLimits(m_result))
        return false;
    ILayoutReSize* resize = UIInterfaceMgr::GetInstance().GetLayoutReSize();
    if (!m_hWnd || !IsWindowEnabled() || !IsWindowVisible() || !resize)
        return true;
    // Sends a copy, so later choices in the panel don't alter an object the receiver may still
    // hold.
    resize->ResizeLayout(std::make_shared<CResizeLayoutProperty>(m_property));
    return true;
}

void CLayoutSizePanel::ChoosePreset(int preset)
{
    SetText(m_preset, PresetName(preset));
    auto enable = [](CImageButton& b, bool on) {
        if (b.m_hWnd)
            b.EnableWindow(on ? TRUE : FALSE);
    };
    // Free sizing changes no size by itself: it locks the ratio and orientation buttons and waits
    // for typed numbers.
    if (preset == kFreePreset) {
        m_property.SetPreset(kFreePreset);
        enable(m_ratio, false);
        enable(m_horizontal, false);
        enable(m_vertical, false);
        return;
    }
    enable(m_ratio, true);
    if (preset == kDefaultPreset) {
        ILayoutReSize* resize = UIInterfaceMgr::GetInstance().GetLayoutReSize();
        // Without an edit window a 600 by 600 square stands in, so the edits and m_result still
        // get a usable size.
        const SIZE d = resize ? resize->GetDefaultLayoutSize() : SIZE { 600, 600 };
        SetText(m_ratio, RatioName(kSquare));
        ShowSize(d);
        enable(m_horizontal, false);
        enable(m_vertical, false);
        m_property.SetHorizontal(true);
        m_property.SetPresetAndSizes(kDefaultPreset, d, d, 0);
        m_property.SetRatio(1.0, d);
        m_result = d;
        Apply();
        return;
    }
    // The remaining presets are worked out from the canvas's present size, so without an edit
    // window only the label and the ratio button change.
    SIZE s {};
    if (!CurrentSize(s))
        return;
    m_property.SetPresetAndSize(preset, s);
    m_result = m_property.GetSize();
    ShowSize(m_result);
    Apply();
}

void CLayoutSizePanel::ChooseRatio(int ratio)
{
    // No ratio and 1:1 are the same across and upright, so the orientation buttons are enabled
    // only for the others, such as 3:2.
    const bool orientable = ratio != kNoRatio && ratio != kSquare;
    if (m_horizontal.m_hWnd) {
        m_horizontal.EnableWindow(orientable);
        m_vertical.EnableWindow(orientable);
    }
    SetText(m_ratio, RatioName(ratio));
    SIZE s {};
    bool worked = CurrentSize(s);
    if (worked) {
        m_property.SetRatio(CResizeLayoutProperty::GetRatioForPreset(ratio), s);
        // Under the free preset a ratio pick keeps the canvas at its present size; under the
        // others the size comes from m_property.
        if (m_property.GetPreset() == kFreePreset) {
            m_property.SetPresetAndSize(kFreePreset, s);
            m_result = s;
        } else {
            m_result = m_property.GetSize();
        }
        ShowSize(m_result);
        worked = Apply();
    }
    if (worked) {
        m_rememberedRatio = ratio;
        return;
    }
    // The pick failed, for want of an edit window or because the result broke the limits: the
    // label returns to the last ratio that worked and the edits to the canvas's real size.
    SetText(m_ratio, RatioName(m_rememberedRatio));
    if (CurrentSize(s))
        ShowSize(s);
}

void CLayoutSizePanel::ChooseOrientation(int id)
{
    if (m_horizontal.m_hWnd) {
        // The two buttons act as a pair: checking one clears the other.
        m_horizontal.SetCheckState(id == kHorizontal ? 1 : 0);
        m_vertical.SetCheckState(id == kVertical ? 1 : 0);
    }
    SIZE s {};
    if (!CurrentSize(s))
        return;
    m_property.SetHorizontal(id == kHorizontal);
    m_property.SetReference(s, id == kHorizontal ? 0 : 1);
    SendStatistic(kSizeStatKind, id == kHorizontal ? 12 : 13);
    m_result = m_property.GetSize();
    ShowSize(m_result);
    Apply();
}

// Typing means free sizing, so the label and buttons switch over before the numbers are checked.
// Unfinished input is simply left alone: on the way to 800, the values 8 and 80 are below 120 and
// send nothing. Numbers equal to m_result also stop here, so a key that changes nothing doesn't
// resize again.
void CLayoutSizePanel::ApplyTypedSize()
{
    SetText(m_preset, PresetName(kFreePreset));
    if (m_ratio.m_hWnd) {
        m_ratio.EnableWindow(FALSE);
        m_horizontal.EnableWindow(FALSE);
        m_vertical.EnableWindow(FALSE);
    }
    const SIZE typed { m_width.Number(), m_height.Number() };
    if (!WithinLimits(typed) || (typed.cx == m_result.cx && typed.cy == m_result.cy))
        return;
    // 0 stands for the width and 1 for the height. With m_result 600 by 400, typing 600 by 500
    // gives 1 and 900 by 400 gives 0; if both differ, the width wins.
    const int changedSide = typed.cx == m_result.cx ? 1 : 0;
    SIZE s {};
    if (!CurrentSize(s))
        return;
    m_property.SetPresetAndSizes(kFreePreset, s, typed, changedSide);
    m_result = m_property.GetSize();
    if (!WithinLimits(m_result)) {
        ShowSize(s);
        return;
    }
    // Only the other edit is rewritten, so the text being typed isn't disturbed.
    if (changedSide == 0)
        m_height.SetText(SizeNumber(m_result.cy));
    else
        m_width.SetText(SizeNumber(m_result.cx));
    Apply();
}

LRESULT CLayoutSizePanel::OnKeyDown(UINT, WPARAM, LPARAM, BOOL&)
{
    ApplyTypedSize();
    return 0;
}

// wParam carries the window of the reporting edit, and only that side is corrected. If the other
// side is outside the limits too, Apply still refuses to send.
LRESULT CLayoutSizePanel::OnLimit(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    HWND from = reinterpret_cast<HWND>(wParam);
    SIZE typed { m_width.Number(), m_height.Number() };
    if (WithinLimits(typed) || (from != m_width.m_hWnd && from != m_height.m_hWnd))
        return 0;
    SIZE s {};
    if (!CurrentSize(s))
        return 0;
    // Picks the closer limit: 50 is 70 from 120 and becomes 120, while 6000 is 880 from 5120 and
    // becomes 5120.
    auto nearer = [](LONG v) { return std::abs(v - kMinSide) <= std::abs(v - kMaxSide) ? kMinSide : kMaxSide; };
    const bool width = from == m_width.m_hWnd;
    if (width)
        typed.cx = nearer(typed.cx);
    else
        typed.cy = nearer(typed.cy);
    m_property.SetPresetAndSizes(kFreePreset, s, typed, width ? 0 : 1);
    ShowSize(typed);
    m_result = typed;
    Apply();
    return 0;
}

LRESULT CLayoutSizePanel::OnPresetMenu(WORD, WORD, HWND, BOOL&)
{
    SendStatistic(kSizeStatKind, 10);
    std::vector<MenuEntry> entries;
    // Each entry's id is also the command id that OnPreset handles; 714 is the last id with a
    // name.
    for (int preset = kFreePreset; preset <= 714; ++preset)
        entries.push_back({ preset, PresetName(preset) });
    TrackMenu(m_preset.m_hWnd, entries);
    return 0;
}

LRESULT CLayoutSizePanel::OnRatioMenu(WORD, WORD, HWND, BOOL&)
{
    SendStatistic(kSizeStatKind, 11);
    std::vector<MenuEntry> entries;
    // As with the presets, the ids double as commands, here for OnRatio, and 806 is the last one
    // named.
    for (int ratio = kNoRatio; ratio <= 806; ++ratio)
        entries.push_back({ ratio, RatioName(ratio) });
    TrackMenu(m_ratio.m_hWnd, entries);
    return 0;
}

LRESULT CLayoutSizePanel::OnOrientation(WORD, WORD id, HWND, BOOL&)
{
    // The message map lets only kHorizontal and kVertical through, so the id can be passed on
    // unchecked.
    ChooseOrientation(id);
    return 0;
}

LRESULT CLayoutSizePanel::OnPreset(WORD, WORD id, HWND, BOOL&)
{
    ChoosePreset(id);
    return 0;
}

LRESULT CLayoutSizePanel::OnRatio(WORD, WORD id, HWND, BOOL&)
{
    ChooseRatio(id);
    return 0;
}

} // namespace editor::tools
