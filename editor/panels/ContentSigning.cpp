/*
 * Builds the signature panel and keeps a live stamp in step with its controls. Choosing a tab sets
 * the kind and calls PlaceSigning, which adds the stamp and then sends it the whole style; later
 * changes to a control update m_record and send just that one setting. The stamp is reached
 * through PanelHub::GetSigning, which may be null, so choices are stored in the panel first and
 * reach a stamp through the next PlaceSigning. OK applies the stamp, while cancel and closing
 * bring the controls back to their defaults.
 */
#include "ContentSigning.h"

#include "PanelAssets.h"
#include "PanelFiles.h"
#include "FontSizes.h"
#include "PanelHub.h"
#include "atlimage.h"
#include "gdiplus.h"
#include "xamlui/ZipManager.h"
#include "workspace/CSurface.h"

using namespace skin;

namespace editor::panels {

namespace {

constexpr char16_t kSigningFolder[] = u"/Assets/Images/editor/sidebar/signing/";
constexpr char16_t kDefaultFace[] = u"굴림";
constexpr char16_t kStartFontSize[] = u"20";
constexpr UINT kTextFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;

// OnToggle adds the button's offset to kSignStatBold, so 42 to 45 belong to the four style buttons
// and the next free value was 46 for the search.
enum SigningStat { kSignStatOpened = 33, kSignStatText = 34, kSignStatImage = 35, kSignStatPosition = 36,
    kSignStatOk = 37, kSignStatReset = 38, kSignStatFont = 39, kSignStatSize = 40, kSignStatColour = 41,
    kSignStatBold = 42, kSignStatFind = 46 };

struct Position {
    const char16_t* name;
    const char16_t* icon;
};

// Indexed by id minus kFirstPosition, row by row from the top left: 700 is entry 0 and 708 is
// entry 8, bottom right. The order must match the ids that SetPlacement receives.
constexpr Position kPositions[] {
    { u"상단 왼쪽", u"icon_top_left.png" },
    { u"상단 가운데", u"icon_top_center.png" },
    { u"상단 오른쪽", u"icon_top_right.png" },
    { u"중앙 왼쪽", u"icon_center_left.png" },
    { u"중앙 가운데", u"icon_center_center.png" },
    { u"중앙 오른쪽", u"icon_center_right.png" },
    { u"하단 왼쪽", u"icon_btm_left.png" },
    { u"하단 가운데", u"icon_btm_center.png" },
    { u"하단 오른쪽", u"icon_btm_right.png" },
};


std::u16string Signing(const char16_t* name) { return std::u16string(kSigningFolder) + name; }

// The image signature needs a file that loads as a picture.
bool IsImageFile(const std::u16string& path)
{
    // An empty path is answered without asking GDI+ to open anything.
    if (path.empty())
        return false;
    // The constructor reports a failed load through GetLastStatus, not by an exception. The bitmap
    // may keep the file open, but only until it goes out of scope on return.
    Gdiplus::Bitmap bitmap(path.c_str());
    return bitmap.GetLastStatus() == Gdiplus::Ok && bitmap.GetWidth() > 0;
}

} // namespace

// An id outside 700 to 708 gives an empty name, so the table is never read out of bounds.
std::u16string ContentSigning::PositionName(int id)
{
    return id >= kFirstPosition && id <= kLastPosition ? kPositions[id - kFirstPosition].name : u"";
}

std::u16string ContentSigning::SizeLabel(int id) { return FontSizeLabel(id); }

// Null means either an id outside the positions or a picture that could not be had. Callers here
// only draw with the pointer and do not delete it.
CImage* ContentSigning::PositionIcon(int id)
{
    if (id < kFirstPosition || id > kLastPosition)
        return nullptr;
    CImage* icon = XamlUi::ZipManager::GetInstance()->GetCImage(Signing(kPositions[id - kFirstPosition].icon).c_str());
    return icon && !icon->IsNull() ? icon : nullptr;
}

// Size items, 600 to 615, have no position picture, so they leave here with their rectangle
// unchanged.
void ContentSigning::DrawMenuItem(HDC dc, DRAWITEMSTRUCT* item, RECT* rect)
{
    CImage* icon = PositionIcon(static_cast<int>(item->itemID));
    if (!icon)
        return;
    // Centres the picture in the row: with a row 24 high and a picture 16 high, it starts 4 below
    // the top.
    const int y = rect->top + (rect->bottom - rect->top - icon->GetHeight()) / 2;
    icon->Draw(dc, rect->left + kMenuIconLeft, y);
    // Moves the left edge to the picture's right edge, so text drawn in the rectangle afterwards
    // does not cover it. A picture 16 wide moves it by 8 + 16 = 24.
    rect->left += icon->GetWidth() + kMenuIconLeft;
}

// Only the first position answers with a width; 0 is returned for the other items.
int ContentSigning::MeasureMenuItem(HWND, MEASUREITEMSTRUCT* item)
{
    return static_cast<int>(item->itemID) == kFirstPosition ? kMenuWidth : 0;
}

// The order matters: the first tab's size fixes where the second tab and the rows below go, and
// the controls must exist before ShowControls and ShowPosition act on them.
void ContentSigning::BuildControls()
{
    CreateImageButton(m_tabs[0], { 0, 0, -1, -1 }, kTextKind, Signing(u"btn_right_signature_Tab_01.png"));
    const int tabWidth = m_tabs[0].GetStateWidth();
    CreateImageButton(m_tabs[1], { tabWidth + 1, 0, -1, -1 }, kImageKind, Signing(u"btn_right_signature_Tab_02.png"));
    // The rows hang from the tab's height. With a tab 30 high, y1 is 42, the file label sits at
    // 73, the separator at 109 and the position button at 121.
    const int y1 = m_tabs[0].GetImageHeight() + 12;

    CreateImageButton(m_font, { 17, y1, -1, -1 }, kFontButton, ContentImage(u"btn_right_font_01.png"));
    m_font.SetWindowText(kDefaultFace);
    m_font.SetTextFormat(kTextFormat);
    m_font.SetTextRightMargin(15);
    CreateImageButton(m_size, { 164, y1, -1, -1 }, kSizeButton, ContentImage(u"btn_right_fontsize_01.png"));
    m_size.SetWindowText(kStartFontSize);
    const char16_t* toggleImages[] { u"btn_right_fontoption_01.png", u"btn_right_fontoption_02.png",
        u"btn_right_fontoption_03.png", u"btn_right_fontoption_04.png" };
    const int toggleX[] { 17, 46, 75, 103 };
    // The ids run from kBold to kStrikeOut in the order of the array, which lets OnToggle turn an
    // id back into an index.
    for (size_t i = 0; i < m_toggles.size(); ++i)
        CreateImageButton(m_toggles[i], { toggleX[i], y1 + 29, -1, -1 }, kBold + static_cast<int>(i),
            ContentImage(toggleImages[i]));
    // For a child window the menu argument carries the control id, so this button's commands and
    // notifications arrive as kColourButton. The plain button is then subclassed by m_colour.
    m_colourWindow = CreateWindowExW(0, u"BUTTON", u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 157,
        y1 + 29, 55, 25, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kColourButton)), nullptr, nullptr);
    m_colour.SubclassButton(m_colourWindow);
    m_colour.SetCaptionText(u"");
    m_colour.SetBackgroundColor(kBackground);
    m_colour.SetColor(0);

    // The path field and search button share the font row's place; ShowControls keeps only one of
    // the two sets visible.
    m_path.CreateField(m_hWnd, { 17, y1, 167, y1 + 21 }, 0x56812040, 0, 260, Font(), u"", u"");
    CreateImageButton(m_search, { 175, y1, -1, -1 }, kSearch, ContentImage(u"btn_right_search_01.png"));
    m_labelY = y1 + 31;
    m_separatorY = y1 + 67;
    // With no kind chosen yet, the text controls are shown but disabled.
    ShowControls(kNoKind);

    CreateImageButton(m_positionButton, { 68, m_separatorY + 12, -1, -1 }, kPositionButton,
        Signing(u"btn_right_position_01.png"));
    ShowPosition(kDefaultPosition);
    // Stays disabled until ChooseKind enables it, as there is no stamp to place before that.
    m_positionButton.EnableWindow(FALSE);

    // Restores the path that OnDestroy wrote; it is only shown here, and no stamp is placed.
    m_imagePath = ReadSigningImagePath();
    m_path.SetText(m_imagePath);
}

