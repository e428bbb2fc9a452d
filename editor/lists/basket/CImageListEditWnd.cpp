/*
 * Builds the photo-basket screen: a mode bar above the thumbnail list, a bar below it that
 * describes the selection and adds, removes or batch-converts photos, a strip with the size
 * controls and the edit buttons, and an optional side bar. The photo set lives in the synchroniser
 * that the list and both bars share. Selection changes travel from the list to the bars through
 * listeners, while commands travel back through sinks to RunCommand, which hands photos to the
 * edit window or the collage. The list window has to be created before the edit strip, because the
 * strip sets the list's cell size while it is being created.
 */
#include "lists/basket/CImageListEditWnd.h"

#include "lists/ListScrollSets.h"
#include "lists/basket/BasketRules.h"
#include "lists/edit/CLayoutThumbList.h"
#include "lists/framework/BufferedPaint.h"
#include "lists/loader/ThumbnailLoader.h"

#include "menu/CSkinMenu.h"

#include "UIInterfaceMgr.h"
#include "suite/batch/CDlgChangeAll.h"
#include "cells/ThumbSizeSteps.h"
#include "commdlg.h"
#include "common/settings/CZPRegData.h"
#include "content/folders/CSupportFileFormat.h"
#include "scroll/SkinScrollImages.h"
#include "wingdi.h"
#include "winuser.h"
#include "xamlui/ZipManager.h"

#include <algorithm>

using namespace suite;

using namespace common;

using namespace skin;

using namespace content;

