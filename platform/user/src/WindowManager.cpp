/*
 * Keeps the process's window classes and windows in one shared state, S(), and builds the window
 * calls on it: class registration, creation, destruction, queries, text, window longs, properties
 * and layering. Lock() guards that state, and messages and callbacks go out after it is released,
 * so code that continues after one looks the window up again by handle. Creation runs from
 * placement through WM_NCCREATE, WM_NCCALCSIZE and WM_CREATE to the native window, and destruction
 * runs the other way through DestroyTree and FreeWindow. Top-level windows are also published
 * through remote, which lets the find, enumerate and text calls answer for windows of other
 * processes.
 */
#include "WindowManager.h"
#include "Icon.h"
#include "RemoteWindows.h"
#include "WindowSurface.h"

#include "libloaderapi.h"
#include "winstring.h"

#include <algorithm>
#include <cstring>

using namespace user::detail;

// ---- Classes -----------------------------------------------------------------------------

ATOM RegisterClassExW(const WNDCLASSEXW* wc)
{
    // The structure size must match exactly. Negative extra sizes are refused here because they
    // are later cast to size_t, where -1 would become a huge allocation for the class or for its
    // windows.
    if (!wc || !wc->lpszClassName || wc->cbSize != sizeof(WNDCLASSEXW) || wc->cbClsExtra < 0 || wc->cbWndExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Guard g(Lock());
    std::u16string name;
    // A class name may be an atom, a small integer passed in place of a pointer. It must already
    // be in atomNames, since an integer carries no text from which a new name could be made.
    if (IS_INTRESOURCE(wc->lpszClassName)) {
        auto it = S().atomNames.find(static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(wc->lpszClassName)));
        if (it == S().atomNames.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        name = it->second;
    } else {
        name = wc->lpszClassName;
    }
    // The lookup and the push_back below run under one lock, so two threads cannot both register
    // the same name.
    if (FindClass(name.c_str())) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto c = std::make_shared<WindowClass>();
    c->name = name;
    c->atom = AddAtom(name);
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->clsExtra = wc->cbClsExtra;
    c->wndExtra = wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->iconSmall = wc->hIconSm;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    // A menu name is either text or an integer id. Text is copied, and menuId then points into
    // that copy rather than at the caller's buffer. The class object stays where make_shared put
    // it, so the pointer holds as long as menuName is not modified.
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) {
        c->menuName = wc->lpszMenuName;
        c->menuId = c->menuName.c_str();
    } else {
        c->menuId = wc->lpszMenuName;
    }
    c->extra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
    S().classes.push_back(c);
    return c->atom;
}

// Widens the structure and hands over to RegisterClassExW. The older form has no small icon, so
// that field is null.
ATOM RegisterClassW(const WNDCLASSW* wc)
{
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXW ex { sizeof(WNDCLASSEXW), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
        wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr };
    return RegisterClassExW(&ex);
}

// Fails while the class still has windows. That count goes up in CreateWindowExW and down in
// FreeWindow and DestroyThreadWindows, so a path that removes a window without lowering it would
// leave the class impossible to unregister. The instance argument plays no part in the lookup.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    Guard g(Lock());
    auto c = FindClass(className);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (c->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    auto& list = S().classes;
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
    return TRUE;
}

// Returns the class atom as the success value. The class name handed back is the caller's own
// pointer, while a textual menu name points into the class's storage, so it must not be used after
// the class is gone.
BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, LPWNDCLASSEXW wc)
{
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Guard g(Lock());
    auto c = FindClass(className);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *wc = WNDCLASSEXW { sizeof(WNDCLASSEXW), c->style, c->proc, c->clsExtra, c->wndExtra, c->instance, c->icon,
        c->cursor, c->background, c->menuId, className, c->iconSmall };
    return c->atom;
}

// The class is read into a local structure first, so the caller's structure is left untouched when
// the lookup fails.
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* wc)
{
    WNDCLASSEXW ex {};
    if (!wc || !GetClassInfoExW(instance, className, &ex))
        return FALSE;
    *wc = WNDCLASSW { ex.style, ex.lpfnWndProc, ex.cbClsExtra, ex.cbWndExtra, ex.hInstance, ex.hIcon, ex.hCursor,
        ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName };
    return TRUE;
}