// The path is saved when the window goes, whether or not a signature was applied. Clearing handled
// lets the base class also receive WM_DESTROY.
LRESULT ContentSigning::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    WriteSigningImagePath(m_imagePath);
    handled = FALSE;
    return 0;
}

// Updates the stored position and the button only. OnPosition tells the stamp itself, and
// PlaceSigning sends the position with the rest.
void ContentSigning::ShowPosition(int id)
{
    m_position = id;
    m_positionButton.SetWindowText(PositionName(id).c_str());
    m_positionButton.SetIcon(PositionIcon(id));
}

// Takes a kind or kNoKind. kNoKind shows the text set greyed out; a real kind enables both sets
// and shows its own.
void ContentSigning::ShowControls(int state)
{
    const bool enabled = state != kNoKind;
    const int shown = state == kNoKind ? kTextKind : state;
    HWND text[] { m_font.m_hWnd, m_size.m_hWnd, m_toggles[0].m_hWnd, m_toggles[1].m_hWnd, m_toggles[2].m_hWnd,
        m_toggles[3].m_hWnd, m_colourWindow };
    HWND image[] { m_path.m_hWnd, m_search.m_hWnd };
    for (HWND h : text) {
        ::EnableWindow(h, enabled);
        ::ShowWindow(h, shown == kTextKind ? SW_SHOW : SW_HIDE);
    }
    for (HWND h : image) {
        ::EnableWindow(h, enabled);
        ::ShowWindow(h, shown == kImageKind ? SW_SHOW : SW_HIDE);
    }
    // PaintContent draws the file label only while the search button is visible, so the panel must
    // be repainted after a switch.
    Invalidate(FALSE);
}

