/*
 * Turns a size typed in pixels, picked from a preset, or given as a percentage or a target file
 * size into a resize call on the photo. Presets, sliders, step buttons and keys only change the
 * fields, and nothing is resized until OnOk reads the ones that belong to m_mode. The last written
 * field texts are remembered so that OnKeyDown can tell which side was edited and derive the other
 * from it. The file-size mode works from the record OnImageLoaded keeps, and that record counts
 * only while the same photo is shown. Afterwards the fields are refilled, ready for the next
 * change.
 */
#include "ContentCompoSize.h"

#include "PanelAssets.h"
#include "PanelHub.h"

#include <algorithm>
#include <cmath>

using namespace skin;

namespace editor::panels {

namespace {

constexpr DWORD kSizeFieldStyle
    = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOVSCROLL;
constexpr DWORD kPercentFieldStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_NUMBER | ES_AUTOVSCROLL;
constexpr char16_t kFreeLabel[] = u"자유롭게 크기 조절";

// Codes sent with kStatComposition; switching to the file-size mode has none.
enum SizeStat { kSizeStatSizeMode = 0, kSizeStatMenu = 1, kSizeStatRatio = 2, kSizeStatPercentMode = 3, kSizeStatKey = 5, kSizeStatOk = 9,
    kSizeStatReset = 10, kSizeStatOpened = 11 };

enum class PresetKind { LongSide, Width };
// L of 0 is the photo's own size (free) and −1 the desktop's longer side.
struct SizePreset {
    int id;
    const char16_t* label;
    PresetKind kind;
    int side;
};

constexpr int kOwnSize = 0;
constexpr int kDesktop = -1;
// Splits the menu between the presets that fix the longer side and those that fix the width.
constexpr int kSeparatorAfter = 611;
constexpr int kLastPreset = 616;

// The values follow ValueGroup's member order: ids, range, the three snap values, balloon, digit
// limit, suffix, start. The limit must hold the maximum, so 3 digits for 200 here and 5 for 99999
// below.
constexpr ContentCompoSize::ValueGroup kPercentGroup { ContentCompoSize::kPercentMinus, ContentCompoSize::kPercentPlus,
    ContentCompoSize::kPercentMin, ContentCompoSize::kPercentMax, 40, 60, 50, { 37, 26 }, false, 3, u"%", 100 };
constexpr ContentCompoSize::ValueGroup kFileSizeGroup { ContentCompoSize::kFileSizeMinus, ContentCompoSize::kFileSizePlus,
    ContentCompoSize::kFileSizeMin, ContentCompoSize::kFileSizeMax, 45000, 55000, 50000, { 43, 26 }, true,
    ContentCompoSize::kFileSizeLimit, u"KB", ContentCompoSize::kFileSizeMin };
constexpr char16_t kUnknownFileSize[] = u"이 사진은 파일 크기를 알 수 없어 파일 크기로 조절할 수 없습니다.";
constexpr int64_t kKilobyte = 1024;

constexpr SizePreset kSizePresets[] {
    { 602, kFreeLabel, PresetKind::LongSide, kOwnSize },
    { 603, u"긴축을 내 PC 바탕화면 크기로 조절", PresetKind::LongSide, kDesktop },
    { 604, u"긴축을 800px로 조절", PresetKind::LongSide, 800 },
    { 605, u"긴축을 1024px로 조절", PresetKind::LongSide, 1024 },
    { 606, u"긴축을 1280px로 조절", PresetKind::LongSide, 1280 },
    { 607, u"긴축을 1366px로 조절", PresetKind::LongSide, 1366 },
    { 608, u"긴축을 1440px로 조절", PresetKind::LongSide, 1440 },
    { 609, u"긴축을 1680px로 조절", PresetKind::LongSide, 1680 },
    { 610, u"긴축을 1920px로 조절", PresetKind::LongSide, 1920 },
    { 611, u"긴축을 2048px로 조절", PresetKind::LongSide, 2048 },
    { 612, u"Chirpo 사진 (가로 500)", PresetKind::Width, 500 },
    { 613, u"Velora 카페 사진 (가로 550)", PresetKind::Width, 550 },
    { 614, u"Velora 블로그 사진 (가로 740)", PresetKind::Width, 740 },
    { 615, u"가로 1024", PresetKind::Width, 1024 },
    { 616, u"가로 1280", PresetKind::Width, 1280 },
};

// An id not in the table gets the first entry. The command range 601 to 617 is one wider than the
// table at each end, so this can happen, and the free preset must stay first.
const SizePreset& FindPreset(int id)
{
    for (const SizePreset& p : kSizePresets)
        if (p.id == id)
            return p;
    return kSizePresets[0];
}

} // namespace

// These metrics describe the primary monitor only, so a 1920 × 1080 desktop gives 1920 even when a
// larger second screen is attached.
int ContentCompoSize::ScreenLongSide() { return std::max(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)); }

