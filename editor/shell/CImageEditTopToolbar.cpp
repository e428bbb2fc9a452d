/*
 * Draws the bar above the canvas: a list button, up to four centred read-outs and a view-mode
 * button over a skinned background. The read-out setters store a value and ask for a repaint;
 * OnPaint then builds the strings with InfoText, measures them and draws them where
 * PlanTopBarTexts puts them. A button press reaches OnCommand, which opens a menu and gets the
 * choice back as a second WM_COMMAND. The list choice goes to the shared CThumbListSyncMgr, the
 * view choice to the window registered with UIInterfaceMgr. OnCreate makes the fonts first,
 * because SetLabel sizes the buttons with them.
 */
#include "CImageEditTopToolbar.h"

#include "SkinPaint.h"
#include "UIInterfaceMgr.h"
#include "account/CTallyoManager.h"
#include "common/text/AppText.h"
#include "common/windows/WindowDrawing.h"
#include "menu/CSkinMenu.h"
#include "lists/sync/CThumbListSyncMgr.h"
#include "winutf.h"
#include "xamlui/ZipManager.h"

#include <algorithm>

using namespace common;

using namespace skin;

namespace editor {
namespace {

constexpr char16_t kTopBackgroundImage[] = u"/Assets/Images/Main/Background/bg_top_bar_01.png";
constexpr char16_t kTopSeparatorImage[] = u"/Assets/Images/editor/editwnd/img_btm_line_01.png";
constexpr char16_t kTopDividerImage[] = u"/Assets/Images/editor/editwnd/img_top_line_01.png";
constexpr const char16_t* kTopIconImages[4] = { nullptr, u"/Assets/Images/editor/editwnd/img_Top_icon_01.png",
    u"/Assets/Images/editor/editwnd/img_Top_icon_02.png", u"/Assets/Images/editor/editwnd/img_Top_icon_03.png" };
constexpr char16_t kTopButtonImage[] = u"/Assets/Images/Main/Button/btn_top_sorting_01.png";
constexpr char16_t kTopFontFace[] = u"/GlimmoraApp;component/Assets/Fonts/#MiruvoGothic";
constexpr int kTopButtonTop = 4;
constexpr int kTopButtonMargin = 10;
constexpr int kTopSeparatorLeft = 105;
constexpr int kTopTextTop = 9;
constexpr int kTopIconTop = 10;
constexpr int kTopLabelRight = 9;
constexpr int kTopLabelGap = 4;

// Folds a null path, a failed lookup and an image without a bitmap into null, so that callers need
// one test before drawing. The image stays with the ZipManager singleton; callers must not delete
// it.
ATL::CImage* TopBarImage(const char16_t* path)
{
    ATL::CImage* image = path ? XamlUi::ZipManager::GetInstance()->GetCImage(path) : nullptr;
    return image && !image->IsNull() ? image : nullptr;
}

int TopBarImageWidth(const char16_t* path)
{
    ATL::CImage* image = TopBarImage(path);
    return image ? image->GetWidth() : 0;
}

std::u16string TopBarNumber(long long value)
{
    return win32::FromUtf8(std::to_string(value));
}

// Converts 8 points to pixels at the screen's vertical DPI: at 96 DPI, 8 * 96 / 72 = 10.67 rounds
// to 11 and is passed as -11. To GDI a negative height means the character height without internal
// leading.
HFONT TopBarFont(int weight)
{
    HDC screen = ::GetDC(::GetDesktopWindow());
    const int height = -::MulDiv(8, ::GetDeviceCaps(screen, LOGPIXELSY), 72);
    ::ReleaseDC(::GetDesktopWindow(), screen);
    return CreateUiFont(kTopFontFace, height, weight, 0);
}

// DT_CALCRECT grows the empty rectangle to fit the text and draws nothing. DT_NOPREFIX, used again
// when drawing, keeps an ampersand in a file name from becoming an underline.
SIZE MeasureTopBarText(HDC dc, HFONT font, const std::u16string& text)
{
    HGDIOBJ old = ::SelectObject(dc, font);
    RECT r { 0, 0, 0, 0 };
    ::DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    ::SelectObject(dc, old);
    return { r.right - r.left, r.bottom - r.top };
}

} // namespace

// Lays the shown texts out from left to right first, then moves the whole row to fit. With a
// separator 2 wide, x0 is 117 and the first text starts at 125; at width 100 it ends at 225. With
// a divider of 2 and an icon of 16, the second gets its divider at 233, its icon at 243 and its
// text at 262.
TopBarTextPlan PlanTopBarTexts(const TopBarMeasures& m)
{
    TopBarTextPlan plan;
    const int x0 = m.separatorWidth + 115;
    int right = x0;
    int last = -1;
    for (int i = 0; i < 4; ++i) {
        if (!m.shown[i])
            continue;
        TopBarTextPlan::Piece& piece = plan.pieces[i];
        piece.shown = true;
        // The first shown text has no divider or icon before it. For the others the 19 is the 16
        // pixels of gaps around the divider plus 3 between the icon and the text.
        const int left = last < 0 ? x0 + 8 : right + m.dividerWidth + m.iconWidth[i] + 19;
        if (last >= 0) {
            piece.divider = { right + 8, kTopIconTop };
            piece.icon = { right + m.dividerWidth + 16, kTopIconTop };
        }
        piece.text = { left, kTopTextTop, left + m.textWidth[i], kTopTextTop + m.textHeight };
        right = piece.text.right;
        last = i;
    }
    const int total = right - x0;
    // The room between x0 and the view-mode button: a client width of 800 and a button of 100
    // leave 800 - 10 - 100 - 117 - 35 = 538. A row of 225 is then moved right by 269 - 112 = 157.
    const int available = m.clientRight - kTopButtonMargin - m.viewButtonWidth - x0 - 35;
    auto shift = [](TopBarTextPlan::Piece& piece, int by) {
        OffsetRect(&piece.text, by, 0);
        piece.divider.x += by;
        piece.icon.x += by;
    };
    if (total > available) {
        // The file name gives way: it loses the overflow at its right end and the later pieces
        // close up by the same amount. With 198 available for a row of 225, they move left by 27
        // and the name is cut by 27, which OnPaint shows as an ellipsis.
        const int overflow = total - available;
        for (int i = 1; i < 4; ++i)
            if (plan.pieces[i].shown)
                shift(plan.pieces[i], -overflow);
        plan.pieces[0].text.right -= overflow;
    } else {
        for (TopBarTextPlan::Piece& piece : plan.pieces)
            if (piece.shown)
                shift(piece, available / 2 - total / 2);
    }
    return plan;
}

LRESULT CImageEditTopToolbar::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    m_infoFont = TopBarFont(FW_NORMAL);
    m_buttonFont = TopBarFont(FW_BOLD);
    for (auto [button, id] : { std::pair { &m_editList, kEditList }, std::pair { &m_viewModeButton, kViewMode } }) {
        RECT none {};
        button->Create(m_hWnd, &none, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, id);
        if (!button->m_hWnd)
            continue;
        button->SetCommandId(id);
        if (ATL::CImage* strip = TopBarImage(kTopButtonImage))
            button->SetImage(strip, Gdiplus::ImageFormatPNG, 4);
        button->SetToolTip(u"", 0, 0, 0, 0);
        if (m_buttonFont)
            button->SetFont(m_buttonFont, FALSE);
        // The package's button image is an icon, not a frame for the label: the label follows it.
        button->SetOffset(button->GetStateWidth() + kTopLabelGap, 0);
        button->SetTextFormat(DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        button->SetTextColor(RGB(0x22, 0x22, 0x22));
    }
    // The list and view-mode menus it opens are drawn in the skin.
    CSkinMenu_AttachWindow(m_hWnd);
    // Sets the starting label and also runs the full command path: it reports a click and calls
    // SetViewMode on the registered window, which may still be creating its own children at this
    // point.
    ChooseViewMode(kMenuViewEdited);
    // The bar's owner adds it as a listener only after Create has returned, so the current list
    // mode has to be fetched here or the button would start without a label.
    OnModeChanged(editorlists::CThumbListSyncMgr::GetInstance()->GetMode());
    return 0;
}

LRESULT CImageEditTopToolbar::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    CSkinMenu_DetachWindow(m_hWnd);
    // Leaves the message unhandled so that default processing still runs after the menu skin is
    // detached.
    handled = FALSE;
    return 0;
}

