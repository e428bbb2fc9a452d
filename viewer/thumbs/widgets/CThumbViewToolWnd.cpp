/*
 * Builds, lays out and paints a button strip, and turns the list's selection into the text shown
 * on it. CThumbViewToolWndEvent writes into the window's ToolWndDescription and invalidates the
 * window; painting then composes two strings from that description, measures them and places them.
 * RecalcLayout has to run before painting, because it computes m_groupLeft, the right limit of the
 * text area. Clicks leave through OnCommand, either posted as WM_COMMAND to the notify window or
 * passed to one of two menu callbacks.
 */
#include "thumbs/widgets/CThumbViewToolWnd.h"

#include "suitelists/ThumbCellServices.h"
#include "thumbs/widgets/StripControls.h"

#include "core/app/UiTextTable.h"
#include "atlimage.h"
#include "common/text/AppText.h"
#include "content/archive/CZPZipFolder.h"
#include "content/folders/CZPFolder.h"
#include "fileapi.h"
#include "menu/CSkinMenu.h"
#include "xamlui/ZipManager.h"

#include <algorithm>

namespace viewer {

using namespace common;

using namespace skin;

using namespace content;

using namespace suitelists;

namespace {

constexpr LPCWSTR kImageBase = u"/Assets/Images/Main/";
constexpr UINT kTextFormat = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE;
constexpr int kTextTop = 9;
constexpr int kButtonTop = 5;
constexpr int kTooltipWidth = 500;

struct ButtonRow {
    UINT id;
    LPCWSTR image;
    LPCWSTR tooltip;
    // True when the tooltip is looked up in UiTextTable, false when it is the literal text to
    // show.
    bool tooltipIsKey;
};

// OnCreate picks rows by position: row 0 before the slider, rows 1 to 4 after it, the rest after
// the menu is attached. kInfoPane has to stay within the first five, since its check state is set
// right after them.
constexpr ButtonRow kRows[] = {
    { CThumbViewToolWnd::kZoomOut, u"Button/img_btm_resize_01.png", u"FULLSCREENWND_TOOLTIP_ZOOMOUT", true },
    { CThumbViewToolWnd::kZoomIn, u"Button/img_btm_resize_02.png", u"FULLSCREENWND_TOOLTIP_ZOOMIN", true },
    { CThumbViewToolWnd::kRotateLeft, u"Button/btn_Btm_rotate_01.png", u"왼쪽으로 90도 회전", false },
    { CThumbViewToolWnd::kRotateRight, u"Button/btn_Btm_rotate_02.png", u"오른쪽으로 90도 회전", false },
    { CThumbViewToolWnd::kInfoPane, u"Button/btn_Btm_info_02.png", u"FULLTOOLBAR_TOOLTIP_INFOVIEW", true },
    { CThumbViewToolWnd::kBackToList, u"Button/btn_Btm_small_01.png", u"FULLTOOLBAR_TOOLTIP_BASELIST", true },
    { CThumbViewToolWnd::kSlideShow, u"Button/btn_Btm_slide_02.png", u"FULLTOOLBAR_TOOLTIP_SLIDESHOW", true },
    { CThumbViewToolWnd::kBatch, u"Button/btn_Btm_all_01.png", u"크기, 이름, 포맷을 일괄변환하기", false },
    { CThumbViewToolWnd::kBasket, u"Button/btn_Btm_photo_01.png", u"사진 바구니에 담기", false },
    { CThumbViewToolWnd::kDelete, u"Button/btn_Btm_delete_01.png", u"사진 삭제", false },
    { CThumbViewToolWnd::kEdit, u"Button/bnt_btm_edit_02.png", u"편집하기", false },
    { CThumbViewToolWnd::kLayout, u"Button/btn_btm_layout_small.png", u"레이아웃", false },
};

// Click statistics per id: (area, entry) in full-list mode and in normal mode.
struct Statistic {
    UINT id;
    int fullArea, fullEntry;
    int normalArea, normalEntry;
};
constexpr Statistic kStatistics[] = {
    { CThumbViewToolWnd::kRotateLeft, 4, 2, 4, 2 },
    { CThumbViewToolWnd::kRotateRight, 4, 3, 4, 3 },
    { CThumbViewToolWnd::kInfoPane, 4, 4, 4, 4 },
    { CThumbViewToolWnd::kBatch, 4, 5, 1, 14 },
    { CThumbViewToolWnd::kDelete, 4, 6, 1, 15 },
    { CThumbViewToolWnd::kBasket, 4, 7, 1, 16 },
    { CThumbViewToolWnd::kEdit, 4, 8, -1, -1 },
    { CThumbViewToolWnd::kLayout, 25, 26, -1, -1 },
};

// Widening char by char is enough because std::to_string yields only ASCII digits and a minus sign
// here.
std::u16string Number(long long value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// A function-local static is constructed on first use, so a test can be installed from any other
// initialiser whatever the order of static construction.
std::function<bool(const std::u16string&)>& CloudTest()
{
    static std::function<bool(const std::u16string&)> test;
    return test;
}

int Width(const RECT& r)
{
    return r.right - r.left;
}

// Adds a backslash only when the parent path does not already end in a separator: "C:\a" and
// "b.jpg" give "C:\a\b.jpg", and "C:\" gives "C:\b.jpg". A null name counts as empty, and an empty
// parent yields the name alone.
std::u16string FullPathOf(IZPContentBase* content)
{
    std::u16string path = content->GetParentPath();
    const std::u16string name = content->GetName() ? content->GetName() : u"";
    if (path.empty())
        return name;
    if (path.back() != u'\\' && path.back() != u'/')
        path += u'\\';
    return path + name;
}

} // namespace

void SetCloudCacheFolderTest(std::function<bool(const std::u16string& path)> test)
{
    CloudTest() = std::move(test);
}

bool IsInCloudCacheFolder(const std::u16string& path)
{
    // The first check is needed because calling an empty std::function throws.
    return CloudTest() && CloudTest()(path);
}

// Probes the folder by starting a real enumeration, so the answer reflects the file system at the
// time of the call rather than what the folder object has loaded. It touches the disk each time.
DWORD FolderReadError(CZPFolder* folder)
{
    // 0 here means "no error to report", which also covers null, folders of another kind and
    // folders without a path.
    if (!folder || folder->GetKind() != kKindFolder || !folder->GetPath() || !*folder->GetPath())
        return 0;
    std::u16string pattern = folder->GetPath();
    if (pattern.back() != u'/' && pattern.back() != u'\\')
        pattern += u'/';
    pattern += u'*';
    WIN32_FIND_DATAW found {};
    const HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        FindClose(find);
        return 0;
    }
    const DWORD error = GetLastError();
    // Finding no entry is not a failure: the root of an empty drive has not even "." and reports
    // ERROR_FILE_NOT_FOUND.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES ? 0 : error;
}

bool IsFolderUnreadable(CZPFolder* folder)
{
    return FolderReadError(folder) != 0;
}

// The first line is the fixed text, the second the reason. Codes without their own wording are
// shown as a number, so 21 ends the message in "21"; 0 gives an empty string.
std::u16string UnreadableFolderMessage(DWORD error)
{
    std::u16string why;
    switch (error) {
    case 0: return {};
    case ERROR_ACCESS_DENIED: why = u"이 폴더를 열 권한이 없습니다."; break;
    case ERROR_PATH_NOT_FOUND: why = u"폴더가 없어졌습니다."; break;
    default: why = u"오류 코드 " + Number(static_cast<long long>(error)); break;
    }
    return std::u16string(kUnreadableFolderText) + u"\n" + why;
}

// For one photo "a.jpg" of 800 by 600 at 24 bits, the first text is the name with its size in
// brackets and the second is "800 x 600 x 24b". For five selected photos the first is the count
// and the second their total size.
ToolWndTexts ComposeToolWndTexts(const ToolWndDescription& d)
{
    ToolWndTexts texts;
    if (d.unreadable) {
        texts.first = d.name;
        texts.second = kUnreadableFolderText;
        return texts;
    }
    const std::u16string size = FormatFileSizeText(d.bytes, 1);
    // For a folder itemCount counts its children, so a folder with five entries is shown as a
    // count and one with none or one by its name.
    if (d.itemCount > 1)
        texts.first = Number(d.itemCount) + u" 개의 항목";
    else if (d.onCloudDrive)
        texts.first = d.name;
    else
        texts.first = d.name + u" (" + size + u")";
    if (d.onCloudDrive)
        return texts;
    // A photo whose header was not read yet has no dimensions to tell: its size instead.
    if (d.itemCount != 1 || d.kind == 3 || d.width <= 0)
        texts.second = u"용량 " + size;
    else if (d.bitsPerPixel <= 0)
        // A depth not known (an archive photo only measured from its thumbnail) is not "0b".
        texts.second = Number(d.width) + u" x " + Number(d.height);
    else
        texts.second = Number(d.width) + u" x " + Number(d.height) + u" x " + Number(d.bitsPerPixel) + u"b";
    return texts;
}

// Lays the texts out from x = 0, then shifts both or squeezes them. With widths 100 and 60, a
// separator of 2 and groupLeft 400, they span 0 to 178 and move right by 200 - 89 = 111: first 111
// to 211, separator 219, second 229 to 289. With groupLeft 150 they are 28 too wide: second
// becomes 90 to 150, first is cut to 0 to 72, separator 80.
ToolWndTextPlacement PlaceToolWndTexts(
    SIZE first, SIZE second, bool withSecond, int separatorWidth, int top, int groupLeft)
{
    ToolWndTextPlacement p;
    p.first = { 0, top + kTextTop, first.cx, top + kTextTop + first.cy };
    // The 16 is 8 pixels on each side of the separator and has to agree with the 8 added for
    // separatorX below.
    const int secondLeft = p.first.right + separatorWidth + 16;
    p.second = { secondLeft, top + kTextTop, secondLeft + second.cx, top + kTextTop + second.cy };
    // Without a second text only the first one counts for the width, so it is centred alone;
    // p.second is still filled in but has no meaning then.
    const int E = withSecond ? p.second.right : p.first.right;
    const int G = groupLeft;
    if (E <= G) {
        const int shift = G / 2 - E / 2;
        OffsetRect(&p.first, shift, 0);
        OffsetRect(&p.second, shift, 0);
    } else {
        OffsetRect(&p.second, -(E - G), 0);
        p.first.right -= E - G;
    }
    // Taken last, because both branches above change p.first.right.
    p.separatorX = p.first.right + 8;
    return p;
}

// ---- window ----

CThumbViewToolWnd::CThumbViewToolWnd()
{
    m_font.Acquire(8, FW_NORMAL, 0);
}

CThumbViewToolWnd::~CThumbViewToolWnd()
{
    // Destroying the window here takes its child windows with it while the button and slider
    // members still exist; they are destructed only after this body.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

// Ids without a case fall through to m_layout, so a new row in kRows needs a case here, or
// OnCreate would create m_layout a second time.
CImageButton& CThumbViewToolWnd::Button(UINT id)
{
    switch (id) {
    case kZoomOut: return m_zoomOut;
    case kZoomIn: return m_zoomIn;
    case kRotateLeft: return m_rotateLeft;
    case kRotateRight: return m_rotateRight;
    case kInfoPane: return m_info;
    case kBackToList: return m_backToList;
    case kSlideShow: return m_slideShow;
    case kBatch: return m_batch;
    case kBasket: return m_basket;
    case kDelete: return m_delete;
    case kEdit: return m_edit;
    default: return m_layout;
    }
}

LRESULT CThumbViewToolWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    // The parent is only the initial receiver. SetNotifyWindow has to be called after creation,
    // since this line and the slider's SetListener below would overwrite an earlier choice.
    m_notify = GetParent();
    m_background = StripImage(u"/Assets/Images/Main/Background/br_btm_middle_02.png");
    m_separator = StripImage(u"/Assets/Images/editor/editwnd/img_btm_line_02.png");
    auto make = [&](const ButtonRow& row) {
        CImageButton& button = Button(row.id);
        // Children start with an empty rectangle; RecalcLayout gives them their place.
        RECT none {};
        const std::u16string text = row.id == kInfoPane
            ? UiTextTable::GetInstance()->GetText(u"FULLTOOLBAR_TITLE_INFOVIEW")
            : std::u16string();
        button.Create(m_hWnd, &none, text.c_str(), WS_CHILD | WS_VISIBLE, 0, row.id);
        button.SetImage(StripImage(std::u16string(kImageBase) + row.image), Gdiplus::ImageFormatPNG, 4);
        const std::u16string tip
            = row.tooltipIsKey ? UiTextTable::GetInstance()->GetText(row.tooltip) : std::u16string(row.tooltip);
        button.SetToolTip(tip.c_str(), row.id == kSlideShow ? kTooltipWidth : 0, 0, 0, 0);
    };
    make(kRows[0]);
    RECT none {};
    m_slider.Create(m_hWnd, &none, nullptr, WS_CHILD | WS_VISIBLE, 0, kSlider);
    const std::u16string slider = u"/Assets/Images/Main/Slider/";
    auto part = [&](const char16_t* name) { return StripImage(slider + name); };
    m_slider.SetImages(part(u"Slider_ProGress_Back.png"), part(u"Slider_Progress_Back_Left.png"),
        part(u"Slider_Progress_Back_Right.png"), part(u"Slider_Progress.png"), part(u"Slider_ProGress_Left.png"),
        part(u"Slider_Progress_Right.png"), part(u"Slider_Btn.png"), part(u"Slider_BG.png"), nullptr, nullptr);
    m_slider.SetListener(m_hWnd);
    for (size_t i = 1; i <= 4; ++i)
        make(kRows[i]);
    // Applies a state that SetInfoViewChecked stored before the button existed.
    m_info.SetCheckState(m_infoChecked);
    CSkinMenu_AttachWindow(m_hWnd, 1, nullptr, nullptr);
    for (size_t i = 5; i < std::size(kRows); ++i)
        make(kRows[i]);
    return 0;
}

LRESULT CThumbViewToolWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    CSkinMenu_DetachWindow(m_hWnd);
    KillTimer(kNoticeTimer);
    // Lets default processing of WM_DESTROY continue after this handler.
    handled = FALSE;
    return 0;
}

