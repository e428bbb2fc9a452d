/*
 * Drives cropping from the side panel through the interfaces that PanelHub hands out. A number
 * typed in a field goes to the workspace one side at a time, while sizes coming back through
 * ShowCropSize are written into the fields with m_updating set, so that they do not return as new
 * input. Opening, cancelling, applying and loading a photo go through Reset, which puts the preset
 * back to free and the fields to 0. The hub's pointers are fetched and tested for null at each use
 * rather than kept.
 */
#include "ContentCompoCut.h"

#include "PanelHub.h"

#include <cstdio>

namespace editor::panels {

namespace {

constexpr DWORD kFieldStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_NUMBER | ES_AUTOVSCROLL;
constexpr int kFieldLimit = 4;
constexpr char16_t kRatioImage[] = u"/Assets/Images/editor/sidebar/content/btn_right_resize_dropdown_02.png";
constexpr char16_t kTimesImage[] = u"/Assets/Images/editor/sidebar/content/img_right_x_01.png";

// Sent under kStatComposition, the kind the rotate panel also uses with 13 and 17 to 25, so the
// two sets of indexes must not overlap.
enum CutStat { kCutStatOpened = 12, kCutStatMenu = 14, kCutStatOk = 15, kCutStatReset = 16 };

struct RatioPreset {
    int id;
    const char16_t* format; // null: `word` is the whole label
    int a, b;
    const char16_t* word;
};

// OnRatioMenu walks the ids 602 to 610 and looks each one up here, so an id missing from the table
// would give a menu entry with an empty label.
constexpr RatioPreset kRatioPresets[] {
    { 602, nullptr, 0, 0, u"자유롭게 자르기" },
    { 603, nullptr, 0, 0, u"원본 비율" },
    { 604, u"%d : %d %s", 1, 1, u"정사각형" },
    { 605, u"%d : %d %s", 2, 3, u"iPhone" },
    { 606, u"%d : %d %s (800*600)", 4, 3, u"표준화면" },
    { 607, u"%d : %d %s (1280*1024)", 5, 4, u"바탕화면" },
    { 608, u"%d : %d %s (1440*900)", 8, 5, u"바탕화면" },
    { 609, u"%d : %d %s", 16, 9, u"HDTV" },
    { 610, u"%d : %d %s", 16, 10, u"와이드 스크린 모니터" },
};

// The three fields of a label format in order: two numbers, then the word.
std::u16string FormatLabel(const RatioPreset& p)
{
    // Fields are chosen by position, not by letter: preset 606 puts in 4, then 3, then the word,
    // and copies the rest, which makes "4 : 3 표준화면 (800*600)".
    std::u16string out;
    int field = 0;
    for (const char16_t* f = p.format; *f; ++f) {
        if (f[0] == u'%' && (f[1] == u'd' || f[1] == u's')) {
            out += field == 0 ? IntText(p.a) : field == 1 ? IntText(p.b) : std::u16string(p.word);
            ++field;
            // Moves onto the format letter; the loop's own increment then passes it, so it is not
            // copied as text.
            ++f;
        } else {
            out += *f;
        }
    }
    return out;
}

} // namespace

std::u16string ContentCompoCut::PresetLabel(int id)
{
    for (const RatioPreset& p : kRatioPresets)
        if (p.id == id)
            return p.format ? FormatLabel(p) : std::u16string(p.word);
    return {};
}

void ContentCompoCut::BuildControls()
{
    CreateImageButton(m_ratio, { 17, 10, -1, -1 }, kRatioButton, kRatioImage);
    m_ratio.SetOffset(25, 0);
    m_width.CreateField(m_hWnd, { 17, 40, 102, 60 }, kFieldStyle, kWidthField, kFieldLimit, Font(), u"px", u"0");
    m_height.CreateField(m_hWnd, { 128, 40, 213, 60 }, kFieldStyle, kHeightField, kFieldLimit, Font(), u"px", u"0");
    m_lastWidth = m_lastHeight = u"0";
    SetRatioPreset(kFreePreset);
    if (IsEditable())
        if (IWorkspaceToCutUiInterface* controller = PanelHub::GetWorkspaceToCutUi()) {
            // Registered last, when both fields have windows for the sizes that ShowCropSize
            // writes.
            controller->SetTarget(this);
            m_registeredCutUi = true;
        }
}

LRESULT ContentCompoCut::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // The controller must not keep telling a panel that is gone.
    if (m_registeredCutUi)
        if (IWorkspaceToCutUiInterface* controller = PanelHub::GetWorkspaceToCutUi())
            controller->SetTarget(nullptr);
    m_registeredCutUi = false;
    // Leaving the message unhandled lets the chained base map run its own WM_DESTROY handler too.
    handled = FALSE;
    return 0;
}

std::u16string ContentCompoCut::RatioText() const
{
    return m_ratio.m_hWnd ? m_ratio.Text() : std::u16string();
}

void ContentCompoCut::SetRatioPreset(int id)
{
    const std::u16string label = PresetLabel(id);
    // Ratio and label change together: without the workspace interface neither is touched, so the
    // button does not name a ratio that was not passed on.
    if (ICutUiToWorkspaceInterface* cut = PanelHub::GetCutUiToWorkspace()) {
        cut->SetCropRatio(id);
        m_ratio.SetWindowText(label.c_str());
        m_ratio.Invalidate();
    }
}

