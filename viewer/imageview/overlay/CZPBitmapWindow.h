#pragma once

// A control drawn over a photo page: not a window but a layer of the page's frame that blends
// a PNG state strip (or a tint) into the frame's 32-bit surface with its own opacity, holds
// child controls and turns mouse input into notifications posted to the page window.

#include "core/layers/CVirtualBaseLayer.h"
#include "core/frame/DibSurface.h"
#include "imageview/overlay/PixelRoutines.h"
#include "wintypes.h"

#include <memory>
#include <vector>

namespace viewer {

class CVirtualFrame;

} // namespace viewer

namespace ATL {
class CImage;
}

namespace viewer {

// Notifications of the overlay controls: wParam the control id.
constexpr UINT kNotifyButtonPressed = 34767; // lParam: the press point, MAKELPARAM(x, y) in client coordinates
constexpr UINT kNotifyButtonClicked = 34768; // lParam: as above
constexpr UINT kNotifyCheckClicked = 35768; // wParam: the id, or the alternative value of a checked box
constexpr UINT kNotifySliderMoved = 33768; // lParam: the new value
constexpr UINT kNotifySliderReleased = 33769; // lParam: the value

// The press point as a notification carries it.
inline POINT PressPointOf(LPARAM lParam)
{
    return { short(LOWORD(lParam)), short(HIWORD(lParam)) };
}

// A control's picture: ARGB pixels, the visual states side by side.
struct OverlayImage {
    int width { 0 };
    int height { 0 };
    std::vector<DWORD> pixels;

    overlay::ConstPixelBuffer Buffer() const { return { pixels.data(), width, height, width }; }
};

class CZPBitmapWindow : public IVirtualBaseLayer {
public:
    explicit CZPBitmapWindow(IVirtualBaseLayer* owner = nullptr);
    ~CZPBitmapWindow() override;
    CZPBitmapWindow(const CZPBitmapWindow&) = delete;
    CZPBitmapWindow& operator=(const CZPBitmapWindow&) = delete;

    void Draw(IDrawDecoration* source, HDC dc, int left, int top, int right, int bottom, int enable) override;
    void OnAttach() override { }
    void OnDetach() override;
    int OnSetCursor(WPARAM wParam, int hitCode, int mouseMessage) override;
    int OnLButtonDown(UINT flags, int x, int y) override;
    int OnLButtonDblClk(UINT flags, int x, int y) override { return OnLButtonDown(flags, x, y); }
    int OnLButtonUp(UINT flags, int x, int y) override;
    int OnRButtonUp(UINT flags, int x, int y) override;
    int OnMouseMove(UINT flags, int x, int y) override;
    int OnMouseEnter() override { return 0; }
    int OnMouseLeave() override;
    int IsAvailable() override { return 1; }
    int OnSize(int width, int height) override;
    // The rectangle in the host window's client coordinates.
    void GetFrameRect(RECT* rect) override;
    int IsEnabled() override { return m_enabled; }
    void SetEnabled(int value) override;
    void SetVisible(int value) override;
    int IsVisible() override { return m_visible; }
    void GetRect(RECT* rect) override;
    void SetRect(int left, int top, int right, int bottom) override { m_rect = { left, top, right, bottom }; }
    void Move(int x, int y, int width, int height, int redraw) override;
    // Client coordinates.
    int HitTest(int x, int y) override;
    int PtInLayer(int x, int y) override;
    int ContainsPoint(int x, int y) override { return PtInLayer(x, y); }
    HWND GetHostWindow() override;
    int GetOpacity() override { return m_opacity; }
    void SetOpacity(int value) override;
    void Invalidate(const RECT* rect, int erase) override;
    void Paint(HDC dc) override { PaintSelf(dc); }
    int GetOrigin(POINT* point) override;
    void SetHostWindow(HWND) override { }

    virtual void SetState(int value) { m_state = value; }
    virtual int GetState() const { return m_state; }
    virtual void PaintSelf(HDC dc);
    virtual int Attach(CVirtualFrame* frame, CZPBitmapWindow* parent, int id, int left, int top, int right, int bottom);
    // 24- and 32-bit pictures only; 1 when taken.
    virtual int SetImage(const ATL::CImage* picture);
    // Blends the control (image or tint) into a caller's pixels at its frame rectangle.
    virtual void BlendInto(DWORD* pixels, int width, int height);
    virtual void HandleChildEvent(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void RedrawNow();
    virtual const OverlayImage* GetImage() const { return m_image.width > 0 ? &m_image : nullptr; }
    virtual void ReleaseImage();
    virtual int GetImageOffset() const { return 0; }
    virtual int GetImageWidth() const { return m_image.width; }

    void AddChild(std::unique_ptr<CZPBitmapWindow> child);
    void SetColourMode(int flag);
    void SetTintColour(COLORREF colour);
    int GetWidth() const { return m_rect.right - m_rect.left; }
    int GetHeight() const { return m_rect.bottom - m_rect.top; }
    void GetClientRect(RECT* rect) const;
    int GetId() const { return m_id; }
    CVirtualFrame* GetFrame() const { return m_frame; }
    CZPBitmapWindow* GetParentControl() const { return m_parentControl; }
    const std::vector<std::unique_ptr<CZPBitmapWindow>>& Children() const { return m_children; }
    int IsMovable() const { return m_movable; }
    int IsDragging() const { return m_dragging; }

protected:
    // Posts to the page window, or hands the notification to the parent control.
    void Notify(UINT message, WPARAM wParam, LPARAM lParam);
    // The cursor in the host window's client coordinates.
    POINT CursorInClient() const;
    bool CursorInside() const;
    // Blends the image or tint over `area` (target coordinates) of a control lying at `at`.
    virtual void BlendSelf(overlay::PixelBuffer target, const RECT& at, const RECT& area);
    // Where the control draws, in client coordinates (its frame rectangle unless it says otherwise).
    virtual RECT PaintRect();
    bool IsHoverLayer() const;
    bool IsCaptureLayer() const;

    CVirtualFrame* m_frame { nullptr };
    CZPBitmapWindow* m_parentControl { nullptr };
    int m_id { -1 };
    int m_visible { 1 };
    int m_enabled { 1 };
    int m_movable { 1 };
    int m_state { 0 };
    OverlayImage m_image;
    int m_opacity { -1 };
    RECT m_rect {};
    std::vector<std::unique_ptr<CZPBitmapWindow>> m_children;
    int m_dragging { 0 };
    POINT m_dragOffset {};
    int m_colourMode { 1 };
    COLORREF m_tint { 0xFFFFFF };
    DibSurface m_surface;
    DibSurface m_composed;
};

// The pixels of the bitmap selected into a DC (a DIB section), empty when it has none.
overlay::PixelBuffer PixelsOfDC(HDC dc);

} // namespace viewer
