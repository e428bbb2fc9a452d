/*
 * Runs the filter preview on the photo: a click on a grid tile or a move of a slider ends in
 * Preview, which turns the tile id into one call on the IImageEffectFilter that PanelHub hands
 * out. Two tables drive it, joined by tile id: kTiles gives the effect and statistic number, kRows
 * the slider for the tiles that have a level. m_selected is the shared state that decides which
 * row is shown and which labels are painted. OK and cancel first finish the preview on the filter
 * object, then ResetPanel returns the controls to an unselected state.
 */
#include "ContentEffectFilter.h"

#include "PanelAssets.h"
#include "PanelHub.h"

namespace editor::panels {

namespace {

constexpr char16_t kFilterFolder[] = u"/Assets/Images/editor/sidebar/filter/";

// The tiles' own statistic numbers fill 1 to 28, so these three sit around them and must stay
// clear of that range.
enum FilterStat { kFilterStatOpened = 0, kFilterStatOk = 29, kFilterStatReset = 30 };

// Array order is the grid order, while lookups go by id, so tiles can be rearranged without
// touching kRows. Each statistic number is the effect minus 200, for example 206 and 6.
const std::array<ContentEffectFilter::Tile, 28> kTiles { {
    { 500, u"img_filter_07_emphasis.png", u"img_right_filter_title_07.png", 206, 6 },
    { 501, u"01.png", u"01_title.png", 213, 13 },
    { 502, u"img_filter_05_warm.png", u"img_right_filter_title_05.png", 204, 4 },
    { 503, u"02.png", u"02_title.png", 214, 14 },
    { 504, u"img_filter_10_lomo.png", u"img_right_filter_title_10.png", 209, 9 },
    { 505, u"img_filter_08_zoomblur.png", u"img_right_filter_title_08.png", 207, 7 },
    { 506, u"03.png", u"03_title.png", 215, 15 },
    { 507, u"img_filter_06_blur.png", u"img_right_filter_title_06.png", 205, 5 },
    { 508, u"img_filter_02_sketch.png", u"img_right_filter_title_02.png", 201, 1 },
    { 509, u"04.png", u"04_title.png", 216, 16 },
    { 510, u"05.png", u"05_title.png", 217, 17 },
    { 511, u"06.png", u"06_title.png", 218, 18 },
    { 512, u"07.png", u"07_title.png", 219, 19 },
    { 513, u"08.png", u"08_title.png", 220, 20 },
    { 514, u"09.png", u"09_title.png", 221, 21 },
    { 515, u"10.png", u"10_title.png", 222, 22 },
    { 516, u"11.png", u"11_title.png", 223, 23 },
    { 517, u"12.png", u"12_title.png", 224, 24 },
    { 518, u"13.png", u"13_title.png", 225, 25 },
    { 519, u"14.png", u"14_title.png", 226, 26 },
    { 520, u"15.png", u"15_title.png", 227, 27 },
    { 521, u"img_filter_03_mosaic.png", u"img_right_filter_title_03.png", 202, 2 },
    { 522, u"16.png", u"16_title.png", 228, 28 },
    { 523, u"img_filter_04_film.png", u"img_right_filter_title_04.png", 203, 3 },
    { 524, u"img_filter_09_poster.png", u"img_right_filter_title_09.png", 208, 8 },
    { 525, u"img_filter_11_grayscale.png", u"img_right_filter_title_11.png", 210, 10 },
    { 526, u"img_filter_12_sepia.png", u"img_right_filter_title_12.png", 211, 11 },
    { 527, u"img_filter_14_inverse.png", u"img_right_filter_title_14.png", 212, 12 },
} };

constexpr char16_t kZero[] = u"img_right_0.png";
constexpr char16_t kOne[] = u"img_right_plus_1.png";
constexpr char16_t kHundred[] = u"img_right_plus_100_02.png";

// Index i here belongs to m_rows[i]. The plus button's id is minusId + 1, so minus ids must be at
// least two apart. The position set at creation and the one set by a reset may differ: tile 508
// starts at 90 but returns to 50.
const std::array<ContentEffectFilter::Row, ContentEffectFilter::kRowCount> kRows { {
    { 508, 600, 0, 100, 90, 50, kZero, kHundred, 15 },
    { 521, 602, 1, 20, 10, 10, kOne, u"img_right_plus_20.png", 10 },
    { 523, 606, 0, 100, 30, 25, kZero, kHundred, 15 },
    { 502, 608, 0, 100, -1, 50, kZero, kHundred, 15 },
    { 507, 610, 1, 100, 35, 35, kOne, kHundred, 15 },
    { 500, 612, 1, 100, 35, 25, kOne, kHundred, 15 },
    { 505, 614, 1, 100, 30, 10, kOne, kHundred, 15 },
    { 524, 616, 1, 100, 15, 15, kOne, kHundred, 15 },
    { 504, 618, 1, 100, 15, 15, kOne, kHundred, 15 },
    { 525, 620, 0, 100, 100, 100, kZero, kHundred, 15 },
} };

// Gives null for an id outside the table, such as the -1 that stands for no selection.
const ContentEffectFilter::Tile* FindTile(int id)
{
    for (const auto& t : kTiles)
        if (t.id == id)
            return &t;
    return nullptr;
}

} // namespace

const std::array<ContentEffectFilter::Tile, 28>& ContentEffectFilter::Tiles() { return kTiles; }
const std::array<ContentEffectFilter::Row, ContentEffectFilter::kRowCount>& ContentEffectFilter::Rows() { return kRows; }

// The index returned is valid for both kRows and m_rows. Tiles 526 and 527 and the camera presets
// have no row and give -1.
int ContentEffectFilter::RowOfTile(int tileId)
{
    for (size_t i = 0; i < kRows.size(); ++i)
        if (kRows[i].tile == tileId)
            return static_cast<int>(i);
    return -1;
}

void ContentEffectFilter::BuildControls()
{
    RECT client {};
    GetClientRect(&client);
    client.bottom = kGridBottom;
    m_grid.Create(m_hWnd, client, 3);
    for (const Tile& t : kTiles)
        m_grid.AddItem({ kItemFilter, 0, t.id, std::u16string(kFilterFolder) + t.image,
            std::u16string(kFilterFolder) + t.title, u"" });
    m_grid.SetListener(this);
    m_grid.SetGaps(6, 25);
    m_grid.SetMargins(15, 11);
    m_grid.SetAutoScrollBar(true);
    m_grid.Layout();
    AttachGridScroll(m_scroll, m_grid.m_hWnd);

    // All rows are created at the same height, one over the other. Each slider and its two buttons
    // are registered under their tile id, so ShowMappedControl can switch them as a group.
    for (size_t i = 0; i < kRows.size(); ++i) {
        const Row& r = kRows[i];
        SliderRow& row = m_rows[i];
        CreateSliderRow(row, kRowY, r.minusId, r.minusId + 1, SliderStyle::Plain);
        row.slider.SetListener(m_hWnd);
        row.slider.SetRange(r.minimum, r.maximum);
        // A negative value means no position is set here, as for tile 502.
        if (r.initial >= 0)
            row.slider.SetPos(r.initial);
        // Kept because PaintContent aligns the end labels to the slider's left and right edges.
        row.rect = GetChildRectInClient(row.slider.m_hWnd);
        CreateRatioBalloon(row.balloon, row.slider, { 37, 26 }, false);
        AddControlMapEntry(r.tile, row.slider.m_hWnd);
        AddControlMapEntry(r.tile, row.minus.m_hWnd);
        AddControlMapEntry(r.tile, row.plus.m_hWnd);
    }
    ShowMappedControl(m_selected);
}

void ContentEffectFilter::PaintContent(HDC dc)
{
    if (const int row = RowOfTile(m_selected); row >= 0) {
        const Row& r = kRows[static_cast<size_t>(row)];
        const RECT& s = m_rows[static_cast<size_t>(row)].rect;
        DrawZipImage(dc, ContentImage(r.left), s.left, 389);
        DrawZipImage(dc, ContentImage(r.right), s.right - r.rightInset, 389);
    }
    DrawBottomSeparator(dc, kGridBottom);
}

// The effect number, not the tile id, selects the call. Numbers without a case of their own, 213
// to 228, are passed on as the preset: tile 501 has effect 213 and ends in
// PreviewCameraPreset(213). Sepia, invert and the presets ignore the level.
void ContentEffectFilter::Preview(IImageEffectFilter& filter, int tileId, int level)
{
    const Tile* tile = FindTile(tileId);
    if (!tile)
        return;
    switch (tile->effect) {
    case 201: filter.PreviewPencilSketch(level); break;
    case 202: filter.PreviewMosaic(level); break;
    case 203: filter.PreviewNoise(level); break;
    case 204: filter.PreviewWarm(level); break;
    case 205: filter.PreviewSoftFocus(level); break;
    case 206: filter.PreviewEmphasis(level); break;
    case 207: filter.PreviewZoomBlur(level); break;
    case 208: filter.PreviewPoster(level); break;
    case 209: filter.PreviewLomo(level); break;
    case 210: filter.PreviewGreyScale(level); break;
    case 211: filter.PreviewSepia(); break;
    case 212: filter.PreviewInvert(); break;
    default: filter.PreviewCameraPreset(tile->effect); break;
    }
}

void ContentEffectFilter::OnImageSelected(ImageItem& item)
{
    // Must be set before the repaint, since PaintContent reads it to choose the labels. The row
    // switches even when there is no filter object to preview with.
    m_selected = item.Info().id;
    ShowMappedControl(m_selected);
    Invalidate(FALSE);
    IImageEffectFilter* filter = PanelHub::GetImageEffectFilter();
    if (!filter)
        return;
    const int row = RowOfTile(m_selected);
    // The level is wherever the tile's slider stands now, so a level set earlier comes back with
    // its tile until a reset. A tile without a row passes 0.
    Preview(*filter, m_selected, row >= 0 ? m_rows[static_cast<size_t>(row)].slider.GetPos() : 0);
    if (const Tile* tile = FindTile(m_selected))
        SendStatistic(kStatEffect, tile->stat);
}

// The row is found by window handle and the tile taken from that row, not from m_selected.
void ContentEffectFilter::OnSlider(UINT, int position, HWND slider)
{
    IImageEffectFilter* filter = PanelHub::GetImageEffectFilter();
    if (!filter)
        return;
    for (size_t i = 0; i < kRows.size(); ++i)
        if (m_rows[i].slider.m_hWnd == slider) {
            Preview(*filter, kRows[i].tile, position);
            return;
        }
}

// Id 603 is 602 + 1, so it moves the second row up by one. The message map's range also covers 604
// and 605, which match no row and fall through without effect.
LRESULT ContentEffectFilter::OnStep(WORD, WORD id, HWND, BOOL&)
{
    for (size_t i = 0; i < kRows.size(); ++i) {
        const int minus = kRows[i].minusId;
        if (id != minus && id != minus + 1)
            continue;
        StepAsRelease(m_rows[i], id == minus ? -1 : 1);
        break;
    }
    return 0;
}

// Touches the controls only and leaves the filter object alone, so callers that need the preview
// applied or cancelled do that first.
void ContentEffectFilter::ResetPanel()
{
    for (size_t i = 0; i < kRows.size(); ++i)
        m_rows[i].slider.SetPos(kRows[i].reset);
    m_grid.SelectIndex(-1);
    if (m_grid.m_hWnd) {
        m_grid.Invalidate(FALSE);
        m_grid.UpdateWindow();
    }
    m_selected = -1;
    ShowMappedControl(m_selected);
    Invalidate(FALSE);
    UpdateWindow();
}

// Without a filter object nothing is reset or counted.
void ContentEffectFilter::OnOk(bool fromButton)
{
    IImageEffectFilter* filter = PanelHub::GetImageEffectFilter();
    if (!filter)
        return;
    filter->ApplyFilter();
    ResetPanel();
    SendStatistic(kStatEffect, kFilterStatOk, fromButton);
}

void ContentEffectFilter::OnCancel(bool fromButton)
{
    IImageEffectFilter* filter = PanelHub::GetImageEffectFilter();
    if (!filter)
        return;
    filter->CancelFilter();
    ResetPanel();
    SendStatistic(kStatEffect, kFilterStatReset, fromButton);
}

void ContentEffectFilter::OnActivate(bool opened, bool byUser)
{
    if (!IsEditable())
        return;
    SendStatistic(kStatEffect, kFilterStatOpened, opened && byUser);
    // Runs on opening and on closing alike, so a pending preview is cancelled at either switch;
    // false marks it as not coming from the button.
    OnCancel(false);
}

void ContentEffectFilter::OnImageLoaded(const ImageFileInfo&)
{
    if (IsLive())
        ResetPanel();
}

void ContentEffectFilter::ResetWhenShown()
{
    // The window handle is tested first because IsWindowVisible needs an existing window. Undo and
    // redo both come through here.
    if (m_hWnd && IsWindowVisible() && IsEditable() != 0)
        ResetPanel();
}

} // namespace editor::panels