// KeepAspect's last argument says which side leads: false derives the height from the width, true
// the width from the height. OnKeyDown relies on the same meaning.
ContentCompoSize::Preset ContentCompoSize::GetPresetLabel(int id, IImageResize* resize, int screenLongSide)
{
    if (!resize)
        return { {}, { 0, 0 } };
    const SizePreset& p = FindPreset(id);
    const SIZE image = resize->GetImageSize();
    // The free preset proposes the photo's own size, whichever side is the longer.
    if (p.side == kOwnSize)
        return { p.label, image };
    const int side = p.side == kDesktop ? screenLongSide : p.side;
    if (p.kind == PresetKind::Width)
        return { p.label, resize->KeepAspect(side, 0, false) };
    // In a portrait or square photo the height is the longer side, so it leads. With the 800
    // preset a 3000 × 4000 photo is asked for a height of 800, a 4000 × 3000 one for a width of
    // 800.
    if (image.cx <= image.cy)
        return { p.label, resize->KeepAspect(side, side, true) };
    return { p.label, resize->KeepAspect(side, side, false) };
}

// Scales the file's bytes by the ratio of canvas pixels to file pixels. A 4000 × 3000 file of
// 2,048,000 bytes on a 2000 × 1500 canvas keeps a quarter of the pixels, so 512,000 bytes, which
// is 500 KB.
std::optional<int> ContentCompoSize::EstimatedKB(SIZE canvas, const PhotoFile& file)
{
    // Keeps zero out of the divisor, and negative sides from turning into huge unsigned numbers in
    // the casts below.
    if (file.bytes == 0 || file.sides.cx <= 0 || file.sides.cy <= 0 || canvas.cx <= 0 || canvas.cy <= 0)
        return std::nullopt;
    // Exact: bytes × canvas pixels can pass 64 bits for a large photo.
    using Wide = unsigned __int128;
    // At most 64 + 31 + 31 bits, so the product cannot overflow 128.
    const Wide bytes = Wide(file.bytes) * uint64_t(canvas.cx) * uint64_t(canvas.cy);
    const Wide perKB = Wide(kKilobyte) * uint64_t(file.sides.cx) * uint64_t(file.sides.cy);
    // Adding perKB − 1 before the division rounds up, so one byte over a whole KB counts as
    // another KB and the result is at least 1.
    const Wide kb = (bytes + perKB - 1) / perKB;
    // Capped before the narrowing, as a tiny file record against a huge canvas can pass the range
    // of int.
    return kb > Wide(INT32_MAX) ? INT32_MAX : int(kb);
}

