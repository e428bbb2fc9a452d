/*
 * Keeps a collage as a list of cells laid over the canvas and turns template loads, photo
 * commands, clicks and OLE drags into changes on those cells. LoadTemplate is the centre: the
 * constructor, ApplyTemplate, ResizeCanvas and SetSize go through it, and it places cells through
 * SetCell and parks the ones left over. One raw pointer, m_current, says which cell the commands,
 * keys and property bar act on, and MakeCurrent moves it. Drags come in through a drop target that
 * is registered once SetWindow supplies a window. Painting and Render share DrawShape, which draws
 * the background and then the cells.
 */
#include "tools/collage/CLayoutTool.h"

#include "common/dragdrop/CDragSourceHelper.h"
#include "common/dragdrop/CIDataObject.h"
#include "common/dragdrop/CIDropSource.h"
#include "common/dragdrop/CIDropTarget.h"
#include "suitelists/DragOut.h"
#include "tools/canvas/CanvasMapping.h"
#include "tools/collage/CLayoutProperty.h"
#include "tools/collage/ILayoutType.h"
#include "tools/collage/LayoutTemplate.h"
#include "tools/hub/UIInterfaceMgr.h"
#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"

#include "gdiplus.h"
#include "shlwapi.h"
#include "userdropfiles.h"
#include "winuser.h"

using namespace common;

using namespace suitelists;