void CThumbViewToolWnd::SetNotifyWindow(HWND window)
{
    m_notify = window;
    m_slider.SetListener(window);
}

int CThumbViewToolWnd::SetThumbSize(int size)
{
    m_lastSliderValue = SetSliderSize(m_slider, size);
    return 1;
}

// A change that came from the slider itself is not sent back to it; the value is only remembered,
// so that the next RecalcLayout sets the same position again.
int CThumbViewToolWnd::SyncThumbSize(HWND source, int size)
{
    if (source != m_slider.m_hWnd)
        SetThumbSize(size);
    m_lastSliderValue = size;
    return 1;
}

void CThumbViewToolWnd::SetInfoViewChecked(int state)
{
    m_infoChecked = state;
    if (m_info.m_hWnd) {
        m_info.SetCheckState(state);
        m_info.Invalidate();
    }
}

// Rotating, batch and delete need a selection outside the cloud drive. The basket needs only a
// selection, and the slideshow needs no selection but is off on the cloud drive. Buttons not
// created yet are skipped, so the call has to be repeated once they exist.
void CThumbViewToolWnd::UpdateCommandStates(int hasSelection, int slideShowAllowed, int onCloudDrive)
{
    const bool local = hasSelection && !onCloudDrive;
    for (CImageButton* button : { &m_rotateLeft, &m_rotateRight, &m_batch, &m_delete })
        if (button->m_hWnd)
            button->EnableWindow(local);
    if (m_basket.m_hWnd)
        m_basket.EnableWindow(hasSelection != 0);
    if (m_slideShow.m_hWnd)
        m_slideShow.EnableWindow(slideShowAllowed != 0 && onCloudDrive == 0);
}

