#pragma once

// An overlay push button: four frames (normal, hover, pressed, disabled); tells the page of
// a press (34767) and a click (34768) with its press point as a value.

#include "imageview/overlay/CZPBitmapWindow.h"

namespace viewer {

class CZPBitmapButton : public CZPBitmapWindow {
public:
    enum VisualState { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

    explicit CZPBitmapButton(IVirtualBaseLayer* owner = nullptr, int notifyReleasedOutside = 0);

    int OnMouseMove(UINT flags, int x, int y) override;
    int OnLButtonDown(UINT flags, int x, int y) override;
    int OnLButtonDblClk(UINT flags, int x, int y) override { return OnLButtonDown(flags, x, y); }
    int OnLButtonUp(UINT flags, int x, int y) override;
    int OnMouseLeave() override;
    void SetEnabled(int value) override;
    int GetImageOffset() const override { return GetWidth() * m_visual; }

    int GetVisualState() const { return m_visual; }
    POINT GetPressPoint() const { return m_pressPoint; }

private:
    void ShowState(int state);

    int m_visual { kNormal };
    int m_notifyReleasedOutside { 0 };
    POINT m_pressPoint {};
};

} // namespace viewer