// With a 4000 × 3000 canvas and file of 2,048,000 bytes (2000 KB) and a target of 500, the target
// allows 3,000,000 of the 12,000,000 pixels. The scale is the root of 0.25, which is 0.5, and the
// result 2000 × 1500.
std::optional<SIZE> ContentCompoSize::SizeForFileSize(SIZE canvas, const PhotoFile& file, int targetKB)
{
    const std::optional<int> now = EstimatedKB(canvas, file);
    if (!now || targetKB <= 0)
        return std::nullopt;
    if (*now <= targetKB)
        return canvas;
    // The file's bytes per pixel hold at the new size, so the pixel count scales with the target.
    const double pixels = double(targetKB) * kKilobyte * double(file.sides.cx) * double(file.sides.cy) / double(file.bytes);
    // The scale applies to both sides, so the pixel ratio has to go through a square root.
    const double scale = std::sqrt(pixels / (double(canvas.cx) * double(canvas.cy)));
    // Rounding down keeps the pixel count from passing the target. The minimum matters for thin
    // canvases: 10000 × 1 at scale 0.5 becomes 5000 × 1, not 5000 × 0.
    const auto side = [scale](LONG length) { return std::max<LONG>(1, LONG(std::floor(length * scale))); };
    return SIZE { side(canvas.cx), side(canvas.cy) };
}

// Controls are created before they are entered in the control map, because the map takes their
// window handles. Each mode id is the key under which its controls are shown.
void ContentCompoSize::BuildControls()
{
    CreateImageButton(m_sizeMode, { 17, 10, 82, 51 }, kSizeMode, ContentImage(u"btn_right_resize_01.png"));
    CreateImageButton(m_percentMode, { 82, 10, 147, 51 }, kPercentMode, ContentImage(u"btn_right_resize_02.png"));
    CreateImageButton(m_fileSizeMode, { 147, 10, 211, 51 }, kFileSizeMode, ContentImage(u"btn_right_resize_03.png"));
    // Enabled once a photo whose file size is known is loaded.
    m_fileSizeMode.EnableWindow(FALSE);

    CreateImageButton(m_presetButton, { 17, 61, -1, -1 }, kPresetButton, ContentImage(u"btn_right_resize_dropdown_01.png"));
    m_presetButton.SetWindowText(kFreeLabel);
    m_preset = kFreePreset;
    m_width.CreateField(m_hWnd, { 17, 90, 102, 110 }, kSizeFieldStyle, 0, 4, Font(), u"px", u"");
    m_height.CreateField(m_hWnd, { 128, 90, 213, 110 }, kSizeFieldStyle, 0, 4, Font(), u"px", u"");
    AddControlMapEntry(kSizeMode, m_presetButton.m_hWnd);
    AddControlMapEntry(kSizeMode, m_width.m_hWnd);
    AddControlMapEntry(kSizeMode, m_height.m_hWnd);

    BuildValueGroup(kPercentMode, m_percentRow, m_percent, kPercentGroup);
    BuildValueGroup(kFileSizeMode, m_fileSizeRow, m_fileSize, kFileSizeGroup);

    // Comes last, since it shows the controls mapped to the mode and they must be registered by
    // then.
    SetMode(kSizeMode, false);
    HideCancelButton(false);
}

// Builds one slider row with its field from a ValueGroup, so the percent and file-size modes
// differ only in their constants.
void ContentCompoSize::BuildValueGroup(int key, SliderRow& row, PostFixEdit& field, const ValueGroup& group)
{
    // The row from x 17 to 160 with the field after it, both under the mode's key.
    static constexpr RECT kRow { 17, 64, 160, 79 };
    CreateSlider(row, kRow, group.minusId, group.plusId, SliderStyle::Plain);
    SetupSlider(row, group.minimum, group.maximum, group.minimum);
    row.slider.AddTick(group.snapFrom, group.snapTo, group.snapValue);
    AddControlMapEntry(key, row.slider.m_hWnd);
    AddControlMapEntry(key, row.minus.m_hWnd);
    AddControlMapEntry(key, row.plus.m_hWnd);
    CreateRatioBalloon(row.balloon, row.slider, group.balloon, group.wideBalloon);
    field.CreateField(m_hWnd, { kRow.right + 5, 61, 213, 81 }, kPercentFieldStyle, 0, group.limit, Font(), group.suffix,
        IntText(group.start));
    // The same start as the field's text, so slider and field agree before the first change.
    row.slider.SetPos(group.start);
    AddControlMapEntry(key, field.m_hWnd);
}

