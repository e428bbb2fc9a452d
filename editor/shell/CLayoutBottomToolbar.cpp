/*
 * Runs the button bar of the collage canvas, with its zoom slider, fit menu and fill and empty
 * buttons. OnCreate builds the buttons from one table, and OnSize places them and keeps the
 * slider's frame for OnPaint. Button clicks and menu choices both arrive in OnCommand, which
 * passes them on to the image-edit window or the layout. The fit button and its menu share
 * m_fitMode, and m_zoom holds the last zoom so that it can be set again once the slider exists or
 * has moved.
 */
#include "CLayoutBottomToolbar.h"

#include "BottomBarParts.h"

#include "EditCommandIds.h"
#include "SkinPaint.h"
#include "UIInterfaceMgr.h"
#include "ZoomSlider.h"
#include "menu/CSkinMenu.h"
#include "account/CTallyoManager.h"
#include "xamlui/ZipManager.h"

#include <algorithm>

using namespace skin;

namespace editor {
namespace {

struct LayoutButtonRow {
    int id;
    const char16_t* image;
    const char16_t* tip;
};

// A new button needs a row here, a case in Button and a place in OnSize.
constexpr LayoutButtonRow kLayoutRows[] = {
    { CLayoutBottomToolbar::kAddPhotos, u"/Assets/Images/Main/Button/btn_Btm_photoplus_01.png",
        u"사진 바구니에 새로운 사진을 추가합니다." },
    { CLayoutBottomToolbar::kSetSize, u"/Assets/Images/Main/Button/btn_btm_size_04.png", u"설정크기" },
    { CLayoutBottomToolbar::kFit, u"/Assets/Images/Main/Button/btn_btm_size_05.png",
        u"사진을 현재 보고 있는 화면크기에 맞게 표시합니다." },
    { CLayoutBottomToolbar::kFitMenu, u"/Assets/Images/Main/Button/btn_btm_size_06.png", u"" },
    { CLayoutBottomToolbar::kEmpty, u"/Assets/Images/Main/Button/btn_btm_pic_remove.png", u"레이아웃 사진을 비웁니다." },
    { CLayoutBottomToolbar::kFill, u"/Assets/Images/Main/Button/btn_btm_pic_add.png", u"레이아웃 사진을 채웁니다." },
    { CLayoutBottomToolbar::kZoomOut, u"/Assets/Images/editor/editwnd/btn_btm_resize_01.png", u"축소하기" },
    { CLayoutBottomToolbar::kZoomIn, u"/Assets/Images/editor/editwnd/btn_btm_resize_02.png", u"확대하기" },
};

} // namespace

CImageButton& CLayoutBottomToolbar::Button(int id)
{
    switch (id) {
    case kAddPhotos: return m_addPhotos;
    case kSetSize: return m_setSize;
    case kFit: return m_fit;
    case kFitMenu: return m_fitMenu;
    case kEmpty: return m_empty;
    case kFill: return m_fill;
    case kZoomOut: return m_zoomOut;
    // Ids without a case end up here too, so a table row that lacks one would create the zoom-in
    // button a second time.
    default: return m_zoomIn;
    }
}

LRESULT CLayoutBottomToolbar::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    for (const LayoutButtonRow& row : kLayoutRows)
        CreateBarButton(m_hWnd, Button(row.id), row.id, row.image, row.tip);
    // Its fit-mode menu is drawn in the skin.
    CSkinMenu_AttachWindow(m_hWnd, 1, nullptr, nullptr);
    CreateZoomSlider(m_hWnd, kSlider, m_slider, m_balloon);
    // Until SetNotifyWnd names another window, the slider reports to the bar itself.
    m_slider.SetListener(m_hWnd);
    return 0;
}

LRESULT CLayoutBottomToolbar::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    CSkinMenu_DetachWindow(m_hWnd);
    // Lets the message go on to the default handling after the menu skin attached in OnCreate is
    // detached.
    handled = FALSE;
    return 0;
}

void CLayoutBottomToolbar::SetNotifyWnd(HWND window)
{
    m_notify = window;
    m_slider.SetListener(window);
}

LRESULT CLayoutBottomToolbar::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    RECT c {};
    GetClientRect(&c);
    m_sliderFrame = LayOutBottomBar(m_addPhotos, { &m_setSize, &m_fit, &m_fitMenu }, m_zoomOut, m_slider, m_zoomIn);
    // From the right edge: empty, then fill to its left.
    PlaceRightGroup(c.right, { &m_empty, &m_fill });
    // The layout may have changed the slider's width, so its position is set again for the same
    // zoom.
    SetZoom(m_zoom);
    Invalidate(FALSE);
    return 0;
}

LRESULT CLayoutBottomToolbar::OnPaint(UINT message, WPARAM wParam, LPARAM, BOOL&)
{
    // WM_PRINTCLIENT brings the target device context in wParam; an ordinary paint passes null and
    // leaves it to CSkinPaint to get one.
    CSkinPaint paint(m_hWnd, message == WM_PRINTCLIENT ? reinterpret_cast<HDC>(wParam) : nullptr);
    const RECT c = paint.client();
    HDC dc = paint.dc();
    PaintBottomBar(dc, c, m_sliderFrame);
    return 0;
}

void CLayoutBottomToolbar::SetZoom(int percent)
{
    // Stored before the window test: a zoom set while there is no slider yet is applied by the
    // next OnSize.
    m_zoom = percent;
    if (m_slider.m_hWnd)
        m_slider.SetPos(ZoomToSliderPos(percent));
    m_balloon.SetValue(percent);
}

