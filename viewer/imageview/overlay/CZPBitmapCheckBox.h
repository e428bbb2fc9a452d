#pragma once

// An overlay check box: eight frames (normal, hover, pressed, disabled; then the same checked).
// A click tells the page its id, or its alternative value when it was checked (35768).

#include "imageview/overlay/CZPBitmapWindow.h"

namespace viewer {

class CZPBitmapCheckBox : public CZPBitmapWindow {
public:
    explicit CZPBitmapCheckBox(IVirtualBaseLayer* owner = nullptr);

    int OnMouseMove(UINT flags, int x, int y) override;
    int OnLButtonDown(UINT flags, int x, int y) override;
    int OnLButtonDblClk(UINT flags, int x, int y) override { return OnLButtonDown(flags, x, y); }
    int OnLButtonUp(UINT flags, int x, int y) override;
    int OnMouseLeave() override;
    void SetEnabled(int value) override;
    int GetImageOffset() const override { return GetWidth() * m_visual; }

    int AttachWithValue(CVirtualFrame* frame, CZPBitmapWindow* parent, int id, int alternative, const RECT& rect);
    void SetChecked(int checked, int redraw);
    int IsChecked() const { return m_checked; }
    void SetIds(int id, int alternative);
    int GetAlternativeValue() const { return m_alternative; }
    int GetVisualState() const { return m_visual; }

private:
    int Base() const { return m_checked ? 4 : 0; }
    void ShowState(int state);

    int m_checked { 0 };
    int m_visual { 0 };
    int m_alternative { -1 };
};

} // namespace viewer