// Only the value 1 means full-list mode; any other value gives the normal layout.
void CThumbViewToolWnd::SetFullListMode(int mode)
{
    m_mode = mode;
    RecalcLayout();
}

void CThumbViewToolWnd::SetFolder(CZPFolder* folder)
{
    if (m_folder.Get() != folder)
        m_folder = folder;
}

// Packs the buttons from the right edge: r is the left edge of the last button placed, and each
// step subtracts the next width and gap. In normal mode with W = 800 and buttons 30 wide, delete
// lands at 760, rotate right at 725, rotate left at 695, basket at 660 and batch at 625, which
// becomes m_groupLeft.
void CThumbViewToolWnd::RecalcLayout()
{
    RECT client {};
    GetClientRect(&client);
    // An empty client keeps the previous positions and m_groupLeft.
    if (IsRectEmpty(&client))
        return;
    const int W = client.right;
    int r = W;
    if (m_mode == 1) {
        PlaceButton(m_backToList, 0, 1, 34, 32);
        PlaceButton(m_slideShow, 34, 1, 34, 32);
        PlaceButton(m_zoomOut, 76, 11);
        // x is the right end of the control placed last. With a zoom-out button 20 wide it is 96,
        // so the slider covers 100 to 191, x becomes 191 and zoom-in goes to 195.
        int x = m_zoomOut.m_hWnd ? 76 + m_zoomOut.GetStateWidth() : 68;
        // SWP_SHOWWINDOW undoes the SW_HIDE that normal mode applied.
        if (m_slider.m_hWnd)
            m_slider.SetWindowPos(nullptr, x + 4, 10, 91, 16, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        x += 95;
        PlaceButton(m_zoomIn, x + 4, 9);
        r = W - ButtonWidth(m_info);
        PlaceButton(m_info, r, 1);
        for (CImageButton* button : { &m_layout, &m_edit }) {
            r -= ButtonWidth(*button);
            PlaceButton(*button, r, 1);
        }
    } else {
        for (CImageButton* button : { &m_backToList, &m_slideShow, &m_zoomIn, &m_zoomOut, &m_info, &m_edit, &m_layout })
            if (button->m_hWnd)
                button->ShowWindow(SW_HIDE);
        if (m_slider.m_hWnd)
            m_slider.ShowWindow(SW_HIDE);
    }
    r -= ButtonWidth(m_delete) + 10;
    PlaceButton(m_delete, r, kButtonTop);
    r -= ButtonWidth(m_rotateRight) + 5;
    PlaceButton(m_rotateRight, r, kButtonTop);
    r -= ButtonWidth(m_rotateLeft);
    PlaceButton(m_rotateLeft, r, kButtonTop);
    r -= ButtonWidth(m_basket) + 5;
    PlaceButton(m_basket, r, kButtonTop);
    r -= ButtonWidth(m_batch) + 5;
    PlaceButton(m_batch, r, kButtonTop);
    m_groupLeft = r;
    m_slider.SetPos(m_lastSliderValue);
}

LRESULT CThumbViewToolWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    RecalcLayout();
    // The texts are centred against m_groupLeft, so a new width moves them and the whole strip has
    // to be redrawn, not just the uncovered part.
    Invalidate();
    UpdateWindow();
    return 0;
}