namespace editorlists {

namespace {

// Both separators count, so "a/b\c.jpg" gives "c.jpg". A path without a separator comes back
// whole, and one that ends in a separator gives an empty name.
std::u16string LastComponent(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

constexpr COLORREF kToolbarGround = RGB(0x55, 0x55, 0x55);
constexpr COLORREF kScreenLine = RGB(0x2A, 0x2A, 0x2A);
constexpr int kSideBarWidth = 250;
constexpr int kSliderWidth = 96;
constexpr int kSliderHeight = 12;
constexpr int kEditEachCommand = CEditThumbList::kEditEachCommand;

// Null when there is no image package manager. The callers here test the result before drawing,
// and they only borrow the picture: none of them deletes it.
CImage* PackageImage(const std::u16string& path)
{
    XamlUi::ZipManager* zip = XamlUi::ZipManager::GetInstance();
    return zip ? zip->GetCImage(path) : nullptr;
}

void DrawStretched(HDC dc, CImage* image, const RECT& rect)
{
    if (image && !image->IsNull())
        image->Draw(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// A null or empty picture counts as 0 wide, so layout sums and the drawing helpers can use the
// result without a test of their own.
int ImageWidth(const CImage* image)
{
    return image && !image->IsNull() ? image->GetWidth() : 0;
}

// The image's left `width` columns (all of it at most) at its own height.
void DrawCut(HDC dc, CImage* image, int x, int y, int width)
{
    // A missing picture makes this 0 and a negative width stays negative; in both cases the test
    // below skips the drawing, so the picture is touched only when it exists.
    const int w = std::min(width, ImageWidth(image));
    if (w > 0)
        image->Draw(dc, x, y, w, image->GetHeight(), 0, 0, w, image->GetHeight());
}

// Copies of the image side by side from `left` to `right`, the last one cut.
void DrawTiled(HDC dc, CImage* image, int left, int y, int right)
{
    const int w = ImageWidth(image);
    // Without this a missing picture would leave the step at 0 and the loop would never end.
    if (w <= 0)
        return;
    // With a 40 pixel picture from 10 to 95 the copies start at 10, 50 and 90, and DrawCut trims
    // the last one to 5 pixels.
    for (int x = left; x < right; x += w)
        DrawCut(dc, image, x, y, right - x);
}

HFONT MakeFont(int weight)
{
    HDC screen = GetDC(nullptr);
    // Eight points turned into pixels for the screen's resolution: at 96 dpi, 8 * 96 / 72 rounds
    // to 11. The minus sign asks for that character height instead of a cell height. Whoever calls
    // this owns the font; the toolbars delete theirs in OnDestroy.
    const int height = -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    return CreateFontW(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MiruvoGothic");
}

void MakeButton(CImageButton& button, HWND parent, int id, const std::u16string& image, const char16_t* tip)
{
    // The button starts with an empty rectangle. Its real size comes from its picture and is set
    // by Place when the toolbar is sized.
    RECT none {};
    button.Create(parent, &none, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, id);
    if (!button.m_hWnd)
        return;
    button.SetCommandId(id);
    if (CImage* strip = PackageImage(image))
        button.SetImage(strip, Gdiplus::ImageFormatPNG, 4);
    if (tip)
        button.SetToolTip(reinterpret_cast<LPCWSTR>(tip), 0, 0, 0, 0);
}

int ButtonWidth(const CImageButton& button)
{
    return button.m_hWnd ? button.GetStateWidth() : 0;
}

// The size is taken from the button's own picture, so callers give a position only. A button whose
// creation failed is passed over, which matches ButtonWidth counting it as 0 in the layouts.
void Place(CImageButton& button, int x, int y, bool shown = true)
{
    if (!button.m_hWnd)
        return;
    button.SetWindowPos(nullptr, x, y, button.GetStateWidth(), button.GetImageHeight(),
        SWP_NOZORDER | SWP_NOACTIVATE | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// The larger of the extent and of what DrawText would take: the two differ for some faces.
SIZE TextSize(HDC dc, const std::u16string& text)
{
    SIZE extent {};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    RECT measured {};
    DrawTextW(dc, text.c_str(), -1, &measured, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    return { std::max<LONG>(extent.cx, measured.right), std::max<LONG>(extent.cy, measured.bottom) };
}

// The platform's open-file dialog, several files at once.
std::vector<std::u16string> ChooseWithDialog(HWND owner, const std::u16string& filter)
{
    // The zero fill matters twice: an empty first string means that no name is suggested, and the
    // zeros behind the dialog's answer end the walk over the returned parts.
    std::vector<char16_t> buffer(64 * 1024, u'\0');
    OPENFILENAMEW ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = reinterpret_cast<LPCWSTR>(filter.c_str());
    ofn.lpstrFile = reinterpret_cast<LPWSTR>(buffer.data());
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    // OFN_EXPLORER together with multiple selection makes the dialog separate the names by NULs,
    // which is the form the parsing below depends on.
    ofn.Flags = OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    // A cancelled dialog and a selection too long for the buffer both fail here and give an empty
    // list, which AddPhotos takes as nothing chosen.
    if (!GetOpenFileNameW(&ofn))
        return {};
    // One file: its path. Several: the folder, then the names, each NUL-terminated.
    std::vector<std::u16string> parts;
    // Each step jumps over one string and its NUL; an empty string marks the end of the answer.
    for (const char16_t* p = buffer.data(); *p; p += std::char_traits<char16_t>::length(p) + 1)
        parts.emplace_back(p);
    if (parts.size() <= 1)
        return parts;
    std::vector<std::u16string> paths;
    // The first part is the folder, so the names start at 1: the parts "D:\p", "a.jpg" and "b.jpg"
    // become "D:\p/a.jpg" and "D:\p/b.jpg".
    for (size_t i = 1; i < parts.size(); ++i)
        paths.push_back(parts[0] + u"/" + parts[i]);
    return paths;
}

std::vector<std::u16string> SupportedExtensions()
{
    std::vector<std::u16string> extensions;
    for (const DefaultFormat& format : kDefaultFormats)
        extensions.push_back(format.extension);
    return extensions;
}

// Holds the one pointer behind Current(). It is returned by reference so that OnCreate can set it
// and OnDestroy and the destructor can clear it. The screen is not owned through it.
CImageListEditWnd*& CurrentScreen()
{
    static CImageListEditWnd* screen = nullptr;
    return screen;
}

} // namespace

// Null while no basket screen exists, so callers have to test the result.
CImageListEditWnd* CImageListEditWnd::Current()
{
    return CurrentScreen();
}

// Lays the two texts out in one row with room for the divider between them, 8 pixels on either
// side of it. The row is first set from the left, then either shortened or centred depending on
// whether it fits into `available`.
InfoPlacement PlaceSelectionInfo(int infoStart, int available, int dividerWidth, int w1, int h1, int w2, int h2)
{
    InfoPlacement p;
    p.first = { infoStart + 8, 9, infoStart + 8 + w1, 9 + h1 };
    const int secondLeft = p.first.right + 16 + dividerWidth;
    p.second = { secondLeft, 9, secondLeft + w2, 9 + h2 };
    const int used = p.second.right - p.first.left;
    // Too wide: the first text gives up the excess and the second keeps its full width. With
    // infoStart 100, a 2 pixel divider, widths 80 and 60 and 120 available, the row takes 158, so
    // 38 are cut: the first text runs from 108 to 150 and the second from 168 to 228.
    if (used > available) {
        const int excess = used - available;
        p.second.left -= excess;
        p.second.right -= excess;
        p.first.right -= excess;
    } else {
        // With 300 available in the same case the shift is 150 - 79 = 71. The first text then runs
        // from 179 to 259 and the second from 277 to 337. Both boxes move by the same amount, so
        // the gap for the divider stays as it was.
        const int shift = available / 2 - used / 2;
        OffsetRect(&p.first, shift, 0);
        OffsetRect(&p.second, shift, 0);
    }
    return p;
}

// ---- top toolbar ----

LRESULT CImageListTopToolbar::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    m_font = MakeFont(FW_BOLD);
    MakeButton(m_mode, m_hWnd, kModeButton, u"/Assets/Images/Main/Button/btn_top_sorting_01.png", nullptr);
    if (m_mode.m_hWnd) {
        m_mode.SetFont(m_font, FALSE);
        m_mode.SetOffset(7, 0);
        m_mode.SetTextFormat(DT_VCENTER | DT_SINGLELINE);
        m_mode.SetTextColor(RGB(255, 255, 255));
    }
    CSkinMenu_AttachWindow(m_hWnd);
    // The label is filled from the current mode here, since being registered as a listener does
    // not by itself tell the toolbar which mode is already set.
    ShowMode(m_sync.GetMode());
    // The matching removal is in CImageListWnd::OnDestroy, not in this class's own OnDestroy.
    m_sync.AddListener(this);
    return 0;
}

LRESULT CImageListTopToolbar::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    CSkinMenu_DetachWindow(m_hWnd);
    // The button goes with this window and draws nothing more.
    if (m_mode.m_hWnd)
        m_mode.SetFont(nullptr, FALSE);
    // This has to come after the button has let go of the font, because the button was given this
    // same handle and not a copy.
    if (m_font) {
        DeleteObject(m_font);
        m_font = nullptr;
    }
    handled = FALSE;
    return 0;
}

// Any mode other than kModeEditedOnly is shown with the title of the whole basket. The click
// handler does not call this itself after a choice; it only changes the synchroniser's mode.
void CImageListTopToolbar::ShowMode(int mode)
{
    if (!m_mode.m_hWnd)
        return;
    m_mode.SetWindowText(mode == kModeEditedOnly ? u"편집 중 사진" : u"사진 바구니");
    m_mode.Invalidate(FALSE);
}

LRESULT CImageListTopToolbar::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    Place(m_mode, 10, 4);
    return 0;
}

LRESULT CImageListTopToolbar::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint {};
    HDC dc = BeginPaint(&paint);
    RECT c {};
    GetClientRect(&c);
    FillSolid(dc, c, kToolbarGround);
    DrawStretched(dc, PackageImage(u"/Assets/Images/Main/Background/bg_top_bar_01.png"), c);
    EndPaint(&paint);
    return 0;
}

LRESULT CImageListTopToolbar::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    const int id = LOWORD(wParam);
    // A high word of 0 is a plain click; other button notifications carry their code there and
    // fall through to the default handling.
    if (id == kModeButton && HIWORD(wParam) == 0) {
        SendBasketClick(kBasketClicks, basketclick::kModeMenu);
        HMENU menu = CreatePopupMenu();
        // The menu items use the mode values themselves as their ids, so the chosen id can be
        // given to SetMode without a translation, and the same values decide which item is ticked.
        AppendMenuW(menu, MF_STRING | (m_sync.GetMode() == kModeAllPhotos ? MF_CHECKED : 0), kModeAllPhotos, u"사진 바구니");
        AppendMenuW(
            menu, MF_STRING | (m_sync.GetMode() == kModeEditedOnly ? MF_CHECKED : 0), kModeEditedOnly, u"편집 중 사진");
        RECT button {};
        m_mode.GetWindowRect(&button);
        // TPM_RETURNCMD hands the choice back as the result instead of posting WM_COMMAND. The
        // coordinates are the button's lower left corner on the screen, so the menu drops down
        // from it.
        const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, button.left, button.bottom,
            0, m_hWnd, nullptr);
        DestroyMenu(menu);
        // A dismissed menu returns 0, and then the mode stays unchanged.
        if (chosen == kModeAllPhotos || chosen == kModeEditedOnly)
            m_sync.SetMode(chosen);
        return 0;
    }
    // Commands from 32774 up to and including 33000 are taken as modes as they come, without the
    // menu. A control id added to this toolbar must stay out of that range unless it is tested
    // above.
    if (id > 32773 && id <= 33000) {
        m_sync.SetMode(id);
        return 0;
    }
    handled = FALSE;
    return 0;
}

// ---- bottom toolbar ----

LRESULT CImageListBottomToolbar::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    m_font = MakeFont(FW_NORMAL);
    MakeButton(m_add, m_hWnd, kAddButton, u"/Assets/Images/Main/Button/btn_Btm_photoplus_01.png",
        u"사진 바구니에 새로운 사진을 추가합니다.");
    MakeButton(m_exclude, m_hWnd, kExcludeButton, u"/Assets/Images/Main/Button/btn_Btm_delete_05.png",
        u"사진 바구니에서 사진을 제외합니다.");
    MakeButton(m_batch, m_hWnd, kBatchButton, u"/Assets/Images/Main/Button/btn_Btm_change_01.png",
        u"크기, 이름, 포맷을 일괄변환하기");
    // Off until a photo is selected.
    if (m_batch.m_hWnd)
        m_batch.EnableWindow(FALSE);
    CSkinMenu_AttachWindow(m_hWnd);
    // From now on the list reports its selection to OnFileChanged. CImageListWnd::OnDestroy ends
    // this, so the toolbar must stay alive until then.
    m_list.AddFileChangeListener(this);
    return 0;
}

LRESULT CImageListBottomToolbar::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    CSkinMenu_DetachWindow(m_hWnd);
    if (m_font) {
        DeleteObject(m_font);
        m_font = nullptr;
    }
    handled = FALSE;
    return 0;
}

