/*
 * Connects a photo layer to the tools that work on it. Mouse events arrive in the layer's
 * coordinates, are converted to photo coordinates and go to the current tool of m_tools, while the
 * base class does the layout and the scrolling. The tools exist only between Init and OnDetach, so
 * the mouse handlers check for them and otherwise return a default answer. DrawOverlay paints the
 * current tool's selection with its size label and tells the page where the select toolbar
 * belongs.
 */
#include "imageview/layers/CVirtualImageViewLayer.h"

#include "imageview/fit/CZPVPhotoCalcRect.h"
#include "imageview/page/CZPVImageObj.h"
#include "imageview/page/CZPVPageView.h"
#include "imageview/tools/CZPVToolManager.h"
#include "imageview/window/PhotoMenuHost.h"
#include "wingdi.h"
#include "winuser.h"

#include <algorithm>
#include <string>

namespace viewer {

using namespace content;

namespace {

constexpr COLORREF kSizeLabelFill = RGB(243, 241, 186);
constexpr COLORREF kSizeLabelBorder = RGB(27, 29, 34);
// Out of 255, so the label covers the photo at about 70 percent.
constexpr BYTE kSizeLabelAlpha = 179;

// The selection's size in view pixels on a pale box, drawn off screen and laid over the photo
// see-through, in the font the layer's DC holds.
void DrawSizeLabel(HDC dc, const RECT& selection, bool drawing, POINT mouse, const RECT& layer)
{
    // A selection from (10, 20) to (110, 70) reads "100x50".
    const std::string digits
        = std::to_string(selection.right - selection.left) + "x" + std::to_string(selection.bottom - selection.top);
    const std::u16string text(digits.begin(), digits.end());
    RECT measure {};
    // Measured with the font of `dc`; the same font is selected into the memory DC below, or the
    // text would not fit the box computed here.
    DrawTextW(dc, text.c_str(), -1, &measure, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    const RECT box = SizeLabelRect(
        selection, { measure.right - measure.left, measure.bottom - measure.top }, drawing, mouse, layer);
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    HDC memory = CreateCompatibleDC(dc);
    // Made from `dc` and not from `memory`, since a new memory DC holds a monochrome bitmap and
    // would give a monochrome surface.
    HBITMAP surface = CreateCompatibleBitmap(dc, width, height);
    if (!memory || !surface) {
        // Either of the two may have been created without the other, so each is released on its
        // own.
        if (surface)
            DeleteObject(surface);
        if (memory)
            DeleteDC(memory);
        return;
    }
    HGDIOBJ oldSurface = SelectObject(memory, surface);
    HGDIOBJ oldFont = SelectObject(memory, GetCurrentObject(dc, OBJ_FONT));
    HPEN border = CreatePen(PS_SOLID, 1, kSizeLabelBorder);
    HBRUSH fill = CreateSolidBrush(kSizeLabelFill);
    HGDIOBJ oldPen = SelectObject(memory, border);
    HGDIOBJ oldBrush = SelectObject(memory, fill);
    Rectangle(memory, 0, 0, width, height);
    SetBkMode(memory, TRANSPARENT);
    SetTextColor(memory, RGB(0, 0, 0));
    RECT inside { 0, 0, width, height };
    DrawTextW(memory, text.c_str(), -1, &inside, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The source alpha format is 0, so the constant alpha applies evenly to border, fill and text.
    const BLENDFUNCTION blend { AC_SRC_OVER, 0, kSizeLabelAlpha, 0 };
    AlphaBlend(dc, box.left, box.top, width, height, memory, 0, 0, width, height, blend);
    // The old objects go back first because GDI cannot delete a pen, brush or bitmap while it is
    // selected into a DC. The font is not deleted, as it belongs to `dc`.
    SelectObject(memory, oldBrush);
    SelectObject(memory, oldPen);
    SelectObject(memory, oldFont);
    SelectObject(memory, oldSurface);
    DeleteObject(fill);
    DeleteObject(border);
    DeleteObject(surface);
    DeleteDC(memory);
}

} // namespace

CVirtualImageViewLayer::CVirtualImageViewLayer(IVirtualBaseLayer* parent)
    : CVirtualViewLayer(parent)
{
}

CVirtualImageViewLayer::~CVirtualImageViewLayer() = default;

void CVirtualImageViewLayer::Init(CZPVPageView* pageView)
{
    CVirtualViewLayer::Init(pageView);
    m_tools = std::make_unique<CZPVToolManager>();
    m_tools->CreateTools();
}

void CVirtualImageViewLayer::SetContent(int index, IZPContentBase* content, int fitKind, double scale)
{
    // The base takes the new content first; only then are the selection and the current tool
    // reset. Content can be set before Init, when there are no tools yet.
    CVirtualViewLayer::SetContent(index, content, fitKind, scale);
    m_contentSet = 1;
    if (m_tools) {
        m_tools->SelectNone(this);
        m_tools->ResetCurrentTool();
    }
}

void CVirtualImageViewLayer::ResetTool()
{
    if (m_tools)
        m_tools->ResetCurrentTool();
}

void CVirtualImageViewLayer::Pan(int dx, int dy)
{
    CVirtualViewLayer::Pan(dx, dy);
}

void CVirtualImageViewLayer::ScrollBy(int dx, int dy)
{
    CVirtualViewLayer::ScrollBy(dx, dy);
    if (m_pageView)
        m_pageView->UpdateMinimap();
}

void CVirtualImageViewLayer::OnToolChoice(int pannable)
{
    if (!m_tools)
        return;
    // Panning takes precedence over select mode; the normal tool is used when neither applies.
    m_tools->SetCurrentTool(pannable ? CZPVToolManager::kPanning
            : m_selectMode           ? CZPVToolManager::kSelect
                                     : CZPVToolManager::kNormal);
}

// Zooms so that the given rectangle, in unscaled photo pixels, fills the layer as far as the zoom
// range allows, then scrolls to it. An empty or inverted rectangle is ignored, which also keeps
// the divisions below from dividing by zero.
void CVirtualImageViewLayer::ZoomToPhotoRect(const RECT& photo)
{
    if (!m_image || !m_pageView || photo.right <= photo.left || photo.bottom <= photo.top)
        return;
    const int width = ClientWidth();
    const int height = ClientHeight();
    const double sw = photo.right - photo.left;
    const double sh = photo.bottom - photo.top;
    // The zoom keeps to the page's own range.
    const double scale = std::clamp(std::min(width / sw, height / sh), 0.1, 4.0);
    m_pageView->SetZoom(fitkind::kZoom, scale, 0);
    m_image->SetZoomLayout(0);
    // The selection's top-left corner to the layer's, centred where there is room to spare; a
    // direction in which the photo is smaller than the layer keeps the rule's centring.
    const int x = static_cast<int>(photo.left * scale) - (width - static_cast<int>(scale * sw)) / 2;
    const int y = static_cast<int>(photo.top * scale) - (height - static_cast<int>(scale * sh)) / 2;
    const bool scrollsX = m_photo.right - m_photo.left >= width;
    const bool scrollsY = m_photo.bottom - m_photo.top >= height;
    // A selection near the photo's edge can give a negative position; raising it to 0 also keeps
    // it from being taken for the -1 that means no scrolling in that direction.
    ScrollTo(scrollsX ? std::max(0, x) : -1, scrollsY ? std::max(0, y) : -1);
    m_tools->SelectNone(this);
    // The scroll positions follow the photo where it now is; kept ones would move it back.
    RefreshLayout(0);
}

void CVirtualImageViewLayer::CaptureMouse(bool on)
{
    if (!m_pageView)
        return;
    if (on)
        m_pageView->SetCaptureLayer(this);
    else if (m_pageView->GetCaptureLayer() == this)
        m_pageView->ReleaseCaptureLayer();
}

void CVirtualImageViewLayer::Repaint()
{
    MarkDirty();
    if (m_pageView)
        m_pageView->Repaint(nullptr, 0);
}

// A press or release changes what the pointer means (the closed hand, an edge grabbed), and
// no cursor request comes until the mouse moves.
void CVirtualImageViewLayer::RefreshCursor(int x, int y, int message)
{
    CZPVTool* tool = m_tools ? m_tools->GetCurrentTool() : nullptr;
    if (!tool)
        return;
    // A hit code of 0 leaves the cursor as it is.
    if (const int hit = tool->HitTest(this, x, y))
        tool->OnSetCursor(this, hit, message);
}

int CVirtualImageViewLayer::OnLButtonDown(UINT flags, int x, int y)
{
    m_pressed = 1;
    if (m_tools && m_tools->GetCurrentTool()) {
        // The tool gets the point in photo coordinates and also in view coordinates. The cursor is
        // refreshed afterwards because it depends on the state the press has just put the tool in.
        m_tools->GetCurrentTool()->OnLButtonDown(this, flags, ViewToPhoto({ x, y }), { x, y });
        RefreshCursor(x, y, WM_LBUTTONDOWN);
    }
    if (m_pageView)
        m_pageView->SelectLayer(this, 1);
    return 1;
}

int CVirtualImageViewLayer::OnLButtonUp(UINT flags, int x, int y)
{
    // Cleared even without a tool, so the layer never stays pressed after a release.
    m_pressed = 0;
    if (m_tools && m_tools->GetCurrentTool()) {
        m_tools->GetCurrentTool()->OnLButtonUp(this, flags, ViewToPhoto({ x, y }));
        RefreshCursor(x, y, WM_LBUTTONUP);
    }
    MarkDirty();
    return 0;
}

int CVirtualImageViewLayer::OnLButtonDblClk(UINT, int, int)
{
    if (m_tools && m_tools->GetCurrentTool())
        m_tools->GetCurrentTool()->OnLButtonDblClk();
    if (m_pageView)
        m_pageView->OnLayerDoubleClick();
    return 1;
}

int CVirtualImageViewLayer::OnRButtonUp(UINT, int x, int y)
{
    RECT rect {};
    GetRect(&rect);
    // The point is relative to the layer, so the layer's origin is added before the conversion to
    // screen coordinates: x = 10 in a layer starting at 400 is 410 in the host window.
    POINT at { x + rect.left, y + rect.top };
    HWND host = GetHostWindow();
    if (!host)
        return 0;
    ClientToScreen(host, &at);
    PopupPhotoMenu(host, at.x, at.y);
    return 1;
}

int CVirtualImageViewLayer::OnMouseMove(UINT flags, int x, int y)
{
    CZPVTool* tool = m_tools ? m_tools->GetCurrentTool() : nullptr;
    if (!tool)
        return 1;
    if (flags & MK_LBUTTON) {
        // While the image is busy a drag step is dropped, not queued; the next move carries the
        // current position anyway.
        if (!(m_image && m_image->IsBusy()))
            tool->OnMouseDrag(this, flags, ViewToPhoto({ x, y }), { x, y });
    } else {
        tool->OnMouseMove(this, flags, ViewToPhoto({ x, y }));
    }
    return 1;
}

int CVirtualImageViewLayer::OnMouseEnter()
{
    if (m_tools && m_tools->GetCurrentTool())
        m_tools->GetCurrentTool()->OnMouseEnter();
    return 1;
}

int CVirtualImageViewLayer::OnMouseLeave()
{
    if (m_tools && m_tools->GetCurrentTool())
        m_tools->GetCurrentTool()->OnMouseLeave();
    return 1;
}

int CVirtualImageViewLayer::OnSetCursor(WPARAM, int hitCode, int mouseMessage)
{
    if (m_tools && m_tools->GetCurrentTool())
        m_tools->GetCurrentTool()->OnSetCursor(this, hitCode, mouseMessage);
    return 1;
}

// The frame asks with the page's point; the tool works in the layer's own (the right layer of
// two photos starts at the middle).
int CVirtualImageViewLayer::HitTest(int x, int y)
{
    // Returns 0 outside the layer. Inside, the current tool gives the code, or it is 1 when there
    // is no tool.
    if (!ContainsPoint(x, y))
        return 0;
    CZPVTool* tool = m_tools ? m_tools->GetCurrentTool() : nullptr;
    return tool ? tool->HitTest(this, x - m_rect.left, y - m_rect.top) : 1;
}

int CVirtualImageViewLayer::IsAvailable()
{
    CZPVTool* tool = m_tools ? m_tools->GetCurrentTool() : nullptr;
    // Without a tool the layer counts as available.
    return tool ? tool->IsMouseInside() : 1;
}

int CVirtualImageViewLayer::OnSize(int width, int height)
{
    // The base takes the new size first, so listeners to the zoom change find the layer already
    // resized.
    CVirtualViewLayer::OnSize(width, height);
    if (m_pageView)
        m_pageView->RaiseZoomChanged();
    return 1;
}

void CVirtualImageViewLayer::OnDetach()
{
    CVirtualViewLayer::OnDetach();
    if (m_tools)
        m_tools->DeleteTools();
    // From here on the mouse handlers find no tools and do nothing with them; only another Init
    // brings the tools back.
    m_tools.reset();
}

void CVirtualImageViewLayer::DrawOverlay(HDC dc)
{
    CZPVTool* tool = m_tools ? m_tools->GetCurrentTool() : nullptr;
    if (!tool)
        return;
    tool->DrawSelection(this, dc);
    RECT view {};
    // A selection that is outside the view or has no area counts as not shown, so it gets neither
    // label nor toolbar.
    const bool shown = tool->SelectionInView(this, &view) && view.right > view.left && view.bottom > view.top;
    if (shown) {
        // True only while the select tool itself is dragging; a drag with another tool does not
        // count as drawing.
        const bool drawing = tool->GetKind() == CZPVToolManager::kSelect && tool->IsDragging();
        DrawSizeLabel(dc, view, drawing, tool->GetMouseInView(), { 0, 0, ClientWidth(), ClientHeight() });
    }
    // The select toolbar goes beside a finished selection only, never one being drawn.
    const bool finished = shown && !tool->IsDragging();
    // The label needed layer coordinates, the toolbar needs the page's, so the shift comes only
    // after the label is drawn.
    if (finished)
        OffsetRect(&view, m_rect.left, m_rect.top);
    // Called with `finished` false as well, so that the page learns on a repaint that the toolbar
    // no longer has a selection to stand beside.
    if (CZPVPageView* page = GetPageView())
        page->PlaceSelectToolbar(finished, view);
}

} // namespace viewer
