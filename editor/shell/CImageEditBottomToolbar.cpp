/*
 * Runs the bar of buttons and zoom slider under the photo canvas. Button presses arrive in
 * OnCommand, which reports some of them as clicks and then calls the edit window, the photo
 * chooser or the batch dialog. The zoom travels the other way: SetZoom stores it in m_zoom and
 * moves the slider and balloon to match. Choosing, adding, asking, click reporting and batch
 * running can each be replaced by a function, with a default used when none is set.
 */
#include "CImageEditBottomToolbar.h"

#include "BottomBarParts.h"
#include "CCenterFileDialog.h"
#include "EditorMenus.h"

#include "PaintHelpers.h"
#include "UIInterfaceMgr.h"
#include "ZoomSlider.h"
#include "SkinPaint.h"
#include "menu/CSkinMenu.h"
#include "account/CTallyoManager.h"
#include "suite/batch/CDlgChangeAll.h"
#include "lists/edit/ThumbListInterfaces.h"
#include "lists/sync/CThumbListSyncMgr.h"
#include "commdlg.h"
#include "content/folders/CSupportFileFormat.h"
#include "winutf.h"
#include "xamlui/ZipManager.h"

#include <algorithm>

using namespace suite;

using namespace skin;

using namespace content;

namespace editor {
namespace {

// The kind sent with this bar's own click reports; the index beside it tells the buttons apart.
// The two zoom buttons send no report.
constexpr int kBottomClicks = 22;

struct BottomButtonRow {
    int id;
    const char16_t* image;
    const char16_t* tip;
};

// OnCreate builds the buttons from this table. An id added here also needs its case in Button, or
// the row would create the zoom-in button a second time.
constexpr BottomButtonRow kRows[] = {
    { CImageEditBottomToolbar::kAddPhotos, u"/Assets/Images/Main/Button/btn_Btm_photoplus_01.png",
        u"사진 바구니에 새로운 사진을 추가합니다." },
    { CImageEditBottomToolbar::kActualSize, u"/Assets/Images/editor/editwnd/btn_btm_size_01.png",
        u"사진을 실제 크기로 표시합니다." },
    { CImageEditBottomToolbar::kFit, u"/Assets/Images/editor/editwnd/btn_btm_size_02.png",
        u"사진을 현재 보고 있는 화면크기에 맞게 표시합니다." },
    { CImageEditBottomToolbar::kBatch, u"/Assets/Images/Main/Button/btn_Btm_change_01.png", u"크기, 이름, 포맷을 일괄변환하기" },
    { CImageEditBottomToolbar::kZoomOut, u"/Assets/Images/editor/editwnd/btn_btm_resize_01.png", u"축소하기" },
    { CImageEditBottomToolbar::kZoomIn, u"/Assets/Images/editor/editwnd/btn_btm_resize_02.png", u"확대하기" },
};

} // namespace

std::vector<std::u16string> CImageEditBottomToolbar::ChoosePhotos(HWND owner)
{
    // The dialog receives a bare pointer into this string, so it must stay alive until DoModal has
    // returned.
    const std::u16string filter = CImageEditBottomToolbar::OpenFilter();
    CCenterFileDialog dialog(nullptr, nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST,
        reinterpret_cast<LPCWSTR>(filter.c_str()), nullptr);
    if (dialog.DoModal(owner) != IDOK)
        return {};
    return dialog.GetPaths();
}

// Builds the label and pattern pairs of a Windows file dialog filter: each string ends with a null
// character, and one more null ends the whole list.
std::u16string CImageEditBottomToolbar::OpenFilter()
{
    std::vector<std::u16string> extensions;
    for (const DefaultFormat& format : kDefaultFormats)
        extensions.push_back(format.extension);
    // Sorting makes the pattern independent of the order of kDefaultFormats.
    std::sort(extensions.begin(), extensions.end());
    std::u16string list;
    for (const std::u16string& extension : extensions) {
        if (extension == u"psd" || extension == u"tiff" || extension == u"tif")
            continue;
        // The separator goes before every entry but the first: bmp, gif and jpg would give
        // *.bmp;*.gif;*.jpg.
        list += (list.empty() ? u"*." : u";*.") + extension;
    }
    std::u16string filter;
    for (const std::u16string& part : { std::u16string(u"지원하는 모든 이미지 파일"), list, std::u16string(u"비트맵 파일 (*.bmp)"),
             std::u16string(u"*.bmp"), std::u16string(u"JPEG 파일 (*.jpeg, *.jpg, *.jpe)"),
             std::u16string(u"*.jpg;*.jpeg;*.jpe"), std::u16string(u"PNG 파일 (*.png)"), std::u16string(u"*.png") }) {
        filter += part;
        // Appending a string does not append its terminator, so the null between the parts is
        // added by hand.
        filter.push_back(u'\0');
    }
    filter.push_back(u'\0');
    return filter;
}

// An id without a case of its own yields the zoom-in button, never an error.
CImageButton& CImageEditBottomToolbar::Button(int id)
{
    switch (id) {
    case kAddPhotos: return m_addPhotos;
    case kBatch: return m_batch;
    case kActualSize: return m_actual;
    case kFit: return m_fit;
    case kZoomOut: return m_zoomOut;
    default: return m_zoomIn;
    }
}

LRESULT CImageEditBottomToolbar::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    for (const BottomButtonRow& row : kRows)
        CreateBarButton(m_hWnd, Button(row.id), row.id, row.image, row.tip);
    // Its remove menu is drawn in the skin.
    CSkinMenu_AttachWindow(m_hWnd, 1, nullptr, nullptr);
    CreateZoomSlider(m_hWnd, kSlider, m_slider, m_balloon);
    return 0;
}