LRESULT CImageListBottomToolbar::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    RECT c {};
    GetClientRect(&c);
    int x = 10;
    for (CImageButton* button : { &m_add, &m_exclude }) {
        Place(*button, x, 5);
        x += ButtonWidth(*button) + 5;
    }
    // The loop leaves x one 5 pixel gap beyond the last button; the gap is taken back and a 15
    // pixel margin added. With buttons 60 and 40 wide they stand at 10 and 75, x ends at 120 and
    // the information starts at 130.
    m_infoStart = x - 5 + 15;
    Place(m_batch, c.right - 10 - ButtonWidth(m_batch), 5);
    Invalidate(FALSE);
    return 0;
}

// Keeps what the list says about its selection for the next paint and decides whether batch
// conversion is possible. An empty path leaves an empty name, which both removes the text and
// disables the batch button.
void CImageListBottomToolbar::OnFileChanged(
    const std::u16string& path, int width, int height, unsigned sizeLow, unsigned sizeHigh, int bitsPerPixel, int count)
{
    m_name = LastComponent(path);
    m_width = width;
    m_height = height;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 0 give 4294967296 bytes.
    m_bytes = (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow;
    m_bits = bitsPerPixel;
    m_count = count;
    // A photo of the cloud drive's cache among the selection turns it off, whatever the name.
    bool cloud = false;
    // The report describes one photo only, so the whole selection is fetched from the list to look
    // at every path in it.
    if (count > 0) {
        std::vector<std::u16string> selected;
        m_list.GetSelectedPaths(selected);
        cloud = std::any_of(selected.begin(), selected.end(), IsInCloudDriveCache);
    }
    if (m_batch.m_hWnd)
        m_batch.EnableWindow(!cloud && !m_name.empty());
    if (m_hWnd)
        Invalidate(FALSE);
}

LRESULT CImageListBottomToolbar::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PaintBuffered(m_hWnd, [this](HDC dc, const RECT& c) { DrawInformation(dc, c); });
    return 0;
}

