/*
 * Places, sizes, stacks, shows and enables windows, and finds the window under a point.
 * MoveWindow, deferred batches, ShowWindow and SetWindowPlacement all lead to SetWindowPos, which
 * negotiates the new geometry with the window, stores it and passes it to the backend. Window
 * records are shared and accessed under Lock(), but messages are sent with the lock released,
 * because a window procedure can call back in or destroy the window; hence the repeated Find calls
 * afterwards. A child's window and client rectangles are relative to its parent's client area,
 * those of a top-level window to the screen.
 */
#include "WindowManager.h"
#include "RemoteWindows.h"

#include <algorithm>

using namespace user::detail;

namespace {

bool SameRect(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b);
}

// The monitor work area a window belongs to, for maximising.
RECT WorkAreaFor(HWND hwnd)
{
    MONITORINFO mi { sizeof(MONITORINFO), {}, {}, 0 };
    // MONITOR_DEFAULTTONEAREST yields a monitor even for a window that lies wholly off screen,
    // such as a minimised one.
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi);
    return mi.rcWork;
}

// Fills in default limits from the window's style and monitor, then lets the window change them
// through WM_GETMINMAXINFO. As it sends a message, it must be called without the lock.
MINMAXINFO QueryMinMax(HWND hwnd)
{
    MINMAXINFO mmi {};
    DWORD style, exStyle;
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        style = w ? w->style : 0;
        exStyle = w ? w->exStyle : 0;
    }
    RECT work = WorkAreaFor(hwnd);
    // Scroll bars and client edges are masked out: they lie inside the window and must not add to
    // the part of the frame that hangs off the work area.
    RECT in
        = NonClientInsets(style & ~(WS_VSCROLL | WS_HSCROLL), exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), false);
    // The frame hangs off the work area, as Windows places maximised windows.
    int bx = (style & WS_CAPTION) || (style & WS_THICKFRAME) ? in.left : 0;
    // Uses the bottom inset because the top one also covers the caption, which has to stay on
    // screen.
    int by = (style & WS_CAPTION) || (style & WS_THICKFRAME) ? in.bottom : 0;
    // With a 1920 by 1040 work area and a border of 8, the size is 1936 by 1056 and the position
    // is -8, -8, so just the border falls outside.
    mmi.ptMaxSize = { work.right - work.left + 2 * bx, work.bottom - work.top + 2 * by };
    mmi.ptMaxPosition = { -bx, -by };
    mmi.ptMinTrackSize = { GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK) };
    mmi.ptMaxTrackSize = { GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK) };
    // The handler may overwrite some fields and leave others, so the defaults must be complete
    // before the send.
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    return mmi;
}

// Moves the window's owned top-level windows just above it, keeping their order.
void RaiseOwned(Window* w)
{
    // The matches are collected first because the loop below reorders the desktop's child list.
    std::vector<Window*> owned;
    for (Window* t : TopLevels())
        if (t->owner == w->handle)
            owned.push_back(t);
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        auto& list = S().desktop.children;
        auto pos = std::find(list.begin(), list.end(), w);
        auto mine = std::find(list.begin(), list.end(), *it);
        // The front of the list is the top of the stack. An owned window already in front of w
        // stays where it is; one behind w is moved.
        if (mine > pos) {
            list.erase(mine);
            // Erasing invalidates the iterator to w and may shift its index, so w is looked up
            // again before the insert.
            pos = std::find(list.begin(), list.end(), w);
            list.insert(pos, *it);
        }
        // Windows owned by this one must follow it as well. The recursion ends because ownership
        // forms no cycle.
        RaiseOwned(*it);
    }
}

// Reports the window's place in the stack to the backend, which is given the neighbour directly in
// front. For the order A, B, w that is B; for a window at the front it is null.
void MirrorZOrder(Window* w)
{
    if (!w->native)
        return;
    auto& list = S().desktop.children;
    auto it = std::find(list.begin(), list.end(), w);
    HWND above = nullptr;
    for (auto a = list.begin(); a != it; ++a)
        above = (*a)->handle;
    user::Backend().SetZOrder(w->handle, above);
}

} // namespace