namespace {

// Copies at most maxCount - 1 characters and terminates the result; the return value leaves out
// the terminator. With ten characters of text and maxCount 5, four are copied, buffer[4] becomes 0
// and 4 is returned. With no room at all nothing is written.
int CopyText(const std::u16string& text, LPWSTR buffer, int maxCount)
{
    if (!buffer || maxCount <= 0)
        return 0;
    int n = std::min<int>(static_cast<int>(text.size()), maxCount - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

} // namespace

// A remote handle has its class name in the queried info, so it is answered before the local table
// is consulted.
int GetClassNameW(HWND hwnd, LPWSTR buffer, int maxCount)
{
    if (remote::Info info; remote::IsRemote(hwnd))
        return remote::Query(hwnd, info) ? CopyText(info.className, buffer, maxCount) : 0;
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w || !w->cls)
        return 0;
    return CopyText(w->cls->name, buffer, maxCount);
}

namespace {

// Maps an index to the pointer-sized field it names, so that the getter and the setter share one
// table. The result points into the class itself and should be used only while the lock is held.
// Null means the index is not one of these fields.
ULONG_PTR* ClassField(WindowClass& c, int index)
{
    switch (index) {
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR*>(&c.background);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR*>(&c.cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR*>(&c.icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR*>(&c.iconSmall);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR*>(&c.instance);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR*>(&c.proc);
    default: return nullptr;
    }
}

} // namespace

ULONG_PTR GetClassLongPtrW(HWND hwnd, int index)
{
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w || !w->cls)
        return 0;
    WindowClass& c = *w->cls;
    switch (index) {
    case GCL_STYLE: return c.style;
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c.wndExtra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(c.clsExtra);
    case GCW_ATOM: return c.atom;
    case GCLP_MENUNAME: return reinterpret_cast<ULONG_PTR>(c.menuId);
    default: break;
    }
    if (ULONG_PTR* f = ClassField(c, index))
        return *f;
    // Non-negative indexes are byte offsets into the class's extra memory, and the whole value
    // must fit. With 16 extra bytes and 8-byte values, offset 8 is accepted (8 + 8 <= 16) and
    // offset 9 is not. The copy uses memcpy because an offset need not be aligned.
    if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= c.extra.size()) {
        ULONG_PTR v;
        std::memcpy(&v, c.extra.data() + index, sizeof v);
        return v;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

// Keeps just the low 32 bits, so in a 64-bit build a pointer or handle field does not survive this
// call.
DWORD GetClassLongW(HWND hwnd, int index)
{
    return static_cast<DWORD>(GetClassLongPtrW(hwnd, index));
}

// Returns the previous value. A change affects the class shared by its windows, but a new
// GCLP_WNDPROC reaches just the windows created later, because CreateWindowExW copies the
// procedure into each window. Sizes, atom and menu name can be read but not set here, and end in
// ERROR_INVALID_INDEX.
ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w || !w->cls)
        return 0;
    WindowClass& c = *w->cls;
    ULONG_PTR old = 0;
    // The style is a 32-bit UINT, so it is handled apart from ClassField, whose pointers are
    // written as full ULONG_PTR values.
    if (index == GCL_STYLE) {
        old = c.style;
        c.style = static_cast<UINT>(value);
        return old;
    }
    if (ULONG_PTR* f = ClassField(c, index)) {
        old = *f;
        *f = static_cast<ULONG_PTR>(value);
        return old;
    }
    if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= c.extra.size()) {
        std::memcpy(&old, c.extra.data() + index, sizeof old);
        std::memcpy(c.extra.data() + index, &value, sizeof value);
        return old;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

// ---- Creation ----------------------------------------------------------------------------

namespace {

// True for a sizing frame, or for an overlapped window, which is one with neither WS_POPUP nor
// WS_CHILD. A plain popup or child is not asked for its size limits.
bool TakesMinMax(DWORD style)
{
    return (style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD));
}

// Tells the ancestors one by one that a child was created or destroyed. The climb ends at the
// first window that is not a child, is top-level or has WS_EX_NOPARENTNOTIFY. Every step looks its
// window up afresh, since the previous parent's handler may have destroyed part of the chain.
void ParentNotify(HWND child, UINT event)
{
    HWND h = child;
    for (;;) {
        HWND parent;
        LONG_PTR id;
        {
            Guard g(Lock());
            Window* w = Find(h);
            if (!w || !w->IsChild() || (w->exStyle & WS_EX_NOPARENTNOTIFY) || !w->parent || IsTopLevel(w))
                return;
            parent = w->parent->handle;
            // The id and the handle sent are those of the original child at every level, not of
            // the ancestor reached so far. If the child has gone meanwhile, the id is 0.
            id = Find(child) ? Find(child)->id : 0;
        }
        SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(event, id), reinterpret_cast<LPARAM>(child));
        h = parent;
    }
}

// Where a default-placed overlapped window goes: cascading in the primary work area.
RECT DefaultPlacement(int x, int y, int cx, int cy, bool useDefaultPos, bool useDefaultSize)
{
    // The counter has no lock of its own; CreateWindowExW calls this function with Lock() held.
    static int cascade = 0;
    RECT work {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYSIZEFRAME);
    if (useDefaultPos) {
        // Eight steps, then back to the corner. With a step of 30, successive windows are offset
        // by 0, 30, up to 210, and the ninth starts at 0 again.
        int n = cascade++ % 8;
        x = work.left + step * n;
        y = work.top + step * n;
    }
    if (useDefaultSize) {
        // Three quarters of the work area: 1920 by 1040 gives 1440 by 780.
        cx = (work.right - work.left) * 3 / 4;
        cy = (work.bottom - work.top) * 3 / 4;
    }
    return { x, y, x + cx, y + cy };
}

// Removes a window from every list that refers to it, then drops its entry. It sends no messages,
// so callers send WM_NCDESTROY first. A handle that is already gone is ignored, which makes a
// second call harmless.
void FreeWindow(HWND hwnd)
{
    std::shared_ptr<ThreadQueue> q;
    bool native = false;
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w)
            return;
        // Both values are copied out because the entry is erased before the native window is
        // destroyed.
        native = w->native;
        q = w->queue;
        if (w->parent) {
            auto& list = w->parent->children;
            list.erase(std::remove(list.begin(), list.end(), w), list.end());
        }
        // DestroyTree has normally freed the children already. Any that remain are detached, so
        // they hold no pointer to a freed parent.
        for (Window* c : w->children)
            c->parent = nullptr;
        if (w->cls)
            w->cls->windows--;
        // Owners are stored as handles, so the whole table is searched and windows owned by this
        // one become unowned.
        for (auto& [h, other] : S().windows)
            if (other->owner == hwnd)
                other->owner = nullptr;
        if (S().foreground == hwnd)
            S().foreground = nullptr;
        if (S().locked == hwnd)
            S().locked = nullptr;
        {
            // The queue's lists are guarded by the wait mutex, taken here while Lock() is held.
            // Code that needs both must take them in this order, or two threads could block each
            // other.
            std::lock_guard lock(win32::WaitMutex());
            q->paintPending.erase(hwnd);
            q->timers.erase(
                std::remove_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                q->timers.end());
            q->posted.erase(
                std::remove_if(q->posted.begin(), q->posted.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                q->posted.end());
            // Keys stay: they belong to whatever has the keyboard when they are read, as keys
            // typed with the click that closed a dialog belong to the window seen next.
            q->input.erase(std::remove_if(q->input.begin(), q->input.end(),
                               [&](const InputEvent& e) {
                                   return e.target == hwnd && e.kind != InputKind::Key && e.kind != InputKind::Char;
                               }),
                q->input.end());
        }
        // This ends the use of w, so the unlinking above has to come first.
        S().windows.erase(hwnd);
    }
    // The backend and the channel are called after the lock is released.
    if (native)
        user::Backend().DestroyNative(hwnd);
    remote::Withdraw(hwnd);
}