// Makes one mode current: its button checked, its controls shown, its pictures painted. A
// statistic goes out only when fromButton is set, so switches made by the panel itself are not
// counted.
void ContentCompoSize::SetMode(int id, bool fromButton)
{
    m_mode = id;
    for (CImageButton* b : { &m_sizeMode, &m_percentMode, &m_fileSizeMode })
        if (b->m_hWnd)
            b->SetCheckState(b->GetCommandId() == id ? 1 : 0);
    ShowMappedControl(id);
    Invalidate(FALSE);
    // Outside the size mode the rectangle is empty and contains no point, so a click where the
    // check box would be cannot toggle the ratio.
    m_ratioCheck = id == kSizeMode ? kRatioCheck : RECT {};
    if (fromButton && id == kSizeMode)
        SendStatistic(kStatComposition, kSizeStatSizeMode);
    else if (fromButton && id == kPercentMode)
        SendStatistic(kStatComposition, kSizeStatPercentMode);
}

// The remembered texts are updated along with the fields. Without that, OnKeyDown would take a
// size written by the panel for one typed by the user and recalculate the other side.
void ContentCompoSize::WriteSizeFields(SIZE size)
{
    m_lastWidth = IntText(size.cx);
    m_width.SetText(m_lastWidth);
    m_lastHeight = IntText(size.cy);
    m_height.SetText(m_lastHeight);
}

void ContentCompoSize::SetSizeFields(int, int width, int height, int, int)
{
    WriteSizeFields({ width, height });
    if (!m_hWnd || !IsWindowVisible() || IsEditable() == 1) {
        m_keepRatio = true;
        SetFreePreset();
    }
}

void ContentCompoSize::SetFreePreset()
{
    m_preset = kFreePreset;
    // The preset itself is reset even before the button exists; only the label needs the window.
    if (!m_presetButton.m_hWnd)
        return;
    m_presetButton.SetWindowText(kFreeLabel);
    m_presetButton.Invalidate();
}

// The percentage goes back to 100, the value OnOk treats as no change, so a second OK does not
// scale the photo again.
void ContentCompoSize::ShowSize(int width, int height)
{
    WriteSizeFields({ width, height });
    SetFreePreset();
    m_percentRow.slider.SetPos(100);
    m_percent.SetText(u"100");
}

// Only proposes a size: the fields are filled and the id is kept for OnOk to pass on. Without the
// resize interface the proposal is 0 × 0, which OnOk refuses.
void ContentCompoSize::SelectPreset(int id)
{
    const Preset preset = GetPresetLabel(id, PanelHub::GetImageResize(), ScreenLongSide());
    m_preset = id;
    m_width.EnableWindow(TRUE);
    m_height.EnableWindow(TRUE);
    WriteSizeFields(preset.size);
    m_keepRatio = true;
    InvalidateRect(&m_ratioCheck, FALSE);
    m_presetButton.SetWindowText(preset.label.c_str());
    m_presetButton.Invalidate();
}

