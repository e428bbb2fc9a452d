/*
 * Holds the process-wide window state and the primitives that work on it: the clock, update
 * regions, names and atoms, the window tree and the per-thread message queues. Everything hangs
 * off the one State that S() returns, and the lookups here take no lock themselves, so callers
 * hold Lock() around them and for as long as they use a raw Window pointer. Coordinates are stored
 * relative to the parent's client area and turned into screen positions by walking up the tree. A
 * thread's queue appears on its first CurrentQueue call and is torn down by a thread_local holder
 * when the thread ends.
 */
#include "WindowManager.h"

#include "synchapi.h"
#include "winstring.h"

#include <algorithm>
#include <atomic>

namespace user::detail {

std::recursive_mutex& Lock()
{
    static auto* lock = new std::recursive_mutex; // lives until exit: threads may still post then
    return *lock;
}

// Built once, on first use, and never deleted, because QueueHolder's destructor still reaches into
// it while threads are ending.
State& S()
{
    static State* state = [] {
        auto* s = new State;
        s->desktop.handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10004));
        s->desktop.style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
        s->messageRoot.handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10008));
        s->messageRoot.style = WS_POPUP;
        return s;
    }();
    return *state;
}

// ---- Clock -------------------------------------------------------------------------------

namespace {
std::atomic<bool> g_manualClock { false };
std::atomic<ULONGLONG> g_manualNow { 0 };
} // namespace

ULONGLONG Now()
{
    return g_manualClock ? g_manualNow.load() : GetTickCount64();
}

bool ManualClock()
{
    return g_manualClock;
}

void NotifyTimerQueues();

void Wake()
{
    {
        // Taken and dropped with nothing inside: a waiter that tests its condition under this
        // mutex is then either still before the test or already waiting, so the signal below
        // cannot fall between the two.
        std::lock_guard lock(win32::WaitMutex());
    }
    win32::StateChanged();
    NotifyTimerQueues();
}

// ---- Regions -----------------------------------------------------------------------------

namespace {
bool EmptyRect(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}
RECT Intersection(const RECT& a, const RECT& b)
{
    return { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
        std::min(a.bottom, b.bottom) };
}
// Pieces of `r` outside `cut`.
void Cut(const RECT& r, const RECT& cut, std::vector<RECT>& out)
{
    RECT i = Intersection(r, cut);
    if (EmptyRect(i)) {
        out.push_back(r);
        return;
    }
    // The strips above and below take the full width of r, the side pieces only the height of the
    // overlap, so no two pieces overlap. Cutting {3,3,6,6} out of {0,0,10,10} leaves {0,0,10,3},
    // {0,6,10,10}, {0,3,3,6} and {6,3,10,6}.
    if (r.top < i.top)
        out.push_back({ r.left, r.top, r.right, i.top });
    if (i.bottom < r.bottom)
        out.push_back({ r.left, i.bottom, r.right, r.bottom });
    if (r.left < i.left)
        out.push_back({ r.left, i.top, i.left, i.bottom });
    if (i.right < r.right)
        out.push_back({ i.right, i.top, r.right, i.bottom });
}
} // namespace

// Keeps the stored rectangles disjoint by appending just the parts of r that none of them covers.
// With {0,0,10,10} present, adding {5,0,15,10} appends {10,0,15,10}; a rectangle already covered
// adds nothing.
void Region::Add(const RECT& r)
{
    if (EmptyRect(r))
        return;
    std::vector<RECT> pieces { r };
    for (const RECT& have : m_rects) {
        std::vector<RECT> next;
        for (const RECT& p : pieces)
            Cut(p, have, next);
        pieces.swap(next);
    }
    m_rects.insert(m_rects.end(), pieces.begin(), pieces.end());
}

void Region::Subtract(const RECT& r)
{
    std::vector<RECT> next;
    for (const RECT& have : m_rects)
        Cut(have, r, next);
    m_rects.swap(next);
}

void Region::Intersect(const RECT& r)
{
    std::vector<RECT> next;
    for (const RECT& have : m_rects) {
        RECT i = Intersection(have, r);
        if (!EmptyRect(i))
            next.push_back(i);
    }
    m_rects.swap(next);
}

void Region::Offset(int dx, int dy)
{
    for (RECT& r : m_rects)
        r = { r.left + dx, r.top + dy, r.right + dx, r.bottom + dy };
}

RECT Region::Bounds() const
{
    if (m_rects.empty())
        return {};
    RECT b = m_rects.front();
    for (const RECT& r : m_rects)
        b = { std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
            std::max(b.bottom, r.bottom) };
    return b;
}