// WM_DESTROY down the tree, then WM_NCDESTROY back up, then the handles go.
void DestroyTree(HWND hwnd)
{
    ForgetWindow(hwnd);
    SendMessageW(hwnd, WM_DESTROY, 0, 0);
    // The children are listed after WM_DESTROY, whose handler may have added or removed some.
    // Handles are kept instead of pointers because destroying one child can destroy others in the
    // list.
    std::vector<HWND> children;
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w)
            return;
        for (Window* c : w->children)
            children.push_back(c->handle);
    }
    for (HWND c : children) {
        {
            Guard g(Lock());
            Window* cw = Find(c);
            if (!cw || cw->destroying)
                continue;
            // With the flag set, a DestroyWindow call made from the child's own handlers returns
            // TRUE at once instead of tearing it down twice. A child already being destroyed is
            // skipped for the same reason.
            cw->destroying = true;
        }
        DestroyTree(c);
    }
    SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
    FreeWindow(hwnd);
}

} // namespace

// Enters the window in the table first, so that it has a usable handle while the creation messages
// run. Each of those messages may destroy the window, which is why every step looks it up again
// and gives up with null when it is gone.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    auto queue = CurrentQueue();
    // Joining comes before the handle is chosen below, since a top-level window takes its handle
    // from the channel.
    if (!(style & WS_CHILD) && parent != HWND_MESSAGE)
        remote::JoinIfWanted();
    HWND hwnd;
    CREATESTRUCTW cs {};
    {
        Guard g(Lock());
        auto cls = FindClass(className);
        if (!cls) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        Window* parentWindow = &S().desktop;
        HWND owner = nullptr;
        if (parent == HWND_MESSAGE) {
            parentWindow = &S().messageRoot;
            // A message-only window hangs under messageRoot, and dropping WS_CHILD keeps the later
            // style tests from treating it as an ordinary child.
            style &= ~WS_CHILD;
        } else if (style & WS_CHILD) {
            parentWindow = parent ? Find(parent) : nullptr;
            if (!parentWindow) {
                SetLastError(parent ? ERROR_INVALID_WINDOW_HANDLE : ERROR_TLW_WITH_WSCHILD);
                return nullptr;
            }
        } else if (parent) {
            Window* o = FindOrFail(parent);
            if (!o)
                return nullptr;
            // For a window that is not a child, the parent argument names an owner. Ownership goes
            // to the root of that window, so passing a button in a dialog makes the dialog the
            // owner.
            owner = Root(o)->handle;
        }

        bool topLevel = parentWindow == &S().desktop;
        if (topLevel && !(style & WS_POPUP)) {
            // Overlapped windows always have a caption and clip their siblings.
            style |= WS_CAPTION | WS_CLIPSIBLINGS;
        }
        // WS_CAPTION consists of two bits, border and dialog frame, so it is compared with the
        // full mask. A window with just a border does not get the raised edge.
        if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_THICKFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
            exStyle |= WS_EX_WINDOWEDGE;
        // A window owned by a topmost window becomes topmost too.
        if (owner) {
            Window* o = Find(owner);
            if (o && (o->exStyle & WS_EX_TOPMOST))
                exStyle |= WS_EX_TOPMOST;
        }

        RECT rect;
        // CW_USEDEFAULT in x covers y as well, and in width covers height; the partner value is
        // then ignored. Overlapped top-level windows get a cascaded place or a default size, while
        // in popups and children the defaulted pair becomes 0.
        bool defPos = x == CW_USEDEFAULT;
        bool defSize = width == CW_USEDEFAULT;
        if (topLevel && !(style & WS_POPUP) && (defPos || defSize)) {
            rect = DefaultPlacement(
                defPos ? 0 : x, defPos ? 0 : y, defSize ? 0 : width, defSize ? 0 : height, defPos, defSize);
        } else {
            int px = defPos ? 0 : x, py = defPos ? 0 : y;
            int cx = defSize ? 0 : width, cy = defSize ? 0 : height;
            rect = { px, py, px + cx, py + cy };
        }

        auto w = std::make_unique<Window>();
        // Top-level windows are named by channel ids, the same in every process.
        hwnd = topLevel ? remote::NewTopLevelHandle() : nullptr;
        // Child and message-only windows, and top-level ones for which the channel gave no handle,
        // are numbered from the local counter in steps of 4.
        if (!hwnd) {
            hwnd = reinterpret_cast<HWND>(S().nextHandle);
            S().nextHandle += 4;
        }
        w->handle = hwnd;
        w->thread = queue->threadId;
        w->queue = queue;
        w->cls = cls;
        cls->windows++;
        w->proc = cls->proc;
        // The visible, minimized and maximized bits are held back and applied by ShowWindow at the
        // end, after the window exists in full. The CREATESTRUCT still shows them to the handlers.
        w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
        w->exStyle = exStyle;
        w->instance = instance;
        w->id = reinterpret_cast<LONG_PTR>(menu);
        w->parent = parentWindow;
        w->owner = owner;
        w->window = rect;
        w->client = rect;
        w->normal = rect;
        w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
        w->lastActivePopup = hwnd;
        // The raw pointer is taken before the move, which leaves w empty.
        Window* raw = w.get();
        S().windows.emplace(hwnd, std::move(w));
        if (topLevel)
            ZInsert(raw, HWND_TOP);
        else
            raw->parent->children.push_back(raw); // children go to the bottom of the z-order

        cs = CREATESTRUCTW { param, instance, menu, parent, rect.bottom - rect.top, rect.right - rect.left, rect.top,
            rect.left, static_cast<LONG>(style), windowName, className, exStyle };
    }

    // Size limits are asked for before WM_NCCREATE, so a window procedure must cope with
    // WM_GETMINMAXINFO before it has set up any state of its own. The structure is filled with the
    // system's defaults, which the handler may change.
    if (TakesMinMax(style)) {
        MINMAXINFO mmi {};
        RECT work {};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        mmi.ptMaxSize = { work.right - work.left, work.bottom - work.top };
        mmi.ptMinTrackSize = { GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK) };
        mmi.ptMaxTrackSize = { GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK) };
        SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        if (!(style & WS_CHILD)) {
            // The lower bound is the smaller of the minimum and the requested size, so creation
            // does not enlarge a window. With a minimum of 136 and a maximum of 1940, a request
            // for 100 stays 100 and one for 3000 becomes 1940.
            cs.cx = std::clamp<int>(cs.cx, std::min<int>(mmi.ptMinTrackSize.x, cs.cx), mmi.ptMaxTrackSize.x);
            cs.cy = std::clamp<int>(cs.cy, std::min<int>(mmi.ptMinTrackSize.y, cs.cy), mmi.ptMaxTrackSize.y);
        }
        Guard g(Lock());
        if (Window* w = Find(hwnd)) {
            w->window = { cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy };
            w->client = w->window;
            w->normal = w->window;
        }
    }

    // A zero result refuses the window. It has not seen WM_CREATE, so it gets no WM_DESTROY
    // either, just WM_NCDESTROY before it is freed. The destroying flag turns a DestroyWindow call
    // from that handler into a no-op.
    if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        {
            Guard g(Lock());
            if (Window* w = Find(hwnd))
                w->destroying = true;
        }
        SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
        FreeWindow(hwnd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }

    RECT rc;
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w)
            return nullptr;
        rc = w->window;
    }
    // With wParam FALSE the message carries a single rectangle: the window rectangle goes in and
    // the handler shrinks it to the client area. A handler that leaves it alone gets a client area
    // as large as the window.
    SendMessageW(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rc));
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w)
            return nullptr;
        w->client = rc;
        // A frame larger than the window would turn the rectangle inside out, so width and height
        // are held at zero or more.
        if (w->client.right < w->client.left)
            w->client.right = w->client.left;
        if (w->client.bottom < w->client.top)
            w->client.bottom = w->client.top;
    }

    // By now the window is fully entered, so a refusal goes through the normal DestroyWindow path,
    // including WM_DESTROY.
    if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }

    RECT client, window;
    bool topLevel = false;
    std::u16string title, clsName;
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w)
            return nullptr;
        client = w->client;
        window = ScreenRect(w);
        topLevel = w->parent == &S().desktop;
        // Nothing in this function stores the window name in w->text. The title is whatever the
        // handling of the messages so far has put there.
        title = w->text;
        clsName = w->cls->name;
        // FreeWindow destroys the native window only when this flag is set, and SetParent uses it
        // to see whether one exists.
        if (topLevel)
            w->native = true;
    }
    if (topLevel) {
        user::Backend().CreateNative(hwnd, window, title);
        // Icon and shape are applied to the native window, so they follow its creation. It is
        // published as not visible, because showing comes later.
        user::detail::ApplyNativeIcon(hwnd);
        user::detail::ApplyNativeShape(hwnd, true);
        remote::Publish(hwnd, clsName, title, false);
    }
    SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right - client.left, client.bottom - client.top));
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
    ParentNotify(hwnd, WM_CREATE);
    if (!IsWindow(hwnd))
        return nullptr;

    if (style & (WS_MINIMIZE | WS_MAXIMIZE)) {
        int cmd = (style & WS_MINIMIZE) ? SW_SHOWMINNOACTIVE : SW_SHOWMAXIMIZED;
        // Without WS_VISIBLE the window is shown in its minimized or maximized state and then
        // hidden, since the state bits were removed from the stored style above. If both state
        // bits are given, minimizing wins.
        if (!(style & WS_VISIBLE)) {
            ShowWindow(hwnd, cmd);
            ShowWindow(hwnd, SW_HIDE);
        } else {
            ShowWindow(hwnd, cmd);
        }
    } else if (style & WS_VISIBLE) {
        ShowWindow(hwnd, SW_SHOW);
    }
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// Destroys a window of the calling thread; other threads get ERROR_ACCESS_DENIED. The order is:
// tell the parents, hide, pass activation on, destroy the owned windows, then take down the tree.
// Hiding and activation need the window still in the table, so they precede DestroyTree.
BOOL DestroyWindow(HWND hwnd)
{
    std::vector<HWND> owned;
    bool visible = false;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w || w == &S().desktop)
            return FALSE;
        if (w->thread != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // A nested call from a handler, for example within WM_DESTROY, reports success and leaves
        // the work to the outer call.
        if (w->destroying)
            return TRUE;
        w->destroying = true;
        visible = w->style & WS_VISIBLE;
        // Handles are collected first because destroying the owned windows changes the table being
        // walked.
        for (auto& [h, other] : S().windows)
            if (other->owner == hwnd && IsTopLevel(other.get()))
                owned.push_back(h);
    }
    ParentNotify(hwnd, WM_DESTROY);
    if (visible)
        SetWindowPos(
            hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    if (IsActiveInItsThread(hwnd))
        ActivateOther(hwnd);
    for (HWND h : owned) {
        Guard g(Lock());
        Window* o = Find(h);
        if (!o)
            continue;
        if (o->thread == GetCurrentThreadId()) {
            // The nested call sends messages, so the lock is given up around it. It must be taken
            // again before the guard leaves scope, since the guard will release it. Owned windows
            // of other threads cannot be destroyed from here and are detached instead.
            Lock().unlock();
            DestroyWindow(h);
            Lock().lock();
        } else {
            o->owner = nullptr;
        }
    }
    DestroyTree(hwnd);
    return TRUE;
}