// Takes the larger result of two ways of measuring, so that DrawTextW is not given a rectangle
// narrower than it wants and does not put an ellipsis into text that fits. The font has to be
// selected into dc beforehand.
SIZE CThumbViewToolWnd::MeasureText(HDC dc, const std::u16string& text) const
{
    SIZE extent {};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    RECT calc {};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &calc, kTextFormat | DT_CALCRECT);
    return { std::max<LONG>(extent.cx, calc.right - calc.left), std::max<LONG>(extent.cy, calc.bottom - calc.top) };
}

void CThumbViewToolWnd::DrawContent(HDC dc, const RECT& client)
{
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (m_background)
        m_background->Draw(dc, client.left, client.top, Width(client), client.bottom - client.top);
    // An empty name stands for "nothing described": only the background is drawn, whatever the
    // other fields hold. Resetting the description to its defaults relies on this.
    if (m_description.name.empty())
        return;
    // Selected before MeasureText is called, so measuring and drawing use the same font. Font,
    // colour and mode are put back at the end because the dc belongs to the caller.
    const HGDIOBJ oldFont = m_font.Get() ? SelectObject(dc, m_font.Get()) : nullptr;
    const COLORREF oldColour = SetTextColor(dc, RGB(255, 255, 255));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const ToolWndTexts texts = ComposeToolWndTexts(m_description);
    const bool withSecond = !m_description.onCloudDrive;
    const ToolWndTextPlacement place = PlaceToolWndTexts(MeasureText(dc, texts.first), MeasureText(dc, texts.second),
        withSecond, m_separator ? m_separator->GetWidth() : 0, client.top, m_groupLeft);
    RECT first = place.first;
    // When the first rectangle was cut to fit, DT_END_ELLIPSIS in kTextFormat marks the shortened
    // text.
    DrawTextW(dc, texts.first.c_str(), static_cast<int>(texts.first.size()), &first, kTextFormat);
    if (withSecond) {
        if (m_separator)
            m_separator->Draw(dc, place.separatorX, 10);
        RECT second = place.second;
        DrawTextW(dc, texts.second.c_str(), static_cast<int>(texts.second.size()), &second, kTextFormat);
    }
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
    if (oldFont)
        SelectObject(dc, oldFont);
}

