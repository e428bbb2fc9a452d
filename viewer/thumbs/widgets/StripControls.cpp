/*
 * Small helpers for image buttons and the size slider of a strip: they fetch pictures, measure and
 * place buttons, and hand each button a copy of the painted background.
 */
#include "thumbs/widgets/StripControls.h"

#include "suitelists/ThumbCellServices.h"

#include "atlimage.h"
#include "xamlui/ZipManager.h"

#include <algorithm>

namespace viewer {

using namespace skin;

using namespace suitelists;

ATL::CImage* StripImage(const std::u16string& path)
{
    return XamlUi::ZipManager::GetInstance()->GetCImage(path);
}

int ButtonWidth(const CImageButton& button)
{
    return button.m_hWnd ? button.GetStateWidth() : 0;
}

void PlaceButton(CImageButton& button, int x, int y, int width, int height)
{
    // SWP_SHOWWINDOW below also brings back a button that was hidden while folded.
    if (!button.m_hWnd)
        return;
    button.SetWindowPos(nullptr, x, y, width < 0 ? button.GetStateWidth() : width,
        height < 0 ? button.GetImageHeight() : height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

int SetSliderSize(CSkinSlider& slider, int size)
{
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. With a range of 50 to 200, a size of 300 becomes 200.
    size = std::clamp(size, slider.GetRangeMin(), std::max(slider.GetRangeMin(), slider.GetRangeMax()));
    slider.SetPos(size);
    if (slider.m_hWnd) {
        slider.Invalidate();
        slider.UpdateWindow();
    }
    return size;
}

void GiveButtonsBackground(HWND strip, COLORREF fill, const std::function<void(HDC, const RECT&)>& paint,
    std::initializer_list<CImageButton*> buttons)
{
    RECT client {};
    GetClientRect(strip, &client);
    if (IsRectEmpty(&client))
        return;
    HDC screen = GetDC(strip);
    HDC memory = CreateCompatibleDC(screen);
    // Made from the screen DC, because a fresh memory DC holds a monochrome bitmap and would give
    // one without colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(memory, &client, brush);
    DeleteObject(brush);
    paint(memory, client);
    for (CImageButton* button : buttons)
        if (button->m_hWnd)
            button->CreateBackgroundDC(memory);
    // The bitmap must be out of the DC before it can be deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(strip, screen);
}

void SendToolbarStatistic(int area, int entry)
{
    SendThumbClickStatistic(area, entry);
}

} // namespace viewer
