#pragma once

// The colour panel: eight white-balance buttons and five sliders (temperature, brightness,
// level, contrast, saturation). Every change hands the whole adjustment list, one entry per
// quantity in the order of their last change, to the edit window as one combined preview.

#include "ContentBaseWnd.h"

#include <array>
#include <vector>

namespace editor::panels {

class ContentReviseHue : public ContentBaseWnd {
public:
    static constexpr int kFirstBalance = 500;
    static constexpr int kLastBalance = 507;
    static constexpr int kFirstStep = 600;
    static constexpr int kLastStep = 609;
    static constexpr int kTemperatureStart = 5000;
    static constexpr int kTemperatureStep = 50;
    static constexpr int kRows = 5;
    // Adjustment kinds.
    static constexpr int kBrightness = 1;
    static constexpr int kLevel = 2;
    static constexpr int kContrast = 3;
    static constexpr int kSaturation = 4;
    static constexpr int kTemperature = 5;

    BEGIN_MSG_MAP(ContentReviseHue)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnIgnore)
    COMMAND_RANGE_HANDLER(kFirstBalance, kLastBalance, OnBalance)
    COMMAND_RANGE_HANDLER(kFirstStep, kLastStep, OnStep)
    CHAIN_MSG_MAP(ContentBaseWnd)
    END_MSG_MAP()

    int PanelHeight() const override { return 400; }

    // Removes the kind's entry and appends the new value at the end.
    static void SetAdjustmentIn(std::vector<HueAdjustment>& list, int value, int kind);

    void SetAdjustment(int value, int kind);
    void ResetPanel();
    const std::vector<HueAdjustment>& Adjustments() const { return m_adjustments; }
    skin::CSkinSliderEx& Slider(int row) { return m_rows[static_cast<size_t>(row)].slider; }
    int CheckedBalance() const;

    void OnImageLoaded(const ImageFileInfo&) override;
    void OnRedo() override { ResetWhenShown(); }
    void OnUndo() override { ResetWhenShown(); }
    void OnOriginalRestored() override { ResetWhenShown(); }

protected:
    void BuildControls() override;
    void LayoutControls() override;
    void PaintContent(HDC dc) override;
    void OnOk(bool fromButton) override;
    void OnCancel(bool fromButton) override;
    void OnActivate(bool opened, bool byUser) override;
    void OnSlider(UINT message, int position, HWND slider) override;

private:
    LRESULT OnIgnore(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnBalance(WORD, WORD, HWND, BOOL&);
    LRESULT OnStep(WORD, WORD, HWND, BOOL&);
    void UncheckBalance();
    void ResetWhenShown();

    std::array<skin::CImageButton, 8> m_balance;
    std::array<SliderRow, kRows> m_rows;
    std::vector<HueAdjustment> m_adjustments;
};

} // namespace editor::panels