LRESULT CThumbViewToolWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd);
    DrawContent(paint.dc(), paint.client());
    return 0;
}

LRESULT CThumbViewToolWnd::OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&)
{
    // The callback draws the strip's picture over the whole client size, as DrawContent does, so
    // the piece behind a button matches its surroundings. m_backToList and m_slideShow are not in
    // the list.
    GiveButtonsBackground(m_hWnd, RGB(0, 0, 0),
        [this](HDC dc, const RECT& client) {
            if (m_background)
                m_background->Draw(dc, 0, 0, client.right, client.bottom);
        },
        { &m_zoomOut, &m_zoomIn, &m_rotateLeft, &m_rotateRight, &m_info, &m_batch, &m_basket, &m_delete, &m_edit,
            &m_layout });
    return 0;
}

LRESULT CThumbViewToolWnd::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    const UINT id = LOWORD(wParam);
    // A click on a button arrives with notification code 0; other codes are left to default
    // handling.
    if (HIWORD(wParam) != 0) {
        handled = FALSE;
        return 0;
    }
    if (id == kBackToList) {
        // Counted only when the menu target reports that it took the command; the slideshow below
        // is counted regardless.
        if (m_menuTarget && m_menuTarget(kBackToListMenuCommand))
            SendToolbarStatistic(4, 0);
        return 0;
    }
    if (id == kSlideShow) {
        if (m_treeMenu)
            m_treeMenu(kSlideShowMenuCommand);
        SendToolbarStatistic(4, 1);
        return 0;
    }
    // The range runs from 342 to 507, so kSlider (1) and the two ids handled above (1149 and 1150)
    // lie outside it. An id added for a new button has to fall inside or get its own branch.
    if (id >= kZoomOut && id <= kLayout) {
        if (m_notify)
            ::PostMessageW(m_notify, WM_COMMAND, id, 0);
        for (const Statistic& s : kStatistics) {
            if (s.id != id)
                continue;
            const int area = m_mode == 1 ? s.fullArea : s.normalArea;
            const int entry = m_mode == 1 ? s.fullEntry : s.normalEntry;
            if (area >= 0)
                SendToolbarStatistic(area, entry);
        }
        return 0;
    }
    handled = FALSE;
    return 0;
}