// Copies the record and fills in the path and position, which are kept in their own members and
// not in m_record.
SigningDescription ContentSigning::Description() const
{
    SigningDescription d = m_record;
    d.imagePath = m_imagePath;
    d.anchor = m_position;
    return d;
}

void ContentSigning::PlaceSigning()
{
    ISigning* signing = PanelHub::GetSigning();
    if (!signing)
        return;
    // The stamp takes its content; its style and place follow as the panel's settings, which
    // the window hands to the stamp while no figure is current.
    const SigningDescription d = Description();
    auto data = std::make_shared<SignatureData>();
    // For a text signature, or when no file has been chosen yet, no surface is loaded into the
    // data.
    if (m_kind == kImageKind && !d.imagePath.empty())
        data->image = CreateSurfaceFromFile(d.imagePath);
    signing->AddSignature(m_kind, data);
    signing->SetFontFace(d.face);
    signing->SetFontSize(d.height);
    // The record keeps a font weight while the stamp takes a flag: FW_NORMAL, 400, gives false and
    // FW_BOLD, 700, gives true.
    signing->SetBold(d.weight >= FW_BOLD);
    signing->SetUnderline(d.underline);
    signing->SetItalic(d.italic);
    signing->SetStrikeout(d.strikeOut);
    signing->SetTextColor(d.colour);
    signing->SetPlacement(d.anchor);
}

// Also runs when the current tab is clicked again; the stamp is then not cancelled, but
// PlaceSigning is still called.
void ContentSigning::ChooseKind(int kind)
{
    ISigning* signing = PanelHub::GetSigning();
    // The comparison has to come before m_kind is overwritten, or a change of kind would never
    // cancel the old stamp.
    if (kind != m_kind && signing)
        signing->CancelSignature();
    SendStatistic(kStatDecorate, kind == kTextKind ? kSignStatText : kSignStatImage);
    m_tabs[0].SetCheckState(kind == kTextKind);
    m_tabs[1].SetCheckState(kind == kImageKind);
    m_kind = kind;
    ShowControls(kind);
    m_positionButton.EnableWindow(TRUE);
    PlaceSigning();
}

