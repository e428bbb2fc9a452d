/*
 * Tracks which parts of each window need painting, turns that into WM_PAINT, and hands out device
 * contexts. The invalidate and validate calls go through RedrawWindow to Invalidate, which edits
 * the window's update region and flags; SyncPaint then mirrors the outcome into the paintPending
 * set of the thread's queue, which NextPaintWindow searches. BeginPaint takes the region as the
 * clip of its DC and clears it, and EndPaint closes that DC. Window state is read and changed
 * under Lock(), paintPending under WaitMutex(), and where both are needed Lock() is taken first.
 * Messages are sent only after Lock() is released.
 */
#include "WindowManager.h"
#include "WindowSurface.h"

#include "gdi/Surface.h"

using namespace user::detail;

namespace user::detail {

// Call this after a change to `update` or `internalPaint`, with Lock() held: the queue's set is a
// cache of those two, and a window missing from it is not found by FindPaintWindow.
void SyncPaint(Window* w)
{
    // An empty region still counts when an internal paint was asked for, but a window hidden
    // itself or through an ancestor does not.
    bool pending = (!w->update.Empty() || w->internalPaint) && IsVisibleChain(w);
    std::lock_guard lock(win32::WaitMutex());
    if (pending)
        w->queue->paintPending.insert(w->handle);
    else
        w->queue->paintPending.erase(w->handle);
    if (pending)
        win32::StateChanged();
}

// Drops what is owed to a window without painting it, and with `recursive` does the same for its
// whole subtree.
void ClearUpdate(Window* w, bool recursive)
{
    w->update.Clear();
    w->erase = false;
    w->internalPaint = false;
    w->frame = false;
    SyncPaint(w);
    if (recursive)
        for (Window* c : w->children)
            ClearUpdate(c, true);
}

// `clientArea` in the window's client coordinates; null means all of it.
void Invalidate(Window* w, const RECT* clientArea, UINT flags)
{
    if (!w || w == &S().desktop || w == &S().messageRoot)
        return;
    // Hidden windows collect no damage, so whoever shows one has to invalidate it. Validation
    // still goes through.
    if ((flags & RDW_INVALIDATE) && !IsVisibleChain(w))
        return;
    RECT full { 0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top };
    RECT area = full;
    // Invalidation is cut to the client area: {80,40,120,60} in a 100x50 client becomes
    // {80,40,100,50}, and a rectangle wholly outside ends the call here.
    if (clientArea && !IntersectRect(&area, clientArea, &full) && !(flags & RDW_VALIDATE))
        return;
    // Validation uses the rectangle uncut, because subtracting more than the region holds does no
    // harm.
    if (clientArea && (flags & RDW_VALIDATE))
        area = *clientArea;

    if (flags & RDW_INVALIDATE) {
        w->update.Add(area);
        if (flags & RDW_ERASE)
            w->erase = true;
        if (flags & RDW_FRAME)
            w->frame = true;
    }
    if (flags & RDW_VALIDATE) {
        w->update.Subtract(area);
        if (flags & RDW_NOERASE)
            w->erase = false;
        if (flags & RDW_NOFRAME)
            w->frame = false;
        // With nothing left to paint there is no background to erase either, even if RDW_NOERASE
        // was not given.
        if (w->update.Empty())
            w->erase = false;
    }
    if (flags & RDW_INTERNALPAINT)
        w->internalPaint = true;
    if (flags & RDW_NOINTERNALPAINT)
        w->internalPaint = false;
    SyncPaint(w);

    // Without WS_CLIPCHILDREN the children are painted over the same area, so they share it.
    bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
    if (!children)
        return;
    for (Window* c : w->children) {
        // Invalidation skips hidden children, while validation still reaches them.
        if (!(c->style & WS_VISIBLE) && (flags & RDW_INVALIDATE))
            continue;
        RECT overlap;
        // `area` is in this window's client coordinates and so are the child's `window` and
        // `client` rectangles. With area {10,10,60,60}, child window {18,18,100,100} and client
        // {20,20,98,98}, the overlap {18,18,60,60} shifts to {-2,-2,40,40} and is cut to
        // {0,0,40,40} in the child.
        if (!IntersectRect(&overlap, &area, &c->window))
            continue;
        OffsetRect(&overlap, -c->client.left, -c->client.top);
        // An internal paint concerns only the window it was asked for, so those flags do not
        // travel down.
        UINT childFlags = flags & ~(RDW_INTERNALPAINT | RDW_NOINTERNALPAINT);
        RECT inChild;
        RECT childFull { 0, 0, c->client.right - c->client.left, c->client.bottom - c->client.top };
        if (IntersectRect(&inChild, &overlap, &childFull))
            Invalidate(c, &inChild, childFlags);
        else if (childFlags & RDW_FRAME)
            c->frame = true;
    }
}

namespace {

// Walks the window tree depth first with an explicit stack and returns the first window of this
// queue that still needs painting. A filter matches its exact window, not the children.
HWND FindPaintWindow(ThreadQueue& q, const Filter& f)
{
    Guard g(Lock());
    // Works on a copy, because SyncPaint takes WaitMutex() itself during the walk.
    std::set<HWND> pending;
    {
        std::lock_guard lock(win32::WaitMutex());
        pending = q.paintPending;
    }
    // Parents before children, front windows first.
    std::vector<Window*> stack;
    auto tops = TopLevels();
    // The stack gives back the last push first, so lists are pushed in reverse to be visited in
    // their own order.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        stack.push_back(*it);
    for (auto& [h, w] : S().windows)
        if (w->parent == &S().messageRoot)
            stack.push_back(w.get());
    while (!stack.empty()) {
        Window* w = stack.back();
        stack.pop_back();
        if (w->queue.get() == &q && pending.count(w->handle) && (!f.hwnd || f.hwnd == w->handle)) {
            if ((!w->update.Empty() || w->internalPaint) && IsVisibleChain(w))
                return w->handle;
            // The set named this window but it has nothing to paint or is not visible now, so the
            // stale entry is removed.
            SyncPaint(w);
        }
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
            stack.push_back(*it);
    }
    // Handles of windows that no longer exist were not met in the walk and are dropped here, or
    // they would stay in the set.
    std::lock_guard lock(win32::WaitMutex());
    for (HWND h : pending)
        if (!Find(h))
            q.paintPending.erase(h);
    return nullptr;
}

} // namespace

HWND NextPaintWindow(ThreadQueue& q, const Filter& f)
{
    HWND next = FindPaintWindow(q, f);
    // A search limited to one window says nothing about the rest of the queue, so only an
    // unfiltered miss counts as idle.
    if (!next && !f.hwnd)
        QueueIdle(q);
    return next;
}

} // namespace user::detail

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags)
{
    {
        Guard g(Lock());
        if (!hwnd) {
            // Without a window the call covers the top-level windows with their children, and
            // returns before RDW_UPDATENOW is looked at.
            for (Window* w : TopLevels())
                Invalidate(w, rect, flags | RDW_ALLCHILDREN);
            return TRUE;
        }
        Window* w = FindOrFail(hwnd);
        if (!w)
            return FALSE;
        if (region) {
            for (const RECT& r : RegionRects(region))
                Invalidate(w, &r, flags & ~(RDW_INTERNALPAINT | RDW_NOINTERNALPAINT));
            // Internal paint is a flag of the window, not of an area, so it is applied once here
            // instead of once per rectangle. An empty region would otherwise lose it.
            if (flags & (RDW_INTERNALPAINT | RDW_NOINTERNALPAINT))
                Invalidate(w, nullptr, flags & (RDW_INTERNALPAINT | RDW_NOINTERNALPAINT | RDW_NOCHILDREN));
        } else {
            Invalidate(w, rect, flags);
        }
    }
    if (flags & RDW_UPDATENOW) {
        // The handles are gathered first, parent in front, since painting runs window procedures
        // that may change the tree. UpdateWindow looks each one up again.
        std::vector<HWND> order { hwnd };
        if (flags & RDW_ALLCHILDREN) {
            EnumChildWindows(
                hwnd,
                [](HWND h, LPARAM p) {
                    reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&order));
        }
        for (HWND h : order)
            UpdateWindow(h);
    }
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    if (!hwnd)
        return RedrawWindow(nullptr, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
    return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL UpdateWindow(HWND hwnd)
{
    bool needs;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return FALSE;
        needs = (!w->update.Empty() || w->internalPaint) && IsVisibleChain(w);
    }
    // Sent straight to the procedure, past the message queue, and only when there is something to
    // paint.
    if (needs)
        SendMessageW(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL)
{
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return FALSE;
    RECT b = w->update.Bounds();
    if (rect)
        *rect = b;
    return !w->update.Empty();
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase)
{
    return RedrawWindow(hwnd, nullptr, region, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRgn(HWND hwnd, HRGN region)
{
    return RedrawWindow(hwnd, nullptr, region, RDW_VALIDATE | RDW_NOCHILDREN);
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL)
{
    std::vector<RECT> rects;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return ERROR;
        rects = w->update.Rects();
    }
    // The rectangles were copied out, so the region calls run without Lock(). The result is the
    // region type, NULLREGION when nothing is pending.
    HRGN built = RegionFromRects(rects);
    int type = CombineRgn(region, built, nullptr, RGN_COPY);
    DeleteObject(built);
    return type;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint)
{
    if (!paint)
        return nullptr;
    *paint = PAINTSTRUCT {};
    bool erase;
    bool frame;
    bool caret = false;
    bool clipChildren;
    HRGN update;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return nullptr;
        paint->rcPaint = w->update.Bounds();
        POINT o = ClientOrigin(w);
        std::vector<RECT> rects = w->update.Rects();
        // The region is kept in client coordinates, but the clip given to OpenDC is in screen
        // coordinates.
        for (RECT& r : rects)
            OffsetRect(&r, o.x, o.y);
        update = RegionFromRects(rects);
        erase = w->erase;
        frame = w->frame;
        clipChildren = (w->style & WS_CLIPCHILDREN) != 0;
        // Cleared before messages are sent, so that anything the frame or erase handlers
        // invalidate stays pending for another WM_PAINT.
        w->update.Clear();
        w->internalPaint = false;
        w->erase = false;
        w->frame = false;
        w->inPaint = true;
        SyncPaint(w);
        caret = w->queue->caret.owner == hwnd;
    }
    // The caret is hidden while the window draws, and EndPaint shows it again if the window still
    // owns it.
    if (caret)
        HideCaret(hwnd);
    if (frame)
        SendMessageW(hwnd, WM_NCPAINT, 1, 0);
    paint->hdc = OpenDC(hwnd, clipChildren ? unsigned { DcClipChildren } : 0u, update);
    DeleteObject(update);
    // fErase is TRUE only when an erase was due and WM_ERASEBKGND returned 0, which leaves the
    // background to the caller.
    paint->fErase = erase ? !SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) : FALSE;
    return paint->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint)
{
    if (paint && paint->hdc)
        CloseDC(paint->hdc);
    bool caret = false;
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        // The window may have been destroyed while painting; its DC is closed by then.
        if (!w)
            return TRUE;
        w->inPaint = false;
        caret = w->queue->caret.owner == hwnd;
    }
    if (caret)
        ShowCaret(hwnd);
    if (auto q = CurrentQueue())
        QueueIdle(*q, hwnd);
    return TRUE;
}

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags)
{
    if (!hwnd)
        return CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    unsigned open = 0;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return nullptr;
        // A window DC ignores the WS_CLIPCHILDREN style and clips children only on an explicit
        // DCX_CLIPCHILDREN.
        if ((flags & DCX_CLIPCHILDREN) || (!(flags & DCX_WINDOW) && (w->style & WS_CLIPCHILDREN)))
            open |= DcClipChildren;
    }
    if (flags & DCX_WINDOW)
        open |= DcWindow;
    HRGN screenClip = nullptr;
    if (clip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
        // OpenDC gets a region built here, so the caller's `clip` is neither changed nor deleted.
        // With both flags set, intersection wins.
        screenClip = CreateRectRgn(0, 0, 0, 0);
        if (flags & DCX_INTERSECTRGN) {
            CombineRgn(screenClip, clip, nullptr, RGN_COPY);
        } else {
            // Exclusion is expressed as a clip too: a rectangle far larger than a screen, minus
            // the caller's region.
            SetRectRgn(screenClip, -0x4000000, -0x4000000, 0x4000000, 0x4000000);
            CombineRgn(screenClip, screenClip, clip, RGN_DIFF);
        }
    }
    HDC hdc = OpenDC(hwnd, open, screenClip);
    if (screenClip)
        DeleteObject(screenClip);
    return hdc;
}

