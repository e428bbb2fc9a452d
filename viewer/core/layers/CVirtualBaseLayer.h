/*
 * Splits a layer into a bare drawing interface, a layer interface with mouse, geometry and
 * painting calls, and a base class that answers them with defaults. Two separate links join
 * layers: Draw passes through the owner, while redraw marks climb the parents. A concrete layer
 * usually overrides OnDraw and the mouse handlers it needs. The frame's route into it is Paint,
 * which checks visibility and size before calling OnDraw.
 */
#pragma once

// Drawable layers of a photo window. A layer has a rectangle in its host window's client
// area, draws itself into the frame's off-screen surface when the frame paints, and may take
// the mouse messages the frame routes to it (newest layer first).

#include "core/frame/DibSurface.h"
#include "wintypes.h"

namespace viewer {

// The source names the decoration that started the drawing and is passed unchanged along the
// owners, so each can tell whether it was asked directly.
class IDrawDecoration {
public:
    virtual ~IDrawDecoration() = default;
    virtual void Draw(IDrawDecoration* source, HDC dc, int left, int top, int right, int bottom, int enable) = 0;
};

// Owner and parent are plain pointers that this class does not delete, so both must outlive their
// use here. The owner is fixed at construction; the parent can be changed later. A loop of parents
// would keep SetDirty from ending.
class IVirtualBaseLayer : public IDrawDecoration {
public:
    explicit IVirtualBaseLayer(IVirtualBaseLayer* owner = nullptr)
        : m_owner(owner)
    {
    }

    virtual void OnAttach() = 0;
    virtual void OnDetach() = 0;
    // Mouse handlers take layer coordinates and answer 1 when they consumed the event.
    virtual int OnSetCursor(WPARAM wParam, int hitCode, int mouseMessage) = 0;
    virtual int OnLButtonDown(UINT flags, int x, int y) = 0;
    virtual int OnLButtonDblClk(UINT flags, int x, int y) = 0;
    virtual int OnLButtonUp(UINT flags, int x, int y) = 0;
    virtual int OnRButtonUp(UINT flags, int x, int y) = 0;
    virtual int OnMouseMove(UINT flags, int x, int y) = 0;
    virtual int OnMouseEnter() = 0;
    virtual int OnMouseLeave() = 0;
    virtual int IsAvailable() = 0;
    virtual int OnSize(int width, int height) = 0;
    virtual void GetFrameRect(RECT* rect) = 0;
    virtual int IsEnabled() = 0;
    virtual void SetEnabled(int) = 0;
    virtual void SetVisible(int visible) = 0;
    virtual int IsVisible() = 0;
    virtual void GetRect(RECT* rect) = 0;
    virtual void SetRect(int left, int top, int right, int bottom) = 0;
    virtual void Move(int x, int y, int width, int height, int redraw) = 0;
    virtual int HitTest(int x, int y) = 0;
    virtual int PtInLayer(int x, int y) = 0;
    virtual int ContainsPoint(int x, int y) = 0;
    virtual HWND GetHostWindow() = 0;
    virtual int GetOpacity() = 0;
    virtual void SetOpacity(int value) = 0;
    virtual void Invalidate(const RECT* rect, int erase) = 0;
    virtual void Paint(HDC dc) = 0;
    virtual int GetOrigin(POINT* point) = 0;
    virtual void SetHostWindow(HWND window) = 0;

    IVirtualBaseLayer* GetOwner() const { return m_owner; }
    IVirtualBaseLayer* GetParentLayer() const { return m_parent; }
    void SetParentLayer(IVirtualBaseLayer* parent) { m_parent = parent; }
    int GetRedraw() const { return m_redraw; }
    // Only records the value; asking the window to repaint is a separate call, Invalidate.
    void SetRedrawFlag(int value) { m_redraw = value; }

private:
    IVirtualBaseLayer* m_owner;
    IVirtualBaseLayer* m_parent { nullptr };
    int m_redraw { 0 };
};

// Sets the redraw flag; with `propagate` and a value of 1, also every parent layer's.
void SetDirty(IVirtualBaseLayer* layer, int value, int propagate);

// A visible layer with an empty rectangle at first: Paint draws nothing until Move or SetRect
// gives it a size.
class CVirtualBaseLayer : public IVirtualBaseLayer {
public:
    static constexpr int kDefaultOpacity = 70;