void ContentCompoSize::PaintContent(HDC dc)
{
    if (m_mode == kSizeMode) {
        DrawZipImage(dc, ContentImage(u"img_right_x_01.png"), 110, 92);
        DrawZipImage(dc, ContentImage(m_keepRatio ? u"btn_ratio_check_on_01.png" : u"btn_ratio_check_off_01.png"),
            m_ratioCheck.left, m_ratioCheck.top);
    } else if (m_mode == kPercentMode) {
        // The range pictures hang from the row's own rectangle, so they move with the slider.
        const RECT& s = m_percentRow.rect;
        DrawZipImage(dc, ContentImage(u"img_right_percent_10.png"), s.left, s.bottom + 2);
        DrawZipImage(dc, ContentImage(u"img_right_percent_200.png"), s.right - 25, s.bottom + 2);
    } else if (m_mode == kFileSizeMode) {
        const RECT& s = m_fileSizeRow.rect;
        DrawZipImage(dc, ContentImage(u"img_right_kb_10.png"), s.left, s.bottom + 2);
        DrawZipImage(dc, ContentImage(u"img_right_kb_99999.png"), s.right - 42, s.bottom + 2);
    }
}

LRESULT ContentCompoSize::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    if (PtInRect(&m_ratioCheck, p)) {
        SendStatistic(kStatComposition, kSizeStatRatio);
        m_keepRatio = !m_keepRatio;
        // Switching the ratio on adjusts the side that was not edited last: m_lastEdited of 1
        // means the height was typed and leads. Switching it off leaves both numbers alone.
        if (IImageResize* resize = PanelHub::GetImageResize(); resize && m_keepRatio)
            WriteSizeFields(resize->KeepAspect(m_width.Number(), m_height.Number(), m_lastEdited == 1));
        InvalidateRect(&m_ratioCheck, FALSE);
    }
    OkButton().SetFocus();
    return 0;
}

// Finds the edited side by comparing each field with its remembered text, the width first. With
// the ratio kept on a 4:3 photo, a width of 800 should bring the height to 600.
LRESULT ContentCompoSize::OnKeyDown(UINT, WPARAM key, LPARAM, BOOL&)
{
    if (IImageResize* resize = PanelHub::GetImageResize()) {
        const int w = m_width.Number(), h = m_height.Number();
        if (m_width.Text() != m_lastWidth) {
            if (m_keepRatio)
                m_height.SetText(IntText(resize->KeepAspect(w, h, false).cy));
            // Both texts are stored after the other field was rewritten, so that rewrite is not
            // seen as an edit at the next key.
            m_lastWidth = m_width.Text();
            m_lastHeight = m_height.Text();
            m_lastEdited = 0;
        } else if (m_height.Text() != m_lastHeight && m_keepRatio) {
            m_width.SetText(IntText(resize->KeepAspect(w, h, true).cx));
            m_lastWidth = m_width.Text();
            m_lastHeight = m_height.Text();
            m_lastEdited = 1;
        } else if (key == VK_RETURN) {
            // Return brings a typed percentage into range whatever the mode, but the file size
            // only in its own mode.
            CommitPercent();
            if (m_mode == kFileSizeMode)
                CommitFileSize();
        }
        // A size changed by hand no longer stands for the chosen preset.
        SetFreePreset();
        SendStatistic(kStatComposition, kSizeStatKey);
    }
    if (key == VK_RETURN)
        OkButton().SetFocus();
    return 0;
}

// Typing 5 as a percentage gives 10 and 500 gives 200. The text is rewritten only when the value
// changed, and callers must use the returned number, not the one typed.
int ContentCompoSize::CommitField(PostFixEdit& field, SliderRow& row, int minimum, int maximum)
{
    const int typed = field.Number();
    const int value = std::clamp(typed, minimum, maximum);
    if (value != typed)
        field.SetText(IntText(value));
    // A start of −1 removes the selection, so the next digit does not replace the whole number.
    field.SendMessage(EM_SETSEL, static_cast<WPARAM>(-1), -1);
    field.SendMessage(EM_SCROLLCARET);
    row.slider.SetPos(value);
    return value;
}

int ContentCompoSize::CommitPercent() { return CommitField(m_percent, m_percentRow, kPercentMin, kPercentMax); }

int ContentCompoSize::CommitFileSize() { return CommitField(m_fileSize, m_fileSizeRow, kFileSizeMin, kFileSizeMax); }