// Removes the windows of one thread without sending them any message, unlike DestroyWindow. It
// works in passes over a list of handles: native and published parts first, then links, then the
// entries themselves, then owners.
void user::detail::DestroyThreadWindows(DWORD thread)
{
    Guard g(Lock());
    std::vector<HWND> doomed;
    for (auto& [h, w] : S().windows)
        if (w->thread == thread)
            doomed.push_back(h);
    for (HWND h : doomed) {
        Window* w = Find(h);
        if (!w)
            continue;
        if (w->native)
            user::Backend().DestroyNative(h);
        w->native = false;
        remote::Withdraw(h);
        if (S().capture == h)
            S().capture = nullptr;
        if (S().foreground == h)
            S().foreground = nullptr;
    }
    // The links are undone while all the doomed windows still exist, because a parent and its
    // child may both be in the list. Erasing in the same pass could leave a pointer to a freed
    // window.
    for (HWND h : doomed) {
        if (Window* w = Find(h)) {
            if (w->parent) {
                auto& list = w->parent->children;
                list.erase(std::remove(list.begin(), list.end(), w), list.end());
            }
            for (Window* c : w->children)
                c->parent = nullptr;
            if (w->cls)
                w->cls->windows--;
        }
    }
    for (HWND h : doomed)
        S().windows.erase(h);
    // Surviving windows owned by a removed one become unowned.
    for (auto& [h, w] : S().windows) {
        if (std::find(doomed.begin(), doomed.end(), w->owner) != doomed.end())
            w->owner = nullptr;
    }
}