// Callers pass 100 after a crop and 70 on opening, cancelling or loading a photo. The free ratio
// goes out before the percentage.
void ContentCompoCut::Reset(int percent)
{
    SetRatioPreset(kFreePreset);
    // Setting an edit control's text raises EN_CHANGE before the call returns; the flag keeps
    // OnFieldChange from sending the 0 on as a typed size.
    m_updating = 1;
    m_width.SetText(u"0");
    m_height.SetText(u"0");
    m_updating = 0;
    m_lastWidth = m_lastHeight = u"0";
    if (ICutUiToWorkspaceInterface* cut = PanelHub::GetCutUiToWorkspace())
        cut->SetCropPercent(percent);
}

void ContentCompoCut::ShowImageSize(int width, int height)
{
    SetRatioPreset(kFreePreset);
    m_lastWidth = IntText(width);
    m_lastHeight = IntText(height);
    m_updating = 1;
    m_width.SetText(m_lastWidth);
    m_height.SetText(m_lastHeight);
    m_updating = 0;
    if (ICutUiToWorkspaceInterface* cut = PanelHub::GetCutUiToWorkspace())
        cut->SetCropPercent(70);
}

void ContentCompoCut::SetField(PostFixEdit& field, std::u16string& last, int value, bool caretToEnd)
{
    const std::u16string text = IntText(value);
    // Equal text is left alone, so the caret stays put when the number just typed comes back. With
    // "120" in the field, 120 changes nothing, while 121 replaces it and puts the caret at the
    // end.
    if (field.Text() == text)
        return;
    field.SetText(text);
    if (caretToEnd)
        field.SendMessage(EM_SETSEL, text.size(), text.size());
    last = text;
}

void ContentCompoCut::ShowCropSize(int width, int height)
{
    m_updating = 1;
    SetField(m_width, m_lastWidth, width, true);
    SetField(m_height, m_lastHeight, height, true);
    // The size goes back to the workspace before the flag drops, so field changes raised during
    // this call are still ignored.
    if (ICutUiToWorkspaceInterface* cut = PanelHub::GetCutUiToWorkspace())
        cut->SetCropSize(width, height);
    m_updating = 0;
}

LRESULT ContentCompoCut::OnFieldChange(WORD, WORD id, HWND, BOOL&)
{
    if (m_updating)
        return 0;
    ICutUiToWorkspaceInterface* cut = PanelHub::GetCutUiToWorkspace();
    if (!cut)
        return 0;
    // Only the edited side is sent; this handler does not touch the other field.
    if (id == kWidthField)
        cut->SetCropWidth(m_width.Number());
    else
        cut->SetCropHeight(m_height.Number());
    return 0;
}

void ContentCompoCut::PaintContent(HDC dc) { DrawZipImage(dc, kTimesImage, 110, 42); }

LRESULT ContentCompoCut::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&)
{
    OkButton().SetFocus();
    return 0;
}

LRESULT ContentCompoCut::OnKeyDown(UINT, WPARAM key, LPARAM, BOOL&)
{
    if (key == VK_RETURN)
        OkButton().SetFocus();
    return 0;
}

LRESULT ContentCompoCut::OnRatioMenu(WORD, WORD, HWND, BOOL&)
{
    SendStatistic(kStatComposition, kCutStatMenu);
    std::vector<MenuEntry> entries;
    for (int id = 602; id <= 610; ++id)
        entries.push_back({ id, PresetLabel(id) });
    // The chosen id comes back as WM_COMMAND inside the range 601 to 611 and so reaches OnPreset.
    TrackMenu(m_ratio.m_hWnd, entries);
    return 0;
}

LRESULT ContentCompoCut::OnPreset(WORD, WORD id, HWND, BOOL&)
{
    SetRatioPreset(id);
    return 0;
}

void ContentCompoCut::OnOk(bool fromButton)
{
    ICutUiToWorkspaceInterface* cut = PanelHub::GetCutUiToWorkspace();
    if (!cut)
        return;
    // The crop must be applied before Reset, which sends a new ratio and percentage to the same
    // interface.
    cut->ApplyCrop();
    Reset(100);
    SendStatistic(kStatComposition, kCutStatOk, fromButton);
}

void ContentCompoCut::OnCancel(bool fromButton)
{
    // The controller is only tested here, not used: without one, cancel leaves the view, the
    // fields and the frame as they are.
    if (!PanelHub::GetToolLayerController())
        return;
    if (IImageEditWindow* window = PanelHub::GetImageEditWindow())
        window->ZoomFitWindow();
    Reset(70);
    SendStatistic(kStatComposition, kCutStatReset, fromButton);
}

void ContentCompoCut::OnActivate(bool opened, bool byUser)
{
    IToolLayerController* tools = PanelHub::GetToolLayerController();
    if (!IsEditable() || !tools)
        return;
    // Closing returns before Reset, so no new ratio or percentage is sent for a panel that is
    // going away.
    if (!opened) {
        tools->ClearTools();
        return;
    }
    if (IImageEditWindow* window = PanelHub::GetImageEditWindow())
        window->ZoomFitWindow();
    Reset(70);
    SendStatistic(kStatComposition, kCutStatOpened, byUser);
}

void ContentCompoCut::OnImageChanging()
{
    // Only the window is required, not IsLive, so a hidden panel clears the tools as well, while
    // OnImageLoaded resets only a live one.
    if (m_hWnd)
        if (IToolLayerController* tools = PanelHub::GetToolLayerController())
            tools->ClearTools();
}

void ContentCompoCut::OnImageLoaded(const ImageFileInfo&)
{
    if (IsLive())
        Reset(70);
}

void ContentCompoCut::ShowPhotoSize()
{
    if (!IsLive())
        return;
    IImageResize* resize = PanelHub::GetImageResize();
    // Without a resize interface the size is 0 by 0, and both fields show 0.
    const SIZE size = resize ? resize->GetImageSize() : SIZE {};
    ShowImageSize(size.cx, size.cy);
}

} // namespace editor::panels