namespace editor::tools {

CLayoutTool::CLayoutTool(CWorkspace* workspace, const std::vector<std::u16string>& photos)
    : CLayoutTool(workspace, DefaultTemplateFor(int(photos.size())), photos)
{
}

CLayoutTool::CLayoutTool(
    CWorkspace* workspace, const std::u16string& relativeTemplate, const std::vector<std::u16string>& photos)
    : CShapeTool(workspace, { 110, 110 })
    , m_template(relativeTemplate)
{
    SetResizable(false);
    CoverCanvas();
    // The result is not looked at: with an unreadable template the tool simply starts without
    // cells.
    LoadTemplate(m_template, &photos);
}

CLayoutTool::~CLayoutTool()
{
    *m_alive = false;
    RevokeDropTarget();
    m_bar = nullptr;
}

void CLayoutTool::SetCellBar(ICellPropertyBar* bar)
{
    // The outgoing bar is hidden while its pointer is still held; after the assignment nothing
    // here could reach it.
    if (m_bar && m_bar != bar)
        m_bar->HideCellBar();
    m_bar = bar;
    if (m_bar && m_window)
        m_bar->SetCanvasWindow(m_window);
    // Any bar other than the owned one ends the ownership. By now m_bar already points to the new
    // bar, so destroying the old one leaves no dangling pointer.
    if (m_bar != m_ownBar.get())
        m_ownBar.reset();
}

void CLayoutTool::AdoptCellBar(std::unique_ptr<ICellPropertyBar> bar)
{
    ICellPropertyBar* raw = bar.get();
    // This comes before m_ownBar is assigned. The other way round, the old bar would be destroyed
    // while m_bar still pointed to it, and SetCellBar would then call HideCellBar on it.
    SetCellBar(raw);
    m_ownBar = std::move(bar);
}

void CLayoutTool::SetWindow(HWND window)
{
    // Setting the same window again keeps the registration. After a failed registration
    // m_dropWindow is still null, so the next call with a window tries again.
    if (window != m_dropWindow) {
        RevokeDropTarget();
        RegisterDropTarget(window);
    }
    CShapeTool::SetWindow(window);
    for (const auto& cell : m_cells)
        cell->SetWindow(window);
    // A tool without a window (not shown yet) leaves the bar where it was put.
    if (m_bar && window)
        m_bar->SetCanvasWindow(window);
}

void CLayoutTool::RegisterDropTarget(HWND window)
{
    if (!window)
        return;
    // Each OleInitialize made here is paired with one OleUninitialize, either in the failure
    // branch below or in RevokeDropTarget.
    OleInitialize(nullptr);
    auto* target = new CIDropTarget(window);
    // This is the tool's own reference. OLE takes another one when the registration succeeds, so
    // the object outlasts RevokeDragDrop until the tool releases it.
    target->AddRef();
    // This fails, for example, when the window already has a drop target. The tool then works
    // without drops, and BeginCellMove refuses to start a drag.
    if (RegisterDragDrop(window, target) != S_OK) {
        target->Release();
        OleUninitialize();
        return;
    }
    // File drags and the tool's own cell drag both carry CF_HDROP, so one format is enough for
    // both.
    target->AddFormat(FORMATETC { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL });
    target->SetNotify(this);
    m_dropTarget = target;
    m_dropWindow = window;
}

void CLayoutTool::RevokeDropTarget()
{
    if (!m_dropTarget)
        return;
    // The registration may outlive this tool in a drag's hands: it must not call back.
    m_dropTarget->SetNotify(nullptr);
    // m_dropWindow must still hold the window here, so the fields are cleared only after OLE has
    // let go of the target.
    RevokeDragDrop(m_dropWindow);
    m_dropTarget->Release();
    m_dropTarget = nullptr;
    m_dropWindow = nullptr;
    m_draggingOver = false;
    OleUninitialize();
}

// Drag events bring screen points while the cells are tested in client points. Without a window
// the point comes back unconverted.
POINT CLayoutTool::ToClient(POINTL screen) const
{
    POINT point { screen.x, screen.y };
    if (m_window)
        ScreenToClient(m_window, &point);
    return point;
}

void CLayoutTool::OnCanvasShown()
{
    // The bar comes back only for a selected tool whose current cell holds a photo.
    if (IsSelected() && m_current && !m_current->IsEmpty())
        UpdateCellBar();
}

void CLayoutTool::OnCanvasHidden()
{
    HideCellBar();
}

void CLayoutTool::OnCanvasSize()
{
    if (m_bar)
        m_bar->OnCanvasSize();
}

void CLayoutTool::CoverCanvas()
{
    if (m_workspace) {
        m_origin = m_workspace->GetImageOrigin();
        SetRect(GetImageScreenRect(*m_workspace));
    }
}

void CLayoutTool::Invalidate()
{
    RequestRepaint();
}

// Gives the cells the template's places, reusing existing cells by index. Given photos go in by
// position; with a null list the photos already shown are collected in cell order and used
// instead. With six filled cells and a four-cell template, the first four photos stay and the last
// two go with their cells.
bool CLayoutTool::LoadTemplate(const std::u16string& relative, const std::vector<std::u16string>* photos)
{
    const std::optional<std::vector<LayoutEntry>> entries = LoadLayoutTemplate(GetTemplatePath(relative));
    // The file is read before any cell is touched, so a failure leaves the cells as they were.
    if (!entries)
        return false;
    std::vector<std::u16string> kept;
    if (!photos) {
        // The photos move up into the first cells.
        for (const auto& cell : m_cells)
            if (!cell->IsEmpty())
                kept.push_back(cell->GetPhotoPath());
        if (!kept.empty())
            photos = &kept;
    }
    // The template's entries are percentages, and the unscaled image size turns them into canvas
    // rects. Zoom plays no part here.
    const SIZE canvas = m_workspace ? m_workspace->GetImageSize() : SIZE {};
    for (size_t i = 0; i < entries->size(); ++i) {
        const std::u16string path = photos && i < photos->size() ? (*photos)[i] : std::u16string();
        SetCell(i, PercentToCanvas((*entries)[i], canvas), path);
    }
    // Surplus cells go from the back, so the remaining cells keep their indexes. Raw pointers to a
    // dropped cell are cleared at once, except m_moving, which belongs to the running drag.
    while (m_cells.size() > entries->size()) {
        std::shared_ptr<CLayoutCell> surplus = m_cells.back();
        m_cells.pop_back();
        surplus->RemovePhoto(true);
        if (surplus.get() == m_current) {
            m_current = nullptr;
            HideCellBar();
        }
        if (surplus.get() == m_dropHover)
            m_dropHover = nullptr;
        // Parked cells stay alive as long as the tool, so a drag that still refers to one through
        // m_moving does not hold a dead pointer.
        m_removed.push_back(std::move(surplus));
    }
    // The side bar shows the template in use.
    int count = 0;
    int index = 0;
    // A name that does not parse leaves the side bar as it is. The panel's PhotosOf undoes the
    // kLayoutTypeBase sum made here.
    if (ParseTemplateName(relative, count, index))
        if (ILayoutType* type = UIInterfaceMgr::GetInstance().GetLayoutType())
            type->SelectType(kLayoutTypeBase + count, index);
    return true;
}

void CLayoutTool::SetCell(size_t index, const RECT& rect, const std::u16string& path)
{
    // LoadTemplate counts up from zero, so an index past the end is exactly one past it and
    // push_back puts the cell in its right place.
    if (index >= m_cells.size()) {
        m_cells.push_back(std::make_shared<CLayoutCell>(m_workspace, this, rect, path));
        // SetWindow reaches only cells that exist when it runs, so a cell made later is given the
        // window here.
        m_cells.back()->SetWindow(m_window);
        return;
    }
    CLayoutCell& cell = *m_cells[index];
    cell.SetCanvasRect(rect);
    if (!path.empty()) {
        // A cell that already shows this path only has its view reset, and SetPhoto is not called
        // again.
        if (!cell.ShowsPath(path))
            cell.SetPhoto(path, true);
        else
            cell.ResetView();
    } else {
        cell.ResetView();
    }
}

bool CLayoutTool::ApplyTemplate(const std::u16string& relative)
{
    MakeCurrent(nullptr);
    HideCellBar();
    if (!LoadTemplate(relative, nullptr))
        return false;
    // Stored only after a load that worked, because ResizeCanvas and SetSize load this name again.
    m_template = relative;
    Invalidate();
    return true;
}

// Spacing and the three border setters follow one pattern: the value goes to each cell in the
// collage, then into the shared default property, and one repaint follows.
void CLayoutTool::SetCellSpacing(int spacing)
{
    for (const auto& cell : m_cells)
        cell->SetSpacing(spacing);
    CLayoutCellProperty::Default().spacing = spacing;
    Invalidate();
}

void CLayoutTool::SetBorderNone(bool none)
{
    for (const auto& cell : m_cells)
        cell->SetBorderNone(none);
    CLayoutCellProperty::Default().noBorder = none ? 1 : 0;
    Invalidate();
}

void CLayoutTool::SetBorderWidth(float width)
{
    for (const auto& cell : m_cells)
        cell->SetBorderWidth(width);
    CLayoutCellProperty::Default().borderWidth = width;
    Invalidate();
}

void CLayoutTool::SetBorderColor(COLORREF colour)
{
    for (const auto& cell : m_cells)
        cell->SetBorderColor(colour);
    CLayoutCellProperty::Default().borderColour = colour;
    Invalidate();
}

void CLayoutTool::SetBackgroundColor(COLORREF colour)
{
    // The background is kept in the CLayoutProperty singleton, not in the tool; DrawShape has that
    // same object draw it.
    CLayoutProperty::GetInstance().SetBackgroundColor(colour);
    Invalidate();
}

void CLayoutTool::SetBackgroundSkin(const std::u16string& name)
{
    CLayoutProperty::GetInstance().SetBackgroundSkin(name);
    Invalidate();
}

// Replaces the current cell's photo, or fills the first empty cell when none is current. If there
// is neither, the photo goes nowhere.
void CLayoutTool::PutPhoto(const std::u16string& path)
{
    if (m_current) {
        m_current->RemovePhoto(true);
        if (m_current->SetPhoto(path, true))
            UpdateCellBar();
        else
            HideCellBar();
    } else {
        for (const auto& cell : m_cells)
            if (cell->IsEmpty()) {
                cell->SetPhoto(path, true);
                // Without this break every empty cell would get the same photo.
                break;
            }
    }
    Invalidate();
}

void CLayoutTool::FillEmptyCells(const std::vector<std::u16string>& paths)
{
    auto next = paths.begin();
    for (auto cell = m_cells.begin(); cell != m_cells.end() && next != paths.end(); ++cell)
        if ((*cell)->IsEmpty())
            (*cell)->SetPhoto(*next++, true);
    Invalidate();
}

void CLayoutTool::RemoveAllPhotos()
{
    for (const auto& cell : m_cells)
        cell->RemovePhoto(true);
    HideCellBar();
    Invalidate();
}

void CLayoutTool::RemovePhotoByPath(const std::u16string& path)
{
    // The loop runs on after a match, since several cells may show the same photo.
    for (const auto& cell : m_cells)
        if (cell->ShowsPath(path)) {
            cell->RemovePhoto(true);
            if (cell.get() == m_current)
                HideCellBar();
        }
    Invalidate();
}

void CLayoutTool::RemovePhotoAt(POINT point)
{
    if (CLayoutCell* cell = CellAtPoint(point)) {
        cell->RemovePhoto(true);
        if (cell == m_current)
            HideCellBar();
        Invalidate();
    }
}

void CLayoutTool::ReturnCurrentPhoto()
{
    if (!m_current)
        return;
    // Taking the photo out of the editable set belongs to the photo lists' synchroniser.
    m_current->RemovePhoto(true);
    HideCellBar();
    Invalidate();
}

void CLayoutTool::RotateCurrent(int degrees)
{
    // Only quarter turns either way are passed on; other angles are ignored.
    if (m_current && (degrees == 90 || degrees == -90))
        m_current->Rotate(degrees);
}

void CLayoutTool::SetCurrentZoom(int percent)
{
    if (m_current)
        m_current->SetZoom(percent);
}

// Zero stands for no usable zoom: no current cell, or a cell whose zoom range is not valid.
int CLayoutTool::GetCurrentZoom() const
{
    if (!m_current || !m_current->GetProperty().IsZoomRangeValid())
        return 0;
    return m_current->GetProperty().zoomValue;
}

bool CLayoutTool::IsCurrentEmpty() const
{
    return !m_current || m_current->IsEmpty();
}

int CLayoutTool::CountFilledCells() const
{
    int count = 0;
    for (const auto& cell : m_cells)
        count += cell->IsEmpty() ? 0 : 1;
    return count;
}

int CLayoutTool::CountCellsShowing(const std::u16string& path) const
{
    int count = 0;
    for (const auto& cell : m_cells)
        count += cell->ShowsPath(path) ? 1 : 0;
    return count;
}

// The first match in template order wins. PtInRect counts the left and top edges as inside but not
// the right and bottom ones, and a point outside all the inner rects gives null.
CLayoutCell* CLayoutTool::CellAtPoint(POINT point) const
{
    for (const auto& cell : m_cells) {
        const RECT inner = cell->GetInnerScreenRect();
        if (PtInRect(&inner, point))
            return cell.get();
    }
    return nullptr;
}

// Only the cells are told here. The caller must see to the bar and the repaint. Activate runs even
// when the cell was current already.
void CLayoutTool::MakeCurrent(CLayoutCell* cell)
{
    if (m_current && m_current != cell)
        m_current->Deactivate();
    m_current = cell;
    if (m_current)
        m_current->Activate();
}

void CLayoutTool::HideCellBar()
{
    if (m_bar)
        m_bar->HideCellBar();
}

void CLayoutTool::UpdateCellBar()
{
    if (!m_bar)
        return;
    if (!m_current || m_current->IsEmpty()) {
        m_bar->HideCellBar();
        return;
    }
    const CLayoutCellProperty& p = m_current->GetProperty();
    m_bar->ShowCellBar(p.zoomMin, p.zoomMax, p.zoomValue);
}

void CLayoutTool::SelectCellAt(POINT point)
{
    CLayoutCell* cell = CellAtPoint(point);
    // A miss keeps the current cell, unlike a click in OnLButtonDown, where a miss clears it.
    if (!cell)
        return;
    MakeCurrent(cell);
    if (m_bar) {
        const CLayoutCellProperty& p = cell->GetProperty();
        m_bar->ShowCellBar(p.zoomMin, p.zoomMax, p.zoomValue);
    }
    Invalidate();
}

void CLayoutTool::ResizeCanvas(int width, int height)
{
    SetRect({ 0, 0, width, height });
    // The cells are placed from the workspace's image size, not from width and height, so the
    // workspace must have its new size before this call. The null list keeps the photos.
    LoadTemplate(m_template, nullptr);
    Invalidate();
}

void CLayoutTool::OnFilesDropped(const std::vector<std::u16string>& files, POINT point)
{
    // The highlight goes first, so it is cleared on the early returns as well.
    UpdateDropHover({ -1, -1 });
    // Only a file that exists is taken; anything else from outside is no drop at all.
    if (files.empty() || files.front().empty() || !PathFileExistsW(files.front().c_str()))
        return;
    CLayoutCell* cell = CellAtPoint(point);
    if (!cell)
        return;
    cell->RemovePhoto(true);
    const bool loaded = cell->SetPhoto(files.front(), true);
    // The cell becomes current even if the photo failed to load; only the bar depends on the
    // result.
    MakeCurrent(cell);
    if (loaded)
        UpdateCellBar();
    else
        HideCellBar();
    Invalidate();
}

void CLayoutTool::BeginCellMove(CLayoutCell& cell, POINT)
{
    // The drop comes back through the tool's own target, so without one a drag could not end in a
    // swap. A second drag cannot start while one is running.
    if (!m_dropTarget || m_moving)
        return;
    // An empty file list: other programs are offered nothing.
    auto* data = new CIDataObject(nullptr);
    data->AddRef();
    FORMATETC format { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
    STGMEDIUM medium {};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = user::MakeDropFiles({});
    // TRUE hands the memory to the data object, so it is not freed here.
    data->SetData(&format, &medium, TRUE);
    // The picture lasts as long as its helper: through the drag.
    CDragSourceHelper helper;
    // The drag point is the middle of the picture. If no picture can be made, the drag goes on
    // without one.
    if (const GdiObject<HBITMAP> picture
        = cell.CreateDragImage({ CLayoutCell::kDragWidth, CLayoutCell::kDragHeight }, CLayoutCell::kDragGround)) {
        helper.InitializeFromBitmap(picture.Get(), { CLayoutCell::kDragWidth / 2, CLayoutCell::kDragHeight / 2 }, data,
            GetSysColor(COLOR_WINDOW));
    }
    auto* source = new CIDropSource;
    source->AddRef();
    // Both fields must be set before DoDragDrop, because OnDragOver and OnDrop are called from
    // inside its loop and OnDrop recognises the drag by them.
    m_moving = &cell;
    m_moveData = data;
    const std::shared_ptr<bool> alive = m_alive;
    DWORD effect = DROPEFFECT_NONE;
    // Blocks until the drag ends. The resulting effect is not read, as OnDrop has already done the
    // swap by then.
    DoDragDrop(data, source, DROPEFFECT_MOVE, &effect);
    source->Release();
    data->Release();
    // Up to this check only locals are used, because the tool itself may be gone.
    if (!*alive)
        return;
    // This also cleans up after a drag that was cancelled or dropped elsewhere, where OnDrop never
    // ran.
    m_moving = nullptr;
    m_moveData = nullptr;
    m_draggingOver = false;
    UpdateDropHover({ -1, -1 });
}

void CLayoutTool::OnDragOver(DropTargetEvent* event)
{
    m_draggingOver = true;
    UpdateDropHover(ToClient(event->pt));
}

void CLayoutTool::OnDragLeave()
{
    m_draggingOver = false;
    UpdateDropHover({ -1, -1 });
}

void CLayoutTool::OnDrop(DropTargetEvent* event)
{
    m_draggingOver = false;
    const POINT point = ToClient(event->pt);
    // The data pointer is compared, never followed. Anything but the tool's own drag is read as a
    // file list.
    if (!m_moving || event->pDataObject != m_moveData) {
        OnFilesDropped(suitelists::DroppedFiles(event->pDataObject), point);
        return;
    }
    UpdateDropHover({ -1, -1 });
    CLayoutCell* target = CellAtPoint(point);
    // A drop between cells or back on the starting cell changes nothing.
    if (!target || target == m_moving)
        return;
    m_moving->SwapPhotos(*target);
    // The selection moves to the cell the photo was dropped on.
    MakeCurrent(target);
    UpdateCellBar();
    Invalidate();
}

void CLayoutTool::UpdateDropHover(POINT point)
{
    CLayoutCell* cell = CellAtPoint(point);
    // Drag events keep coming while the mouse is over one cell; this saves a repaint for each of
    // them.
    if (cell == m_dropHover)
        return;
    if (m_dropHover)
        m_dropHover->SetDropHighlight(false);
    // The current cell gets no highlight but is still stored as the hover, so the comparison above
    // holds for it too. Callers pass (-1, -1) to mean no cell.
    if (cell && cell != m_current)
        cell->SetDropHighlight(true);
    m_dropHover = cell;
    Invalidate();
}

bool CLayoutTool::OnLButtonDown(UINT flags, POINT point)
{
    // The current cell is asked first, through its own HitTest. Only when it declines are the
    // cells searched by inner rect, and a click that finds none clears the selection.
    if (m_current && m_current->HitTest(point)) {
        m_current->OnLButtonDown(flags, point);
    } else {
        CLayoutCell* cell = CellAtPoint(point);
        MakeCurrent(cell);
        if (cell)
            cell->OnLButtonDown(flags, point);
        Invalidate();
    }
    UpdateCellBar();
    return m_current != nullptr;
}

bool CLayoutTool::OnMouseMove(UINT flags, POINT point)
{
    return m_current && m_current->OnMouseMove(flags, point);
}

bool CLayoutTool::OnLButtonUp(UINT flags, POINT point)
{
    return m_current && m_current->OnLButtonUp(flags, point);
}

bool CLayoutTool::OnSetCursor(POINT point)
{
    // During a drag over the canvas no cell is asked for a cursor.
    if (m_draggingOver || !m_current)
        return true;
    return m_current->OnSetCursor(point);
}

bool CLayoutTool::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (!m_current)
        return false;
    if (key == VK_DELETE) {
        // The cell is emptied but stays current, so a following PutPhoto fills this same cell.
        m_current->RemovePhoto(true);
        HideCellBar();
        Invalidate();
        return true;
    }
    return m_current->OnKeyDown(key, repeat, flags);
}

void CLayoutTool::PaintSelection(HDC dc, bool toImage)
{
    if (!m_current)
        return;
    m_current->PaintSelection(dc, toImage);
    // The cell's buttons are where they are drawn now: a bar over them would take their clicks.
    if (m_bar && !toImage) {
        RECT buttons {};
        if (!m_current->IsEmpty()) {
            const RECT move = m_current->GetMoveButtonRect();
            const RECT close = m_current->GetCloseButtonRect();
            // One rect spans both buttons and the gap between them: {10,10,30,30} and
            // {50,10,70,30} give {10,10,70,30}. An empty cell reports an empty rect.
            UnionRect(&buttons, &move, &close);
        }
        m_bar->KeepClearOf(buttons);
    }
}

void CLayoutTool::DrawShape(Gdiplus::Graphics* graphics, bool toImage, const RECT& rect)
{
    if (!graphics)
        return;
    const bool final = toImage;
    // The background comes first, since the cells are drawn over it.
    CLayoutProperty::GetInstance().DrawBackground(graphics, &rect, &final, m_workspace);
    for (const auto& cell : m_cells)
        cell->Draw(graphics, toImage);
}

void CLayoutTool::Render(CSurface& surface)
{
    if (surface.IsEmpty())
        return;
    HDC dc = surface.GetDC();
    if (!dc)
        return;
    Gdiplus::Graphics graphics(dc);
    // The whole canvas, whatever part of it the window shows.
    DrawShape(&graphics, true, surface.GetRect());
}

void CLayoutTool::SetSize(SIZE size)
{
    // The base takes the size first; the cells are then placed again from the workspace's image
    // size, with their photos kept.
    CShapeTool::SetSize(size);
    LoadTemplate(m_template, nullptr);
}

void CLayoutTool::OnScaleChanged()
{
    if (!m_workspace)
        return;
    const SIZE scaled = m_workspace->GetScaledImageSize();
    // The top left corner stays and only the extent follows the scale: left 40 and a scaled width
    // of 600 give right 640. A size of one pixel or less keeps the old rect.
    if (scaled.cx > 1 && scaled.cy > 1)
        SetRectAndHandles(m_rect.left, m_rect.top, m_rect.left + scaled.cx, m_rect.top + scaled.cy);
    for (const auto& cell : m_cells)
        cell->SetCanvasRect(cell->GetCanvasRect());
}

} // namespace editor::tools