LRESULT CThumbViewToolWnd::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    // Makes the timer one-shot; without this it would fire again every kNoticeMs.
    KillTimer(wParam);
    m_noticeShown = false;
    if (wParam == kNoticeTimer)
        m_basket.HideToolTip();
    return 0;
}

LRESULT CThumbViewToolWnd::OnBasketNotice(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    // While a notice is up, further ones are ignored, so several additions in quick succession do
    // not restart the two-second timer. OnTimer clears the flag and lets the next one through.
    if (wParam != 1 || m_noticeShown)
        return 0;
    m_basket.SetToolTip(u"사진이 바구니에 담겼습니다.", kTooltipWidth, 1, 0, 1);
    m_basket.ShowToolTip();
    SetTimer(kNoticeTimer, kNoticeMs);
    m_noticeShown = true;
    return 0;
}

// ---- CThumbViewToolWndEvent ----

std::u16string CThumbViewToolWndEvent::FolderTitle(CZPFolder* folder) const
{
    if (!m_listTitle.empty())
        return m_listTitle;
    // An archive by its own name; a folder as the shell names it, or by its own name when the
    // shell cannot.
    WCHAR display[520] {};
    if (folder->GetKind() != kKindArchive && folder->GetDisplayName(display) && display[0])
        return display;
    return folder->GetName() ? folder->GetName() : u"";
}

void CThumbViewToolWndEvent::DescribeFolder(CZPFolder* folder, int index)
{
    // The counts below come from the loaded entries, so a folder not visited yet is loaded first.
    if (!folder->IsLoaded()) {
        int32_t hidden = 0;
        folder->Load(hidden);
    }
    ToolWndDescription& d = m_window.Description();
    d.kind = 3;
    d.itemCount = folder->GetCountOfKind(kKindPhoto) + folder->GetCountOfKind(kKindFolder)
        + folder->GetCountOfKind(kKindArchivePhoto) + folder->GetCountOfKind(kKindArchive);
    // Clamped before the cast, since -1 as uint64_t would show as 18446744073709551615 bytes.
    d.bytes = static_cast<uint64_t>(std::max<int64_t>(folder->GetFileSize(), 0));
    d.name = FolderTitle(folder);
    d.onCloudDrive = IsInCloudCacheFolder(folder->GetPath() ? folder->GetPath() : u"");
    // Asked separately because an unreadable folder otherwise looks just like an empty one.
    d.unreadable = IsFolderUnreadable(folder);
    m_window.SetPath(folder->GetParentPath());
    m_window.SetIndex(index);
    m_window.SetFolder(folder);
}