void CImageListBottomToolbar::DrawInformation(HDC dc, const RECT& c)
{
    FillSolid(dc, c, kToolbarGround);
    DrawStretched(dc, PackageImage(u"/Assets/Images/Main/Background/bg_btm_bar_01.png"), c);
    if (!m_name.empty()) {
        HGDIOBJ oldFont = SelectObject(dc, m_font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        const SelectionInfoTexts texts = FormatSelectionInfo(m_name, m_width, m_height, m_bytes, m_bits, m_count);
        CImage* divider = PackageImage(u"/Assets/Images/editor/editwnd/img_top_line_01.png");
        const int dividerWidth = divider && !divider->IsNull() ? divider->GetWidth() : 0;
        const SIZE s1 = TextSize(dc, texts.first);
        const SIZE s2 = TextSize(dc, texts.second);
        // What lies between the information's start and the batch button with its margins, less 30
        // pixels. It is computed at each paint from the current client width, so a resize needs
        // nothing more than a repaint.
        const int available = (c.right - 10 - ButtonWidth(m_batch) - 5) - m_infoStart - 30;
        InfoPlacement p = PlaceSelectionInfo(m_infoStart, available, dividerWidth, s1.cx, s1.cy, s2.cx, s2.cy);
        constexpr UINT kFlags = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE;
        // PlaceSelectionInfo may have moved the right edge of this box inwards; the ellipsis flag
        // then shortens the text to fit instead of letting it run into the divider.
        DrawTextW(dc, texts.first.c_str(), -1, &p.first, kFlags);
        if (divider && !divider->IsNull())
            divider->Draw(dc, p.first.right + 8, 10);
        DrawTextW(dc, texts.second.c_str(), -1, &p.second, kFlags);
        SelectObject(dc, oldFont);
    }
}

// Asks for files, adds the accepted ones and then reports the refused ones. A mixed choice is
// therefore not lost: the accepted photos are already in the set when the notice appears, and the
// notice is shown once however many files were refused.
void CImageListBottomToolbar::AddPhotos()
{
    const std::u16string filter = BuildOpenFilter(SupportedExtensions());
    // A chooser that has been set replaces the platform dialog and receives the same owner and
    // filter; m_notice below does the same for the message box.
    const std::vector<std::u16string> chosen = m_choose ? m_choose(m_hWnd, filter) : ChooseWithDialog(m_hWnd, filter);
    if (chosen.empty())
        return;
    const ChosenPhotos sorted = SortChosenPhotos(chosen);
    m_sync.AddFiles(sorted.accepted, 1);
    if (sorted.refused.empty())
        return;
    if (m_notice)
        m_notice(m_hWnd, kRefusedPhotosNotice.text, kRefusedPhotosNotice.caption);
    else
        MessageBoxW(m_hWnd, kRefusedPhotosNotice.text, kRefusedPhotosNotice.caption, kRefusedPhotosNotice.style);
}

LRESULT CImageListBottomToolbar::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    const int id = LOWORD(wParam);
    if (id == kAddButton && HIWORD(wParam) == 0) {
        SendBasketClick(kBasketClicks, basketclick::kAdd);
        AddPhotos();
        return 0;
    }
    if (id == kExcludeButton && HIWORD(wParam) == 0) {
        SendBasketClick(kBasketClicks, basketclick::kExclude);
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, kRemoveSelected, u"선택 사진 비우기");
        AppendMenuW(menu, MF_STRING, kRemoveAll, u"전체 사진 비우기");
        RECT button {};
        m_exclude.GetWindowRect(&button);
        // Anchored by its bottom edge at the button's top, so the menu opens upwards, away from
        // the lower edge of the window.
        const int chosen = TrackPopupMenu(
            menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_BOTTOMALIGN, button.left, button.top, 0, m_hWnd, nullptr);
        DestroyMenu(menu);
        // The choice is sent to this same window and comes back through this handler as one of the
        // two remove commands below. A dismissed menu gives 0 and sends nothing.
        if (chosen)
            SendMessage(WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
        return 0;
    }
    if (id == kBatchButton && HIWORD(wParam) == 0) {
        SendBasketClick(kBasketClicks, basketclick::kBatch);
        std::vector<std::u16string> selected;
        m_list.GetSelectedPaths(selected);
        // The selection is read at the moment of the click. With nothing selected neither the
        // dialog nor the synchronisation runs.
        if (selected.empty())
            return 0;
        if (m_runBatch) {
            m_runBatch(::GetActiveWindow(), selected);
        } else {
            CDlgChangeAll dialog;
            dialog.SetFiles(selected);
            dialog.DoModal(::GetActiveWindow(), 0);
        }
        // Whatever the dialog changed, the set follows its table again.
        m_sync.SyncWithDb(1);
        return 0;
    }
    // Only the exclude menu sends these two here; they run as the edit commands every other
    // remove menu of the editor sends.
    if (id == kRemoveSelected) {
        SendBasketClick(kBasketClicks, basketclick::kRemoveSelected);
        // The handler only passes the request on. The photos leave the set through whatever
        // carries out the edit command, and nothing here changes the list or the selection text
        // directly.
        editor::UIInterfaceMgr::SendEditCommand(editor::kCmdRemoveSelectedThumb);
        return 0;
    }
    if (id == kRemoveAll) {
        SendBasketClick(kBasketClicks, basketclick::kRemoveAll);
        editor::UIInterfaceMgr::SendEditCommand(editor::kCmdRemoveAllThumb);
        return 0;
    }
    handled = FALSE;
    return 0;
}

// ---- edit toolbar ----

LRESULT CImageListEditToolbar::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    m_font = MakeFont(FW_NORMAL);
    const std::u16string button = u"/Assets/Images/Main/Button/";
    MakeButton(m_viewer, m_hWnd, kViewerButton, button + u"btn_Btm_glimmora_01.png", u"선택한 사진을 Glimmora로 볼 수 있습니다.");
    MakeButton(m_shrink, m_hWnd, kShrinkButton, button + u"img_btm_resize_03.png", u"축소하기");
    MakeButton(m_enlarge, m_hWnd, kEnlargeButton, button + u"img_btm_resize_04.png", u"확대하기");
    MakeButton(m_edit, m_hWnd, kEditButton, button + u"btn_Btm_edit_01.png", u"선택한 사진을 편집할 수 있습니다.");
    MakeButton(m_collage, m_hWnd, kCollageButton, button + u"btn_btm_layout_01.png", u"선택한 사진으로 레이아웃을 만듭니다.");
    RECT slider { 0, 0, kSliderWidth, kSliderHeight };
    m_slider.Create(m_hWnd, &slider, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, 0, 1);
    if (m_slider.m_hWnd) {
        const std::u16string base = u"/Assets/Images/Main/Slider/MainWnd/";
        auto part = [&](const char16_t* name) { return PackageImage(base + name); };
        m_slider.SetImages(part(u"Slider_ProGress_Back.png"), part(u"Slider_Progress_Back_Left.png"),
            part(u"Slider_Progress_Back_Right.png"), part(u"Slider_ProGress.png"), part(u"Slider_ProGress_Left.png"),
            part(u"Slider_Progress_Right.png"), part(u"Slider_Btn.png"), part(u"Slider_BG.png"), nullptr, nullptr);
        // The range has to be in place before SetThumbSize at the end of this method moves the
        // slider to the saved size.
        m_slider.SetRange(ThumbSizeSteps::kSmallest, ThumbSizeSteps::kLargest);
        // The slider reports to this window, where OnSliderMoved takes over the new size.
        m_slider.SetListener(m_hWnd);
    }
    CSkinMenu_AttachWindow(m_hWnd);
    CZPRegData settings;
    settings.Load();
    const int saved = settings.GetDrawThumbnailSize();
    // A stored size of 0 or less counts as not set and becomes 150. The list window already exists
    // at this point, so the call sizes its cells as well as moving the slider.
    SetThumbSize(saved > 0 ? saved : 150);
    return 0;
}

LRESULT CImageListEditToolbar::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    CSkinMenu_DetachWindow(m_hWnd);
    // The settings are read again instead of keeping the copy from OnCreate, which would be out of
    // date by now; only then is the size replaced and everything written back.
    CZPRegData settings;
    settings.Load();
    settings.SetDrawThumbnailSize(0, m_size);
    settings.Save(0);
    if (m_font) {
        DeleteObject(m_font);
        m_font = nullptr;
    }
    handled = FALSE;
    return 0;
}

// Keeps three things in step: the stored size, the slider and the list's square cells. The size is
// limited to the slider's range first, so a saved value or a step outside it ends at the nearest
// limit. Before a window exists only the number is kept for it.
void CImageListEditToolbar::SetThumbSize(int size)
{
    m_size = std::clamp(size, ThumbSizeSteps::kSmallest, ThumbSizeSteps::kLargest);
    if (m_slider.m_hWnd)
        m_slider.SetPos(m_size);
    if (m_list.m_hWnd)
        m_list.SetItemSize(m_size, m_size);
}

