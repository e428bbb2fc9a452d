#pragma once

// The mouse tools of an image layer: the normal tool (does nothing with the mouse), the select
// tool (rubber-band selection with handles) and the panning tool (drags a photo larger than
// the view). Each layer's CZPVToolManager owns the three and the selection they share.

#include "wintypes.h"

namespace viewer {

class CVirtualImageViewLayer;
class CZPVToolManager;

namespace toolhit {
constexpr int kNowhere = 0;
constexpr int kClient = 1; // HTCLIENT
constexpr int kBorder = 4; // HTSIZE: the selection's border band
constexpr int kLeft = 10; // HTLEFT
constexpr int kRight = 11; // HTRIGHT
constexpr int kTop = 12; // HTTOP
constexpr int kTopLeft = 13; // HTTOPLEFT
constexpr int kTopRight = 14; // HTTOPRIGHT
constexpr int kBottom = 15; // HTBOTTOM
constexpr int kBottomLeft = 16; // HTBOTTOMLEFT
constexpr int kBottomRight = 17; // HTBOTTOMRIGHT
constexpr int kInside = 19; // HTOBJECT
} // namespace toolhit

namespace dragmode {
constexpr int kMove = 0;
constexpr int kLeftEdge = 1;
constexpr int kRightEdge = 2;
constexpr int kTopEdge = 3;
constexpr int kBottomEdge = 4;
constexpr int kRubberBand = 5;
constexpr int kPanning = 6;
} // namespace dragmode

// Half the side of a handle square, and how far around it a hit still counts.
constexpr int kHandleHalf = 3;
constexpr int kHandleSlack = 3;

// The hit code of a view point against a selection's view rectangle: a handle (10 to 17,
// tried in that order), else inside (19) or the border band (4).
int HitTestHandles(const RECT& rect, POINT point);
// The drag a button-down on a hit code starts: mode and anchor (from the mouse point or the
// selection's corners). False for code 19 and codes that start no drag.
bool DragForHit(int hit, const RECT& selection, POINT mouse, int* mode, POINT* anchor);
// The selection after a drag step in `mode` from `anchor` to `point` (normalised): the band
// between them, or the selection or one edge moved by the step; the selection as it was when
// the result would have no width or no height.
RECT DragSelection(int mode, const RECT& selection, POINT anchor, POINT point);
// The drag mode after that step: an edge dragged past the opposite one becomes that edge, so
// the mouse keeps the edge it holds after the selection flips.
int EdgeModeAfter(int mode, const RECT& selection, POINT anchor, POINT point);
// A moved selection put back inside `bound`, its top, bottom, left and right edges checked in
// that order (one larger than the bound ends on its bottom and right edges).
RECT KeepInside(RECT selection, const RECT& bound);
// A photo point kept on the photo (0 to its width and height) and then on the part of it the
// view shows (`visible`, photo coordinates).
POINT ClampToPhoto(POINT point, SIZE photo, const RECT& visible);

// The selection's size label ("%dx%d" of its view size): a box of the text's size plus 10 by
// plus 6. While a selection is drawn it sits 5 pixels right of and below the mouse, the mouse
// first kept where the box stays inside the layer; otherwise inside the selection's
// bottom-right corner, 2 pixels from both edges.
RECT SizeLabelRect(const RECT& selection, SIZE text, bool drawing, POINT mouse, const RECT& layer);

// The selection's frame: a dotted line of the DC's pen that inverts what it crosses (not-xor),
// nothing for a single point. The handles: squares of 6 in the DC's pen, white inside.
void DrawSelectionFrame(HDC dc, const RECT& view);
void DrawSelectionHandles(HDC dc, const RECT& view);

class CZPVTool {
public:
    CZPVTool(CZPVToolManager* manager, int kind)
        : m_manager(manager)
        , m_kind(kind)
    {
    }
    virtual ~CZPVTool() = default;

