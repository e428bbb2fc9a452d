/*
 * Shows a popup whose content and size come from a markup document. DoModal registers the empty
 * template and drops a document left from an earlier showing; the derived dialog's WM_INITDIALOG
 * then calls BuildDocument and, once that succeeds, PlaceAndHookDrag. The drag handlers share the
 * cursor position and window rectangle taken at mouse down, and m_bDragging tells whether a move
 * counts.
 */
#include "dialogs/xaml/CXamlBaseDlg.h"
#include "core/frame/ProgramIcon.h"

#include "xamlui/FrameworkElement.h"

#include "winuser.h"
#include "winuserdlg.h"

namespace viewer {

void RegisterXamlDialogTemplate()
{
    // The initialiser of a function-local static runs once, so later calls register nothing.
    static const bool registered = [] {
        user::DialogTemplateBuilder empty(WS_POPUP | WS_SYSMENU | DS_SETFONT | DS_FIXEDSYS, 0, 0, 10, 10);
        empty.Font(8, u"MS Shell Dlg");
        user::RegisterDialogResource(MAKEINTRESOURCEW(kXamlDialogTemplate), empty.Build());
        return true;
    }();
    (void)registered;
}

CXamlBaseDlg::CXamlBaseDlg() = default;

CXamlBaseDlg::~CXamlBaseDlg()
{
    // The element windows go with the loader, before the dialog object.
    m_loader.reset();
}

INT_PTR CXamlBaseDlg::DoModal(HWND owner, LPARAM init)
{
    RegisterXamlDialogTemplate();
    // This has to happen before the window is made, so that WM_INITDIALOG finds IsLoaded false and
    // builds again.
    if (IsLoaded() && !ForgetDocument())
        return -1;
    return CDialogImpl<CXamlBaseDlg>::DoModal(owner, init);
}

bool CXamlBaseDlg::ForgetDocument()
{
    m_loader = std::make_unique<XamlUi::XamlLoader>();
    m_loadState.clear();
    // These pointed into the loader just replaced. Pointers that a derived dialog keeps to its own
    // elements are not cleared here, so its WM_INITDIALOG must look them up again.
    m_layoutRoot = m_bgMain = nullptr;
    m_bDragging = 0;
    return true;
}

BOOL CXamlBaseDlg::CenterDialog(HWND hwnd, int width, int height, HWND center, int dx, int dy)
{
    LONG style = ::GetWindowLongW(hwnd, GWL_STYLE);
    if (!center)
        center = (style & WS_CHILD) ? ::GetParent(hwnd) : ::GetWindow(hwnd, GW_OWNER);

    RECT area {};
    RECT centre {};
    if (style & WS_CHILD) {
        HWND parent = ::GetParent(hwnd);
        ::GetClientRect(parent, &area);
        ::GetClientRect(center, &centre);
        ::MapWindowPoints(center, parent, reinterpret_cast<POINT*>(&centre), 2);
    } else {
        // A hidden or minimised centre window is no use as a reference, so the work area of the
        // monitor nearest to the dialog takes its place.
        if (center) {
            LONG centerStyle = ::GetWindowLongW(center, GWL_STYLE);
            if (!(centerStyle & WS_VISIBLE) || (centerStyle & WS_MINIMIZE))
                center = nullptr;
        }
        HMONITOR monitor = ::MonitorFromWindow(center ? center : hwnd, MONITOR_DEFAULTTONEAREST);
        MONITORINFO info {};
        info.cbSize = sizeof info;
        if (!monitor || !::GetMonitorInfoW(monitor, &info))
            return FALSE;
        area = info.rcWork;
        if (center)
            ::GetWindowRect(center, &centre);
        else
            centre = area;
    }

    // With a work area of 1920 x 1040 as the centre, a 400 x 200 window gets left 960 - 200 = 760
    // and top 520 - 100 = 420; offsets of 22 and 40 then put it at (782, 460).
    int left = (centre.left + centre.right) / 2 - width / 2;
    int top = (centre.top + centre.bottom) / 2 - height / 2;
    if (left + width > area.right)
        left = area.right - width;
    // The left edge is tested after the right one, so a window wider than the area keeps its left
    // side in view; the top edge wins over the bottom in the same way.
    if (left < area.left)
        left = area.left;
    if (top + height > area.bottom)
        top = area.bottom - height;
    if (top < area.top)
        top = area.top;
    return ::SetWindowPos(hwnd, nullptr, left + dx, top + dy, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CXamlBaseDlg::OnDragMouseDown(XamlUi::FrameworkElement* sender, XamlUi::EventArgs*)
{
    m_bDragging = 1;
    ::GetCursorPos(&m_ptDragCursor);
    GetWindowRect(&m_rcDragWindow);
    // The capture keeps mouse messages coming to the element when the cursor runs ahead of the
    // window.
    if (sender)
        ::SetCapture(sender->GetHwnd());
}

void CXamlBaseDlg::OnDragMouseUp(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    m_bDragging = 0;
    ::ReleaseCapture();
}

void CXamlBaseDlg::OnDragMouseMove(XamlUi::FrameworkElement*, XamlUi::EventArgs*)
{
    if (m_bDragging != 1)
        return;
    POINT cursor {};
    ::GetCursorPos(&cursor);
    RECT r = m_rcDragWindow;
    // The move is measured from the start of the drag, not from the last step, so rounding or
    // skipped messages cannot add up: a cursor gone from (100, 100) to (130, 90) puts the window
    // 30 right of and 10 above its first place.
    OffsetRect(&r, cursor.x - m_ptDragCursor.x, cursor.y - m_ptDragCursor.y);
    MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

LRESULT CXamlBaseDlg::OnSysKeyUp(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (wParam == VK_ESCAPE)
        EndDialog(IDCANCEL);
    // Other keys are marked as handled too, so no WM_SYSKEYUP that arrives here goes on to default
    // processing.
    handled = TRUE;
    return 1;
}

void CXamlBaseDlg::SetDialogIcons()
{
    user::SetWindowIconsFromResource(m_hWnd, MAKEINTRESOURCEW(kProgramIcon));
}

bool CXamlBaseDlg::BuildDocument(const std::u16string& name)
{
    m_loader->SetParent(m_hWnd);
    if (!m_loader->Load(name))
        return false;
    m_loader->Build();
    m_layoutRoot = Find<XamlUi::FrameworkElement>(u"LayoutRoot");
    m_bgMain = Find<XamlUi::FrameworkElement>(u"BgMain");
    if (!m_layoutRoot || !m_bgMain) {
        // A fresh loader discards the unusable document, and m_loadState is still unset, so
        // IsLoaded stays false.
        m_loader = std::make_unique<XamlUi::XamlLoader>();
        m_layoutRoot = m_bgMain = nullptr;
        return false;
    }
    // Set last, so that IsLoaded implies that LayoutRoot and BgMain were found.
    m_loadState = kLoadedState;
    return true;
}

// Call it only after BuildDocument has returned true: both element pointers are used without a
// test.
void CXamlBaseDlg::PlaceAndHookDrag()
{
    CenterDialog(
        m_hWnd, m_layoutRoot->GetWidth(), m_layoutRoot->GetHeight(), nullptr, kXamlDialogOffsetX, kXamlDialogOffsetY);
    m_bgMain->MouseLeftButtonDown.Add(this, &CXamlBaseDlg::OnDragMouseDown);
    m_bgMain->MouseLeftButtonUp.Add(this, &CXamlBaseDlg::OnDragMouseUp);
    m_bgMain->MouseMove.Add(this, &CXamlBaseDlg::OnDragMouseMove);
}

} // namespace viewer
