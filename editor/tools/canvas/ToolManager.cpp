/*
 * Passes the canvas window's messages to one current tool and paints all tools in z-order with
 * that one last. The input handlers and Paint begin with Follow, which compares the workspace's
 * scale, origin and client size with the values kept from the last call and tells the tools what
 * changed, so a tool has up-to-date geometry before it tests a point or draws. The workspace owns
 * the tools and knows the current one; the manager keeps no tool pointers, so a removal leaves
 * nothing here to clear.
 */
#include "tools/canvas/ToolManager.h"

#include "tools/canvas/CBaseTool.h"
#include "workspace/CWorkspace.h"

#include "gdiplus.h"
#include "winuser.h"

namespace editor::tools {

namespace {

CBaseTool* AsTool(IToolShape* shape)
{
    // Gives null for a null shape and for one that is not a CBaseTool; callers skip both.
    return dynamic_cast<CBaseTool*>(shape);
}

} // namespace

ToolManager::ToolManager(CWorkspace& workspace, HWND window)
    : m_workspace(workspace)
    , m_window(window)
{
}

ToolManager::~ToolManager() = default;

void ToolManager::Invalidate()
{
    if (m_window)
        InvalidateRect(m_window, nullptr, FALSE);
}

void ToolManager::Follow()
{
    const CScaleFactor& scale = m_workspace.GetScale();
    const POINT origin = m_workspace.GetImageOrigin();
    // Repeated on each call, so a tool that entered the workspace without AddTool gets the window
    // as well.
    for (const auto& shape : m_workspace.GetToolShapes())
        if (CBaseTool* tool = AsTool(shape.get()))
            tool->SetWindow(m_window);
    // The first call has no earlier scale to compare with, so it only records one. Numerator and
    // denominator are compared separately: going from 1/1 to 1/2 changes only the second but still
    // counts.
    if (m_followed && (scale.Numerator() != m_numerator || scale.Denominator() != m_denominator))
        OnScaleChanged();
    if (!m_followed || origin.x != m_origin.x || origin.y != m_origin.y)
        SetOrigin(origin);
    // The canvas window sets the canvas's client size on every WM_SIZE, then repaints.
    const SIZE client = m_workspace.GetClientSize();
    // An empty client area is ignored and the last real size kept, so a window that shrinks to
    // nothing and returns to its old size causes no OnCanvasSize.
    if (client.cx > 0 && client.cy > 0 && (client.cx != m_client.cx || client.cy != m_client.cy)) {
        m_client = client;
        if (m_followed)
            for (const auto& shape : m_workspace.GetToolShapes())
                if (CBaseTool* tool = AsTool(shape.get()))
                    tool->OnCanvasSize();
    }
    // Stored only after the comparisons above, which need the old values.
    m_numerator = scale.Numerator();
    m_denominator = scale.Denominator();
    m_origin = origin;
    m_followed = true;
}

void ToolManager::AddTool(IToolShape* tool)
{
    if (!tool)
        return;
    // The window is set before the workspace takes ownership, so the tool already has it when it
    // becomes part of the canvas.
    if (CBaseTool* base = AsTool(tool))
        base->SetWindow(m_window);
    m_workspace.AddToolShape(std::unique_ptr<IToolShape>(tool));
    Invalidate();
}

void ToolManager::RemoveTool(IToolShape* tool)
{
    m_workspace.RemoveToolShape(tool);
}

void ToolManager::RemoveAll()
{
    m_workspace.ClearToolShapes();
    Invalidate();
}

CBaseTool* ToolManager::GetCurrent() const
{
    return AsTool(m_workspace.GetCurrentTool());
}

bool ToolManager::Contains(const IToolShape* tool) const
{
    return m_workspace.HasToolShape(tool);
}

int ToolManager::GetCount() const
{
    return m_workspace.GetToolCount();
}

bool ToolManager::OnLButtonDown(UINT flags, POINT point)
{
    Follow();
    CBaseTool* current = GetCurrent();
    // The current tool is asked first even when another lies above it, because it is painted on
    // top. One that takes every click gets the press wherever it falls.
    if (current && (current->TakesEveryClick() || current->HitTest(point)))
        return current->OnLButtonDown(flags, point);
    const auto& shapes = m_workspace.GetToolShapes();
    CBaseTool* found = nullptr;
    // Backwards through the z-order, so that the topmost tool under the point wins. The current
    // tool has already missed and is passed over.
    for (auto it = shapes.rbegin(); it != shapes.rend() && !found; ++it) {
        CBaseTool* tool = AsTool(it->get());
        if (tool && tool != current && tool->HitTest(point))
            found = tool;
    }
    // A press on empty canvas drops the selection but returns false, so the caller can still use
    // the click.
    if (!found) {
        if (current) {
            m_workspace.SetCurrentTool(nullptr);
            Invalidate();
        }
        return false;
    }
    // Selecting does not change the z-order; the current tool is only painted last.
    m_workspace.SetCurrentTool(found);
    // The press that selects a tool also reaches it, so one click can select and start a drag. Its
    // result is ignored, since the selection has changed either way.
    found->OnLButtonDown(flags, point);
    Invalidate();
    return true;
}

bool ToolManager::OnMouseMove(UINT flags, POINT point)
{
    Follow();
    CBaseTool* current = GetCurrent();
    return current && current->OnMouseMove(flags, point);
}

bool ToolManager::OnLButtonUp(UINT flags, POINT point)
{
    Follow();
    CBaseTool* current = GetCurrent();
    return current && current->OnLButtonUp(flags, point);
}

bool ToolManager::OnLButtonDblClk(UINT flags, POINT point)
{
    Follow();
    CBaseTool* current = GetCurrent();
    return current && current->OnLButtonDblClk(flags, point);
}

bool ToolManager::OnSetCursor(POINT point)
{
    Follow();
    CBaseTool* current = GetCurrent();
    return current && current->OnSetCursor(point);
}

bool ToolManager::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    Follow();
    CBaseTool* current = GetCurrent();
    if (!current)
        return false;
    // A tool that needs the key itself, such as a text box being typed into, refuses here and gets
    // it through OnKeyDown below.
    if (key == VK_DELETE && current->IsDeletedByKey()) {
        // The tool below becomes current and selected, as after any removal.
        RemoveTool(current);
        Invalidate();
        return true;
    }
    return current->OnKeyDown(key, repeat, flags);
}

