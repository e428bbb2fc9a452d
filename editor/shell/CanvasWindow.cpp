#include "CanvasWindow.h"

#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"
#include "wingdi.h"

namespace editor {
namespace {

// The box's colour where there is no canvas: the canvas's own background.
constexpr COLORREF kEmptyColour = RGB(0x2B, 0x2B, 0x2B);

POINT PointOf(LPARAM lParam)
{
    return { static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)) };
}

} // namespace

void CanvasWindow::SetComparison(CWorkspace* edited, CWorkspace* original)
{
    SetWorkspace(nullptr);
    if (!edited || !original)
        return;
    m_compare = std::make_unique<CWorkspaceCompare>();
    m_compare->SetImages(edited->CreateCanvasSurface(), original->GetFirstLayerSurface());
    m_original = original;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CanvasWindow::SetWorkspace(CWorkspace* workspace)
{
    m_compare.reset();
    m_original = nullptr;
    if (m_workspace)
        m_workspace->SetInvalidateHandler(nullptr);
    m_workspace = workspace;
    if (m_workspace && m_hWnd) {
        const HWND self = m_hWnd;
        m_workspace->SetInvalidateHandler([self] { ::InvalidateRect(self, nullptr, FALSE); });
        RECT client {};
        GetClientRect(&client);
        m_workspace->SetClientSize(client.right, client.bottom);
    }
    if (m_hWnd)
        Invalidate(FALSE);
}

LRESULT CanvasWindow::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint {};
    HDC dc = BeginPaint(&paint);
    RECT client {};
    GetClientRect(&client);
    CSurface* frame = nullptr;
    if (m_compare) {
        m_compare->Relayout({ client.right, client.bottom });
        frame = m_compare->Compose();
    } else if (m_workspace) {
        frame = m_workspace->Compose();
    }
    if (frame) {
        frame->Draw(dc, client);
    } else {
        HBRUSH brush = CreateSolidBrush(kEmptyColour);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
    }
    EndPaint(&paint);
    return 0;
}

LRESULT CanvasWindow::OnSize(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    if (m_workspace)
        m_workspace->SetClientSize(LOWORD(lParam), HIWORD(lParam));
    Invalidate(FALSE);
    return 0;
}

LRESULT CanvasWindow::OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    if (m_workspace) {
        m_workspace->OnMouseWheel(static_cast<short>(HIWORD(wParam)), (LOWORD(wParam) & MK_CONTROL) != 0);
        Invalidate(FALSE);
    }
    return 0;
}

LRESULT CanvasWindow::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    SetFocus();
    if (m_workspace) {
        SetCapture();
        m_workspace->OnLButtonDown(PointOf(lParam));
    }
    return 0;
}

LRESULT CanvasWindow::OnMouseMove(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    if (m_workspace)
        m_workspace->OnMouseMove(PointOf(lParam), (wParam & MK_LBUTTON) != 0);
    return 0;
}

LRESULT CanvasWindow::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&)
{
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
    if (m_workspace)
        m_workspace->OnLButtonUp();
    return 0;
}

LRESULT CanvasWindow::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    if (m_workspace && m_workspace->OnKeyDown(static_cast<UINT>(wParam)))
        Invalidate(FALSE);
    return 0;
}

} // namespace editor