void CImageEditTopToolbar::SetLabel(CImageButton& button, const std::u16string& text)
{
    if (!button.m_hWnd)
        return;
    button.SetWindowText(reinterpret_cast<LPCWSTR>(text.c_str()));
    // The button is as wide as its label needs, never narrower than its image. Measured on the
    // screen's DC: the bar's own would make the frame's surface before its placement is known.
    HDC dc = ::GetDC(nullptr);
    const SIZE size = MeasureTopBarText(dc, m_buttonFont, text);
    ::ReleaseDC(nullptr, dc);
    // State width, gap, label and right margin: an image state 26 wide and a label of 60 give 26 +
    // 4 + 60 + 9 = 99.
    const int width = std::max<int>(button.GetStateWidth(), button.GetStateWidth() + kTopLabelGap + size.cx + kTopLabelRight);
    button.SetWindowPos(nullptr, 0, 0, width, button.GetImageHeight(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The view-mode button is aligned by its right edge, so a new width needs a new position, and
    // both buttons need a fresh background for the place they now cover.
    Relayout();
    button.Invalidate(FALSE);
}

void CImageEditTopToolbar::Relayout()
{
    RECT c {};
    GetClientRect(&c);
    auto width = [](CImageButton& button) {
        RECT r {};
        button.GetWindowRect(&r);
        return int(r.right - r.left);
    };
    if (m_editList.m_hWnd)
        m_editList.SetWindowPos(nullptr, kTopButtonMargin, kTopButtonTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_viewModeButton.m_hWnd)
        m_viewModeButton.SetWindowPos(nullptr, c.right - kTopButtonMargin - width(m_viewModeButton), kTopButtonTop, 0, 0,
            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    GiveButtonsBackground();
}

LRESULT CImageEditTopToolbar::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    Relayout();
    Invalidate(FALSE);
    UpdateWindow();
    return 0;
}

std::u16string CImageEditTopToolbar::InfoText(int index) const
{
    if (m_collage == 1)
        return {};
    switch (index) {
    // A collage passes -1 as file size; without the clamp the unsigned cast would turn that into a
    // huge number.
    case 0: return m_fileName + u" (" + FormatFileSizeText(ULONGLONG(std::max<int64_t>(m_fileSize, 0)), TRUE) + u")";
    case 1: {
        // Reads for example "1920 x 1080 x 24b", and with a resize pending "1920 x 1080 x 24b ->
        // 800 x 600".
        std::u16string text = TopBarNumber(m_width) + u" x " + TopBarNumber(m_height) + u" x " + TopBarNumber(m_bits) + u"b";
        if (m_showResize)
            text += u" -> " + TopBarNumber(m_resizeTarget.cx) + u" x " + TopBarNumber(m_resizeTarget.cy);
        return text;
    }
    case 2: return m_showCursor ? TopBarNumber(m_cursor.x) + u" x " + TopBarNumber(m_cursor.y) : std::u16string();
    case 3: return m_showSelection ? TopBarNumber(m_selection.cx) + u" x " + TopBarNumber(m_selection.cy) : std::u16string();
    default: return {};
    }
}

void CImageEditTopToolbar::DrawBackground(HDC dc, const RECT& c)
{
    // The solid fill comes first so that the bar is covered even when the background image is
    // missing; OnEraseBkgnd paints nothing.
    HBRUSH fill = ::CreateSolidBrush(kFillColour);
    ::FillRect(dc, &c, fill);
    ::DeleteObject(fill);
    if (ATL::CImage* background = TopBarImage(kTopBackgroundImage))
        background->Draw(dc, c.left, c.top, c.right - c.left, c.bottom - c.top);
    if (ATL::CImage* separator = TopBarImage(kTopSeparatorImage))
        separator->Draw(dc, c.left + kTopSeparatorLeft, c.top, separator->GetWidth(), c.bottom - c.top);
}

void CImageEditTopToolbar::GiveButtonsBackground()
{
    // The buttons draw their labels over a copy of the bar's background.
    RECT c {};
    GetClientRect(&c);
    HDC screen = ::GetDC(m_hWnd);
    HDC memory = ::CreateCompatibleDC(screen);
    // A bitmap asked for with a zero side would come back as a 1 by 1 monochrome one, so an empty
    // client area is raised to one pixel.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, std::max<int>(c.right, 1), std::max<int>(c.bottom, 1));
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    DrawBackground(memory, c);
    for (CImageButton* button : { &m_editList, &m_viewModeButton })
        if (button->m_hWnd)
            button->CreateBackgroundDC(memory);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(m_hWnd, screen);
}

LRESULT CImageEditTopToolbar::OnPaint(UINT message, WPARAM wParam, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd, message == WM_PRINTCLIENT ? reinterpret_cast<HDC>(wParam) : nullptr);
    const RECT c = paint.client();
    HDC dc = paint.dc();
    DrawBackground(dc, c);
    ATL::CImage* separator = TopBarImage(kTopSeparatorImage);
    if (m_collage == 1)
        return 0;

    TopBarMeasures m;
    std::u16string texts[4];
    for (int i = 0; i < 4; ++i) {
        texts[i] = InfoText(i);
        // The name and picture size keep their places even without a photo; the cursor and
        // selection texts take part only when they have something to say.
        m.shown[i] = i < 2 || !texts[i].empty();
        if (!m.shown[i])
            continue;
        const SIZE size = MeasureTopBarText(dc, m_infoFont, texts[i]);
        m.textWidth[i] = size.cx;
        m.textHeight = std::max<int>(m.textHeight, size.cy);
    }
    m.separatorWidth = separator ? separator->GetWidth() : 0;
    m.dividerWidth = TopBarImageWidth(kTopDividerImage);
    for (int i = 1; i < 4; ++i)
        m.iconWidth[i] = TopBarImageWidth(kTopIconImages[i]);
    m.clientRight = c.right;
    // While the view-mode button is hidden its width stays 0, which gives the texts its room.
    if (m_viewModeButton.m_hWnd && m_viewModeButton.IsWindowVisible()) {
        RECT r {};
        m_viewModeButton.GetWindowRect(&r);
        m.viewButtonWidth = r.right - r.left;
    }
    const TopBarTextPlan plan = PlanTopBarTexts(m);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(0, 0, 0));
    HGDIOBJ old = ::SelectObject(dc, m_infoFont);
    for (int i = 0; i < 4; ++i) {
        const TopBarTextPlan::Piece& piece = plan.pieces[i];
        if (!piece.shown)
            continue;
        if (i > 0) {
            if (ATL::CImage* divider = TopBarImage(kTopDividerImage))
                divider->Draw(dc, piece.divider.x, piece.divider.y);
            if (ATL::CImage* icon = TopBarImage(kTopIconImages[i]))
                icon->Draw(dc, piece.icon.x, piece.icon.y);
        }
        RECT r = piece.text;
        ::DrawTextW(dc, texts[i].c_str(), int(texts[i].size()), &r, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE);
    }
    ::SelectObject(dc, old);
    return 0;
}