// ---- Names and atoms ---------------------------------------------------------------------

std::u16string Lower(std::u16string_view s)
{
    std::u16string out(s);
    for (auto& c : out)
        c = static_cast<char16_t>(towlower(c));
    return out;
}

// Gives an atom and its string the same key, so either finds the class. An atom missing from
// atomNames becomes its decimal form, 32770 giving "#32770"; null gives an empty key.
std::u16string NameKey(LPCWSTR name)
{
    if (!name)
        return {};
    if (IS_INTRESOURCE(name)) {
        ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
        auto it = S().atomNames.find(atom);
        if (it != S().atomNames.end())
            return Lower(it->second);
        std::u16string key = u"#";
        for (char c : std::to_string(atom))
            key += static_cast<char16_t>(c);
        return key;
    }
    return Lower(name);
}

// Names differing only in case share one atom, and atomNames keeps the spelling that came first.
// Once nextAtom reaches 0xFFFF new names get 0, while known ones are still found.
ATOM AddAtom(std::u16string_view name)
{
    auto& s = S();
    auto key = Lower(name);
    auto it = s.atoms.find(key);
    if (it != s.atoms.end())
        return it->second;
    if (s.nextAtom == 0xFFFF)
        return 0;
    ATOM atom = s.nextAtom++;
    s.atoms.emplace(key, atom);
    s.atomNames.emplace(atom, std::u16string(name));
    return atom;
}

std::shared_ptr<WindowClass> FindClass(LPCWSTR name)
{
    if (!name)
        return nullptr;
    auto& s = S();
    if (!s.systemClassesRegistered) {
        // Set first: registering calls back in here through RegisterClassExW.
        s.systemClassesRegistered = true;
        RegisterSystemClasses();
    }
    // Computed after the system classes are registered, so an atom handed out during that
    // registration already resolves to its name.
    auto key = NameKey(name);
    for (auto& c : S().classes)
        if (Lower(c->name) == key)
            return c;
    return nullptr;
}

// ---- Windows -----------------------------------------------------------------------------

Window* Find(HWND hwnd)
{
    auto& s = S();
    // The desktop is a member of State rather than an entry in the windows map, so it needs its
    // own test.
    if (hwnd == s.desktop.handle)
        return &s.desktop;
    auto it = s.windows.find(hwnd);
    return it == s.windows.end() ? nullptr : it->second.get();
}

Window* FindOrFail(HWND hwnd)
{
    Window* w = Find(hwnd);
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// Adds up client offsets until a root is reached: a child client at (5,10) inside a parent client
// at (100,200) starts at (105,210).
POINT ClientOrigin(const Window* w)
{
    POINT p { w->client.left, w->client.top };
    for (const Window* p2 = w->parent; p2 && p2 != &S().desktop && p2 != &S().messageRoot; p2 = p2->parent) {
        p.x += p2->client.left;
        p.y += p2->client.top;
    }
    return p;
}

RECT ScreenRect(const Window* w)
{
    if (w == &S().desktop)
        return w->window;
    POINT o { 0, 0 };
    if (w->parent && w->parent != &S().desktop && w->parent != &S().messageRoot)
        o = ClientOrigin(w->parent);
    return { w->window.left + o.x, w->window.top + o.y, w->window.right + o.x, w->window.bottom + o.y };
}

bool IsTopLevel(const Window* w)
{
    return w->parent == &S().desktop || w->parent == &S().messageRoot;
}

Window* Root(Window* w)
{
    while (w->parent && !IsTopLevel(w))
        w = w->parent;
    return w;
}

// One hidden ancestor hides the window. A chain that runs out before reaching the desktop or
// message root counts as hidden too.
bool IsVisibleChain(const Window* w)
{
    for (; w && w != &S().desktop && w != &S().messageRoot; w = w->parent)
        if (!(w->style & WS_VISIBLE))
            return false;
    return w != nullptr;
}

std::vector<Window*> TopLevels()
{
    return S().desktop.children;
}

// Places w among its siblings, the front of the list being the top. It is taken out first, so the
// same call inserts and moves. On the desktop, topmost windows form a band at the front, chosen by
// WS_EX_TOPMOST and not by the HWND_TOPMOST argument, so exStyle must be current before the call.
void ZInsert(Window* w, HWND insertAfter)
{
    Window* parent = w->parent;
    auto& list = parent->children;
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
    bool topLevel = parent == &S().desktop;
    auto topmost = [](const Window* x) { return (x->exStyle & WS_EX_TOPMOST) != 0; };
    auto pos = list.end();
    if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        pos = list.begin();
        if (topLevel && !topmost(w))
            pos = std::find_if(list.begin(), list.end(), [&](Window* x) { return !topmost(x); });
    } else if (insertAfter == HWND_BOTTOM) {
        pos = list.end();
        if (topLevel && topmost(w))
            pos = std::find_if(list.begin(), list.end(), [&](Window* x) { return !topmost(x); });
    } else {
        auto after = std::find_if(list.begin(), list.end(), [&](Window* x) { return x->handle == insertAfter; });
        pos = after == list.end() ? list.begin() : after + 1;
        if (topLevel) {
            // Keep the topmost band in front of the others.
            auto firstNormal = std::find_if(list.begin(), list.end(), [&](Window* x) { return !topmost(x); });
            // In [T, A, B] with only T topmost, a topmost w asked to go after B lands at index 1,
            // right behind T.
            if (topmost(w) && pos > firstNormal)
                pos = firstNormal;
            if (!topmost(w) && pos < firstNormal)
                pos = firstNormal;
        }
    }
    list.insert(pos, w);
}