    int GetKind() const { return m_kind; }
    int GetDragMode() const { return m_mode; }
    POINT GetAnchor() const { return m_anchor; }
    bool IsDragging() const { return m_anchor.x != -1 || m_anchor.y != -1; }
    // The view point of the last press or drag step.
    POINT GetMouseInView() const { return m_mouse; }

    virtual void Reset();
    virtual void ZoomToSelection(CVirtualImageViewLayer*) { }
    virtual void CancelDrag(CVirtualImageViewLayer*) { }
    int IsMouseInside() const { return m_inside; }
    // The hit code of a view point on the layer.
    virtual int HitTest(CVirtualImageViewLayer* layer, int x, int y);
    virtual int OnLButtonDown(CVirtualImageViewLayer*, UINT, POINT, POINT) { return 0; }
    virtual int OnLButtonUp(CVirtualImageViewLayer*, UINT, POINT) { return 0; }
    virtual int OnMouseMove(CVirtualImageViewLayer*, UINT, POINT) { return 1; }
    virtual int OnMouseDrag(CVirtualImageViewLayer*, UINT, POINT, POINT) { return 0; }
    virtual int OnLButtonDblClk() { return 1; }
    // Draws the selection frame (view coordinates of the layer's DC).
    virtual void DrawSelection(CVirtualImageViewLayer* layer, HDC dc);
    void OnMouseEnter() { m_inside = 1; }
    void OnMouseLeave() { m_inside = 0; }
    // The cursor for a hit code; null keeps the current one.
    virtual HCURSOR CursorFor(int hit) const;
    int OnSetCursor(CVirtualImageViewLayer* layer, int hit, int message);

    // The selection rectangle of the layer in view coordinates; false without one.
    bool SelectionInView(CVirtualImageViewLayer* layer, RECT* view) const;

protected:
    // A button-down on the selection: starts its drag (answer true) or reports a click
    // inside it through *hit.
    bool BeginDragOnHit(CVirtualImageViewLayer* layer, POINT photo, POINT view, int* hit);
    void EndDrag(CVirtualImageViewLayer* layer);
    // A photo point of the mouse kept on the photo and its visible part.
    POINT ClampToLayerPhoto(CVirtualImageViewLayer* layer, POINT photo) const;
    // A drag step of a selection edit (modes 0 to 5), kept on the photo.
    void DragSelectionTo(CVirtualImageViewLayer* layer, POINT photo);

    CZPVToolManager* m_manager;
    int m_kind;
    int m_inside { 0 };
    POINT m_anchor { -1, -1 };
    int m_mode { dragmode::kRubberBand };
    POINT m_mouse { -1, -1 };
};

class CZPVNormalTool final : public CZPVTool {
public:
    using CZPVTool::CZPVTool;
    HCURSOR CursorFor(int hit) const override;
};

class CZPVSelectTool final : public CZPVTool {
public:
    using CZPVTool::CZPVTool;
    void ZoomToSelection(CVirtualImageViewLayer* layer) override;
    void CancelDrag(CVirtualImageViewLayer* layer) override;
    int OnLButtonDown(CVirtualImageViewLayer* layer, UINT flags, POINT photo, POINT view) override;
    int OnLButtonUp(CVirtualImageViewLayer* layer, UINT flags, POINT photo) override;
    int OnMouseDrag(CVirtualImageViewLayer* layer, UINT flags, POINT photo, POINT view) override;
    HCURSOR CursorFor(int hit) const override;
};

class CZPVPanningTool final : public CZPVTool {
public:
    using CZPVTool::CZPVTool;
    void ZoomToSelection(CVirtualImageViewLayer* layer) override;
    int OnLButtonDown(CVirtualImageViewLayer* layer, UINT flags, POINT photo, POINT view) override;
    int OnLButtonUp(CVirtualImageViewLayer* layer, UINT flags, POINT photo) override;
    int OnMouseDrag(CVirtualImageViewLayer* layer, UINT flags, POINT photo, POINT view) override;
    HCURSOR CursorFor(int hit) const override;

private:
    POINT m_viewAnchor { -1, -1 };
};

} // namespace viewer