// Handles three cases: one selected item is described by itself, several by their count and total
// bytes, and none by the folder shown. A selected subfolder or archive is described by its
// contents, so one with 12 photos and 3 folders gives an itemCount of 15.
void CThumbViewToolWndEvent::OnSelectContentChanged(
    CZPFolder* folder, IZPContentBase* first, int index, int selectedCount, int itemCount, uint64_t selectedBytes)
{
    // A hidden strip is not updated, so after showing it the selection has to be reported again.
    if (!m_window.m_hWnd || !m_window.IsWindowVisible())
        return;
    ToolWndDescription& d = m_window.Description();
    // Cleared up front because the branch for several items sets only onCloudDrive, and a flag
    // left from an unreadable folder would replace the new texts.
    d.onCloudDrive = false;
    d.unreadable = false;
    m_itemCount = itemCount;
    uint64_t bytes = selectedBytes;
    int count = selectedCount;
    if (first && selectedCount == 1) {
        const std::u16string path = FullPathOf(first);
        d.onCloudDrive = IsInCloudCacheFolder(path);
        m_window.SetIndex(index);
        m_window.SetFolder(folder);
        d.kind = 1;
        d.name = first->GetName() ? first->GetName() : u"";
        // Dimensions belong to the photo described; one not measured yet has none.
        d.width = 0;
        d.height = 0;
        d.bitsPerPixel = 0;
        m_window.SetPath(path);
        switch (first->GetKind()) {
        case kKindPhoto:
            // A width of 0 leaves all three fields at 0, which makes ComposeToolWndTexts show the
            // file size instead.
            if (auto* photo = dynamic_cast<CZPPhotoContent*>(first); photo && photo->GetImageWidth() > 0) {
                d.width = photo->GetImageWidth();
                d.height = photo->GetImageHeight();
                d.bitsPerPixel = photo->GetBitsPerPixel();
            }
            break;
        case kKindArchivePhoto:
            if (auto* zipPhoto = dynamic_cast<CZPZipPhotoContent*>(first); zipPhoto && zipPhoto->GetImageWidth() > 0) {
                d.width = zipPhoto->GetImageWidth();
                d.height = zipPhoto->GetImageHeight();
                d.bitsPerPixel = zipPhoto->GetBitsPerPixel();
            }
            break;
        case kKindFolder:
        case kKindArchive:
            if (auto* sub = dynamic_cast<CZPFolder*>(first)) {
                if (!sub->IsLoaded()) {
                    int32_t hidden = 0;
                    sub->Load(hidden);
                }
                // Replaces the containing folder set above, so GetFolder returns the selected
                // folder itself.
                m_window.SetFolder(sub);
                d.kind = 3;
                count = sub->GetCountOfKind(kKindPhoto) + sub->GetCountOfKind(kKindFolder)
                    + sub->GetCountOfKind(kKindArchivePhoto) + sub->GetCountOfKind(kKindArchive);
                bytes = static_cast<uint64_t>(std::max<int64_t>(sub->GetFileSize(), 0));
            }
            break;
        default: break;
        }
    } else if (first) {
        // With several items the first one alone decides whether the selection counts as on the
        // cloud drive.
        d.onCloudDrive = IsInCloudCacheFolder(FullPathOf(first));
    }
    if (first) {
        d.itemCount = count;
        d.bytes = bytes;
        m_bytes = bytes;
    } else if (folder) {
        DescribeFolder(folder, -1);
    } else {
        // A list showing no folder (the cloud list without a signed-in drive) has nothing to
        // describe; the texts of the list shown before must not stay.
        m_window.Description() = ToolWndDescription {};
        m_bytes = 0;
        m_window.SetPath(u"");
        m_window.SetIndex(-1);
        m_window.SetFolder(nullptr);
    }
    m_window.Invalidate();
    m_window.UpdateWindow();
}

// Describes the new folder before any selection in it is reported; the item count stays 0 until
// OnSelectContentChanged delivers one. Unlike there, a null folder leaves the old description in
// place.
void CThumbViewToolWndEvent::OnFolderChanged(CZPFolder* folder)
{
    if (!folder || !m_window.m_hWnd || !m_window.IsWindowVisible())
        return;
    m_itemCount = 0;
    DescribeFolder(folder, -1);
    m_window.Invalidate();
    m_window.UpdateWindow();
}

} // namespace viewer