// Works in stages: tidy the request under the lock, let the window edit it, compute the outer
// rectangle, ask for the client area, commit everything under the lock, then activate and report.
// FALSE comes back for an unknown handle, for the desktop, or when a handler destroys the window
// before the commit.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    WINDOWPOS wp { hwnd, insertAfter, x, y, cx, cy, flags };
    bool child = false;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w || w == &S().desktop)
            return FALSE;
        child = w->IsChild();
        bool visible = w->style & WS_VISIBLE;
        // Showing a visible window or hiding a hidden one is dropped here, which spares the
        // repaint and the backend call unless a WM_WINDOWPOSCHANGING handler sets the bit again.
        if ((wp.flags & SWP_SHOWWINDOW) && visible)
            wp.flags &= ~SWP_SHOWWINDOW;
        if ((wp.flags & SWP_HIDEWINDOW) && !visible)
            wp.flags &= ~SWP_HIDEWINDOW;
        // Callers may pass zeros along with SWP_NOSIZE or SWP_NOMOVE. The current values are
        // filled in so the handler sees the real geometry.
        if (wp.flags & SWP_NOSIZE) {
            wp.cx = w->window.right - w->window.left;
            wp.cy = w->window.bottom - w->window.top;
        }
        if (wp.flags & SWP_NOMOVE) {
            wp.x = w->window.left;
            wp.y = w->window.top;
        }
        wp.cx = std::max(wp.cx, 0);
        wp.cy = std::max(wp.cy, 0);
        // A request for the size the window already has counts as no resize. A handler that then
        // changes cx or cy must also clear SWP_NOSIZE, because the old size is put back below
        // while that bit is set; SWP_NOMOVE works the same way for the position.
        if (wp.cx == w->window.right - w->window.left && wp.cy == w->window.bottom - w->window.top)
            wp.flags |= SWP_NOSIZE;
        if (wp.x == w->window.left && wp.y == w->window.top)
            wp.flags |= SWP_NOMOVE;
        if (child || (w->exStyle & WS_EX_NOACTIVATE))
            wp.flags |= SWP_NOACTIVATE;
        // A window cannot be placed behind itself, so such a request leaves the stacking alone.
        if (insertAfter == hwnd)
            wp.flags |= SWP_NOZORDER;
        // Topmost is a state of top-level windows. For a child both values turn into a plain move
        // to the front of its siblings.
        if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            if (child)
                wp.hwndInsertAfter = HWND_TOP;
        }
    }

    // wp is passed by pointer, and whatever the handler writes into it steers the rest of the
    // call.
    if (!(wp.flags & SWP_NOSENDCHANGING))
        SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));

    RECT oldWindow, oldClient, newWindow;
    bool sizeChanged, moved;
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w)
            return FALSE;
        oldWindow = w->window;
        oldClient = w->client;
        // The size is limited to zero again because the handler may have written a negative one.
        newWindow = { wp.x, wp.y, wp.x + std::max(wp.cx, 0), wp.y + std::max(wp.cy, 0) };
        if (wp.flags & SWP_NOSIZE) {
            newWindow.right = newWindow.left + (oldWindow.right - oldWindow.left);
            newWindow.bottom = newWindow.top + (oldWindow.bottom - oldWindow.top);
        }
        // Shifts the finished rectangle back to the old corner and keeps its size: computed at 50,
        // 50 with the window at 10, 10, it moves by -40 in both directions.
        if (wp.flags & SWP_NOMOVE)
            OffsetRect(&newWindow, oldWindow.left - newWindow.left, oldWindow.top - newWindow.top);
        sizeChanged = (newWindow.right - newWindow.left != oldWindow.right - oldWindow.left)
            || (newWindow.bottom - newWindow.top != oldWindow.bottom - oldWindow.top);
        moved = newWindow.left != oldWindow.left || newWindow.top != oldWindow.top;
    }

    RECT newClient = oldClient;
    // A plain move keeps the frame, so the client area just travels along. A new size or
    // SWP_FRAMECHANGED means asking the window again.
    if (sizeChanged || (wp.flags & SWP_FRAMECHANGED)) {
        // The three rectangles go in as new window, old window and old client; the first comes
        // back as the new client area. The message's return value is not used, so its hints about
        // reusing old pixels have no effect.
        NCCALCSIZE_PARAMS params { { newWindow, oldWindow, oldClient }, &wp };
        SendMessageW(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
        newClient = params.rgrc[0];
        // A window smaller than its frame can get crossed edges, such as left 12 and right 4.
        // Raising right to 12 gives an empty client area instead of a negative width.
        newClient.right = std::max(newClient.right, newClient.left);
        newClient.bottom = std::max(newClient.bottom, newClient.top);
    } else if (moved) {
        OffsetRect(&newClient, newWindow.left - oldWindow.left, newWindow.top - oldWindow.top);
    }

    bool activate = false;
    bool native = false;
    bool showChange = false;
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w)
            return FALSE;
        native = w->native;
        // Has to be read before the style and rectangles change, as it tells whether the old place
        // showed anything.
        bool wasVisible = IsVisibleChain(w);
        // What the parent showed under the old place must be painted again.
        if (wasVisible && !(wp.flags & SWP_NOREDRAW) && (moved || sizeChanged || (wp.flags & SWP_HIDEWINDOW))
            && w->IsChild() && w->parent) {
            Invalidate(w->parent, &oldWindow, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        }
        w->window = newWindow;
        w->client = newClient;
        // The normal rectangle is what a later restore goes back to. ShowWindow sets the minimised
        // or maximised bit before calling here, so the temporary rectangle does not replace it.
        if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
            w->normal = newWindow;
        if (!(wp.flags & SWP_NOZORDER)) {
            HWND after = wp.hwndInsertAfter;
            if (after == HWND_TOPMOST)
                w->exStyle |= WS_EX_TOPMOST;
            else if (after == HWND_NOTOPMOST)
                w->exStyle &= ~WS_EX_TOPMOST;
            ZInsert(w, after);
            if (IsTopLevel(w) && !(wp.flags & SWP_NOOWNERZORDER))
                RaiseOwned(w);
            // Comes after ZInsert and RaiseOwned, since it reads the window's neighbour from the
            // finished order.
            MirrorZOrder(w);
        }
        if (wp.flags & SWP_SHOWWINDOW) {
            w->style |= WS_VISIBLE;
            showChange = true;
        }
        if (wp.flags & SWP_HIDEWINDOW) {
            w->style &= ~WS_VISIBLE;
            ClearUpdate(w, true);
            showChange = true;
        }
        bool nowVisible = IsVisibleChain(w);
        if (nowVisible && !(wp.flags & SWP_NOREDRAW)) {
            // A top-level window that merely moved is not repainted, whereas a moved child is.
            if ((wp.flags & SWP_SHOWWINDOW) || sizeChanged || (wp.flags & SWP_FRAMECHANGED) || (moved && w->IsChild()))
                Invalidate(w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        }
        // Compares sizes as well as whole rectangles: a client area that moved without growing
        // also gets SWP_NOCLIENTSIZE, so the final message can tell moving from resizing.
        if (SameRect(newClient, oldClient)
            || (newClient.right - newClient.left == oldClient.right - oldClient.left
                && newClient.bottom - newClient.top == oldClient.bottom - oldClient.top))
            wp.flags |= SWP_NOCLIENTSIZE;
        if (newClient.left == oldClient.left && newClient.top == oldClient.top)
            wp.flags |= SWP_NOCLIENTMOVE;
        // Decided under the lock but carried out after it is released, because activation involves
        // other windows. It takes a visible top-level window that its queue does not already hold
        // as active.
        activate = !(wp.flags & SWP_NOACTIVATE) && nowVisible && IsTopLevel(w) && w->parent == &S().desktop
            && w->queue->active != hwnd;
        // The final message should carry the geometry actually stored, not the one requested.
        wp.x = newWindow.left;
        wp.y = newWindow.top;
        wp.cx = newWindow.right - newWindow.left;
        wp.cy = newWindow.bottom - newWindow.top;
        if (native) {
            // The backend works in screen coordinates, so the stored rectangle is converted, after
            // it has been updated.
            RECT screen = ScreenRect(w);
            if (moved || sizeChanged)
                user::Backend().MoveNative(hwnd, screen);
            if (showChange) {
                user::Backend().ShowNative(hwnd, (w->style & WS_VISIBLE) != 0);
                remote::SetVisible(hwnd, (w->style & WS_VISIBLE) != 0);
            }
        }
    }
    if (activate)
        Activate(hwnd, WA_ACTIVE, true);
    // A hidden window must not stay active, so activation passes to another one.
    if ((wp.flags & SWP_HIDEWINDOW) && IsActiveInItsThread(hwnd))
        ActivateOther(hwnd);
    // Sent even when nothing changed. A window destroyed by this handler still yields TRUE.
    SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(
        hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd)
{
    if (remote::IsRemote(hwnd))
        return remote::Activate(hwnd);
    // SWP_NOACTIVATE is left out, so a top-level window may become active as well as move to the
    // front.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

namespace {
// An HDWP is a pointer to one of these on the heap. Ownership stays with the batch until
// EndDeferWindowPos frees it or a failing DeferWindowPos does.
struct DeferList {
    std::vector<WINDOWPOS> items;
};
} // namespace

HDWP BeginDeferWindowPos(int count)
{
    if (count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* list = new DeferList;
    // The count is a hint for reserving space; a batch may grow beyond it, and zero is accepted.
    list->items.reserve(static_cast<size_t>(count));
    return reinterpret_cast<HDWP>(list);
}

HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    if (!info)
        return nullptr;
    auto* list = reinterpret_cast<DeferList*>(info);
    // One bad window ends the whole batch: the list is freed and the old handle must not be used
    // again. Passing on the null result is harmless, as both later calls check for it.
    if (!IsWindow(hwnd)) {
        delete list;
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    list->items.push_back({ hwnd, insertAfter, x, y, cx, cy, flags });
    return info;
}

BOOL EndDeferWindowPos(HDWP info)
{
    if (!info)
        return FALSE;
    std::unique_ptr<DeferList> list(reinterpret_cast<DeferList*>(info));
    BOOL ok = TRUE;
    // The call stands left of the &&, so later windows are still placed after one has failed,
    // while the result stays FALSE.
    for (auto& p : list->items)
        ok = SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags) && ok;
    return ok;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    if (!rect)
        return FALSE;
    if (hwnd == GetDesktopWindow()) {
        Guard g(Lock());
        *rect = S().desktop.window;
        return TRUE;
    }
    // A child's stored rectangle is relative to its parent, so ScreenRect converts it before it is
    // returned.
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return FALSE;
    *rect = ScreenRect(w);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    if (!rect)
        return FALSE;
    if (hwnd == GetDesktopWindow()) {
        Guard g(Lock());
        RECT d = S().desktop.window;
        *rect = { 0, 0, d.right - d.left, d.bottom - d.top };
        return TRUE;
    }
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return FALSE;
    *rect = { 0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top };
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    Guard g(Lock());
    // Null and the desktop both stand for screen coordinates, whose origin is 0, 0, so they need
    // no lookup.
    POINT a { 0, 0 }, b { 0, 0 };
    if (from && from != S().desktop.handle) {
        Window* w = FindOrFail(from);
        if (!w)
            return 0;
        a = ClientOrigin(w);
    }
    if (to && to != S().desktop.handle) {
        Window* w = FindOrFail(to);
        if (!w)
            return 0;
        b = ClientOrigin(w);
    }
    // From a client origin of 100, 50 to one of 30, 20 the offset is 70, 30, and the point 5, 5
    // becomes 75, 35.
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // Zero is also a proper result for two windows with the same origin, so the last error is
    // cleared to mark success.
    SetLastError(ERROR_SUCCESS);
    // The result has 16 bits for each offset, so larger ones are cut there; the points themselves
    // were moved by the full amount.
    return MAKELONG(static_cast<WORD>(static_cast<SHORT>(dx)), static_cast<WORD>(static_cast<SHORT>(dy)));
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt)
{
    if (!pt || !IsWindow(hwnd))
        return FALSE;
    // The return value is ignored because a zero offset would look like a failure. The handle was
    // checked above instead.
    MapWindowPoints(nullptr, hwnd, pt, 1);
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt)
{
    if (!pt || !IsWindow(hwnd))
        return FALSE;
    MapWindowPoints(hwnd, nullptr, pt, 1);
    return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect)
        return FALSE;
    // A style with neither WS_POPUP nor WS_CHILD is an overlapped window, which has a caption even
    // if the caller did not ask for one.
    if (!(style & (WS_POPUP | WS_CHILD)))
        style |= WS_CAPTION;
    // Scroll bars are left out of the sum, so a caller that wants them must add their size. With
    // insets of 8, 31, 8 and 8, a client area of 0, 0, 400, 300 grows to -8, -31, 408, 308.
    RECT in = NonClientInsets(style & ~(WS_VSCROLL | WS_HSCROLL), exStyle, menu);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

// ---- Show state --------------------------------------------------------------------------

namespace {

// Parks the window far outside the screen while giving it the system's minimised size.
RECT MinimizedRect()
{
    return { -32000, -32000, -32000 + GetSystemMetrics(SM_CXMINIMIZED), -32000 + GetSystemMetrics(SM_CYMINIMIZED) };
}

// The base supplies the origin: the parent's client area for a child, the monitor's work area
// otherwise. It sends WM_GETMINMAXINFO through QueryMinMax, so the lock must not be held.
RECT MaximizedRect(HWND hwnd, bool child)
{
    MINMAXINFO mmi = QueryMinMax(hwnd);
    RECT base {};
    if (child) {
        HWND parent = GetParent(hwnd);
        GetClientRect(parent, &base);
    } else {
        base = WorkAreaFor(hwnd);
    }
    // std::clamp needs ordered bounds, yet a handler may set a minimum above the maximum. With
    // minimum 300 and maximum 200 the upper bound becomes 300, so the minimum wins.
    LONG cx = std::clamp(mmi.ptMaxSize.x, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    LONG cy = std::clamp(mmi.ptMaxSize.y, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
    return { base.left + mmi.ptMaxPosition.x, base.top + mmi.ptMaxPosition.y, base.left + mmi.ptMaxPosition.x + cx,
        base.top + mmi.ptMaxPosition.y + cy };
}

} // namespace

// Turns the command into a visibility, an activation choice and a target state, updates the style
// bits, then leaves the placement to SetWindowPos. The result tells whether the window was visible
// before, not whether the call succeeded.
BOOL ShowWindow(HWND hwnd, int command)
{
    if (remote::IsRemote(hwnd)) {
        // Another program's window can only be brought forward (restored when minimised).
        remote::Info info;
        if (!remote::Query(hwnd, info))
            return FALSE;
        if (command != SW_RESTORE && command != SW_SHOW && command != SW_SHOWNORMAL && command != SW_SHOWDEFAULT) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        return remote::Activate(hwnd) && info.visible;
    }
    DWORD style;
    bool child;
    RECT normal;
    bool restoreMax;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w || w == &S().desktop)
            return FALSE;
        style = w->style;
        child = w->IsChild();
        normal = w->normal;
        restoreMax = w->restoreMaximized;
    }
    const bool wasVisible = style & WS_VISIBLE;
    bool show = true;
    bool activate = !child;
    enum class To { Same, Min, Max, Normal } to = To::Same;
    switch (command) {
    case SW_HIDE:
        show = false;
        activate = false;
        break;
    case SW_SHOWMINIMIZED: to = To::Min; break;
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        to = To::Min;
        activate = false;
        break;
    case SW_SHOWMAXIMIZED: to = To::Max; break;
    case SW_SHOWNOACTIVATE: activate = false; [[fallthrough]];
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
    case SW_RESTORE:
        // A window minimised while maximised goes back to maximised. One that is neither keeps its
        // place and is merely shown.
        if (style & (WS_MINIMIZE | WS_MAXIMIZE))
            to = ((style & WS_MINIMIZE) && restoreMax) ? To::Max : To::Normal;
        break;
    case SW_SHOW: break;
    case SW_SHOWNA: activate = false; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
    // A state the window is already in becomes Same, which leaves its geometry and stacking alone.
    if (to == To::Min && (style & WS_MINIMIZE))
        to = To::Same;
    if (to == To::Max && (style & WS_MAXIMIZE))
        to = To::Same;

    if (!show && !wasVisible)
        return FALSE;
    // Sent just for a real change of visibility, and before the style bit changes.
    if (show != wasVisible)
        SendMessageW(hwnd, WM_SHOWWINDOW, show, 0);

    UINT flags = SWP_NOZORDER | SWP_NOSIZE | SWP_NOMOVE;
    RECT target = {};
    if (to != To::Same) {
        // Replaces the earlier flags, so the new rectangle takes effect and the window goes to the
        // top. SWP_FRAMECHANGED has the client area computed anew even if the size happens to
        // match.
        flags = SWP_FRAMECHANGED | SWP_STATECHANGED | (activate ? 0 : SWP_NOACTIVATE);
        if (to == To::Min)
            target = MinimizedRect();
        else if (to == To::Max)
            target = MaximizedRect(hwnd, child);
        else
            target = normal;
        // Taken after the target is known, because MaximizedRect sends a message. The window may
        // be gone by now, so it is looked up again.
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w)
            return wasVisible;
        if (to == To::Min) {
            // Must be read before the next line clears the maximised bit; a later restore depends
            // on it.
            w->restoreMaximized = (w->style & WS_MAXIMIZE) != 0;
            w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
            if (w->queue->focus && (w->queue->focus == hwnd || ::IsChild(hwnd, w->queue->focus))) {
                // A minimised window keeps no keyboard focus inside it.
                HWND old = w->queue->focus;
                w->queue->focus = nullptr;
                // The lock is dropped so the focus window's procedure can run. The focus is
                // already cleared by then, and w is not used again in this branch, since the
                // handler may have destroyed the window.
                Lock().unlock();
                SendMessageW(old, WM_KILLFOCUS, 0, 0);
                Lock().lock();
            }
        } else if (to == To::Max) {
            w = Find(hwnd);
            if (!w)
                return wasVisible;
            w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
            w->restoreMaximized = false;
        } else {
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            w->restoreMaximized = false;
        }
    }
    if (show)
        flags |= SWP_SHOWWINDOW;
    else
        flags |= SWP_HIDEWINDOW | SWP_NOACTIVATE;
    if (!activate)
        flags |= SWP_NOACTIVATE;
    // Minimising keeps SetWindowPos from activating; the block after it settles activation
    // instead.
    if (to == To::Min)
        flags |= SWP_NOACTIVATE;
    SetWindowPos(
        hwnd, HWND_TOP, target.left, target.top, target.right - target.left, target.bottom - target.top, flags);

    // An active window hands activation on when minimised, except under SW_SHOWMINIMIZED, which
    // activates the window if it was not active. IsWindow is needed because handlers may have
    // destroyed it meanwhile.
    if (to == To::Min && IsWindow(hwnd)) {
        bool active = IsActiveInItsThread(hwnd);
        if (active && command != SW_SHOWMINIMIZED)
            ActivateOther(hwnd);
        else if (!active && command == SW_SHOWMINIMIZED)
            Activate(hwnd, WA_ACTIVE, true);
    }
    return wasVisible;
}

BOOL ShowWindowAsync(HWND hwnd, int command)
{
    return ShowWindow(hwnd, command);
}

BOOL ShowOwnedPopups(HWND owner, BOOL show)
{
    // Handles are collected instead of pointers, because showing one popup runs code that may
    // destroy another before its turn.
    std::vector<HWND> owned;
    {
        Guard g(Lock());
        for (Window* w : TopLevels())
            if (w->owner == owner && (w->style & WS_POPUP))
                owned.push_back(w->handle);
    }
    for (HWND h : owned)
        ShowWindow(h, show ? SW_SHOWNA : SW_HIDE);
    return TRUE;
}

// AW_HIDE is tested first and wins over AW_ACTIVATE; with neither, the window appears without
// activation.
BOOL AnimateWindow(HWND hwnd, DWORD, DWORD flags)
{
    if (!IsWindow(hwnd))
        return FALSE;
    // No animation frames: the window takes its final state at once.
    ShowWindow(hwnd, (flags & AW_HIDE) ? SW_HIDE : (flags & AW_ACTIVATE) ? SW_SHOW : SW_SHOWNA);
    return TRUE;
}

BOOL OpenIcon(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return FALSE;
    ShowWindow(hwnd, SW_RESTORE);
    return TRUE;
}

BOOL CloseWindow(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return FALSE;
    // Minimises the window and does not destroy it, despite the function's name.
    ShowWindow(hwnd, SW_MINIMIZE);
    return TRUE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
    if (!placement)
        return FALSE;
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return FALSE;
    // With a work area starting at y 30, a normal top of 100 is reported as 70. SetWindowPlacement
    // adds the 30 back, so a saved placement returns to the same spot.
    RECT work {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->flags = w->restoreMaximized ? WPF_RESTORETOMAXIMIZED : 0;
    // The minimised bit is tested first, and restoreMaximized travels separately in the flags.
    placement->showCmd = (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
        : (w->style & WS_MAXIMIZE)                ? SW_SHOWMAXIMIZED
                                                  : SW_SHOWNORMAL;
    placement->ptMinPosition = w->minPos;
    placement->ptMaxPosition = w->maxPos;
    placement->rcNormalPosition = w->normal;
    // Top-level windows report the normal place in work-area coordinates.
    if (IsTopLevel(w) && !(w->exStyle & WS_EX_TOOLWINDOW))
        OffsetRect(&placement->rcNormalPosition, -work.left, -work.top);
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement)
{
    if (!placement) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECT normal = placement->rcNormalPosition;
    bool wasNormal;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return FALSE;
        RECT work {};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        if (IsTopLevel(w) && !(w->exStyle & WS_EX_TOOLWINDOW))
            OffsetRect(&normal, work.left, work.top);
        w->normal = normal;
        // The minimised position is taken only when flagged, whereas the maximised position and
        // the restore flag are overwritten on every call.
        if (placement->flags & WPF_SETMINPOSITION)
            w->minPos = placement->ptMinPosition;
        w->maxPos = placement->ptMaxPosition;
        w->restoreMaximized = placement->flags & WPF_RESTORETOMAXIMIZED;
        wasNormal = !(w->style & (WS_MINIMIZE | WS_MAXIMIZE));
    }
    UINT cmd = placement->showCmd;
    bool normalCmd = cmd == SW_SHOWNORMAL || cmd == SW_RESTORE || cmd == SW_SHOW || cmd == SW_SHOWNA
        || cmd == SW_SHOWNOACTIVATE || cmd == SW_HIDE;
    // A window that stays minimised or maximised just keeps the new normal rectangle for later.
    // Otherwise it is brought out of that state first, so that the rectangle applies to a restored
    // window.
    if (wasNormal || normalCmd) {
        if (!wasNormal)
            ShowWindow(hwnd, SW_RESTORE);
        SetWindowPos(hwnd, nullptr, normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top,
            SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Runs last, so a normal window takes its new place before it is minimised or maximised from
    // there.
    ShowWindow(hwnd, static_cast<int>(cmd));
    return TRUE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    bool wasDisabled;
    HWND focusLoser = nullptr;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return FALSE;
        wasDisabled = w->style & WS_DISABLED;
        // Nothing changes if the window is already in the wanted state: a disabled window with
        // enable FALSE compares true with true and returns without sending messages.
        if (wasDisabled == !enable)
            return wasDisabled;
        if (!enable) {
            HWND f = w->queue->focus;
            // SetFocus acts for the calling thread, so the focus is taken away only if the window
            // belongs to this thread's queue.
            if (f && (f == hwnd || ::IsChild(hwnd, f)) && w->queue == CurrentQueue())
                focusLoser = f;
        }
    }
    if (!enable) {
        // Sent while the window is still enabled, so it can end a drag or menu before input stops.
        SendMessageW(hwnd, WM_CANCELMODE, 0, 0);
        if (focusLoser)
            SetFocus(nullptr);
    }
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w)
            return wasDisabled;
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

// ---- Hit testing by geometry -------------------------------------------------------------

namespace {

// WS_EX_TRANSPARENT alone lets the mouse through for a child; a top-level window needs
// WS_EX_LAYERED too.
bool MouseTransparent(const Window* w)
{
    return (w->exStyle & WS_EX_TRANSPARENT) && ((w->exStyle & WS_EX_LAYERED) || w->IsChild());
}

// Walks down one level per round and stops when no enabled child takes the point. It returns w
// itself at worst, never null. The caller must hold the lock, since it works on raw pointers.
Window* Deepest(Window* w, POINT screen)
{
    for (;;) {
        POINT o = ClientOrigin(w);
        POINT local { screen.x - o.x, screen.y - o.y };
        RECT cr { 0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top };
        // A point on the frame or a minimised window ends the search here, as children live inside
        // the client area.
        if (!PtInRect(&cr, local) || (w->style & WS_MINIMIZE))
            return w;
        Window* hit = nullptr;
        for (Window* c : w->children) {
            if (!(c->style & WS_VISIBLE) || MouseTransparent(c))
                continue;
            // Child rectangles are relative to this client area, hence the converted point. The
            // list runs front to back, so the first match is the one on top.
            if (PtInRect(&c->window, local)) {
                hit = c;
                break;
            }
        }
        // A disabled child blocks the search, and its parent receives the hit; siblings behind it
        // are not tried.
        if (!hit || (hit->style & WS_DISABLED))
            return w;
        w = hit;
    }
}

} // namespace

// Tests neither visibility nor whether the point lies in the top window, which is returned itself
// if the point is outside. An unknown handle gives null.
HWND user::detail::DeepestWindowAt(HWND top, POINT screen)
{
    Guard g(Lock());
    Window* w = Find(top);
    return w ? Deepest(w, screen)->handle : nullptr;
}

HWND WindowFromPoint(POINT pt)
{
    Guard g(Lock());
    for (Window* w : TopLevels()) {
        // A disabled top-level window is skipped and the search goes on behind it, unlike a
        // disabled child, whose parent takes the hit.
        if (!(w->style & WS_VISIBLE) || MouseTransparent(w) || (w->style & WS_DISABLED))
            continue;
        RECT r = w->window;
        if (PtInRect(&r, pt))
            return Deepest(w, pt)->handle;
    }
    return nullptr;
}

// Looks at direct children only, with pt in the parent's client coordinates. Outside the client
// area the result is null; inside it but on no child, it is the parent itself.
HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags)
{
    Guard g(Lock());
    Window* w = FindOrFail(parent);
    if (!w)
        return nullptr;
    RECT cr { 0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top };
    if (w == &S().desktop) {
        cr = w->window;
    }
    if (!PtInRect(&cr, pt))
        return nullptr;
    for (Window* c : w->children) {
        if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE))
            continue;
        if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED))
            continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT))
            continue;
        if (PtInRect(&c->window, pt))
            return c->handle;
    }
    return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt)
{
    return ChildWindowFromPointEx(parent, pt, CWP_ALL);
}

HWND RealChildWindowFromPoint(HWND parent, POINT pt)
{
    // Disabled children are still found, because only hidden and transparent ones are skipped.
    return ChildWindowFromPointEx(parent, pt, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
}