void CImageListEditToolbar::StepThumbSizeUp()
{
    SetThumbSize(ThumbSizeSteps::Up(m_size));
}

void CImageListEditToolbar::StepThumbSizeDown()
{
    SetThumbSize(ThumbSizeSteps::Down(m_size));
}

// Draws the panel centred over the lowest 50 pixels of the strip: a ground built from two caps and
// a tiled middle, the text, then the progress track and its filled part. It relies on OnPaint
// having set the transparent text background and on m_progress not being negative.
void CImageListEditToolbar::DrawUploadPanel(HDC dc, const RECT& c)
{
    const std::u16string folder = u"/Assets/Images/editor/editwnd/Stovia/";
    const auto image = [&](const char16_t* name) { return PackageImage(folder + name); };
    const int x0 = (c.right - kUploadPanelWidth) / 2;
    const int x1 = x0 + kUploadPanelWidth;
    const int y = c.bottom - 50;
    CImage* groundLeft = image(u"bg_btm_line_01.png");
    CImage* groundRight = image(u"bg_btm_line_03.png");
    DrawCut(dc, groundLeft, x0, y, ImageWidth(groundLeft));
    DrawTiled(dc, image(u"bg_btm_line_02.png"), x0 + ImageWidth(groundLeft), y, x1 - ImageWidth(groundRight));
    DrawCut(dc, groundRight, x1 - ImageWidth(groundRight), y, ImageWidth(groundRight));

    HGDIOBJ oldFont = SelectObject(dc, m_font);
    SetTextColor(dc, RGB(255, 255, 255));
    const std::u16string text = u"Stovia 저장 중 (" + m_uploadName + u")";
    SIZE extent {};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    RECT measured { 0, 0, 0, 0 };
    DrawTextW(dc, text.c_str(), -1, &measured, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    const int textWidth = std::max<int>(extent.cx, measured.right);
    const int textHeight = std::max<int>(extent.cy, measured.bottom);
    RECT label { 0, y + 8, c.right, y + 8 + textHeight };
    // Text that fits is centred in the strip. Wider text keeps the full-width box, so the ellipsis
    // flag shortens it at the strip's edge.
    if (textWidth < c.right) {
        label.left = (c.right - textWidth) / 2;
        label.right = label.left + textWidth;
    }
    DrawTextW(dc, text.c_str(), -1, &label, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE);
    SelectObject(dc, oldFont);

    const int left = x0 + 20, right = x1 - 20, top = y + 25;
    CImage* offLeft = image(u"img_btm_progress_off_l_01.png");
    CImage* offRight = image(u"img_btm_progress_off_r_01.png");
    DrawCut(dc, offLeft, left, top, ImageWidth(offLeft));
    DrawTiled(dc, image(u"img_btm_progress_off_m_01.png"), left + ImageWidth(offLeft), top, right - ImageWidth(offRight));
    DrawCut(dc, offRight, right - ImageWidth(offRight), top, ImageWidth(offRight));
    // At 0 percent the empty track is the whole picture.
    if (m_progress <= 0)
        return;
    const int width = right - left;
    // The filled length in whole pixels: a 400 pixel track at 25 percent gives 100. Values above
    // 100 are held to the track's length.
    const int filled = std::min(width, m_progress * width / 100);
    CImage* onLeft = image(u"img_btm_progress_on_l_01.png");
    CImage* onRight = image(u"img_btm_progress_on_r_01.png");
    // While the fill is no longer than the rounded left piece, just that many of its columns are
    // drawn; a middle or right part would already stick out beyond the fill.
    if (ImageWidth(onLeft) >= filled) {
        DrawCut(dc, onLeft, left, top, filled);
        return;
    }
    DrawCut(dc, onLeft, left, top, ImageWidth(onLeft));
    // Near the end the rounded right piece closes the filled part where the track ends.
    int middleEnd = left + filled;
    if (width - filled < ImageWidth(onRight)) {
        // On a 400 pixel track at 97 percent the fill is 388. With a right piece 16 wide, that
        // piece starts at 384 and shows its first 4 columns, and the tiled middle stops at 384 so
        // that the two do not overlap.
        const int rightStart = right - ImageWidth(onRight);
        // On a very short track the right piece could start inside the left one; the larger value
        // keeps the middle from ending before it begins.
        middleEnd = std::max(left + ImageWidth(onLeft), rightStart);
        DrawCut(dc, onRight, rightStart, top, left + filled - rightStart);
    }
    DrawTiled(dc, image(u"img_btm_progress_on_m_01.png"), left + ImageWidth(onLeft), top, middleEnd);
}

// Takes over a state for the next paint. kUploadCleared sets -1, which OnPaint reads as no panel,
// and returns without a repaint, so a caller that wants the panel gone must invalidate the strip,
// as OnTransferProgress does. The name is kept to its first 520 characters.
void CImageListEditToolbar::ShowUploadProgress(int percent, const std::u16string& name)
{
    if (percent == kUploadCleared) {
        m_progress = -1;
        m_uploadName.clear();
        return;
    }
    m_progress = percent;
    m_uploadName = name.substr(0, 520);
    if (m_hWnd)
        Invalidate(FALSE);
}

// Only the edit button follows the selection; the viewer and collage buttons stay enabled without
// one.
void CImageListEditToolbar::OnSelectionChanged(int hasSelection, int)
{
    if (m_edit.m_hWnd && m_list.m_hWnd)
        m_edit.EnableWindow(hasSelection ? TRUE : FALSE);
}

LRESULT CImageListEditToolbar::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    RECT c {};
    GetClientRect(&c);
    const HWND main = GetAncestor(m_hWnd, GA_ROOT);
    // Read at each resize, because maximizing or restoring the main window normally resizes this
    // strip too. DrawGround uses it to decide about the grip. Without a root window it counts as
    // not maximized.
    m_mainNotMaximized = !(main && (::GetWindowLongW(main, GWL_STYLE) & WS_MAXIMIZE));
    if (c.right == 0 && c.bottom == 0)
        return 0;
    int x = 10;
    Place(m_viewer, x, 9);
    x += ButtonWidth(m_viewer);
    CImage* separator = PackageImage(u"/Assets/Images/Main/Background/img_Btm_line_02.png");
    // Room for the separator that DrawGround paints 6 pixels after the viewer button, leaving 12
    // behind it: a 2 pixel picture takes 6 + 2 + 12 = 20. The two places use the same picture and
    // must change together.
    x += separator && !separator->IsNull() ? 18 + separator->GetWidth() : 12;
    Place(m_shrink, x, 25);
    x += ButtonWidth(m_shrink) + 4;
    if (m_slider.m_hWnd)
        m_slider.SetWindowPos(
            nullptr, x, 25, kSliderWidth, kSliderHeight, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    x += kSliderWidth + 4;
    Place(m_enlarge, x, 23);
    x += ButtonWidth(m_enlarge);
    // The buttons on the right may not come closer than 20 pixels to the enlarge button. The
    // widths go in the same order as the array below, and the results are read back by that index.
    const std::vector<int> xs = PlaceRightButtons(c.right, x + 20, { ButtonWidth(m_collage), ButtonWidth(m_edit) });
    CImageButton* right[] = { &m_collage, &m_edit };
    // A negative position means there is no room for the button, and Place then hides it. It
    // returns once a wider strip gives it a position again.
    for (size_t i = 0; i < xs.size() && i < 2; ++i)
        Place(*right[i], xs[i], 9, xs[i] >= 0);
    if (m_slider.m_hWnd)
        m_slider.SetPos(m_size);
    Invalidate(FALSE);
    return 0;
}

// Paints the strip without its buttons. Both OnPaint and OnEraseBkgnd use it, so the background
// given to the buttons matches what surrounds them. The end caps keep their own width while the
// middle stretches between them, and the white fill covers whatever the pictures leave open.
void CImageListEditToolbar::DrawGround(HDC dc, const RECT& c)
{
    FillSolid(dc, c, RGB(255, 255, 255));
    const std::u16string ground = u"/Assets/Images/Main/Background/";
    CImage* left = PackageImage(ground + u"br_btm_left.png");
    CImage* middle = PackageImage(ground + u"br_btm_middle_01.png");
    CImage* rightCap = PackageImage(ground + u"br_btm_right.png");
    const int leftWidth = ImageWidth(left);
    const int rightWidth = ImageWidth(rightCap);
    DrawStretched(dc, middle, { leftWidth, 0, c.right - rightWidth, c.bottom });
    DrawStretched(dc, left, { 0, 0, leftWidth, c.bottom });
    DrawStretched(dc, rightCap, { c.right - rightWidth, 0, c.right, c.bottom });
    if (CImage* separator = PackageImage(ground + u"img_Btm_line_02.png"); separator && !separator->IsNull())
        separator->Draw(dc, 10 + ButtonWidth(m_viewer) + 6, 21);
    // A maximized window cannot be resized by its corner.
    if (CImage* grip = PackageImage(ground + u"img_btm_line_01.png"); m_mainNotMaximized && grip && !grip->IsNull())
        grip->Draw(dc, c.right - grip->GetWidth() - kGripMargin, c.bottom - grip->GetHeight() - kGripMargin);
}

LRESULT CImageListEditToolbar::OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&)
{
    // The buttons' pictures are drawn over a copy of the ground they stand on.
    RECT c {};
    GetClientRect(&c);
    if (IsRectEmpty(&c))
        return 0;
    HDC window = ::GetDC(m_hWnd);
    HDC dc = CreateCompatibleDC(window);
    HBITMAP bitmap = CreateCompatibleBitmap(window, c.right, c.bottom);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    DrawGround(dc, c);
    // The buttons must take what they need during this call, because the device context and its
    // bitmap are destroyed right after the loop.
    for (CImageButton* button : { &m_viewer, &m_shrink, &m_enlarge, &m_edit, &m_collage })
        if (button->m_hWnd)
            button->CreateBackgroundDC(dc);
    // A bitmap cannot be deleted properly while it is selected, so the old one goes back in first.
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ::ReleaseDC(m_hWnd, window);
    return 0;
}

