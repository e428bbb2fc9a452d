#pragma once

// The rectangular canvas tool every concrete tool derives from. It keeps its rectangle twice,
// in client pixels for interaction and in image pixels for rendering; shows a dotted frame with
// eight handles; moves by mouse and arrow keys, resizes by its handles (optionally keeping a
// ratio), stays inside the image, follows zoom and scrolling and reports its size in image
// pixels to the top toolbar.

#include "tools/canvas/CBaseTool.h"

#include <memory>

namespace editor::tools {

class CShapeTool;

// The move and size behaviour of a shape tool.
class IMouseMoveSize {
public:
    virtual ~IMouseMoveSize() = default;
    virtual bool SetCursor(int zone) = 0;
    virtual bool OnMouseMove(UINT flags, POINT point) = 0;
};

// Moves and resizes.
class CEnableMouseMoveSize : public IMouseMoveSize {
public:
    explicit CEnableMouseMoveSize(CShapeTool& tool)
        : m_tool(tool)
    {
    }
    bool SetCursor(int zone) override;
    bool OnMouseMove(UINT flags, POINT point) override;

private:
    CShapeTool& m_tool;
};

// Moves only.
class CDisableMouseMoveSize : public IMouseMoveSize {
public:
    explicit CDisableMouseMoveSize(CShapeTool& tool)
        : m_tool(tool)
    {
    }
    bool SetCursor(int zone) override;
    bool OnMouseMove(UINT flags, POINT point) override;

private:
    CShapeTool& m_tool;
};

class CShapeTool : public CBaseTool, public virtual IShapeTool {
public:
    // Zones of the hit rectangles: the four corners, the four edges and the body.
    static constexpr int kZoneBottomRight = 0;
    static constexpr int kZoneBottomLeft = 1;
    static constexpr int kZoneTopLeft = 2;
    static constexpr int kZoneTopRight = 3;
    static constexpr int kZoneBottom = 4;
    static constexpr int kZoneRight = 5;
    static constexpr int kZoneLeft = 6;
    static constexpr int kZoneTop = 7;
    static constexpr int kZoneBody = 8;
    static constexpr int kZoneNone = 9;
    static constexpr int kZoneCount = 9;
    // How far the handles and the hit area reach out of the rectangle.
    static constexpr int kHandleReach = 3;

    // Centred on the visible image, `size` image pixels.
    CShapeTool(CWorkspace* workspace, SIZE size);
    ~CShapeTool() override;

    void SetRect(const RECT& rect);
    void InitCentered(SIZE size);
    void SetSizeKeepCenter(SIZE size);
    void SetSquareSize(int n) { SetSizeKeepCenter({ n, n }); }
    void SetResizable(bool resizable);
    bool IsResizable() const { return m_resizable; }
    int HitZone(POINT point) const;
    RECT GetImageRect() const { return m_imageRect; }
    const RECT& GetHandle(int zone) const { return m_handles[zone]; }
    bool IsKeepingRatio() const { return m_keepRatio != 0; }
    double GetRatio() const { return m_ratio; }
    bool IsDragging() const { return m_dragging; }

    // CBaseTool.
    bool HitTest(const POINT& point) override;
    void Activate() override;
    void Deactivate() override;
    bool OnMouseMove(UINT flags, POINT point) override;
    bool OnLButtonDown(UINT flags, POINT point) override;
    bool OnLButtonUp(UINT flags, POINT point) override;
    bool OnSetCursor(POINT point) override;
    bool OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void Render(CSurface& surface) override;
    void Paint(Gdiplus::Graphics* graphics, bool toImage) override;
    void PaintSelection(HDC dc, bool toImage) override;
    void SetSize(SIZE size) override;
    void SetOrigin(POINT origin) override;
    void OnScaleChanged() override;

    // IShapeTool (what the edit actions call).
    void SetInitialSize(SIZE size) override { InitCentered(size); }
    void SetAspectRatio(double ratio) override { ApplyAspectRatio(ratio); }
    void SetSizeWithRatio(SIZE size, double ratio, bool keepWidth) override;
    void ClearAspectRatio() override { m_keepRatio = 0; }

    // Keeps the width when the rectangle has the ratio's orientation, else the height.
    void ApplyAspectRatio(double ratio);
    void SetAspectRatio(double ratio, bool keepWidth);
    // Keeps the rectangle inside the image area; false when nothing of it is left.
    bool ClampToImage(RECT& rect) const;

protected:
    friend class CEnableMouseMoveSize;
    friend class CDisableMouseMoveSize;

    // The frame and handles on the canvas (nothing into the image or when not selected).
    virtual void DrawFrame(HDC dc, bool toImage, const RECT& rect);
    // What the tool shows; rect is in the graphics' space (client or image pixels).
    virtual void DrawShape(Gdiplus::Graphics* /*graphics*/, bool /*toImage*/, const RECT& /*rect*/) { }
    virtual void SetRectAndHandles(LONG left, LONG top, LONG right, LONG bottom);
    virtual void OnRectChanged(const RECT& /*rect*/) { }
    virtual void NotifySize(SIZE size);
    // The frame's pen style (dotted; the crop frame draws it solid).
    virtual int FramePenStyle() const;
    // The move-only and move-and-size drags.
    bool MoveBody(POINT point);
    bool MoveAndSize(POINT point);
    void ApplyRatioWhileDragging(RECT& r, int dx, int dy) const;
    // Moves the rectangle (client pixels) and repaints.
    void ApplyRect(const RECT& rect);

    bool m_dragging { false };
    bool m_resizable { true };
    POINT m_anchor {};
    SIZE m_grabOffset {};
    int m_zone { kZoneNone };
    RECT m_handles[kZoneCount] {};
    POINT m_origin {};
    SIZE m_offset {};
    RECT m_imageRect {};
    int m_keepRatio { 0 };
    double m_ratio { 1.0 };
    std::shared_ptr<IMouseMoveSize> m_strategy;
};

} // namespace editor::tools
