#pragma once

// The rotate panel: quarter turns and mirror steps by button, a fine angle by slider
// (−45 … +45 degrees in half degrees) with an optional fill colour for the uncovered corners.
// Every change previews all steps made since the last OK or cancel.

#include "ContentBaseWnd.h"
#include "color/CColorButton.h"

#include <vector>

namespace editor::panels {

class ContentCompoRotate : public ContentBaseWnd {
public:
    static constexpr int kRotateLeft = 500;
    static constexpr int kRotateRight = 501;
    static constexpr int kMirrorLeftRight = 502;
    static constexpr int kMirrorTopBottom = 503;
    static constexpr int kMinus = 600;
    static constexpr int kPlus = 601;
    static constexpr int kColourButton = 111;
    static constexpr int kAngleMin = -90;
    static constexpr int kAngleMax = 90;
    static constexpr COLORREF kDefaultFill = RGB(87, 88, 108);
    static constexpr RECT kFillCheck { 136, 60, 211, 72 };

    // Step kinds.
    static constexpr int kTurnRight = 1;
    static constexpr int kTurnLeft = 2;
    static constexpr int kMirrorX = 3;
    static constexpr int kMirrorY = 4;
    static constexpr int kFineAngle = 5;

    BEGIN_MSG_MAP(ContentCompoRotate)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    COMMAND_RANGE_HANDLER(kRotateLeft, kMirrorTopBottom, OnStepButton)
    COMMAND_RANGE_HANDLER(kMinus, kPlus, OnAngleStep)
    NOTIFY_ID_HANDLER(kColourButton, OnColourNotify)
    CHAIN_MSG_MAP(ContentBaseWnd)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

    int PanelHeight() const override { return 176; }

    // The step list rules: a plain step is appended; a fine angle replaces every earlier one
    // and goes last.
    static void AppendStep(std::vector<RotateStep>& steps, int kind);
    static void SetFineAngle(std::vector<RotateStep>& steps, int position, int fill, COLORREF colour);

    void AddStep(int kind);
    void ApplyFineAngle(int position);
    void ResetControls(bool full);

    const std::vector<RotateStep>& Steps() const { return m_steps; }
    int Fill() const { return m_fill; }
    skin::CSkinSliderEx& Slider() { return m_angle.slider; }
    skin::CColorButton& ColourButton() { return m_colour; }
    HWND ColourWindow() const { return m_colourWindow; }

    void OnImageChanging() override;

protected:
    void BuildControls() override;
    void LayoutControls() override;
    void PaintContent(HDC dc) override;
    void OnOk(bool fromButton) override;
    void OnCancel(bool fromButton) override;
    void OnActivate(bool opened, bool byUser) override;
    void OnSlider(UINT message, int position, HWND slider) override;

private:
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnStepButton(WORD, WORD, HWND, BOOL&);
    LRESULT OnAngleStep(WORD, WORD, HWND, BOOL&);
    LRESULT OnColourNotify(int, LPNMHDR, BOOL&);

    skin::CImageButton m_buttons[4];
    SliderRow m_angle;
    skin::CColorButton m_colour;
    HWND m_colourWindow { nullptr };
    int m_fill { 0 };
    std::vector<RotateStep> m_steps;
};

} // namespace editor::panels