void CImageEditTopToolbar::Repaint()
{
    if (m_hWnd)
        Invalidate(FALSE);
}

void CImageEditTopToolbar::SetImageInfo(const std::u16string& path, int width, int height, int64_t fileSize,
    int bitsPerPixel, int collage)
{
    const size_t slash = path.find_last_of(u"/\\");
    m_fileName = slash == std::u16string::npos ? path : path.substr(slash + 1);
    m_width = width;
    m_height = height;
    m_fileSize = fileSize;
    m_bits = bitsPerPixel;
    m_collage = collage;
    if (m_viewModeButton.m_hWnd)
        m_viewModeButton.ShowWindow(collage == 1 ? SW_HIDE : SW_SHOW);
    Repaint();
}

void CImageEditTopToolbar::EnableEditListButton(bool enable)
{
    if (m_editList.m_hWnd)
        m_editList.EnableWindow(enable ? TRUE : FALSE);
}

void CImageEditTopToolbar::SetCursorPos(POINT point)
{
    m_cursor = point;
    Repaint();
}

void CImageEditTopToolbar::SetSelectionSize(int width, int height)
{
    m_selection = { width, height };
    // A selection of 0 by 0 switches the read-out off, whatever ShowSelectionSize set before; any
    // other size switches it on.
    m_showSelection = width != 0 || height != 0;
    Repaint();
}