LRESULT ContentSigning::OnKind(WORD, WORD id, HWND, BOOL&)
{
    // The tab ids are the kind values themselves, so no translation is needed.
    ChooseKind(id);
    return 0;
}

// The member is set before PlaceSigning, which reads the path from it.
void ContentSigning::ChooseImage(const std::u16string& path)
{
    m_imagePath = path;
    m_path.SetText(path);
    PlaceSigning();
}

LRESULT ContentSigning::OnSearch(WORD, WORD, HWND, BOOL&)
{
    SendStatistic(kStatDecorate, kSignStatFind);
    // If no path comes back, the current image and stamp stay as they are.
    if (std::optional<std::u16string> path = ChooseImageFile(m_hWnd))
        ChooseImage(*path);
    return 0;
}

// The entry ids are command ids as well, so a choice comes back through the message map to
// OnPosition.
LRESULT ContentSigning::OnPositionMenu(WORD, WORD, HWND, BOOL&)
{
    SendStatistic(kStatDecorate, kSignStatPosition);
    std::vector<MenuEntry> entries;
    for (int id = kFirstPosition; id <= kLastPosition; ++id)
        entries.push_back({ id, PositionName(id) });
    TrackMenu(m_positionButton.m_hWnd, entries);
    return 0;
}

LRESULT ContentSigning::OnFontButton(WORD, WORD, HWND, BOOL&)
{
    SendStatistic(kStatDecorate, kSignStatFont);
    // Passing this as the listener brings the chosen face back to OnFontSelected.
    OpenFontList(m_font.m_hWnd, this);
    return 0;
}

void ContentSigning::OnFontSelected(const std::u16string& face)
{
    m_font.SetWindowText(face.c_str());
    m_font.Invalidate();
    // The button shows the face as the list gave it, while the record and the stamp take the
    // result of FaceName.
    m_record.face = FaceName(face);
    if (ISigning* signing = PanelHub::GetSigning())
        signing->SetFontFace(m_record.face);
    SendStatistic(kStatDecorate, kSignStatFont);
}

LRESULT ContentSigning::OnSizeMenu(WORD, WORD, HWND, BOOL&)
{
    SendStatistic(kStatDecorate, kSignStatSize);
    std::vector<MenuEntry> entries;
    for (int id = kFirstSize; id <= kLastSize; ++id)
        entries.push_back({ id, SizeLabel(id) });
    TrackMenu(m_size.m_hWnd, entries);
    return 0;
}

// The number is read from the label, so the text shown and the height sent come from one source.
LRESULT ContentSigning::OnSize(WORD, WORD id, HWND, BOOL&)
{
    const std::u16string label = SizeLabel(id);
    m_size.SetWindowText(label.c_str());
    m_size.Invalidate();
    m_record.height = TextToInt(label);
    if (ISigning* signing = PanelHub::GetSigning())
        signing->SetFontSize(m_record.height);
    return 0;
}

// The id picks the button and the setting: 306 - 304 = 2 is italic. The state is read back from
// the button after the flip, so record and stamp follow what is shown.
LRESULT ContentSigning::OnToggle(WORD, WORD id, HWND, BOOL&)
{
    CImageButton& button = m_toggles[static_cast<size_t>(id - kBold)];
    if (button.m_hWnd)
        button.SetCheckState(button.GetCheckState() ? 0 : 1);
    const bool on = button.GetCheckState() != 0;
    ISigning* signing = PanelHub::GetSigning();
    switch (id - kBold) {
    case 0:
        m_record.weight = on ? FW_BOLD : FW_NORMAL;
        if (signing)
            signing->SetBold(on);
        break;
    case 1:
        m_record.underline = on;
        if (signing)
            signing->SetUnderline(on);
        break;
    case 2:
        m_record.italic = on;
        if (signing)
            signing->SetItalic(on);
        break;
    default:
        m_record.strikeOut = on;
        if (signing)
            signing->SetStrikeout(on);
        break;
    }
    SendStatistic(kStatDecorate, kSignStatBold + (id - kBold));
    return 0;
}

