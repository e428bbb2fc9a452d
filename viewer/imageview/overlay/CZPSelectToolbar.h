#pragma once

// The bar shown with a selection of the select tool: a save and a copy button over a body,
// whose notifications go on to the page window, with tooltips while fully shown.

#include "imageview/overlay/CZPBitmapWindow.h"

namespace viewer {

class CZPBitmapButton;

class CZPSelectToolbar : public CZPBitmapWindow {
public:
    static constexpr int kSaveId = 1022;
    static constexpr int kCopyId = 1020;

    explicit CZPSelectToolbar(IVirtualBaseLayer* owner = nullptr);

    int Attach(
        CVirtualFrame* frame, CZPBitmapWindow* parent, int id, int left, int top, int right, int bottom) override;
    void HandleChildEvent(UINT message, WPARAM wParam, LPARAM lParam) override;
    void SetVisible(int value) override;
    void SetOpacity(int value) override;
    void Move(int x, int y, int width, int height, int redraw) override;
    void OnDetach() override;

    CZPBitmapButton* SaveButton() const { return m_save; }
    CZPBitmapButton* CopyButton() const { return m_copy; }

private:
    void RegisterToolTips();
    void RemoveToolTips();

    CZPBitmapButton* m_save { nullptr };
    CZPBitmapButton* m_copy { nullptr };
};

} // namespace viewer