LRESULT CImageListEditToolbar::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PaintBuffered(m_hWnd, [this](HDC dc, const RECT& c) {
        SetBkMode(dc, TRANSPARENT);
        DrawGround(dc, c);
        FillSolid(dc, { 0, 0, c.right, 1 }, RGB(0, 0, 0));
        if (m_progress >= 0)
            DrawUploadPanel(dc, c);
    });
    return 0;
}

// Size steps are carried out here, since the strip knows the list. Viewing, editing and the
// collage concern the whole screen and go out through the sink, which CImageListEditWnd ties to
// RunCommand; without a sink the click is reported and nothing else happens.
LRESULT CImageListEditToolbar::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (HIWORD(wParam) != 0) {
        handled = FALSE;
        return 0;
    }
    switch (LOWORD(wParam)) {
    case kShrinkButton: StepThumbSizeDown(); return 0;
    case kEnlargeButton: StepThumbSizeUp(); return 0;
    case kEditButton:
        SendBasketClick(kBasketEditClicks, basketclick::kEdit);
        if (m_sink)
            m_sink(kEditButton);
        return 0;
    case kViewerButton:
        SendBasketClick(kBasketClicks, basketclick::kViewer);
        if (m_sink)
            m_sink(kViewerButton);
        return 0;
    case kCollageButton:
        SendBasketClick(kBasketEditClicks, basketclick::kCollage);
        if (m_sink)
            m_sink(kCollageButton);
        return 0;
    default: handled = FALSE; return 0;
    }
}

LRESULT CImageListEditToolbar::OnSliderMoved(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    // The slider already stands at the new place, so only the stored size and the list follow.
    // Calling SetThumbSize would set the slider's position a second time.
    m_size = static_cast<int>(wParam);
    if (m_list.m_hWnd)
        m_list.SetItemSize(m_size, m_size);
    return 0;
}

// ---- list window ----

CImageListWnd::CImageListWnd(CThumbListSyncMgr& sync)
    : m_sync(sync)
    , m_list(sync)
    , m_top(sync)
    , m_bottom(sync, m_list)
{
}