HDC GetDC(HWND hwnd)
{
    return GetDCEx(hwnd, nullptr, 0);
}

HDC GetWindowDC(HWND hwnd)
{
    return GetDCEx(hwnd, nullptr, DCX_WINDOW);
}

int ReleaseDC(HWND hwnd, HDC hdc)
{
    if (CloseDC(hdc))
        return 1;
    // GetDC(nullptr) hands out a display DC of its own.
    if (!hwnd && hdc && GetObjectType(hdc) == OBJ_DC)
        return DeleteDC(hdc) ? 1 : 0;
    return 0;
}

HWND WindowFromDC(HDC hdc)
{
    return hdc ? WindowOfOpenDC(hdc) : nullptr;
}

BOOL LockWindowUpdate(HWND hwnd)
{
    Guard g(Lock());
    // One window can be locked at a time. Locking the same one again succeeds, another is refused
    // until a null handle unlocks.
    if (hwnd && S().locked && S().locked != hwnd)
        return FALSE;
    if (hwnd && !FindOrFail(hwnd))
        return FALSE;
    HWND old = S().locked;
    S().locked = hwnd;
    // After unlocking, the window and its children are repainted whole, provided it still exists.
    if (!hwnd && old)
        if (Window* w = Find(old))
            Invalidate(w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return TRUE;
}