bool ToolManager::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    Follow();
    CBaseTool* current = GetCurrent();
    return current && current->OnKeyUp(key, repeat, flags);
}

bool ToolManager::OnChar(UINT code, UINT repeat, UINT flags)
{
    Follow();
    CBaseTool* current = GetCurrent();
    return current && current->OnChar(code, repeat, flags);
}

bool ToolManager::OnImeMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled)
{
    Follow();
    CBaseTool* current = GetCurrent();
    if (!current)
        return false;
    switch (message) {
    case WM_IME_SETCONTEXT: return current->OnImeSetContext(message, wParam, lParam, handled);
    case WM_IME_KEYUP: return current->OnImeKeyUp(message, wParam, lParam, handled);
    case WM_IME_STARTCOMPOSITION: return current->OnImeStartComposition(message, wParam, lParam, handled);
    case WM_IME_ENDCOMPOSITION: return current->OnImeEndComposition(message, wParam, lParam, handled);
    case WM_IME_COMPOSITION: return current->OnImeComposition(message, wParam, lParam, handled);
    default: return false;
    }
}

void ToolManager::OnCloseButton()
{
    RemoveTool(m_workspace.GetCurrentTool());
    Invalidate();
}

void ToolManager::Paint(HDC dc)
{
    Follow();
    CBaseTool* current = GetCurrent();
    Gdiplus::Graphics graphics(dc);
    for (const auto& shape : m_workspace.GetToolShapes()) {
        CBaseTool* tool = AsTool(shape.get());
        if (tool && tool != current)
            tool->Paint(&graphics, false);
    }
    if (current) {
        current->Paint(&graphics, false);
        // GDI+ may hold back drawing on a device context. The selection is drawn on the same one
        // through its handle, so the tool's pixels must be out first or they could land over the
        // frame.
        graphics.Flush();
        current->PaintSelection(dc, false);
    }
}

void ToolManager::Render(CSurface& surface)
{
    // Works on the interface, without AsTool, so shapes that are not a CBaseTool are rendered too.
    // The current one comes last, as in Paint.
    IToolShape* current = m_workspace.GetCurrentTool();
    for (const auto& shape : m_workspace.GetToolShapes())
        if (shape.get() != current)
            shape->Render(surface);
    if (current)
        current->Render(surface);
}

int ToolManager::SetOrigin(POINT origin)
{
    for (const auto& shape : m_workspace.GetToolShapes())
        if (CBaseTool* tool = AsTool(shape.get()))
            tool->SetOrigin(origin);
    return GetCount();
}

int ToolManager::OnScaleChanged()
{
    for (const auto& shape : m_workspace.GetToolShapes())
        if (CBaseTool* tool = AsTool(shape.get()))
            tool->OnScaleChanged();
    return GetCount();
}

} // namespace editor::tools