// ---- Queries -----------------------------------------------------------------------------

BOOL IsWindow(HWND hwnd)
{
    {
        Guard g(Lock());
        if (Find(hwnd))
            return TRUE;
    }
    // The query doubles as the existence test: a remote handle counts as a window only while its
    // info can be fetched.
    remote::Info info;
    return remote::IsRemote(hwnd) && remote::Query(hwnd, info);
}

// Climbs from hwnd and compares after each step up, so a window is not its own child, while a
// grandchild is. The climb stops at the first window that is not a child, so owned popups are not
// counted.
BOOL IsChild(HWND parent, HWND hwnd)
{
    Guard g(Lock());
    Window* w = Find(hwnd);
    while (w && w->IsChild() && w->parent) {
        w = w->parent;
        if (w->handle == parent)
            return TRUE;
    }
    return FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    // Another process's window is judged by its published visible flag alone.
    if (remote::Info info; remote::IsRemote(hwnd))
        return remote::Query(hwnd, info) && info.visible;
    Guard g(Lock());
    Window* w = Find(hwnd);
    return w && IsVisibleChain(w);
}

BOOL IsWindowEnabled(HWND hwnd)
{
    Guard g(Lock());
    Window* w = Find(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hwnd)
{
    Guard g(Lock());
    Window* w = Find(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd)
{
    Guard g(Lock());
    Window* w = Find(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

BOOL IsWindowUnicode(HWND hwnd)
{
    return IsWindow(hwnd);
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId)
{
    if (remote::Info info; remote::IsRemote(hwnd)) {
        if (!remote::Query(hwnd, info))
            return 0;
        if (processId)
            *processId = info.processId;
        return info.processId; // the channel names processes only: their main thread's id
    }
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return 0;
    if (processId)
        *processId = GetCurrentProcessId();
    return w->thread;
}

HWND GetDesktopWindow()
{
    Guard g(Lock());
    auto& d = S().desktop;
    auto monitors = user::Backend().Monitors();
    // The desktop covers the union of the monitors and is measured afresh on each call. UnionRect
    // ignores an empty rectangle, so the first monitor replaces the zero start. Screens of 1920 by
    // 1080 and 1280 by 1024 side by side from the origin give 0, 0, 3200, 1080.
    RECT all {};
    for (auto& m : monitors)
        UnionRect(&all, &all, &m.bounds);
    d.window = all;
    d.client = all;
    return d.handle;
}

// A child reports its parent, unless that is the desktop; a popup reports its owner. An overlapped
// window gives null even when it has an owner, which GetWindow with GW_OWNER does return.
HWND GetParent(HWND hwnd)
{
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return nullptr;
    if (w->IsChild())
        return w->parent && w->parent != &S().desktop ? w->parent->handle : nullptr;
    if (w->style & WS_POPUP)
        return w->owner;
    return nullptr;
}

// Moves a window under a new parent and returns the old one. A null parent means the desktop and
// HWND_MESSAGE the message-only root. The style bits are left as they are, so a caller who needs
// WS_CHILD or WS_POPUP changed must do that separately.
HWND SetParent(HWND child, HWND newParent)
{
    HWND old;
    bool visible;
    {
        Guard g(Lock());
        Window* w = FindOrFail(child);
        if (!w)
            return nullptr;
        Window* p = newParent == HWND_MESSAGE ? &S().messageRoot : newParent ? FindOrFail(newParent) : &S().desktop;
        if (!p)
            return nullptr;
        // Walks up from the new parent and refuses if the window itself is met. Otherwise the tree
        // would contain a loop, and the climbs and recursive walks over it would not end.
        for (Window* a = p; a; a = a->parent) {
            if (a == w) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return nullptr;
            }
        }
        old = w->parent ? w->parent->handle : nullptr;
        if (old == S().desktop.handle)
            old = S().desktop.handle;
        if (w->parent) {
            auto& list = w->parent->children;
            list.erase(std::remove(list.begin(), list.end(), w), list.end());
        }
        bool wasNative = w->native;
        // The parent is set before ZInsert, which is not handed one, just as in CreateWindowExW.
        w->parent = p;
        ZInsert(w, HWND_TOP);
        visible = w->style & WS_VISIBLE;
        bool nowTop = p == &S().desktop;
        // Being native goes with being under the desktop. A window arriving there gets a native
        // window and is published with its current visibility; one leaving gives up both, and
        // moves between other parents change neither.
        if (nowTop && !wasNative) {
            w->native = true;
            user::Backend().CreateNative(child, ScreenRect(w), w->text);
            user::detail::ApplyNativeIcon(child);
            user::detail::ApplyNativeShape(child, true);
            if (visible)
                user::Backend().ShowNative(child, true);
            remote::Publish(child, w->cls->name, w->text, visible);
        } else if (!nowTop && wasNative) {
            w->native = false;
            user::Backend().DestroyNative(child);
            remote::Withdraw(child);
        }
        if (visible)
            Invalidate(w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    return old;
}

HWND GetWindow(HWND hwnd, UINT relation)
{
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return nullptr;
    // Children are kept from top to bottom of the z-order, so the next sibling is the one below.
    // Both ends of the list, and a window with no parent, give null.
    auto sibling = [&](int step) -> HWND {
        if (!w->parent)
            return nullptr;
        auto& list = w->parent->children;
        auto it = std::find(list.begin(), list.end(), w);
        if (it == list.end())
            return nullptr;
        if (step > 0)
            return it + 1 == list.end() ? nullptr : (*(it + 1))->handle;
        return it == list.begin() ? nullptr : (*(it - 1))->handle;
    };
    switch (relation) {
    case GW_HWNDFIRST: return w->parent && !w->parent->children.empty() ? w->parent->children.front()->handle : nullptr;
    case GW_HWNDLAST: return w->parent && !w->parent->children.empty() ? w->parent->children.back()->handle : nullptr;
    case GW_HWNDNEXT: return sibling(1);
    case GW_HWNDPREV: return sibling(-1);
    case GW_OWNER: return w->owner;
    case GW_CHILD: return w->children.empty() ? nullptr : w->children.front()->handle;
    // Takes the first visible, enabled top-level window owned by this one, or null if there is
    // none.
    case GW_ENABLEDPOPUP:
        for (Window* t : TopLevels())
            if (t->owner == hwnd && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED))
                return t->handle;
        return nullptr;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    if (!hwnd) {
        Guard g(Lock());
        auto tops = TopLevels();
        return tops.empty() ? nullptr : tops.front()->handle;
    }
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w || w == &S().desktop)
        return nullptr;
    switch (flags) {
    case GA_PARENT: return w->parent ? w->parent->handle : nullptr;
    case GA_ROOT: return Root(w)->handle;
    case GA_ROOTOWNER: {
        Window* r = Root(w);
        // Follows owners upward, for example from a message box to its dialog and on to the main
        // window. An owner handle that is no longer in this process's table ends the walk.
        while (r->owner && Find(r->owner))
            r = Find(r->owner);
        return r->handle;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

HWND GetLastActivePopup(HWND hwnd)
{
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return nullptr;
    // The remembered popup may since have been destroyed, hidden or disabled. In those cases the
    // window itself is returned.
    Window* p = Find(w->lastActivePopup);
    return p && (p->style & WS_VISIBLE) && !(p->style & WS_DISABLED) ? p->handle : hwnd;
}

namespace {

// Lists a window before its own children, depth first, and leaves out the starting window. The
// caller must hold the lock, as the tree is read directly.
void Descendants(Window* w, std::vector<HWND>& out)
{
    for (Window* c : w->children) {
        out.push_back(c->handle);
        Descendants(c, out);
    }
}

// Runs the callback over a list gathered earlier, with no lock held by this function, so the
// callback may create or destroy windows. Handles that have died since are skipped. The result is
// FALSE if the callback stopped the walk.
BOOL Enumerate(const std::vector<HWND>& list, WNDENUMPROC proc, LPARAM param)
{
    if (!proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (HWND h : list) {
        if (!IsWindow(h))
            continue;
        if (!proc(h, param))
            return FALSE;
    }
    return TRUE;
}

// A null filter matches anything, and the two filters must both hold. Both sides are lowered
// before the comparison, so case does not matter. The caller holds the lock.
bool NameMatches(const Window* w, LPCWSTR className, LPCWSTR windowName)
{
    if (className && (!w->cls || Lower(w->cls->name) != NameKey(className)))
        return false;
    if (windowName && Lower(w->text) != Lower(windowName))
        return false;
    return true;
}

} // namespace

// The local handles are copied under the lock and merged with those of other processes after it is
// released.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM param)
{
    std::vector<HWND> local;
    {
        Guard g(Lock());
        for (Window* w : TopLevels())
            local.push_back(w->handle);
    }
    std::vector<HWND> list;
    for (auto& l : remote::MergeTopLevels(local))
        list.push_back(l.hwnd);
    return Enumerate(list, proc, param);
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param)
{
    if (!parent)
        return EnumWindows(proc, param);
    std::vector<HWND> list;
    {
        Guard g(Lock());
        Window* w = FindOrFail(parent);
        if (!w)
            return FALSE;
        Descendants(w, list);
    }
    return Enumerate(list, proc, param);
}

// Stays within this process's top-level windows, with no merge, since the thread ids compared are
// those in the local table.
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM param)
{
    std::vector<HWND> list;
    {
        Guard g(Lock());
        for (Window* w : TopLevels())
            if (w->thread == threadId)
                list.push_back(w->handle);
    }
    return Enumerate(list, proc, param);
}

namespace {

// FindWindowExW among the top-level windows of every process.
HWND FindTopLevel(HWND childAfter, LPCWSTR className, LPCWSTR windowName)
{
    std::vector<HWND> local;
    {
        Guard g(Lock());
        for (Window* w : TopLevels())
            local.push_back(w->handle);
    }
    // With childAfter given, entries are skipped up to and including that window, and matching
    // begins with the next. If it is not in the list, nothing is found.
    bool started = childAfter == nullptr;
    for (auto& l : remote::MergeTopLevels(local)) {
        if (!started) {
            started = l.hwnd == childAfter;
            continue;
        }
        // The merged list was made without the lock, so a local window is looked up again and
        // passed over if it has gone.
        if (!l.remote) {
            Guard g(Lock());
            Window* w = Find(l.hwnd);
            if (w && NameMatches(w, className, windowName))
                return l.hwnd;
            continue;
        }
        // An entry of another process is matched by class text, so an atom given as the class name
        // cannot match one.
        if (className && (IS_INTRESOURCE(className) || Lower(l.className) != Lower(className)))
            continue;
        if (windowName && Lower(l.title) != Lower(windowName))
            continue;
        return l.hwnd;
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

} // namespace

HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName)
{
    // A search under the desktop covers the top-level windows of other processes as well. A search
    // under a real parent or HWND_MESSAGE looks at direct children in this process, from the top
    // of the z-order down.
    bool desktop;
    {
        Guard g(Lock());
        desktop = !parent || parent == S().desktop.handle;
    }
    if (desktop)
        return FindTopLevel(childAfter, className, windowName);
    Guard g(Lock());
    Window* p = parent == HWND_MESSAGE ? &S().messageRoot : parent ? FindOrFail(parent) : &S().desktop;
    if (!p)
        return nullptr;
    bool started = childAfter == nullptr;
    for (Window* c : p->children) {
        if (!started) {
            started = c->handle == childAfter;
            continue;
        }
        if (NameMatches(c, className, windowName))
            return c->handle;
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName)
{
    return FindWindowExW(nullptr, nullptr, className, windowName);
}

// Looks at direct children only. If two share an id, the one higher in the z-order is returned.
HWND GetDlgItem(HWND dialog, int id)
{
    Guard g(Lock());
    Window* w = FindOrFail(dialog);
    if (!w)
        return nullptr;
    for (Window* c : w->children)
        if (c->id == id)
            return c->handle;
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

// The id field holds the menu argument given at creation, which is a control id only for a child.
// Other windows therefore report 0 instead of part of a menu handle.
int GetDlgCtrlID(HWND hwnd)
{
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    return w && w->IsChild() ? static_cast<int>(w->id) : 0;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageW(item, message, wParam, lParam) : 0;
}

// ---- Text --------------------------------------------------------------------------------

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount)
{
    if (!buffer || maxCount <= 0)
        return 0;
    if (remote::Info info; remote::IsRemote(hwnd)) {
        // The buffer is emptied first, so a failed query leaves an empty text and not stale
        // contents.
        buffer[0] = 0;
        return remote::Query(hwnd, info) ? CopyText(info.title, buffer, maxCount) : 0;
    }
    bool own;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w) {
            buffer[0] = 0;
            return 0;
        }
        // The thread's own window is asked with WM_GETTEXT, so its procedure can supply its own
        // text. The send waits until the lock has been released.
        own = w->thread == GetCurrentThreadId();
        if (!own) {
            // Another thread's window: read the text without waiting on that thread.
            int n = std::min<int>(static_cast<int>(w->text.size()), maxCount - 1);
            std::copy_n(w->text.data(), n, buffer);
            buffer[n] = 0;
            return n;
        }
    }
    return static_cast<int>(
        SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd)
{
    if (remote::Info info; remote::IsRemote(hwnd))
        return remote::Query(hwnd, info) ? static_cast<int>(info.title.size()) : 0;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return 0;
        // Makes the same split as GetWindowTextW: another thread's window is answered from the
        // stored text, the thread's own by message.
        if (w->thread != GetCurrentThreadId())
            return static_cast<int>(w->text.size());
    }
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text)
{
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The text is not stored here; that is left to the window's handling of WM_SETTEXT, whose
    // result decides the return value.
    return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}

// ---- Window longs ------------------------------------------------------------------------

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index)
{
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    // One index, two meanings: the parent for a child window, the owner for any other.
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->IsChild() && w->parent ? w->parent->handle : w->owner);
    case GWLP_ID: return w->id;
    // The style is unsigned before it is widened, so WS_POPUP, the top bit, reads as 0x80000000
    // and does not spread into the upper half of a 64-bit value.
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<DWORD>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<DWORD>(w->exStyle));
    case GWLP_USERDATA: return w->userData;
    default: break;
    }
    // Offsets into the window's own extra bytes follow the rule used for class memory: the whole
    // value must fit, and it need not be aligned.
    if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
        LONG_PTR v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    // A style change is a conversation with the window. WM_STYLECHANGING goes out before the write
    // and WM_STYLECHANGED after it, both without the lock.
    if (index == GWL_STYLE || index == GWL_EXSTYLE) {
        STYLESTRUCT ss {};
        {
            Guard g(Lock());
            Window* w = FindOrFail(hwnd);
            if (!w)
                return 0;
            ss.styleOld = index == GWL_STYLE ? w->style : w->exStyle;
        }
        ss.styleNew = static_cast<DWORD>(value);
        SendMessageW(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        {
            Guard g(Lock());
            Window* w = Find(hwnd);
            if (!w)
                return 0;
            // What is stored is styleNew as the handler left it, so a window can veto or adjust
            // the change. The window was looked up again because that handler may also have
            // destroyed it.
            DWORD& field = index == GWL_STYLE ? w->style : w->exStyle;
            field = ss.styleNew;
        }
        SendMessageW(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        return static_cast<LONG_PTR>(ss.styleOld);
    }
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return 0;
    LONG_PTR old = 0;
    switch (index) {
    case GWLP_WNDPROC:
        // The old procedure is returned so that a subclassing caller can pass messages on to it.
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    case GWLP_HWNDPARENT:
        old = reinterpret_cast<LONG_PTR>(w->owner);
        // Only a window that is not a child takes the value as its new owner. For a child the
        // stored owner is returned and nothing changes.
        if (!w->IsChild())
            w->owner = reinterpret_cast<HWND>(value);
        return old;
    case GWLP_ID:
        old = w->id;
        w->id = value;
        return old;
    case GWLP_USERDATA:
        old = w->userData;
        w->userData = value;
        return old;
    default: break;
    }
    if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
        std::memcpy(&old, w->extra.data() + index, sizeof old);
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        return old;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

// Cuts the value to 32 bits. Styles and small numbers survive, but a pointer in a 64-bit build may
// not.
LONG GetWindowLongW(HWND hwnd, int index)
{
    return static_cast<LONG>(GetWindowLongPtrW(hwnd, index));
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value)
{
    // Styles are widened without sign and other values with it. The style 0x80000000 stays
    // 0x80000000, while -1 stored as user data remains -1 when read back at full width.
    LONG_PTR v
        = (index == GWL_STYLE || index == GWL_EXSTYLE) ? static_cast<LONG_PTR>(static_cast<DWORD>(value)) : value;
    return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, v));
}

// ---- Properties --------------------------------------------------------------------------

BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data)
{
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w || !name) {
        // With no window the error is left as FindOrFail left it; only a missing name is reported
        // from here.
        if (w)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto key = NameKey(name);
    // Setting a name that exists replaces its value, so a key occurs at most once and the getter
    // can stop at the first match.
    for (auto& [k, v] : w->props) {
        if (k == key) {
            v = data;
            return TRUE;
        }
    }
    w->props.emplace_back(key, data);
    return TRUE;
}

// Null is returned both for a missing property and for one stored as null, and the last error is
// not set to tell them apart.
HANDLE GetPropW(HWND hwnd, LPCWSTR name)
{
    Guard g(Lock());
    Window* w = Find(hwnd);
    if (!w || !name)
        return nullptr;
    auto key = NameKey(name);
    for (auto& [k, v] : w->props)
        if (k == key)
            return v;
    return nullptr;
}

// Hands the stored value back without freeing it; releasing whatever it refers to is up to the
// caller.
HANDLE RemovePropW(HWND hwnd, LPCWSTR name)
{
    Guard g(Lock());
    Window* w = Find(hwnd);
    if (!w || !name)
        return nullptr;
    auto key = NameKey(name);
    for (auto it = w->props.begin(); it != w->props.end(); ++it) {
        if (it->first == key) {
            HANDLE v = it->second;
            w->props.erase(it);
            return v;
        }
    }
    return nullptr;
}

// Returns the callback's last result, or -1 if there was no window, callback or property. A zero
// from the callback ends the walk.
int EnumPropsW(HWND hwnd, PROPENUMPROCW proc)
{
    std::vector<std::pair<std::u16string, HANDLE>> props;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w || !proc)
            return -1;
        // The callback works through a copy made under the lock, so it may add or remove
        // properties without disturbing the walk. It can still be handed one that was removed
        // meanwhile.
        props = w->props;
    }
    int last = -1;
    for (auto& [k, v] : props) {
        last = proc(hwnd, k.c_str(), v);
        if (!last)
            break;
    }
    return last;
}

// ---- Layered windows ---------------------------------------------------------------------

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags)
{
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return FALSE;
    // The extended style must already be set; this call does not turn a window into a layered one.
    if (!(w->exStyle & WS_EX_LAYERED)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    w->layeredSet = true;
    w->layeredKey = key;
    w->layeredAlpha = alpha;
    w->layeredFlags = flags;
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags)
{
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w)
        return FALSE;
    // Fails until SetLayeredWindowAttributes has succeeded once, so a layered window without
    // attributes is not reported as having key, alpha and flags. Each output pointer may be null
    // when that value is not wanted.
    if (!(w->exStyle & WS_EX_LAYERED) || !w->layeredSet) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (key)
        *key = w->layeredKey;
    if (alpha)
        *alpha = w->layeredAlpha;
    if (flags)
        *flags = w->layeredFlags;
    return TRUE;
}