LRESULT CImageListWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    RECT none {};
    // The bottom bar comes before the list so that it is already registered for selection reports
    // when LoadFolder fills the list below.
    m_top.Create(m_hWnd, &none, nullptr, kChild, 0, 1);
    m_bottom.Create(m_hWnd, &none, nullptr, kChild, 0, 1);
    m_list.CreateList(m_hWnd, none, 1);
    if (!m_list.m_hWnd)
        return 0;
    m_list.SetBackColor(CEditThumbList::kBackground);
    // Set before the first LoadFolder, since without a loader the cells show only what their
    // photos already have.
    m_list.SetLoader(GetThumbnailLoader());
    m_scroll.Attach(m_list.m_hWnd, BasketScrollSet());
    m_list.LoadFolder();
    m_list.SetFocus();
    return 0;
}

// A parent gets WM_DESTROY before its children do, so the listeners are taken off while the list
// and the bars still have their windows. The bars leave this removal to their parent.
LRESULT CImageListWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    m_sync.RemoveListener(&m_list);
    m_sync.RemoveListener(&m_top);
    m_list.RemoveFileChangeListener(&m_bottom);
    handled = FALSE;
    return 0;
}

LRESULT CImageListWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    RECT c {};
    GetClientRect(&c);
    if (m_top.m_hWnd)
        m_top.SetWindowPos(nullptr, c.left, c.top, c.right - c.left, CImageListTopToolbar::kHeight, SWP_NOZORDER);
    if (m_bottom.m_hWnd)
        m_bottom.SetWindowPos(nullptr, c.left, c.bottom - CImageListBottomToolbar::kHeight, c.right - c.left,
            CImageListBottomToolbar::kHeight, SWP_NOZORDER);
    const RECT list { c.left, CImageListTopToolbar::kHeight, c.right, c.bottom - CImageListBottomToolbar::kHeight };
    // Once scroll bars are attached, their window holds the list and is the one to be placed; if
    // there is none, the list is placed directly.
    HWND host = m_scroll.m_hWnd ? m_scroll.m_hWnd : m_list.m_hWnd;
    if (host)
        ::SetWindowPos(host, nullptr, list.left, list.top, list.right - list.left,
            std::max<LONG>(0, list.bottom - list.top), SWP_NOZORDER | SWP_SHOWWINDOW);
    return 0;
}

LRESULT CImageListWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint {};
    HDC dc = BeginPaint(&paint);
    RECT c {};
    GetClientRect(&c);
    FillSolid(dc, c, RGB(255, 255, 255));
    EndPaint(&paint);
    return 0;
}

// ---- the screen ----

CImageListEditWnd::CImageListEditWnd(CThumbListSyncMgr& sync)
    : m_sync(sync)
    , m_listWnd(sync)
    , m_toolbar(m_listWnd.GetThumbList())
{
}

CImageListEditWnd::~CImageListEditWnd()
{
    if (CurrentScreen() == this)
        CurrentScreen() = nullptr;
    if (m_hWnd)
        DestroyWindow();
}

HWND CImageListEditWnd::Create(HWND parent, const RECT& rect, DWORD style)
{
    RECT r = rect;
    CWindowImpl<CImageListEditWnd>::Create(parent, r, nullptr, style, 0);
    // Creating the screen visible also makes the basket the current area, fills the list and gives
    // it the focus. Created hidden, it leaves the current area alone until ShowArea is called.
    if (m_hWnd && (style & WS_VISIBLE))
        ShowArea(editor::UIInterfaceMgr::kBasketWindowId);
    return m_hWnd;
}

LRESULT CImageListEditWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    RECT none {};
    // Must come before the toolbar, whose OnCreate gives the list its cell size and would
    // otherwise find no list window.
    m_listWnd.Create(m_hWnd, &none, nullptr, kChild, 0, 1);
    if (const editor::BasketSideBarFactory& make = editor::UIInterfaceMgr::GetBasketSideBarFactory()) {
        m_sideBar = make();
        // A side bar that fails to create its window is dropped at once, so from here on a set
        // m_sideBar means one that can be placed and listened to.
        if (m_sideBar && !m_sideBar->Create(m_hWnd, none, kChild))
            m_sideBar.reset();
    }
    m_toolbar.Create(m_hWnd, &none, nullptr, kChild, 0, 1);
    m_toolbar.SetCommandSink([this](int id) { RunCommand(id); });
    // Double clicks in the list and clicks on the strip end in the same RunCommand, so both ways
    // of opening photos behave alike.
    m_listWnd.GetThumbList().SetCommandSink([this](int id) { RunCommand(id); });
    m_listWnd.GetThumbList().AddThumbListListener(&m_toolbar);
    if (m_sideBar)
        m_listWnd.GetThumbList().AddThumbListListener(m_sideBar->GetSelectionListener());
    CurrentScreen() = this;
    UploadProgressRelay::Instance().SetTarget(m_hWnd);
    return 0;
}

LRESULT CImageListEditWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // The toolbar and the side bar are taken off the list's listeners before their windows go, so
    // that a late selection report cannot reach them.
    m_listWnd.GetThumbList().RemoveThumbListListener(&m_toolbar);
    if (m_sideBar)
        m_listWnd.GetThumbList().RemoveThumbListListener(m_sideBar->GetSelectionListener());
    if (CurrentScreen() == this) {
        CurrentScreen() = nullptr;
        UploadProgressRelay::Instance().SetTarget(nullptr);
    }
    // If the basket was the current area, the edit window becomes it, so the current id does not
    // go on naming a screen that is gone. Another current area is left as it is.
    if (editor::UIInterfaceMgr::GetCurrentAreaId() == editor::UIInterfaceMgr::kBasketWindowId)
        editor::UIInterfaceMgr::SetCurrentAreaId(editor::UIInterfaceMgr::kEditWindowId);
    handled = FALSE;
    return 0;
}

void CImageListEditWnd::OnTransferProgress(int32_t state, std::u16string path, int64_t total, int64_t transferred)
{
    // The drive's path and its local copy end in the same name.
    const std::u16string name = LastComponent(path);
    // Without a known total no percentage can be worked out, so such a report changes nothing
    // unless the transfer has stopped. A negative transferred count is raised to 0 before it
    // becomes unsigned, where it would otherwise turn into a huge number.
    std::vector<int> shown = total > 0
        ? UploadProgressReports(state, static_cast<uint64_t>(total), static_cast<uint64_t>(std::max<int64_t>(0, transferred)))
        : std::vector<int> {};
    // Stopped short, it is no longer being saved.
    if (state == kTransferStopped)
        shown = { kUploadCleared };
    // One report can give several values; they are applied in order and the last one stays on the
    // panel.
    for (int percent : shown)
        m_toolbar.ShowUploadProgress(percent, name);
    // Clearing leaves the drawing as it was: the panel would go on saying it saves.
    if (!shown.empty() && shown.back() == kUploadCleared && m_toolbar.m_hWnd)
        m_toolbar.Invalidate(FALSE);
}