LRESULT ContentSigning::OnColourButton(WORD, WORD, HWND, BOOL&)
{
    SendStatistic(kStatDecorate, kSignStatColour);
    ::PostMessageW(m_colourWindow, WM_COLORBUTTON_OPEN, 0, reinterpret_cast<LPARAM>(m_colourWindow));
    return 0;
}

LRESULT ContentSigning::OnColourNotify(int, LPNMHDR header, BOOL& handled)
{
    // Only a confirmed choice is taken; other notifications are left unhandled so that the rest of
    // the message map can see them.
    if (header->code != CLRBN_SELENDOK) {
        handled = FALSE;
        return 0;
    }
    m_record.colour = m_colour.GetColor();
    if (ISigning* signing = PanelHub::GetSigning())
        signing->SetTextColor(m_record.colour);
    return 0;
}

LRESULT ContentSigning::OnPosition(WORD, WORD id, HWND, BOOL&)
{
    ShowPosition(id);
    if (ISigning* signing = PanelHub::GetSigning())
        signing->SetPlacement(id);
    return 0;
}

// Touches the panel only and does not cancel a stamp; OnCancel does that first. The kind and the
// image path are kept, so the path can still be saved when the window is destroyed.
void ContentSigning::ResetPanel()
{
    for (CImageButton& tab : m_tabs)
        tab.SetCheckState(0);
    m_font.SetWindowText(kDefaultFace);
    m_size.SetWindowText(kStartFontSize);
    for (CImageButton& toggle : m_toggles)
        toggle.SetCheckState(0);
    ShowPosition(kDefaultPosition);
    // Starts from a fresh record, then sets the face to match the button text above.
    m_record = SigningDescription {};
    m_record.face = kDefaultFace;
    // The colour button shows the record's colour again, as every other control does.
    m_colour.SetColor(m_record.colour);
    ShowControls(kNoKind);
    m_positionButton.EnableWindow(FALSE);
}

void ContentSigning::OnOk(bool fromButton)
{
    SendStatistic(kStatDecorate, kSignStatOk, fromButton);
    // The file may have been moved or changed since it was chosen, so it is loaded again here. If
    // that fails, nothing is applied and the stamp is not cancelled.
    if (m_kind == kImageKind && !IsImageFile(m_imagePath))
        return;
    if (ISigning* signing = PanelHub::GetSigning())
        signing->ApplySignature(m_kind, m_position);
}

void ContentSigning::OnCancel(bool fromButton)
{
    SendStatistic(kStatDecorate, kSignStatReset, fromButton);
    if (ISigning* signing = PanelHub::GetSigning())
        signing->CancelSignature();
    ResetPanel();
}

// A panel that is not editable is cancelled on opening and closing alike. Closing an editable one
// resets the controls and clears the tools, and only an opening is counted.
void ContentSigning::OnActivate(bool opened, bool byUser)
{
    if (IsEditable() == 0) {
        OnCancel(false);
        return;
    }
    if (!opened) {
        ResetPanel();
        if (IToolLayerController* tools = PanelHub::GetToolLayerController())
            tools->ClearTools();
        return;
    }
    SendStatistic(kStatDecorate, kSignStatOpened, byUser);
}

void ContentSigning::PaintContent(HDC dc)
{
    DrawBottomSeparator(dc, m_separatorY);
    DrawZipImage(dc, Signing(u"img_right_position_01.png"), 17, m_separatorY + 19);
    // The label belongs to the image controls, so the search button's visibility decides whether
    // it is drawn.
    if (m_search.m_hWnd && m_search.IsWindowVisible())
        DrawZipImage(dc, ContentImage(u"img_right_text_01.png"), 17, m_labelY);
}

} // namespace editor::panels