// The pointer leads into this panel's own record, whose contents change with the next loaded
// photo, so use it at once and don't keep it.
const ContentCompoSize::PhotoFile* ContentCompoSize::ShownPhotoFile() const
{
    // The record is of the photo last loaded; another shown since (a collage, say) has none.
    IImageEditWindow* window = PanelHub::GetImageEditWindow();
    if (!window || m_photoFile.path.empty() || window->GetPhotoPath() != m_photoFile.path)
        return nullptr;
    return &m_photoFile;
}

void ContentCompoSize::ShowFileSize()
{
    IImageResize* resize = PanelHub::GetImageResize();
    const PhotoFile* file = ShownPhotoFile();
    if (!resize || !file)
        return;
    // Measured on the current canvas but with the loaded file's bytes, so the number follows each
    // resize. An estimate of 3 KB is shown as 10, the lowest the slider allows; an unknown one
    // leaves the old number.
    if (const std::optional<int> kb = EstimatedKB(resize->GetImageSize(), *file)) {
        const int shown = std::clamp(*kb, kFileSizeMin, kFileSizeMax);
        m_fileSize.SetText(IntText(shown));
        m_fileSizeRow.slider.SetPos(shown);
    }
}

void ContentCompoSize::ResizeToFileSize(IImageResize* resize)
{
    // Done before the interface is checked, so the field is brought into range even when nothing
    // can be resized.
    const int kb = CommitFileSize();
    if (!resize)
        return;
    const PhotoFile* file = ShownPhotoFile();
    const SIZE now = resize->GetImageSize();
    // A missing record and an unknown estimate both end as no size, and so in the same message.
    const std::optional<SIZE> size = file ? SizeForFileSize(now, *file, kb) : std::nullopt;
    if (!size) {
        ShowPanelMessageBox(m_messageBox, m_hWnd, kUnknownFileSize, u"", MB_OK | MB_ICONWARNING);
        return;
    }
    // An unchanged size means the estimate already fits the target, so no resize is requested.
    if (size->cx != now.cx || size->cy != now.cy)
        resize->ResizeTo(*size, kFreePreset);
}

void ContentCompoSize::OnSlider(UINT message, int position, HWND slider)
{
    // Only the field follows the slider here; the photo waits for OnOk.
    if (message != WM_SKINSLIDER_CHANGING)
        return;
    if (slider == m_percentRow.slider.m_hWnd)
        m_percent.SetText(IntText(position));
    else if (slider == m_fileSizeRow.slider.m_hWnd)
        m_fileSize.SetText(IntText(position));
}

LRESULT ContentCompoSize::OnMode(WORD, WORD id, HWND control, BOOL&)
{
    // A command that does not come from a control carries a null handle, so it switches the mode
    // without being counted.
    SetMode(id, control != nullptr);
    return 0;
}

LRESULT ContentCompoSize::OnPresetMenu(WORD, WORD, HWND, BOOL&)
{
    SendStatistic(kStatComposition, kSizeStatMenu);
    IImageResize* resize = PanelHub::GetImageResize();
    const int screen = ScreenLongSide();
    std::vector<MenuEntry> entries;
    // Relies on the preset ids having no gaps. A missing id would fall back in FindPreset and list
    // the free label again.
    for (int id = kFreePreset; id <= kLastPreset; ++id) {
        entries.push_back({ id, GetPresetLabel(id, resize, screen).label });
        if (id == kSeparatorAfter)
            entries.push_back({ 0, {} });
    }
    TrackMenu(m_presetButton.m_hWnd, entries);
    return 0;
}

LRESULT ContentCompoSize::OnPreset(WORD, WORD id, HWND, BOOL&)
{
    SelectPreset(id);
    return 0;
}