LRESULT CImageEditBottomToolbar::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    CSkinMenu_DetachWindow(m_hWnd);
    // Leaving the message unhandled lets the default processing of WM_DESTROY follow the detach.
    handled = FALSE;
    return 0;
}

void CImageEditBottomToolbar::SetNotifyWnd(HWND window)
{
    m_slider.SetListener(window);
}

LRESULT CImageEditBottomToolbar::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    RECT c {};
    GetClientRect(&c);
    // The returned frame is kept for OnPaint, which draws it around the slider, so layout has to
    // come before the repaint.
    m_sliderFrame = LayOutBottomBar(m_addPhotos, { &m_actual, &m_fit }, m_zoomOut, m_slider, m_zoomIn);
    PlaceRightGroup(c.right, { &m_batch });
    // Applies the stored zoom to the slider again after it has been laid out. Before the first
    // outside call to SetZoom this passes 0, so ZoomToSliderPos must accept that value.
    SetZoom(m_zoom);
    Invalidate(FALSE);
    return 0;
}

LRESULT CImageEditBottomToolbar::OnPaint(UINT message, WPARAM wParam, LPARAM, BOOL&)
{
    // For WM_PRINTCLIENT the target device context comes in wParam; for WM_PAINT a null is passed
    // instead.
    CSkinPaint paint(m_hWnd, message == WM_PRINTCLIENT ? reinterpret_cast<HDC>(wParam) : nullptr);
    PaintBottomBar(paint.dc(), paint.client(), m_sliderFrame);
    return 0;
}

// The value is stored even while the slider has no window, and OnSize applies it later.
void CImageEditBottomToolbar::SetZoom(int percent)
{
    m_zoom = percent;
    if (m_slider.m_hWnd)
        m_slider.SetPos(ZoomToSliderPos(percent));
    m_balloon.SetValue(percent);
}

// Both buttons are set on every call, so pressing one releases the other. Only their look changes;
// the zoom itself is left alone.
void CImageEditBottomToolbar::SetZoomButtons(int state)
{
    if (m_actual.m_hWnd)
        m_actual.SetCheckState(state == 1 ? 1 : 0);
    if (m_fit.m_hWnd)
        m_fit.SetCheckState(state == 2 ? 1 : 0);
}