RECT NonClientInsets(DWORD style, DWORD exStyle, bool menu)
{
    RECT in {};
    auto add = [&](int n) {
        in.left += n;
        in.top += n;
        in.right += n;
        in.bottom += n;
    };
    bool child = style & WS_CHILD;
    if (style & WS_THICKFRAME)
        add(GetSystemMetrics(SM_CXSIZEFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER));
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        add(GetSystemMetrics(SM_CXFIXEDFRAME));
    else if (style & WS_BORDER)
        add(GetSystemMetrics(SM_CXBORDER));
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set; a plain border
    // alone has no caption.
    if ((style & WS_CAPTION) == WS_CAPTION)
        in.top += (exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
    if (menu && !child)
        in.top += GetSystemMetrics(SM_CYMENU);
    if (exStyle & WS_EX_CLIENTEDGE)
        add(GetSystemMetrics(SM_CXEDGE));
    if (exStyle & WS_EX_STATICEDGE)
        add(GetSystemMetrics(SM_CXBORDER));
    if (style & WS_VSCROLL) {
        if (exStyle & WS_EX_LEFTSCROLLBAR)
            in.left += GetSystemMetrics(SM_CXVSCROLL);
        else
            in.right += GetSystemMetrics(SM_CXVSCROLL);
    }
    if (style & WS_HSCROLL)
        in.bottom += GetSystemMetrics(SM_CYHSCROLL);
    return in;
}

// ---- Queues ------------------------------------------------------------------------------

namespace {

// Ends the thread's queue when the thread ends: pending senders get 0, windows go silently.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder()
    {
        if (!queue)
            return;
        // Runs first, while the queue is still alive and listed in S().queues.
        DestroyThreadWindows(queue->threadId);
        {
            std::lock_guard lock(win32::WaitMutex());
            queue->alive = false;
            for (auto& m : queue->sent)
                m->done = true;
            queue->sent.clear();
            queue->posted.clear();
            queue->input.clear();
            queue->timers.clear();
        }
        // Comes after done is set on the pending messages, so senders woken here find their wait
        // over.
        win32::StateChanged();
        Guard g(Lock());
        S().queues.erase(queue->threadId);
        CloseHandle(queue->handle);
    }
};

thread_local QueueHolder t_queue;

} // namespace

// A thread that never asks has no queue, and its holder's destructor returns at once.
std::shared_ptr<ThreadQueue> CurrentQueue()
{
    if (!t_queue.queue) {
        auto q = std::make_shared<ThreadQueue>(win32::CurrentThreadId());
        q->handle = win32::RegisterHandle(q);
        q->lastPoll = Now();
        Guard g(Lock());
        S().queues[q->threadId] = q;
        t_queue.queue = q;
    }
    return t_queue.queue;
}

// Null for a thread without a queue. The shared pointer keeps the object in memory after its
// thread ends, so holders must look at alive.
std::shared_ptr<ThreadQueue> QueueOf(DWORD thread)
{
    auto& qs = S().queues;
    auto it = qs.find(thread);
    return it == qs.end() ? nullptr : it->second;
}

} // namespace user::detail

using namespace user::detail;

namespace user::test {

void UseManualClock(ULONGLONG startMs)
{
    // The start time is stored before the flag, so a thread that sees the manual clock on also
    // sees its time.
    g_manualNow = startMs;
    g_manualClock = true;
    Wake();
}

void AdvanceClock(DWORD milliseconds)
{
    g_manualNow += milliseconds;
    Wake();
}

void UseSystemClock()
{
    g_manualClock = false;
    Wake();
}

ULONGLONG Now()
{
    return user::detail::Now();
}

} // namespace user::test