    explicit CVirtualBaseLayer(IVirtualBaseLayer* owner = nullptr)
        : IVirtualBaseLayer(owner)
    {
    }

    void Draw(IDrawDecoration* source, HDC dc, int left, int top, int right, int bottom, int enable) override;
    void OnAttach() override { }
    void OnDetach() override { }
    int OnSetCursor(WPARAM, int, int) override { return 0; }
    // Unlike the other mouse handlers, this one consumes its event by default, so a layer that
    // should let presses through to those beneath has to override it.
    int OnLButtonDown(UINT, int, int) override
    {
        m_pressed = 1;
        return 1;
    }
    int OnLButtonDblClk(UINT, int, int) override { return 0; }
    int OnLButtonUp(UINT, int, int) override { return 0; }
    int OnRButtonUp(UINT, int, int) override { return 0; }
    int OnMouseMove(UINT, int, int) override { return 0; }
    int OnMouseEnter() override { return 0; }
    int OnMouseLeave() override { return 0; }
    int IsAvailable() override { return 1; }
    int OnSize(int, int) override { return 0; }
    void GetFrameRect(RECT* rect) override { GetRect(rect); }
    // The base cannot be disabled: SetEnabled ignores its value. A layer that needs the state
    // overrides both.
    int IsEnabled() override { return 1; }
    void SetEnabled(int) override { }
    void SetVisible(int visible) override;
    int IsVisible() override { return m_visible; }
    void GetRect(RECT* rect) override
    {
        if (rect)
            *rect = m_rect;
    }
    // Stores the rectangle and no more, while Move also calls OnSize and can repaint.
    void SetRect(int left, int top, int right, int bottom) override { m_rect = { left, top, right, bottom }; }
    void Move(int x, int y, int width, int height, int redraw) override;
    // HitTest asks PtInLayer, which asks ContainsPoint, so overriding ContainsPoint changes all
    // three answers.
    int HitTest(int x, int y) override { return PtInLayer(x, y); }
    int PtInLayer(int x, int y) override { return ContainsPoint(x, y); }
    int ContainsPoint(int x, int y) override;
    HWND GetHostWindow() override { return m_host; }
    int GetOpacity() override { return m_opacity; }
    void SetOpacity(int value) override { m_opacity = value; }
    void Invalidate(const RECT* rect, int erase) override;
    void Paint(HDC dc) override;
    int GetOrigin(POINT* point) override;
    void SetHostWindow(HWND window) override;

    // With the viewport shift on, (0, 0) is the layer's top left corner; with it off, the
    // coordinates are those of the dc as Paint received it.
    virtual void OnDraw(HDC) { }
    // Runs while m_host still holds the old window, so an override can use it for cleaning up.
    virtual int OnHostWindowLost() { return 0; }

    void SetState(int value);
    int GetState() const { return m_state; }
    int IsPressed() const { return m_pressed; }
    void SetViewportShift(int on) { m_viewportShift = on; }
    DibSurface& Surface() { return m_surface; }

protected:
    // Right and bottom lie just outside, as usual for a RECT: x 10 with width 50 gives right 60,
    // and a point at 60 misses.
    RECT m_rect {};
    int m_pressed { 0 };
    int m_visible { 1 };
    // Its (0, 0) matches the corner of m_rect. Draw skips the copy while it is not valid, so a
    // layer drawing only through OnDraw can leave it unmade.
    DibSurface m_surface;
    HWND m_host { nullptr };
    int m_viewportShift { 1 };
    int m_state { 0 };
    int m_opacity { kDefaultOpacity };
    int m_invalidated { 0 };
};

} // namespace viewer