LRESULT CImageListEditWnd::OnUploadReports(UINT, WPARAM, LPARAM, BOOL&)
{
    // Take hands over a batch, so one message can deal with several waiting reports, handled in
    // the order they are given.
    for (const UploadProgressRelay::Report& r : UploadProgressRelay::Instance().Take())
        OnTransferProgress(r.state, r.path, r.total, r.sent);
    return 0;
}

LRESULT CImageListEditWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    RECT c {};
    GetClientRect(&c);
    if (c.right == 0 && c.bottom == 0)
        return 0;
    const int bottom = c.bottom - CImageListEditToolbar::kHeight;
    if (m_toolbar.m_hWnd)
        m_toolbar.SetWindowPos(nullptr, c.left, bottom, c.right - c.left, CImageListEditToolbar::kHeight, SWP_NOZORDER);
    // The side bar along the right; without one the list takes its place too.
    const HWND side = m_sideBar ? m_sideBar->GetHwnd() : nullptr;
    // The side bar has a fixed width and the list takes the rest: a 1200 pixel window leaves the
    // list 950.
    const int listRight = side ? c.right - kSideBarWidth : c.right;
    // One pixel at the top stays free for the dark line that OnPaint draws there, so the panes
    // start at c.top + 1 and are one pixel lower than the space above the toolbar.
    const int height = std::max(0, bottom - c.top - 1);
    if (side)
        ::SetWindowPos(side, nullptr, listRight, c.top + 1, c.right - listRight, height, SWP_NOZORDER);
    if (m_listWnd.m_hWnd)
        m_listWnd.SetWindowPos(nullptr, c.left, c.top + 1, std::max(0, listRight - c.left), height, SWP_NOZORDER);
    return 0;
}

LRESULT CImageListEditWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint {};
    HDC dc = BeginPaint(&paint);
    RECT c {};
    GetClientRect(&c);
    FillSolid(dc, c, RGB(255, 255, 255));
    FillSolid(dc, { c.left, c.top, c.right, c.top + 1 }, kScreenLine);
    EndPaint(&paint);
    return 0;
}

// Switches between the basket and the other areas. The basket's id raises this window, refreshes
// it and moves the focus to the list; any other id hides it, and showing the area that replaces it
// is not done here.
void CImageListEditWnd::ShowArea(int id)
{
    if (!m_hWnd)
        return;
    editor::UIInterfaceMgr::SetCurrentAreaId(id);
    if (id == editor::UIInterfaceMgr::kBasketWindowId) {
        SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        if (m_sideBar)
            m_sideBar->ShowCurrentPage();
        // Filled again at each showing, so changes made to the set while the basket was hidden
        // appear.
        m_listWnd.GetThumbList().LoadFolder();
        if (m_listWnd.GetThumbList().m_hWnd)
            m_listWnd.GetThumbList().SetFocus();
    } else {
        ShowWindow(SW_HIDE);
    }
}

void CImageListEditWnd::RunCommand(int id)
{
    CEditThumbList& list = m_listWnd.GetThumbList();
    std::vector<std::u16string> paths;
    // Read before the switch, because the branches below change the visible area, and showing the
    // basket again reloads the list. The collage branch takes its indexes before leaving for the
    // same reason.
    list.GetSelectedPaths(paths);
    switch (id) {
    case CImageListEditToolbar::kEditButton:
        // The edit window leaves the collage for its tools even when nothing is selected.
        if (editor::UIInterfaceMgr::GetImageEditWindow())
            if (editor::IEditToolWnd* tools = editor::UIInterfaceMgr::GetEditToolWnd())
                tools->SetCollageMode(editor::IEditToolWnd::kEditMode);
        if (!paths.empty())
            RunCommand(kEditEachCommand);
        return;
    case kEditEachCommand: {
        editor::IImageEditWindow* edit = editor::UIInterfaceMgr::GetImageEditWindow();
        // Checked before the area changes, so with nothing to open or nowhere to open it the
        // basket stays on screen.
        if (paths.empty() || !edit)
            return;
        if (editor::IEditToolWnd* tools = editor::UIInterfaceMgr::GetEditToolWnd())
            tools->SetCollageMode(0);
        // The edit area is made current and the basket hidden before the photos are loaded into
        // it.
        ShowArea(editor::UIInterfaceMgr::kEditWindowId);
        // The first selected photo is opened last, so it is the one shown.
        for (auto path = paths.rbegin(); path != paths.rend(); ++path)
            edit->LoadPhoto(*path);
        return;
    }
    case CImageListEditToolbar::kViewerButton: editor::UIInterfaceMgr::SendEditCommand(editor::kCmdShowViewer); return;
    case CImageListEditToolbar::kCollageButton: {
        // Asked only when the set has unsaved edits. Cancel leaves the basket as it is, Yes sends
        // the save command before the collage opens, and No goes on without saving.
        if (m_sync.AnyModified()) {
            const int answer = MessageBoxW(m_hWnd, kCollageSavePrompt.text, kCollageSavePrompt.caption, kCollageSavePrompt.style);
            if (answer == IDCANCEL)
                return;
            if (answer == IDYES)
                editor::UIInterfaceMgr::SendEditCommand(editor::kCmdCopyAndSaveImage);
        }
        // Positions in the list, not paths: OpenCollage receives the paths, while the cells are
        // filled further down by these indexes.
        std::vector<int> indexes;
        list.GetSelectedIndexes(indexes);
        ShowArea(editor::UIInterfaceMgr::kEditWindowId);
        editor::IEditToolWnd* tools = editor::UIInterfaceMgr::GetEditToolWnd();
        if (!tools)
            return;
        // Opening the collage switches the side bar to it.
        tools->OpenCollage(paths);
        editor::ILayout* layout = editor::UIInterfaceMgr::GetLayout();
        if (!layout)
            return;
        // The cells are filled again from the collage's own list, which marks what they took.
        layout->ClearCells();
        // If the collage's list is missing or of another type, the cast gives null and the cells
        // stay empty.
        if (auto* photos = dynamic_cast<CLayoutThumbList*>(editor::UIInterfaceMgr::GetLayoutThumbList()))
            photos->FillLayoutFromIndexes(indexes, 1);
        return;
    }
    default: return;
    }
}

} // namespace editorlists
