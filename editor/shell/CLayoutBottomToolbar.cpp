#include "CLayoutBottomToolbar.h"

#include "EditCommandIds.h"
#include "SkinPaint.h"
#include "UIInterfaceMgr.h"
#include "ZoomSlider.h"
#include "account/CTallyoManager.h"
#include "lists/sync/CThumbListSyncMgr.h"
#include "xamlui/ZipManager.h"

#include <algorithm>

namespace editor {
namespace {

struct LayoutButtonRow {
    int id;
    const char16_t* image;
    const char16_t* tip;
};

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

constexpr char16_t kLayoutBackgroundImage[] = u"/Assets/Images/Main/Background/bg_btm_bar_01.png";
constexpr char16_t kLayoutSeparatorImage[] = u"/Assets/Images/editor/editwnd/img_btm_line_01.png";
constexpr char16_t kLayoutSliderFrameImage[] = u"/Assets/Images/editor/editwnd/img_btm_line_01_slider.png";
constexpr COLORREF kLayoutFillColour = RGB(85, 85, 85);
constexpr COLORREF kLayoutTopLineColour = RGB(70, 70, 70);
constexpr char16_t kLayoutUneditableText[] = u"TIFF, PSD 파일은 편집할 수 없습니다.\r\n다른 사진을 선택해주세요.";
constexpr char16_t kLayoutAddCaption[] = u"사진 추가하기";
constexpr UINT kLayoutRemoveSelected = 32815;
constexpr UINT kLayoutRemoveAll = 32816;

ATL::CImage* LayoutImage(const char16_t* path)
{
    ATL::CImage* image = XamlUi::ZipManager::GetInstance()->GetCImage(path);
    return image && !image->IsNull() ? image : nullptr;
}

ATL::CImage* LayoutEditWndImage(const char16_t* name)
{
    return LayoutImage((std::u16string(u"/Assets/Images/editor/editwnd/") + name).c_str());
}

int LayoutButtonWidth(const CImageButton& button)
{
    return button.m_hWnd ? button.GetStateWidth() : 0;
}

void PlaceLayoutButton(CImageButton& button, int x, int y, UINT extra = 0)
{
    if (button.m_hWnd)
        button.SetWindowPos(nullptr, x, y, button.GetStateWidth(), button.GetImageHeight(),
            SWP_NOZORDER | SWP_NOACTIVATE | extra);
}

// PSD and TIFF photos cannot be edited (ASCII case only: extensions are ASCII).
bool IsPsdOrTiff(const std::u16string& path)
{
    const size_t dot = path.find_last_of(u'.');
    const size_t slash = path.find_last_of(u"/\\");
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return false;
    std::u16string extension = path.substr(dot + 1);
    for (char16_t& c : extension)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return extension == u"psd" || extension == u"tiff" || extension == u"tif";
}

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
    default: return m_zoomIn;
    }
}

LRESULT CLayoutBottomToolbar::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    for (const LayoutButtonRow& row : kLayoutRows) {
        CImageButton& button = Button(row.id);
        RECT none {};
        button.Create(m_hWnd, &none, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, row.id);
        if (!button.m_hWnd)
            continue;
        button.SetCommandId(row.id);
        if (ATL::CImage* strip = LayoutImage(row.image))
            button.SetImage(strip, Gdiplus::ImageFormatPNG, 4);
        if (*row.tip)
            button.SetToolTip(reinterpret_cast<LPCWSTR>(row.tip), 0, 0, 0, 0);
    }
    RECT slider { 0, 0, 96, 12 };
    m_slider.Create(m_hWnd, &slider, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, 0, kSlider);
    m_slider.SetListener(m_hWnd);
    m_slider.SetImages(LayoutEditWndImage(u"img_btm_bar_m_off_01.png"), LayoutEditWndImage(u"img_btm_bar_l_off_01.png"),
        LayoutEditWndImage(u"img_btm_bar_r_off_01.png"), LayoutEditWndImage(u"img_btm_bar_m_on_01.png"),
        LayoutEditWndImage(u"img_btm_bar_l_on_01.png"), LayoutEditWndImage(u"img_btm_bar_r_on_01.png"),
        LayoutEditWndImage(u"btn_btm_resize_control_01.png"), LayoutEditWndImage(u"bg_btm_bar_01.png"), nullptr, nullptr);
    // 100 % sits at 50: the thumb snaps there from 40 to 60.
    m_slider.AddTick(40, 60, 50);
    m_slider.SetRange(0, 100);
    if (m_slider.m_hWnd) {
        m_balloon.CreateBalloon(m_slider.m_hWnd);
        XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
        m_balloon.SetImages(package->GetImage(u"/Assets/Images/Main/Slider/RatioBalloon/img_layer_box_02.png"),
            package->GetImage(u"/Assets/Images/Main/Slider/RatioBalloon/img_layer_arrow_02.png"));
        m_balloon.SetBalloonSize(37, 26);
        m_slider.SetBalloon(&m_balloon);
    }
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
    PlaceLayoutButton(m_addPhotos, 10, 6);
    ATL::CImage* separator = LayoutImage(kLayoutSeparatorImage);
    ATL::CImage* frame = LayoutImage(kLayoutSliderFrameImage);
    if (separator) {
        int x = separator->GetWidth() + 115;
        for (CImageButton* button : { &m_setSize, &m_fit, &m_fitMenu }) {
            PlaceLayoutButton(*button, x, 6);
            x += LayoutButtonWidth(*button) - 1;
        }
        if (frame) {
            x += 9;
            m_sliderFrame = { x, 11, x + frame->GetWidth(), 11 + frame->GetHeight() };
            x += frame->GetWidth();
            PlaceLayoutButton(m_zoomOut, x + 8, 11, SWP_SHOWWINDOW);
            x += 8 + LayoutButtonWidth(m_zoomOut);
            if (m_slider.m_hWnd)
                m_slider.SetWindowPos(nullptr, x + 4, 11, 96, 12, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
            x += 4 + 96;
            PlaceLayoutButton(m_zoomIn, x + 4, 9, SWP_SHOWWINDOW);
        }
    }
    // From the right edge: empty, then fill to its left.
    int right = c.right - 10;
    for (CImageButton* button : { &m_empty, &m_fill }) {
        PlaceLayoutButton(*button, right - LayoutButtonWidth(*button), 6);
        right -= LayoutButtonWidth(*button) + 5;
    }
    SetZoom(m_zoom);
    Invalidate(FALSE);
    return 0;
}