// State 1 checks the set-size button and 2 the fit button; another value clears both, so the two
// are never checked together.
void CLayoutBottomToolbar::SetViewButtonState(int state)
{
    if (m_setSize.m_hWnd)
        m_setSize.SetCheckState(state == 1 ? 1 : 0);
    if (m_fit.m_hWnd)
        m_fit.SetCheckState(state == 2 ? 1 : 0);
}

void CLayoutBottomToolbar::FitToWindow()
{
    if (IImageEditWindow* window = UIInterfaceMgr::GetImageEditWindow()) {
        if (m_fitMode == kFitModeWidth)
            window->ZoomFitWidth();
        else if (m_fitMode == kFitModeHeight)
            window->ZoomFitHeight();
        else
            window->ZoomFitWindow();
    }
    SetViewButtonState(2);
}

void CLayoutBottomToolbar::ShowSetSize()
{
    if (IImageEditWindow* window = UIInterfaceMgr::GetImageEditWindow())
        window->ZoomActualSize();
    SetViewButtonState(1);
}

void CLayoutBottomToolbar::SendClick(int kind, int index)
{
    // A sender that has been set replaces the shared manager.
    if (m_sendClick)
        m_sendClick(kind, index);
    else
        account::CTallyoManager::GetInstance().Send(kind, index);
}

void CLayoutBottomToolbar::AddPhotos()
{
    SendClick(22, 3);
    const std::vector<std::u16string> chosen
        = m_choose ? m_choose(::GetActiveWindow()) : CImageEditBottomToolbar::ChoosePhotos(::GetActiveWindow());
    AddChosenPhotos(m_hWnd, chosen, m_add, m_ask);
}

void CLayoutBottomToolbar::ShowFitMenu()
{
    RECT r {};
    m_fitMenu.GetWindowRect(&r);
    // The whole-layout entry carries the radio mark unless the mode is width or height.
    UINT radio = kMenuFitLayout;
    if (m_fitMode == kFitModeWidth) {
        radio = kMenuFitWidth;
        SendClick(25, 6);
    } else if (m_fitMode == kFitModeHeight) {
        radio = kMenuFitHeight;
        SendClick(25, 7);
    }
    const POINT corner { r.right, r.bottom };
    const UINT chosen = m_chooseMenu ? m_chooseMenu(m_hWnd, ZoomTypeMenuItems(), {}, corner, TPM_RIGHTBUTTON, radio)
                                     : ShowEditorMenu(m_hWnd, ZoomTypeMenuItems(), {}, corner, TPM_RIGHTBUTTON, radio);
    // Zero means the menu closed without a choice. A chosen id is sent to this same bar as a
    // command, so it runs through OnCommand to OnMenuCommand before this method returns.
    if (chosen)
        SendMessage(WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
}

void CLayoutBottomToolbar::OnMenuCommand(UINT id)
{
    if (id == kMenuFitWidth || id == kMenuFitHeight || id == kMenuFitLayout) {
        // The mode is the distance from the first id: kMenuFitWidth gives 0 and an id two higher
        // gives 2. The menu ids therefore have to keep the order and spacing of the fit modes.
        m_fitMode = int(id - kMenuFitWidth);
        FitToWindow();
    }
    // The photo basket's remove menu shares the range.
    RunRemoveThumbMenuCommand(id, [this](int kind, int index) { SendClick(kind, index); });
}

void CLayoutBottomToolbar::FillCollage()
{
    SendClick(25, 8);
    IImageBoxList* list = UIInterfaceMgr::EditParts().layoutList;
    ILayout* layout = UIInterfaceMgr::GetLayout();
    if (!list || !list->GetLayoutThumbList() || !layout)
        return;
    std::vector<std::u16string> paths = list->GetPaths();
    // Extra photos are cut from the end, so the first kFillLimit paths stay in list order.
    if (paths.size() > kFillLimit)
        paths.resize(kFillLimit);
    if (!paths.empty())
        layout->FillCells(paths);
}

LRESULT CLayoutBottomToolbar::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    const UINT id = LOWORD(wParam);
    // Menu ids are tested first, so they are handled whatever the high word holds.
    if (id >= kFirstMenuCommand && id <= kLastMenuCommand) {
        OnMenuCommand(id);
        return 0;
    }
    // A button click has notification code 0; other notifications from the controls are ignored.
    if (HIWORD(wParam) != 0)
        return 0;
    IImageEditWindow* window = UIInterfaceMgr::GetImageEditWindow();
    switch (id) {
    case kAddPhotos: AddPhotos(); break;
    case kSetSize:
        SendClick(25, 4);
        ShowSetSize();
        break;
    case kFit:
        SendClick(25, 5);
        FitToWindow();
        break;
    case kFitMenu: ShowFitMenu(); break;
    case kZoomOut:
    case kZoomIn:
        if (window) {
            if (id == kZoomOut)
                window->ZoomOut();
            else
                window->ZoomIn();
        }
        // Shows the zoom that SetZoom stored last, even when there was no window to take the
        // command.
        ShowZoomBalloon(m_slider, m_balloon, m_zoom);
        break;
    case kFill: FillCollage(); break;
    case kEmpty:
        SendClick(25, 9);
        if (ILayout* layout = UIInterfaceMgr::GetLayout())
            layout->ClearCells();
        break;
    default: break;
    }
    return 0;
}

} // namespace editor
