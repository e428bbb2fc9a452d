/*
 * Offers a grid of figures and the text and shape settings they are drawn with. Every setting goes
 * first into m_text or m_shape, the defaults for the next figure, and then to the figure on the
 * canvas if SelectedFigure finds the figure tool current. Picking a picture in the grid adds a
 * figure with copies of both property sets. Menu choices, colour notifications and slider messages
 * thus end in the same pair of steps, and OK or cancel acts on the figure through PanelHub.
 */
#include "ContentTextAndShape.h"

#include "PanelAssets.h"
#include "FontSizes.h"
#include "PanelHub.h"
#include "PostFixEdit.h"

#include <algorithm>

using namespace skin;

namespace editor::panels {

namespace {

constexpr char16_t kFigureFolder[] = u"/Assets/Images/editor/sidebar/figure/";
constexpr char16_t kShownFace[] = u"굴림";
constexpr char16_t kShownSize[] = u"20";
// The transparency slider counts in half percents, so 200 stands for 100 percent.
constexpr int kTransparencyMax = 200;

// OnToggle adds an offset of 0 to 3 to kFigStatBold, which uses 24 to 27; the line colour follows
// at 28.
enum FigureStat { kFigStatOpened = 18, kFigStatSelect = 19, kFigStatFont = 21, kFigStatSize = 22,
    kFigStatTextColour = 23, kFigStatBold = 24, kFigStatLineColour = 28, kFigStatWidth = 29, kFigStatFillColour = 30,
    kFigStatOk = 31, kFigStatReset = 32 };

// Runs parallel to kWidthLabels: both are indexed by id minus kFirstWidth and must keep the same
// length and order.
constexpr float kWidths[] { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f };
constexpr const char16_t* kWidthLabels[] { u"1pt", u"2pt", u"3pt", u"4pt", u"5pt", u"6pt", u"7pt", u"8pt", u"9pt" };

std::u16string Figure(const char16_t* name) { return std::u16string(kFigureFolder) + name; }

// Right for 0 to 99 only, as each digit is made by a single addition: 7 gives "07" and 10 gives
// "10".
std::u16string TwoDigits(int n)
{
    return std::u16string { static_cast<char16_t>(u'0' + n / 10), static_cast<char16_t>(u'0' + n % 10) };
}

} // namespace

ImageItemInfo ContentTextAndShape::FigureInfo(int index)
{
    // Kinds 8 and 9 show each other's pictures.
    const int number = index == 8 ? 10 : index == 9 ? 9 : index + 1;
    // The picture number is mostly the index plus one, so index 0 uses img_right_figure_01.png,
    // while index 8 uses 10 and index 9 uses 09. The index itself stays the item's id and becomes
    // the figure's kind.
    return { kItemFigure, 0, index, kFigureFolder + (u"img_right_figure_" + TwoDigits(number) + u".png"), u"", u"" };
}

std::u16string ContentTextAndShape::SizeLabel(int id) { return FontSizeLabel(id); }

// Ids outside the nine widths give an empty label.
std::u16string ContentTextAndShape::WidthLabel(int id)
{
    return id >= kFirstWidth && id < kFirstWidth + 9 ? kWidthLabels[id - kFirstWidth] : u"";
}

// The bar is as many pixels thick as its place in the menu: kFirstWidth + 3 gives 4. Ids outside
// the range draw nothing, which keeps the size menu free of bars.
void ContentTextAndShape::DrawWidthBar(HDC dc, int id, const RECT& item, int top)
{
    if (id < kFirstWidth || id > kFirstWidth + 9)
        return;
    const int thickness = id - kFirstWidth + 1;
    const RECT line { item.left + kMenuLineLeft, top, item.right - kMenuLineRight, top + thickness };
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(dc, &line, black);
    // The brush is a GDI object created for each call and would leak if it were not deleted.
    DeleteObject(black);
}

// Centres the bar in its row: a row 20 high with a bar of 4 puts it 8 below the top. The thickness
// has no meaning for other ids, but DrawWidthBar rejects those.
void ContentTextAndShape::DrawMenuItem(HDC dc, DRAWITEMSTRUCT* item, RECT* rect)
{
    const int id = static_cast<int>(item->itemID);
    const int thickness = id - kFirstWidth + 1;
    DrawWidthBar(dc, id, *rect, rect->top + (rect->bottom - rect->top - thickness) / 2);
}

// The first width item alone asks for the menu's width; 0 is returned for the others.
int ContentTextAndShape::MeasureMenuItem(HWND, MEASUREITEMSTRUCT* item)
{
    return static_cast<int>(item->itemID) == kFirstWidth ? kMenuWidth : 0;
}

// Gives 0 for an id outside the table, in step with the empty text from WidthLabel.
float ContentTextAndShape::WidthOf(int id) { return id >= kFirstWidth && id < kFirstWidth + 9 ? kWidths[id - kFirstWidth] : 0.0f; }

// Any id other than the text or line colour gives the fill button, so OnNotify checks the id
// before it calls this.
CColorButton& ContentTextAndShape::ColourButton(int id)
{
    return (id == kTextColour ? m_textColour : id == kLineColour ? m_lineColour : m_fillColour).Button();
}

// Positions are fixed numbers that PaintContent's titles and separators are matched to, so a row
// that moves here must move there too.
void ContentTextAndShape::BuildControls()
{
    m_grid.Create(m_hWnd, { 0, 10, 230, 89 }, 8);
    for (int i = 0; i < kFigures; ++i)
        m_grid.AddItem(FigureInfo(i));
    // Picks in the grid are reported to OnImageSelected.
    m_grid.SetListener(this);
    m_grid.SetMargins(7, 0);
    m_grid.SetGaps(2, 2);
    m_grid.Layout();

    CreateImageButton(m_font, { 17, 132, -1, -1 }, kFontButton, ContentImage(u"btn_right_font_01.png"));
    m_font.SetWindowText(kShownFace);
    m_font.SetTextFormat(DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    m_font.SetTextRightMargin(15);
    CreateImageButton(m_size, { 164, 132, -1, -1 }, kSizeButton, ContentImage(u"btn_right_fontsize_01.png"));
    m_size.SetWindowText(kShownSize);
    const int toggleX[] { 17, 46, 75, 103 };
    const char16_t* toggleImages[] { u"btn_right_fontoption_01.png", u"btn_right_fontoption_02.png",
        u"btn_right_fontoption_03.png", u"btn_right_fontoption_04.png" };
    // Ids rise from kBold with the array index, which OnToggle relies on.
    for (size_t i = 0; i < m_toggles.size(); ++i)
        CreateImageButton(m_toggles[i], { toggleX[i], 161, -1, -1 }, kBold + static_cast<int>(i),
            ContentImage(toggleImages[i]));
    m_textColour.Create(m_hWnd, { 157, 161, 212, 186 }, kTextColour, 0, u"", kBackground);
    m_lineColour.Create(m_hWnd, { 54, 225, 109, 250 }, kLineColour, 0, u"윤곽선 없음", kBackground);
    CreateImageButton(m_width, { 146, 225, -1, -1 }, kWidthButton, Figure(u"btn_right_figure_line_01.png"));
    m_fillColour.Create(m_hWnd, { 54, 252, 109, 277 }, kFillColour, 0xFFFFFF, u"채우기 없음", kBackground);
    CreateSlider(m_transparency, { 54, 287, 200, 302 }, kMinus, kPlus, SliderStyle::Plain);
    SetupSlider(m_transparency, 0, kTransparencyMax, 0);
    m_transparency.slider.AddTick(40, 60, 50);
    m_transparency.balloon.SetFormat(1);
    CreateRatioBalloon(m_transparency.balloon, m_transparency.slider, { 37, 26 }, false);
}

// The separator at 99 lies below the grid, which ends at 89, and the one at 195 lies between the
// text rows and the shape rows.
void ContentTextAndShape::PaintContent(HDC dc)
{
    DrawBottomSeparator(dc, 99);
    DrawZipImage(dc, Figure(u"img_right_text_title_sm_01.png"), 17, 113);
    DrawBottomSeparator(dc, 195);
    DrawZipImage(dc, Figure(u"img_tight_figure_title_sm_01.png"), 17, 209);
    DrawZipImage(dc, Figure(u"img_right_figure_option_01.png"), 17, 233);
    DrawZipImage(dc, Figure(u"img_right_figure_option_04.png"), 119, 233);
    DrawZipImage(dc, Figure(u"img_right_figure_option_02.png"), 17, 260);
    DrawZipImage(dc, Figure(u"img_right_figure_option_03.png"), 17, 287);
}

// Null when there is no figure interface or its tool is not current. Callers then change only the
// stored defaults.
IFigure* ContentTextAndShape::SelectedFigure()
{
    IFigure* figure = PanelHub::GetFigure();
    return figure && figure->IsFigureToolCurrent() ? figure : nullptr;
}

// Uses the hub directly and not SelectedFigure, because a figure can be added when none is current
// yet.
void ContentTextAndShape::OnImageSelected(ImageItem& item)
{
    SendStatistic(kStatDecorate, kFigStatSelect);
    // New property objects are made from the panel's settings, so later changes to m_text and
    // m_shape do not alter this figure by themselves; the setters have to be called as well.
    if (IFigure* figure = PanelHub::GetFigure())
        figure->AddFigure({ item.Info().id, std::make_shared<TextProperty>(m_text), std::make_shared<ShapeProperty>(m_shape) });
}

LRESULT ContentTextAndShape::OnFontButton(WORD, WORD, HWND, BOOL&)
{
    SendStatistic(kStatDecorate, kFigStatFont);
    OpenFontList(m_font.m_hWnd, this);
    return 0;
}

void ContentTextAndShape::OnFontSelected(const std::u16string& face)
{
    m_font.SetWindowText(face.c_str());
    m_font.Invalidate();
    // The button keeps the name from the list, while the property and the figure get what FaceName
    // returns.
    const std::u16string kept = FaceName(face);
    m_text.SetFaceName(kept.c_str());
    if (IFigure* figure = SelectedFigure())
        figure->SetFontFace(kept);
}

LRESULT ContentTextAndShape::OnSizeMenu(WORD, WORD, HWND, BOOL&)
{
    SendStatistic(kStatDecorate, kFigStatSize);
    std::vector<MenuEntry> entries;
    for (int id = kFirstSize; id <= kLastSize; ++id)
        entries.push_back({ id, SizeLabel(id) });
    TrackMenu(m_size.m_hWnd, entries);
    return 0;
}

// A choice arrives later as a command with the entry's id and is handled in OnWidth.
LRESULT ContentTextAndShape::OnWidthMenu(WORD, WORD, HWND, BOOL&)
{
    SendStatistic(kStatDecorate, kFigStatWidth);
    std::vector<MenuEntry> entries;
    for (int id = kFirstWidth; id <= kLastWidth; ++id)
        entries.push_back({ id, WidthLabel(id) });
    TrackMenu(m_width.m_hWnd, entries);
    return 0;
}

LRESULT ContentTextAndShape::OnSize(WORD, WORD id, HWND, BOOL&)
{
    const std::u16string label = SizeLabel(id);
    m_size.SetWindowText(label.c_str());
    m_size.Invalidate();
    // The size is parsed from the label just shown, so the two cannot differ.
    const int size = TextToInt(label);
    m_text.SetHeight(size);
    if (IFigure* figure = SelectedFigure())
        figure->SetFontSize(size);
    return 0;
}

LRESULT ContentTextAndShape::OnWidth(WORD, WORD id, HWND, BOOL&)
{
    m_shape.SetLineWidth(WidthOf(id));
    if (IFigure* figure = SelectedFigure())
        figure->SetLineWidth(WidthOf(id));
    return 0;
}

// Flips the button, reads its state back and stores it even when no figure is selected. For
// example, kBold + 1 switches underline and sends statistic 25.
LRESULT ContentTextAndShape::OnToggle(WORD, WORD id, HWND, BOOL&)
{
    CImageButton& button = m_toggles[static_cast<size_t>(id - kBold)];
    if (button.m_hWnd)
        button.SetCheckState(button.GetCheckState() ? 0 : 1);
    const bool on = button.GetCheckState() != 0;
    IFigure* figure = SelectedFigure();
    switch (id - kBold) {
    case 0:
        m_text.SetBold(on);
        if (figure)
            figure->SetBold(on);
        break;
    case 1:
        m_text.SetUnderline(on);
        if (figure)
            figure->SetUnderline(on);
        break;
    case 2:
        m_text.SetItalic(on);
        if (figure)
            figure->SetItalic(on);
        break;
    default:
        m_text.SetStrikeOut(on);
        if (figure)
            figure->SetStrikeout(on);
        break;
    }
    SendStatistic(kStatDecorate, kFigStatBold + (id - kBold));
    return 0;
}

LRESULT ContentTextAndShape::OnColourButton(WORD, WORD id, HWND, BOOL&)
{
    SendStatistic(kStatDecorate,
        id == kTextColour ? kFigStatTextColour : id == kLineColour ? kFigStatLineColour : kFigStatFillColour);
    HWND button = ColourButton(id).m_hWnd;
    ::PostMessageW(button, WM_COLORBUTTON_OPEN, 0, reinterpret_cast<LPARAM>(button));
    return 0;
}

LRESULT ContentTextAndShape::OnNotify(UINT, WPARAM, LPARAM lParam, BOOL& handled)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    const int id = static_cast<int>(header->idFrom);
    // Everything but a confirmed choice from one of the three colour buttons is passed on
    // unhandled, so that others can still receive it.
    if (header->code != CLRBN_SELENDOK || (id != kTextColour && id != kLineColour && id != kFillColour)) {
        handled = FALSE;
        return 0;
    }
    const COLORREF colour = ColourButton(id).GetColor();
    // kNoColour stands for "none": it switches the outline or the fill off. The text colour has no
    // such switch and takes the value as it is.
    const bool on = colour != kNoColour;
    IFigure* figure = SelectedFigure();
    if (id == kTextColour) {
        m_text.SetColor(colour);
        if (figure)
            figure->SetTextColor(colour);
    } else if (id == kLineColour) {
        m_shape.SetLineEnabled(on);
        m_shape.SetLineColor(colour);
        if (figure) {
            figure->SetOutlineOn(on);
            figure->SetOutlineColor(colour);
        }
    } else {
        m_shape.SetFillEnabled(on);
        m_shape.SetFillColor(colour);
        if (figure) {
            figure->SetFillOn(on);
            figure->SetFillColor(colour);
        }
    }
    return 0;
}

void ContentTextAndShape::OnSlider(UINT, int position, HWND)
{
    // Clamps first and then halves, so 150 gives 75, 151 also gives 75, and anything above 200
    // gives 100. The clamp keeps the cast to unsigned below from seeing a negative number.
    const int percent = std::clamp(position, 0, kTransparencyMax) / 2;
    m_shape.SetTransparency(static_cast<unsigned>(percent));
    if (IFigure* figure = SelectedFigure())
        figure->SetOpacity(percent);
}

// The step may lead past either end of the range; OnSlider clamps the value it is given.
LRESULT ContentTextAndShape::OnStep(WORD, WORD id, HWND, BOOL&)
{
    const int value = m_transparency.slider.GetPos() + (id == kMinus ? -kTransparencyStep : kTransparencyStep);
    // Sent as if the slider had moved, so the change is applied before the thumb is set. The new
    // value travels in the message because the slider still holds the old one.
    SendMessage(WM_SKINSLIDER_CHANGED, static_cast<WPARAM>(value), reinterpret_cast<LPARAM>(m_transparency.slider.m_hWnd));
    m_transparency.slider.SetPos(value);
    m_transparency.slider.ShowBalloon(2000);
    return 0;
}

void ContentTextAndShape::OnOk(bool fromButton)
{
    SendStatistic(kStatDecorate, kFigStatOk, fromButton);
    // OK and cancel go to the hub's figure whether or not its tool is current, unlike the setting
    // handlers.
    if (IFigure* figure = PanelHub::GetFigure())
        figure->ApplyFigure();
}

void ContentTextAndShape::OnCancel(bool fromButton)
{
    SendStatistic(kStatDecorate, kFigStatReset, fromButton);
    if (IFigure* figure = PanelHub::GetFigure())
        figure->CancelFigure();
}

// A panel that is not editable cancels the figure on opening and closing alike. Closing an
// editable one clears the tools but keeps the chosen settings for the next figure.
void ContentTextAndShape::OnActivate(bool opened, bool byUser)
{
    if (IsEditable() == 0) {
        if (IFigure* figure = PanelHub::GetFigure())
            figure->CancelFigure();
        return;
    }
    if (!opened) {
        if (IToolLayerController* tools = PanelHub::GetToolLayerController())
            tools->ClearTools();
        return;
    }
    SendStatistic(kStatDecorate, kFigStatOpened, byUser);
}

} // namespace editor::panels
