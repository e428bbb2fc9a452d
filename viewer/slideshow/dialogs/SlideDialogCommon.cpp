/*
 * Shared helpers for the slideshow dialogs: template registration, image buttons with optional
 * captions, placement, and painting of the rounded frame. A dialog registers the template before
 * it opens, creates its buttons while initialising, places them on resize, and hands them its
 * painted background at the end of each paint.
 */
#include "slideshow/dialogs/SlideDialogCommon.h"

#include "buttons/CImageButton.h"
#include "core/app/UiTextTable.h"
#include "common/windows/WindowDrawing.h"
#include "dialogs/xaml/CXamlBaseDlg.h"

#include "gdiplus.h"
#include "wingdi.h"
#include "winuser.h"
#include "xamlui/ZipManager.h"

namespace viewer {

using namespace common;

using namespace skin;

namespace slideshow {

namespace {
constexpr DWORD kSlideDialogChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr char16_t kCaptionFace[] = u"/GlimmoraApp;component/Assets/Fonts/#MiruvoGothic";
} // namespace

void RegisterSlideDialogTemplate()
{
    RegisterXamlDialogTemplate();
}

// A null captionKey gives a button without text, font or offset.
void CreateSkinButton(
    CImageButton& button, HWND parent, int id, const char16_t* image, const char16_t* captionKey, int captionLeft)
{
    // Provisional size, kept only when the image isn't found.
    RECT rect { 0, 0, 60, 22 };
    // The faces carry at most a sign: the caption says what the button does.
    const std::u16string caption = captionKey ? UiTextTable::GetInstance()->GetText(captionKey) : std::u16string();
    button.Create(parent, rect, caption.c_str(), kSlideDialogChildStyle, 0, static_cast<UINT>(id));
    button.SetCommandId(id);
    if (!caption.empty()) {
        // The cache owns the font.
        if (HFONT font = CreateUiFont(kCaptionFace, ScreenFontHeight(8), FW_NORMAL, 0))
            button.SetFont(font, FALSE);
        button.SetOffset(captionLeft, 0);
    }
    if (CImage* strip = XamlUi::ZipManager::GetInstance()->GetCImage(image)) {
        // The strip holds four faces side by side, so the button is a quarter of its width: a
        // 240-pixel strip makes a 60-pixel button.
        button.SetImage(strip, Gdiplus::ImageFormatPNG, 4);
        button.SetWindowPos(nullptr, 0, 0, strip->GetWidth() / 4, strip->GetHeight(),
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Uses the window's present outer size, so call it after the final resize.
void CenterOverOwner(HWND dialog)
{
    RECT r {};
    ::GetWindowRect(dialog, &r);
    CXamlBaseDlg::CenterDialog(dialog, r.right - r.left, r.bottom - r.top, nullptr, 0, 0);
}

// The extra pixel makes up for the region's exclusive right and bottom edges. Once SetWindowRgn
// succeeds the system owns the region, so it must not be deleted here.
void SetRoundedShape(HWND window, int width, int height)
{
    if (HRGN region = ::CreateRoundRectRgn(0, 0, width + 1, height + 1, 4, 4))
        ::SetWindowRgn(window, region, TRUE);
}

void PlaceTopRight(CImageButton& button, int clientWidth, int margin)
{
    // WM_SIZE can arrive before the button has been created.
    if (!button.m_hWnd)
        return;
    RECT r {};
    button.GetWindowRect(&r);
    button.SetWindowPos(nullptr, clientWidth - (r.right - r.left) - margin, margin, 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PaintDialogFrame(HDC dc, const RECT& client)
{
    // Same corner and extra pixel as SetRoundedShape, so the border follows the window's outline.
    HRGN shape = ::CreateRoundRectRgn(0, 0, client.right + 1, client.bottom + 1, 4, 4);
    HBRUSH fill = ::CreateSolidBrush(kDialogBackground);
    HBRUSH frame = ::CreateSolidBrush(kDialogBorder);
    ::FillRect(dc, &client, fill);
    if (shape)
        ::FrameRgn(dc, shape, frame, 1, 1);
    ::DeleteObject(fill);
    ::DeleteObject(frame);
    if (shape)
        ::DeleteObject(shape);
}

void CopyBackgroundToButtons(HDC buffer, std::initializer_list<CImageButton*> buttons)
{
    for (CImageButton* button : buttons)
        if (button->m_hWnd)
            button->CreateBackgroundDC(buffer);
}

int ScreenFontHeight(int points)
{
    HDC screen = ::GetDC(::GetDesktopWindow());
    // Negative heights ask GDI for character height rather than cell height. At 96 dpi, 8 points
    // give 8 * 96 / 72, rounded to 11, so -11.
    const int height = -::MulDiv(points, ::GetDeviceCaps(screen, LOGPIXELSY), 72);
    ::ReleaseDC(::GetDesktopWindow(), screen);
    return height;
}

} // namespace slideshow

} // namespace viewer
