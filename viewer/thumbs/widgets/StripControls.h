#pragma once

// What the two strips under the list (the toolbar and the tool window) share: placing their
// image buttons, the size slider, the buttons' copies of the strip's background, click counts.

#include "buttons/CImageButton.h"
#include "slider/CSkinSlider.h"

#include <functional>
#include <initializer_list>
#include <string>

namespace ATL {
class CImage;
}

namespace viewer {

// A picture of the asset package, null when missing.
ATL::CImage* StripImage(const std::u16string& path);
// The width of a button's one state, 0 for a button without a window.
int ButtonWidth(const skin::CImageButton& button);
// Shows the button at (x, y), its state's size unless a size is given.
void PlaceButton(skin::CImageButton& button, int x, int y, int width = -1, int height = -1);
// Clamps the size to the slider's range, moves and repaints the slider; the size it took.
int SetSliderSize(skin::CSkinSlider& slider, int size);
// Paints the strip's background into a memory bitmap and gives each button its part of it.
void GiveButtonsBackground(HWND strip, COLORREF fill, const std::function<void(HDC, const RECT&)>& paint,
    std::initializer_list<skin::CImageButton*> buttons);
// A click statistic of the strips (through the thumbnail lists' statistics sink).
void SendToolbarStatistic(int area, int entry);

} // namespace viewer