LRESULT ContentCompoSize::OnStep(WORD, WORD id, HWND, BOOL&)
{
    // The handler covers ids 700 to 703, so what is not a percent button is a file-size one. A
    // click moves the percentage by 1 and the file size by 1000 KB.
    if (id == kPercentMinus || id == kPercentPlus)
        m_percent.SetText(IntText(StepRow(m_percentRow, id == kPercentMinus ? -1 : 1)));
    else
        m_fileSize.SetText(IntText(StepRow(m_fileSizeRow, id == kFileSizeMinus ? -kFileSizeStep : kFileSizeStep)));
    return 0;
}

// Applies the current mode's value, then refills the fields. The preset has to be handed over
// before ShowSize, which sets it back to free.
void ContentCompoSize::OnOk(bool fromButton)
{
    const int w = m_width.Number(), h = m_height.Number();
    IImageResize* resize = PanelHub::GetImageResize();
    if (m_mode == kSizeMode) {
        // A size with no pixels on a side is no size: nothing is resized.
        const SIZE now = resize ? resize->GetImageSize() : SIZE {};
        if (resize && w > 0 && h > 0 && (w != now.cx || h != now.cy))
            resize->ResizeTo({ w, h }, m_preset);
    } else if (m_mode == kPercentMode) {
        const int percent = CommitPercent();
        if (resize && percent != 100)
            resize->ResizeByPercent(percent);
    } else if (m_mode == kFileSizeMode) {
        ResizeToFileSize(resize);
    }
    OkButton().SetFocus();
    if (m_mode == kFileSizeMode && resize) {
        // The fields show the size the target gave, and the group what it now takes.
        const SIZE now = resize->GetImageSize();
        ShowSize(now.cx, now.cy);
        ShowFileSize();
    } else {
        ShowSize(w, h);
    }
    SendStatistic(kStatComposition, kSizeStatOk, fromButton);
}

// Undoes no resize: it drops what was typed and reloads the fields from the photo's current size.
// OnActivate and ShowPhotoSize use it for that refresh.
void ContentCompoSize::OnCancel(bool fromButton)
{
    IImageResize* resize = PanelHub::GetImageResize();
    const SIZE size = resize ? resize->GetImageSize() : SIZE {};
    ShowSize(size.cx, size.cy);
    ShowFileSize();
    SendStatistic(kStatComposition, kSizeStatReset, fromButton);
}

// Runs on closing as well as opening, so values left unconfirmed don't survive either; only
// opening fits the photo to the window.
void ContentCompoSize::OnActivate(bool opened, bool byUser)
{
    if (!IsEditable())
        return;
    if (opened) {
        if (IImageEditWindow* window = PanelHub::GetImageEditWindow())
            window->ZoomFitWindow();
        SendStatistic(kStatComposition, kSizeStatOpened, byUser);
    }
    OnCancel(false);
}

void ContentCompoSize::OnImageLoaded(const ImageFileInfo& info)
{
    // Kept whether or not the panel shows: the estimate needs the file as it was loaded.
    m_photoFile = { info.path, info.fileSize, { info.width, info.height } };
    if (m_fileSizeMode.m_hWnd) {
        // The photo's own sides serve as the canvas, so this asks only whether bytes and sides are
        // all known.
        const bool known = EstimatedKB(m_photoFile.sides, m_photoFile).has_value();
        m_fileSizeMode.EnableWindow(known ? TRUE : FALSE);
        // The file-size mode cannot stay current once its button is disabled.
        if (!known && m_mode == kFileSizeMode)
            SetMode(kSizeMode, false);
    }
    if (!IsLive())
        return;
    ShowSize(info.width, info.height);
    ShowFileSize();
    if (!m_keepRatio) {
        m_keepRatio = true;
        InvalidateRect(&m_ratioCheck, FALSE);
    }
}

// Undo, redo and restoring the original can change the canvas under the fields. The file record
// stays, as it describes the file and not the canvas.
void ContentCompoSize::ShowPhotoSize()
{
    if (IsLive())
        OnCancel(false);
}

} // namespace editor::panels