void CImageEditTopToolbar::ClearResizeTarget()
{
    m_showResize = false;
    m_resizeTarget = {};
    Repaint();
}

void CImageEditTopToolbar::SetResizeTarget(int width, int height)
{
    m_showResize = true;
    m_resizeTarget = { width, height };
    Repaint();
}

void CImageEditTopToolbar::OnModeChanged(int mode)
{
    // List modes are the menu's own command ids, so the label can be looked up directly. An
    // unknown mode gives an empty text and leaves the old label.
    const std::u16string text = MenuItemText(EditTypeMenuItems(), UINT(mode));
    if (!text.empty())
        SetLabel(m_editList, text);
}

void CImageEditTopToolbar::SendClick(int kind, int index)
{
    if (m_sendClick)
        m_sendClick(kind, index);
    else
        account::CTallyoManager::GetInstance().Send(kind, index);
}

UINT CImageEditTopToolbar::ChooseFromMenu(std::span<const MenuItem> items, const std::set<UINT>& greyed,
    CImageButton& under)
{
    RECT r {};
    under.GetWindowRect(&r);
    const POINT corner { r.left, r.bottom };
    if (m_chooseMenu)
        return m_chooseMenu(m_hWnd, items, greyed, corner, TPM_LEFTBUTTON, 0);
    return ShowEditorMenu(m_hWnd, items, greyed, corner, TPM_LEFTBUTTON);
}