LRESULT CLayoutBottomToolbar::OnPaint(UINT message, WPARAM wParam, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd, message == WM_PRINTCLIENT ? reinterpret_cast<HDC>(wParam) : nullptr);
    const RECT c = paint.client();
    HDC dc = paint.dc();
    ::SetBkMode(dc, TRANSPARENT);
    HBRUSH fill = ::CreateSolidBrush(kLayoutFillColour);
    ::FillRect(dc, &c, fill);
    ::DeleteObject(fill);
    if (ATL::CImage* background = LayoutImage(kLayoutBackgroundImage))
        background->Draw(dc, c.left, c.top, c.right - c.left, c.bottom - c.top);
    if (ATL::CImage* separator = LayoutImage(kLayoutSeparatorImage))
        separator->Draw(dc, c.left + 105, c.top, separator->GetWidth(), c.bottom - c.top);
    if (ATL::CImage* frame = LayoutImage(kLayoutSliderFrameImage); frame && m_sliderFrame.right > m_sliderFrame.left)
        frame->Draw(dc, m_sliderFrame.left, m_sliderFrame.top, m_sliderFrame.right - m_sliderFrame.left,
            m_sliderFrame.bottom - m_sliderFrame.top);
    HBRUSH line = ::CreateSolidBrush(kLayoutTopLineColour);
    RECT top { c.left, c.top, c.right, c.top + 1 };
    ::FillRect(dc, &top, line);
    ::DeleteObject(line);
    return 0;
}

void CLayoutBottomToolbar::SetZoom(int percent)
{
    m_zoom = percent;
    if (m_slider.m_hWnd)
        m_slider.SetPos(ZoomToSliderPos(percent));
    m_balloon.SetValue(percent);
}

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
    if (chosen.empty())
        return;
    std::vector<std::u16string> added;
    bool skipped = false;
    for (const std::u16string& path : chosen) {
        if (IsPsdOrTiff(path))
            skipped = true;
        else
            added.push_back(path);
    }
    if (m_add)
        m_add(added);
    else
        editorlists::CThumbListSyncMgr::GetInstance()->AddFiles(added, 1);
    if (!skipped)
        return;
    if (m_ask)
        m_ask(m_hWnd, kLayoutUneditableText, kLayoutAddCaption, MB_OK);
    else
        ::MessageBoxW(m_hWnd, kLayoutUneditableText, kLayoutAddCaption, MB_OK);
}

void CLayoutBottomToolbar::ShowFitMenu()
{
    RECT r {};
    m_fitMenu.GetWindowRect(&r);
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
    if (chosen)
        SendMessage(WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
}

void CLayoutBottomToolbar::OnMenuCommand(UINT id)
{
    if (id == kMenuFitWidth || id == kMenuFitHeight || id == kMenuFitLayout) {
        m_fitMode = int(id - kMenuFitWidth);
        FitToWindow();
    }
    // The photo basket's remove menu shares the range.
    if (id == kLayoutRemoveSelected) {
        SendClick(21, 7);
        UIInterfaceMgr::SendEditCommand(kCmdRemoveSelectedThumb);
    } else if (id == kLayoutRemoveAll) {
        SendClick(21, 8);
        UIInterfaceMgr::SendEditCommand(kCmdRemoveAllThumb);
    }
}

void CLayoutBottomToolbar::FillCollage()
{
    SendClick(25, 8);
    IImageBoxList* list = UIInterfaceMgr::EditParts().layoutList;
    ILayout* layout = UIInterfaceMgr::GetLayout();
    if (!list || !list->GetLayoutThumbList() || !layout)
        return;
    std::vector<std::u16string> paths = list->GetPaths();
    if (paths.size() > kFillLimit)
        paths.resize(kFillLimit);
    if (!paths.empty())
        layout->FillCells(paths);
}

LRESULT CLayoutBottomToolbar::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    const UINT id = LOWORD(wParam);
    if (id >= kFirstMenuCommand && id <= kLastMenuCommand) {
        OnMenuCommand(id);
        return 0;
    }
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
        m_slider.ShowBalloon(2000);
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
