#pragma once

// One frame of a collage: a rectangle of the canvas showing one photo, cropped to fill it or
// zoomed and panned by the user. The collage tool owns the cells, forwards the current cell's
// input to it and lets every cell draw itself; cells are not on the canvas's tool list.

#include "tools/canvas/CShapeTool.h"
#include "tools/collage/CloudPhotos.h"
#include "gdi/GdiObject.h"

#include <memory>
#include <string>

namespace Gdiplus {
class Bitmap;
}

namespace editor::tools {

class CLayoutCell;

// What a cell asks of its collage.
class ILyaoutManager {
public:
    virtual ~ILyaoutManager() = default;
    virtual int CountCellsShowing(const std::u16string& path) const = 0;
    // The move button was pressed at a client point: the photo is dragged to another cell, and
    // the call returns once it was let go.
    virtual void BeginCellMove(CLayoutCell& /*cell*/, POINT /*point*/) { }
};

struct CLayoutCellProperty {
    int noBorder { 1 };
    float borderWidth { 2.0f };
    COLORREF borderColour { 0xFFFFFF };
    int zoomMin { 0 };
    int zoomMax { 400 };
    int zoomValue { 0 };
    int fitMode { 1 };
    int spacing { 8 };

    bool IsZoomRangeValid() const { return zoomMin < zoomMax; }
    bool IsZoomed() const { return IsZoomRangeValid() && zoomValue != zoomMin; }
    void SetZoomValue(int value);
    // The one every new cell copies its border and spacing from.
    static CLayoutCellProperty& Default();
};

class CLayoutCell : public CShapeTool, public cloud::IFileTransferSendListener {
public:
    // The longer side of the copy a large photo is shown from.
    static constexpr int kReducedSide = 860;
    static constexpr int kKeyStep = 8;
    static constexpr int kButtonSize = 19;
    static constexpr COLORREF kEmptyColour = RGB(241, 241, 241);
    static constexpr COLORREF kSelectionColour = RGB(15, 136, 233);
    static constexpr int kSelectedShadeAlpha = 50;
    static constexpr int kDropShadeAlpha = 68;
    static constexpr char16_t kEmptyCaption[] = u"사진을 클릭하거나 끌어와 여기에 넣어주세요.";

    CLayoutCell(CWorkspace* workspace, ILyaoutManager* owner, const RECT& canvasRect, const std::u16string& path);
    ~CLayoutCell() override;

    // False (the cell unchanged) when the file is missing; false and empty when it cannot be
    // decoded. A cloud thumbnail is replaced by its full-size file when that is on the disk, or
    // shown while the full-size file is asked for (signed in only).
    bool SetPhoto(const std::u16string& path, bool notify);
    // Whether the cell waits for the full-size file of its cloud thumbnail.
    bool IsWaitingForFullSize() const { return m_waiting; }
    // A download the cell asked for: complete puts the full-size file in (when the cell still
    // shows that photo), stopped keeps the thumbnail.
    void OnTransferProgress(int32_t state, std::u16string path, int64_t total, int64_t transferred) override;
    void RemovePhoto(bool notify);
    void SetCanvasRect(const RECT& rect);
    void ResetView();
    void SetZoom(int percent);
    void Rotate(int degrees);
    void SwapPhotos(CLayoutCell& other);
    bool ShowsPath(const std::u16string& path) const;
    const CLayoutCellProperty& GetProperty() const { return m_property; }
    bool IsEmpty() const { return m_shown == nullptr; }
    const std::u16string& GetPhotoPath() const { return m_path; }
    void SetBorderNone(bool none);
    void SetBorderWidth(float width);
    void SetBorderColor(COLORREF colour);
    void SetSpacing(int spacing);
    void SetDropHighlight(bool on) { m_dropHighlight = on; }
    bool HasDropHighlight() const { return m_dropHighlight; }

    RECT GetCanvasRect() const { return m_canvasRect; }
    // The cell on the canvas (client pixels), following zoom and scrolling.
    RECT GetScreenRect() const;
    // The part the photo fills: the rectangle less the gap to its neighbours.
    RECT GetInnerCanvasRect() const;
    RECT GetInnerScreenRect() const;
    // The shown part of the photo (bitmap pixels).
    RECT GetSource() const { return { m_srcX, m_srcY, m_srcX + m_srcW, m_srcY + m_srcH }; }
    SIZE GetShownSize() const;
    RECT GetMoveButtonRect() const;
    RECT GetCloseButtonRect() const;
    // 1 while the pointer is over the button (its strip's hover frame), else 0.
    int GetMoveButtonState() const { return m_moveState; }
    int GetCloseButtonState() const { return m_closeState; }
    // The tooltip control over the canvas window once the buttons were painted (null before).
    HWND GetTooltip() const { return m_tip; }
    static constexpr char16_t kMoveTip[] = u"사진을 끌어와 위치 변경하기";
    static constexpr char16_t kCloseTip[] = u"레이아웃에서 사진 제외하기";

    // The picture a drag of the photo shows: the photo stretched over a new bitmap of `size`
    // on `ground`. Null for an empty cell.
    GdiObject<HBITMAP> CreateDragImage(SIZE size, COLORREF ground) const;
    static constexpr int kDragWidth = 110;
    static constexpr int kDragHeight = 105;
    // Under a photo with see-through parts.
    static constexpr COLORREF kDragGround = RGB(47, 59, 57);

    // The program's cursors over a photo and while it is panned, made once of the package's
    // pictures (the system's hand and four-arrow while the package lacks them).
    static HCURSOR GetPhotoCursor();
    static HCURSOR GetPanCursor();

    // Into the image (final) or on the canvas.
    void Draw(Gdiplus::Graphics* graphics, bool final);

    bool HitTest(const POINT& point) override;
    bool OnLButtonDown(UINT flags, POINT point) override;
    bool OnMouseMove(UINT flags, POINT point) override;
    bool OnLButtonUp(UINT flags, POINT point) override;
    bool OnSetCursor(POINT point) override;
    bool OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void PaintSelection(HDC dc, bool toImage) override;

private:
    bool LoadPhoto(const std::u16string& path);
    void SetShown(std::unique_ptr<CSurface> shown);
    void ComputeView();
    void FillCrop(int W, int H, int w, int h);
    void ClampSource();
    RECT Inner(const RECT& rect, int gap) const;
    void ReportUse(const std::u16string& path, bool used) const;
    void PanTo(POINT point);
    // The buttons' pictures and their tooltip tools, over the canvas window.
    void PaintButtons(HDC dc);
    void UpdateTips();
    void DestroyTips();

    ILyaoutManager* m_owner;
    CLayoutCellProperty m_property;
    RECT m_canvasRect {};
    std::u16string m_path;
    std::unique_ptr<CSurface> m_shown;
    std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
    int m_srcX { -1 };
    int m_srcY { -1 };
    int m_srcW { 0 };
    int m_srcH { 0 };
    bool m_panning { false };
    POINT m_last {};
    bool m_dropHighlight { false };
    bool m_waiting { false };
    int m_moveState { 0 };
    int m_closeState { 0 };
    HWND m_tip { nullptr };
    int m_moveTipId { -1 };
    int m_closeTipId { -1 };
};

// A copy of the surface turned by 90 degrees.
std::unique_ptr<CSurface> RotateQuarter(const CSurface& surface, bool clockwise);

} // namespace editor::tools
