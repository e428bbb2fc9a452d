#include "tools/collage/CCellDragImage.h"

#include "wingdi.h"
#include "winuser.h"
#include "winuserpaint.h"

#include <mutex>

namespace editor::tools {

namespace {

constexpr char16_t kClass[] = u"GlimmoraCellDragImage";

// The window paints nothing itself: its pixels are the layered contents given at the start.
void RegisterClassOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = kClass;
        RegisterClassExW(&wc);
    });
}

POINT TopLeftFor(POINT screen) { return { screen.x - CCellDragImage::kWidth / 2, screen.y - CCellDragImage::kHeight / 2 }; }

} // namespace

bool CCellDragImage::Begin(HBITMAP picture, POINT screen)
{
    End();
    if (!picture)
        return false;
    RegisterClassOnce();
    POINT at = TopLeftFor(screen);
    // Never active: the canvas keeps the capture and the focus. Not WS_EX_TRANSPARENT: the
    // window layer never maps a click-through layered window on a display.
    m_window = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE,
        kClass, u"", WS_POPUP, at.x, at.y, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    bool shown = false;
    if (m_window) {
        HDC memory = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(memory, picture);
        SIZE size { kWidth, kHeight };
        POINT origin {};
        shown = UpdateLayeredWindow(m_window, nullptr, &at, &size, memory, &origin, GetSysColor(COLOR_WINDOW), nullptr,
                    ULW_COLORKEY)
            != FALSE;
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    DeleteObject(picture);
    if (!shown) {
        End();
        return false;
    }
    ShowWindow(m_window, SW_SHOWNOACTIVATE);
    return true;
}

void CCellDragImage::MoveTo(POINT screen)
{
    if (!m_window)
        return;
    const POINT at = TopLeftFor(screen);
    SetWindowPos(m_window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CCellDragImage::End()
{
    if (m_window)
        DestroyWindow(m_window);
    m_window = nullptr;
}

} // namespace editor::tools