void CImageEditTopToolbar::ShowEditListMenu()
{
    SendClick(22, 0);
    const UINT chosen = ChooseFromMenu(
        EditTypeMenuItems(), EditTypeMenuGreyed(editorlists::CThumbListSyncMgr::GetInstance()->AnyModified()), m_editList);
    // Sent to the bar itself so that a menu choice takes the same path through OnCommand as any
    // other command; 0 means the menu was closed without a choice.
    if (chosen)
        SendMessage(WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
}

void CImageEditTopToolbar::ShowViewModeMenu()
{
    SendClick(22, 9);
    const UINT chosen = ChooseFromMenu(ViewModeMenuItems(), {}, m_viewModeButton);
    if (chosen)
        SendMessage(WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
}

void CImageEditTopToolbar::ChooseViewMode(UINT command)
{
    SetLabel(m_viewModeButton, MenuItemText(ViewModeMenuItems(), command));
    // The subtraction needs the three view commands to be consecutive and in the order of the
    // window's view modes. Index 9 reports the opening of the menu, so the choices are reported
    // from 10 on.
    const int mode = int(command - kMenuViewEdited);
    SendClick(22, 10 + mode);
    if (IImageEditWindow* window = UIInterfaceMgr::GetImageEditWindow())
        window->SetViewMode(mode);
}

LRESULT CImageEditTopToolbar::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    const UINT id = LOWORD(wParam);
    switch (id) {
    case kEditList: ShowEditListMenu(); return 0;
    case kViewMode: ShowViewModeMenu(); return 0;
    case kMenuListAll:
    // The button's label is not set here: the synchroniser reports the new mode through
    // OnModeChanged.
    case kMenuListEdited: editorlists::CThumbListSyncMgr::GetInstance()->SetMode(int(id)); return 0;
    case kMenuViewEdited:
    case kMenuViewOriginal:
    case kMenuViewBoth: ChooseViewMode(id); return 0;
    default: return 0;
    }
}

} // namespace editor
