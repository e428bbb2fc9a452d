#pragma once

// The first section of the collage side bar: the collage canvas's size as a preset (free, the
// layout default, widths for web services and screens), an aspect ratio across or upright, or
// a width and height typed in pixels. Sizes outside 120 to 5120 pixels are never sent.

#include "Effect/Composition/ResizeLayoutEffect.h"

#include "ContentBaseWnd.h"
#include "PostFixEdit.h"

#include <string>

namespace editor::tools {

class CLayoutSizePanel : public panels::ContentBaseWnd {
public:
    static constexpr int kPresetButton = 600;
    static constexpr int kRatioButton = 601;
    static constexpr int kHorizontal = 602;
    static constexpr int kVertical = 603;
    static constexpr int kFirstPreset = 700;
    static constexpr int kLastPreset = 715;
    static constexpr int kFreePreset = 701;
    static constexpr int kDefaultPreset = 702;
    static constexpr int kFirstRatio = 800;
    static constexpr int kLastRatio = 807;
    static constexpr int kNoRatio = 801;
    static constexpr int kSquare = 802;
    static constexpr int kWidthEdit = 379;
    static constexpr int kHeightEdit = 380;
    // An edit reporting a value to bring into the limits.
    static constexpr UINT kLimitMessage = 1026;
    static constexpr int kMinSide = 120;
    static constexpr int kMaxSide = 5120;

    BEGIN_MSG_MAP(CLayoutSizePanel)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(kLimitMessage, OnLimit)
    MESSAGE_HANDLER(kPageShownMessage, OnPageShown)
    COMMAND_ID_HANDLER(kPresetButton, OnPresetMenu)
    COMMAND_ID_HANDLER(kRatioButton, OnRatioMenu)
    COMMAND_RANGE_HANDLER(kHorizontal, kVertical, OnOrientation)
    COMMAND_RANGE_HANDLER(kFirstPreset, kLastPreset, OnPreset)
    COMMAND_RANGE_HANDLER(kFirstRatio, kLastRatio, OnRatio)
    CHAIN_MSG_MAP(panels::ContentBaseWnd)
    END_MSG_MAP()

    CLayoutSizePanel();
    int PanelHeight() const override { return 96; }

    static std::u16string PresetName(int preset);
    static std::u16string RatioName(int ratio);
    static bool WithinLimits(SIZE size);

    skin::CImageButton& PresetButton() { return m_preset; }
    skin::CImageButton& RatioButton() { return m_ratio; }
    skin::CImageButton& HorizontalButton() { return m_horizontal; }
    skin::CImageButton& VerticalButton() { return m_vertical; }
    panels::PostFixEdit& WidthEdit() { return m_width; }
    panels::PostFixEdit& HeightEdit() { return m_height; }
    SIZE GetResultSize() const { return m_result; }

    void ChoosePreset(int preset);
    void ChooseRatio(int ratio);
    void ChooseOrientation(int id);
    // The size typed in the edits (a key reached the panel).
    void ApplyTypedSize();

protected:
    void BuildControls() override;
    void PaintContent(HDC dc) override;

private:
    static constexpr UINT kPageShownMessage = 6274;

    LRESULT OnKeyDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLimit(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPageShown(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnPresetMenu(WORD, WORD, HWND, BOOL&);
    LRESULT OnRatioMenu(WORD, WORD, HWND, BOOL&);
    LRESULT OnOrientation(WORD, WORD id, HWND, BOOL&);
    LRESULT OnPreset(WORD, WORD id, HWND, BOOL&);
    LRESULT OnRatio(WORD, WORD id, HWND, BOOL&);

    // The collage canvas's size now (the default when it has none); false without the edit window.
    bool CurrentSize(SIZE& size) const;
    void ShowSize(SIZE size);
    // Sends the choices to the collage; false when the result is outside the limits.
    bool Apply();
    void SetText(skin::CImageButton& button, const std::u16string& text);

    skin::CImageButton m_preset;
    skin::CImageButton m_ratio;
    skin::CImageButton m_horizontal;
    skin::CImageButton m_vertical;
    panels::PostFixEdit m_width;
    panels::PostFixEdit m_height;
    int m_rememberedRatio { kSquare };
    CResizeLayoutProperty m_property;
    SIZE m_result {};
    RECT m_titleRect {};
};

} // namespace editor::tools
