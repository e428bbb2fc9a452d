#include "CImageEditBottomToolbar.h"

#include "CCenterFileDialog.h"

#include "PaintHelpers.h"
#include "UIInterfaceMgr.h"
#include "ZoomSlider.h"
#include "account/CTallyoManager.h"
#include "commdlg.h"
#include "content/folders/CSupportFileFormat.h"
#include "winutf.h"
#include "xamlui/ZipManager.h"

#include <algorithm>

namespace editor {
namespace {

constexpr int kBottomClicks = 22;
constexpr COLORREF kBottomBarColour = RGB(0xF4, 0xF4, 0xF4);
constexpr COLORREF kBottomLineColour = RGB(0xD6, 0xD6, 0xD6);

struct BottomButtonRow {
    int id;
    const char16_t* image;
    const char16_t* tip;
};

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

ATL::CImage* PackageImage(const std::u16string& path)
{
    return XamlUi::ZipManager::GetInstance()->GetCImage(path);
}

void PlaceShown(CImageButton& button, int x, int y)
{
    if (button.m_hWnd)
        button.SetWindowPos(nullptr, x, y, button.GetStateWidth(), button.GetImageHeight(),
            SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

int ButtonWidth(const CImageButton& button)
{
    return button.m_hWnd ? button.GetStateWidth() : 0;
}

} // namespace

std::vector<std::u16string> CImageEditBottomToolbar::ChoosePhotos(HWND owner)
{
    const std::u16string filter = CImageEditBottomToolbar::OpenFilter();
    CCenterFileDialog dialog(nullptr, nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST,
        reinterpret_cast<LPCWSTR>(filter.c_str()), nullptr);
    if (dialog.DoModal(owner) != IDOK)
        return {};
    return dialog.GetPaths();
}

std::u16string CImageEditBottomToolbar::OpenFilter()
{
    std::vector<std::u16string> extensions;
    for (const DefaultFormat& format : kDefaultFormats)
        extensions.push_back(format.extension);
    std::sort(extensions.begin(), extensions.end());
    std::u16string list;
    for (const std::u16string& extension : extensions) {
        if (extension == u"psd" || extension == u"tiff" || extension == u"tif")
            continue;
        list += (list.empty() ? u"*." : u";*.") + extension;
    }
    std::u16string filter;
    for (const std::u16string& part : { std::u16string(u"지원하는 모든 이미지 파일"), list, std::u16string(u"비트맵 파일 (*.bmp)"),
             std::u16string(u"*.bmp"), std::u16string(u"JPEG 파일 (*.jpeg, *.jpg, *.jpe)"),
             std::u16string(u"*.jpg;*.jpeg;*.jpe"), std::u16string(u"PNG 파일 (*.png)"), std::u16string(u"*.png") }) {
        filter += part;
        filter.push_back(u'\0');
    }
    filter.push_back(u'\0');
    return filter;
}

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
    for (const BottomButtonRow& row : kRows) {
        CImageButton& button = Button(row.id);
        RECT none {};
        button.Create(m_hWnd, &none, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, row.id);
        if (!button.m_hWnd)
            continue;
        button.SetCommandId(row.id);
        if (ATL::CImage* strip = PackageImage(row.image))
            button.SetImage(strip, Gdiplus::ImageFormatPNG, 4);
        button.SetToolTip(reinterpret_cast<LPCWSTR>(row.tip), 0, 0, 0, 0);
    }
    RECT slider { 0, 0, 96, 12 };
    m_slider.Create(m_hWnd, &slider, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, 0, kSlider);
    const std::u16string base = u"/Assets/Images/Main/Slider/MainWnd/";
    auto part = [&](const char16_t* name) { return PackageImage(base + name); };
    m_slider.SetImages(part(u"Slider_ProGress_Back.png"), part(u"Slider_Progress_Back_Left.png"),
        part(u"Slider_Progress_Back_Right.png"), part(u"Slider_ProGress.png"), part(u"Slider_ProGress_Left.png"),
        part(u"Slider_Progress_Right.png"), part(u"Slider_Btn.png"), part(u"Slider_BG.png"), nullptr, nullptr);
    // The batch change works on the photo lists' marked photos: off until the lists are in.
    if (m_batch.m_hWnd)
        m_batch.EnableWindow(FALSE);
    m_slider.AddTick(40, 60, 50);
    m_slider.SetRange(0, 100);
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
    PlaceShown(m_addPhotos, 10, 6);
    int x = 10 + ButtonWidth(m_addPhotos) + 20;
    PlaceShown(m_actual, x, 6);
    x += std::max(0, ButtonWidth(m_actual) - 1);
    PlaceShown(m_fit, x, 6);
    x += ButtonWidth(m_fit) + 9;
    PlaceShown(m_zoomOut, x + 8, 6);
    x += 8 + ButtonWidth(m_zoomOut);
    if (m_slider.m_hWnd)
        m_slider.SetWindowPos(nullptr, x + 4, 11, 96, 12, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    x += 4 + 96;
    PlaceShown(m_zoomIn, x + 4, 6);
    PlaceShown(m_batch, c.right - 10 - ButtonWidth(m_batch), 6);
    Invalidate(FALSE);
    return 0;
}

LRESULT CImageEditBottomToolbar::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint {};
    HDC dc = BeginPaint(&paint);
    RECT c {};
    GetClientRect(&c);
    FillSolid(dc, c, kBottomBarColour);
    FillSolid(dc, { c.left, c.top, c.right, c.top + 1 }, kBottomLineColour);
    if (m_zoom > 0) {
        RECT text = c;
        text.right -= 20 + ButtonWidth(m_batch);
        DrawLabel(dc, win32::FromUtf8(std::to_string(m_zoom)) + u"%", text, DT_RIGHT | DT_VCENTER, RGB(0x33, 0x33, 0x33), 13);
    }
    EndPaint(&paint);
    return 0;
}

void CImageEditBottomToolbar::SetZoom(int percent)
{
    m_zoom = percent;
    if (m_slider.m_hWnd)
        m_slider.SetPos(ZoomToSliderPos(percent));
    if (m_hWnd)
        Invalidate(FALSE);
}

void CImageEditBottomToolbar::SetZoomButtons(int state)
{
    if (m_actual.m_hWnd)
        m_actual.SetCheckState(state == 1 ? 1 : 0);
    if (m_fit.m_hWnd)
        m_fit.SetCheckState(state == 2 ? 1 : 0);
}

void CImageEditBottomToolbar::EnableZoomControls(bool enable)
{
    for (CImageButton* button : { &m_actual, &m_fit, &m_zoomOut, &m_zoomIn })
        if (button->m_hWnd)
            button->EnableWindow(enable ? TRUE : FALSE);
    if (m_slider.m_hWnd)
        m_slider.EnableWindow(enable ? TRUE : FALSE);
}

void CImageEditBottomToolbar::FitToWindow()
{
    if (IImageEditWindow* window = UIInterfaceMgr::GetImageEditWindow())
        window->ZoomFitWindow();
    SetZoomButtons(2);
}

void CImageEditBottomToolbar::ShowActualSize()
{
    if (IImageEditWindow* window = UIInterfaceMgr::GetImageEditWindow())
        window->ZoomActualSize();
    SetZoomButtons(1);
}

void CImageEditBottomToolbar::SendClick(int index)
{
    if (m_sendClick)
        m_sendClick(kBottomClicks, index);
    else
        account::CTallyoManager::GetInstance().Send(kBottomClicks, index);
}

void CImageEditBottomToolbar::AddPhotos()
{
    const std::vector<std::u16string> chosen = m_choose ? m_choose(m_hWnd) : ChoosePhotos(m_hWnd);
    if (!chosen.empty() && m_add)
        m_add(chosen);
}

LRESULT CImageEditBottomToolbar::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    IImageEditWindow* window = UIInterfaceMgr::GetImageEditWindow();
    switch (LOWORD(wParam)) {
    case kAddPhotos:
        SendClick(3);
        AddPhotos();
        break;
    case kActualSize:
        SendClick(4);
        ShowActualSize();
        break;
    case kFit:
        SendClick(5);
        FitToWindow();
        break;
    case kZoomOut:
        if (window)
            window->ZoomOut();
        break;
    case kZoomIn:
        if (window)
            window->ZoomIn();
        break;
    default: break;
    }
    return 0;
}

} // namespace editor
