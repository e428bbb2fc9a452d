#pragma once

// The small bar floating at the top centre of the collage canvas while a cell with a photo is
// current: rotate the photo left or right, zoom it with a slider between minus and plus. It
// drives the canvas's current tool only while that tool is the collage (CLayoutTool).

#include "buttons/CImageButton.h"
#include "popup/CBalloonCtrl.h"
#include "slider/CSkinSlider.h"
#include "tools/collage/CLayoutTool.h"

#include <vector>

namespace editor::tools {

class CZPBitmapLayoutBarWnd : public CWindowImpl<CZPBitmapLayoutBarWnd>, public ICellPropertyBar {
public:
    DECLARE_WND_CLASS_EX(u"Collage_LayoutBar", 0, COLOR_WINDOW)

    static constexpr int kRotateLeft = 1000;
    static constexpr int kRotateRight = 1001;
    static constexpr int kMinus = 600;
    static constexpr int kPlus = 601;
    static constexpr UINT kZoomMessage = skin::WM_SKINSLIDER_CHANGING; // 4024, wParam = position
    static constexpr int kTopMargin = 15;

    BEGIN_MSG_MAP(CZPBitmapLayoutBarWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(kZoomMessage, OnZoom)
    COMMAND_RANGE_HANDLER(kRotateLeft, kRotateRight, OnRotate)
    COMMAND_RANGE_HANDLER(kMinus, kPlus, OnStep)
    END_MSG_MAP()

    explicit CZPBitmapLayoutBarWnd(CWorkspace* workspace);
    ~CZPBitmapLayoutBarWnd() override;

    // The background's size, centred horizontally in `client`, 15 pixels below its top; false
    // when the background picture is missing.
    static bool GetBarRect(const RECT& client, RECT* bar);
    // `place` moved down to kClearGap below `buttons` when it would cover any of them.
    static RECT PlaceClearOf(const RECT& place, const RECT& buttons);
    static constexpr int kClearGap = 3;
    // The canvas window the bar is created in (on first show).
    void SetCanvasWindow(HWND canvas) override { m_canvas = canvas; }
    // A child of `canvas` at GetBarRect, "LayoutBar".
    bool CreateBar(HWND canvas);
    void SetZoomRange(int value, int minimum, int maximum);
    void EnableZoom(bool enable);
    // The canvas window got a new size: the bar moves back to its place.
    void OnCanvasSize() override;
    void KeepClearOf(const RECT& buttons) override;

    // ICellPropertyBar: what the collage tool asks for when its current cell changes.
    void ShowCellBar(int zoomMin, int zoomMax, int zoomValue) override;
    void HideCellBar() override;

    int GetZoomValue() const { return m_zoom; }
    skin::CSkinSliderEx& Slider() { return m_slider; }
    skin::CImageButton& MinusButton() { return m_minus; }
    skin::CImageButton& PlusButton() { return m_plus; }
    const std::vector<skin::CImageButton*>& LeftButtons() const { return m_leftButtons; }

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnZoom(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRotate(WORD, WORD id, HWND, BOOL&);
    LRESULT OnStep(WORD, WORD id, HWND, BOOL&);

    CLayoutTool* CurrentLayoutTool() const;
    void LayoutControls();
    void DrawBackground(HDC dc) const;
    // To GetBarRect of the canvas, clear of the current cell's buttons; unmoved when already there.
    void Reposition();

    CImage* m_background { nullptr };
    skin::CImageButton m_rotateLeft;
    skin::CImageButton m_rotateRight;
    skin::CImageButton m_minus;
    skin::CSkinSliderEx m_slider;
    skin::CTextBalloonCtrl m_balloon;
    skin::CImageButton m_plus;
    std::vector<skin::CImageButton*> m_leftButtons;
    int m_zoom { 0 };
    CWorkspace* m_workspace { nullptr };
    HWND m_canvas { nullptr };
    RECT m_keepClear {};
};

} // namespace editor::tools