// Adding photos and the batch change do not depend on the zoom, so their buttons keep their state.
void CImageEditBottomToolbar::EnableZoomControls(bool enable)
{
    for (CImageButton* button : { &m_actual, &m_fit, &m_zoomOut, &m_zoomIn })
        if (button->m_hWnd)
            button->EnableWindow(enable ? TRUE : FALSE);
    if (m_slider.m_hWnd)
        m_slider.EnableWindow(enable ? TRUE : FALSE);
}

void CImageEditBottomToolbar::OnFileShown(bool inCloudCache)
{
    if (m_batch.m_hWnd)
        m_batch.EnableWindow(inCloudCache ? FALSE : TRUE);
    if (m_hWnd)
        Invalidate(TRUE);
}

void CImageEditBottomToolbar::FitToWindow()
{
    if (IImageEditWindow* window = UIInterfaceMgr::GetImageEditWindow())
        window->ZoomFitWindow();
    // Set after the window has zoomed, so the fit button ends up pressed whatever the zoom call
    // did to the buttons on its way.
    SetZoomButtons(2);
}

void CImageEditBottomToolbar::ShowActualSize()
{
    if (IImageEditWindow* window = UIInterfaceMgr::GetImageEditWindow())
        window->ZoomActualSize();
    SetZoomButtons(1);
}

void CImageEditBottomToolbar::SendClick(int kind, int index)
{
    if (m_sendClick)
        m_sendClick(kind, index);
    else
        account::CTallyoManager::GetInstance().Send(kind, index);
}

void CImageEditBottomToolbar::AddPhotos()
{
    const std::vector<std::u16string> chosen = m_choose ? m_choose(::GetActiveWindow()) : ChoosePhotos(::GetActiveWindow());
    AddChosenPhotos(m_hWnd, chosen, m_add, m_ask);
}

// Works on the whole selection, not just the photo on the canvas. Without a list or a selection it
// returns before the dialog and also before the synchronisation.
void CImageEditBottomToolbar::RunBatch()
{
    IBaseThumbList* list = UIInterfaceMgr::GetBaseThumbList();
    if (!list)
        return;
    std::vector<std::u16string> selected;
    list->GetSelectedPaths(selected);
    if (selected.empty())
        return;
    if (m_runBatch) {
        m_runBatch(selected);
    } else {
        CDlgChangeAll dialog;
        dialog.SetFiles(selected);
        dialog.DoModal(::GetActiveWindow(), 0);
    }
    // Whatever the dialog did, the edit set follows the database again.
    editorlists::CThumbListSyncMgr::GetInstance()->SyncWithDb(1);
}

LRESULT CImageEditBottomToolbar::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    // Menu commands count whatever their notification code.
    const UINT menu = LOWORD(wParam);
    // This range is tested before the button ids, so the two sets of numbers must not overlap: a
    // button id inside the range would run as a menu command.
    if (menu >= kFirstMenuCommand && menu <= kLastMenuCommand) {
        RunRemoveThumbMenuCommand(menu, [this](int kind, int index) { SendClick(kind, index); });
        return 0;
    }
    // Button clicks carry notification code 0; other notifications from the child controls stop
    // here.
    if (HIWORD(wParam) != 0)
        return 0;
    IImageEditWindow* window = UIInterfaceMgr::GetImageEditWindow();
    switch (LOWORD(wParam)) {
    case kAddPhotos:
        SendClick(kBottomClicks, 3);
        AddPhotos();
        break;
    case kActualSize:
        SendClick(kBottomClicks, 4);
        ShowActualSize();
        break;
    case kFit:
        SendClick(kBottomClicks, 5);
        FitToWindow();
        break;
    case kZoomOut:
        if (window)
            window->ZoomOut();
        // m_zoom is read after ZoomOut has returned, so a zoom the window reports through SetZoom
        // during the call is the one the balloon shows.
        ShowZoomBalloon(m_slider, m_balloon, m_zoom);
        break;
    case kZoomIn:
        if (window)
            window->ZoomIn();
        ShowZoomBalloon(m_slider, m_balloon, m_zoom);
        break;
    case kBatch:
        SendClick(kBottomClicks, 8);
        RunBatch();
        break;
    default: break;
    }
    return 0;
}

} // namespace editor
