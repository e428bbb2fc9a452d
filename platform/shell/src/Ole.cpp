/*
 * Runs OLE drag and drop. A registry under one lock maps windows to their drop targets and threads
 * to hidden message windows. DoDragDrop is a modal loop that asks the source whether to go on and
 * takes the target under the pointer through enter, over, leave and drop. Files dropped from other
 * programs are posted as a job to the hidden window of the registered window's thread and played
 * there as a very short drag. A thread must call OleInitialize before RegisterDragDrop. A helper
 * object stores the picture that the loop moves along with the pointer.
 */
#include "UnknownImpl.h"
#include "ole2.h"
#include "shobjidl.h"
#include "userdropfiles.h"

#include "wingdi.h"
#include "winmem.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr LPCWSTR kOleWindowClass = u"OleMainThreadWndClass";
constexpr LPCWSTR kTrackerClass = u"OleDragDropTracker";
constexpr UINT kDroppedFilesMessage = WM_USER + 1;

// ---- Registered drop targets ------------------------------------------------------------

struct Registry {
    std::mutex lock;
    std::map<HWND, IDropTarget*> targets; // one reference each
    std::map<DWORD, HWND> oleWindows; // thread id -> its hidden OLE window
};

Registry& R()
{
    static Registry* r = new Registry; // used until exit, from any thread
    return *r;
}

// Releases the targets of windows that were destroyed without RevokeDragDrop.
std::vector<IDropTarget*> TakeDeadTargets(Registry& r)
{
    // The caller must hold the registry lock. The entries leave the map here, but their references
    // pass to the returned vector, so ReleaseAll has to follow.
    std::vector<IDropTarget*> dead;
    for (auto it = r.targets.begin(); it != r.targets.end();) {
        if (!IsWindow(it->first)) {
            dead.push_back(it->second);
            it = r.targets.erase(it);
        } else {
            ++it;
        }
    }
    return dead;
}

void ReleaseAll(const std::vector<IDropTarget*>& targets)
{
    for (IDropTarget* t : targets)
        t->Release();
}

// The registered target of a window or its nearest registered ancestor, with a reference.
IDropTarget* FindTarget(HWND hwnd, HWND* registered)
{
    std::vector<IDropTarget*> dead;
    IDropTarget* found = nullptr;
    {
        std::lock_guard g(R().lock);
        dead = TakeDeadTargets(R());
        // Climbs from the window to its parents, so a drop on an unregistered child control
        // reaches the dialog that registered.
        for (HWND h = hwnd; h; h = GetAncestor(h, GA_PARENT)) {
            auto it = R().targets.find(h);
            if (it != R().targets.end()) {
                found = it->second;
                // Taken under the lock: otherwise a revoke on another thread could release the
                // last reference before the caller uses the target.
                found->AddRef();
                if (registered)
                    *registered = h;
                break;
            }
        }
    }
    // Done after the lock is given up, because a Release can run a target's own code, which may
    // call back into the registry.
    ReleaseAll(dead);
    return found;
}

DWORD KeyState()
{
    struct Bit {
        int vk;
        DWORD mk;
    };
    static constexpr Bit bits[] = {
        { VK_LBUTTON, MK_LBUTTON },
        { VK_RBUTTON, MK_RBUTTON },
        { VK_MBUTTON, MK_MBUTTON },
        { VK_SHIFT, MK_SHIFT },
        { VK_CONTROL, MK_CONTROL },
        { VK_MENU, MK_ALT },
    };
    DWORD state = 0;
    // The high bit of GetKeyState means the key is down; the low bit is its toggle state and is
    // ignored.
    for (const Bit& b : bits)
        if (GetKeyState(b.vk) & 0x8000)
            state |= b.mk;
    return state;
}

// ---- A data object holding one file list, for drops from other programs -------------------

class FormatEnumerator final : public shell::detail::UnknownImpl<IEnumFORMATETC, IID_IEnumFORMATETC> {
public:
    FormatEnumerator(std::vector<FORMATETC> formats, size_t at)
        : UnknownImpl(1)
        , m_formats(std::move(formats))
        , m_at(at)
    {
    }
    HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) override
    {
        // The fetched count may be left out just when no more than one format is asked for, since
        // the return value then says it all.
        if (!formats || (count > 1 && !fetched))
            return E_INVALIDARG;
        ULONG given = 0;
        while (given < count && m_at < m_formats.size())
            formats[given++] = m_formats[m_at++];
        if (fetched)
            *fetched = given;
        // With one format left, Next(2) fills one entry, sets fetched to 1 and returns S_FALSE.
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        const size_t left = m_formats.size() - m_at;
        // The step is cut to what is left, so m_at stays within the list. Skip(3) with one format
        // left moves to the end and returns S_FALSE.
        m_at += std::min<size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        m_at = 0;
        return S_OK;
    }
    // The copy has its own list and starts at the present position; from then on the two move
    // independently.
    HRESULT Clone(IEnumFORMATETC** copy) override
    {
        if (!copy)
            return E_POINTER;
        *copy = new FormatEnumerator(m_formats, m_at);
        return S_OK;
    }

private:
    std::vector<FORMATETC> m_formats;
    size_t m_at;
};

class FileListData final : public shell::detail::UnknownImpl<IDataObject, IID_IDataObject> {
public:
    explicit FileListData(const std::vector<std::u16string>& paths)
        : UnknownImpl(1)
        , m_drop(user::MakeDropFiles(paths))
    {
    }
    // Receivers got duplicates from GetData, so freeing our block does not touch theirs.
    ~FileListData() { GlobalFree(m_drop); }

    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (!format || !medium)
            return E_INVALIDARG;
        // The same tests decide what can be asked for and what is given, so the two answers agree.
        HRESULT hr = QueryGetData(format);
        if (hr != S_OK)
            return hr;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = OleDuplicateData(m_drop, CF_HDROP, 0);
        // Null means the receiver owns the block and frees it, which ReleaseStgMedium does through
        // GlobalFree.
        medium->pUnkForRelease = nullptr;
        return medium->hGlobal ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* format) override
    {
        if (!format)
            return E_INVALIDARG;
        // Aspect and medium are bit masks, so a request naming several media passes when
        // TYMED_HGLOBAL is among them. The format must match exactly.
        if (!(format->dwAspect & DVASPECT_CONTENT))
            return DV_E_DVASPECT;
        if (format->cfFormat != CF_HDROP)
            return DV_E_FORMATETC;
        return (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_TYMED;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        return out ? DATA_S_SAMEFORMATETC : E_INVALIDARG;
    }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    // What GetData gives; nothing can be set.
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) override
    {
        if (!enumerator)
            return E_INVALIDARG;
        *enumerator = nullptr;
        if (direction != DATADIR_GET)
            return E_NOTIMPL;
        // An index of -1 stands for the whole content.
        const FORMATETC offered { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
        return SHCreateStdEnumFmtEtc(1, &offered, enumerator);
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    HGLOBAL m_drop;
};

// A job made on the display thread and handed over through the lParam of a posted message. Whoever
// takes the message has to delete it.
struct DroppedFiles {
    HWND window;
    POINT screen;
    std::vector<std::u16string> paths;
};

// On the registered window's thread: the drop as a drag that enters and ends at once.
void DeliverOnThisThread(const DroppedFiles& job)
{
    HWND registered = nullptr;
    // Looked up afresh, because the target may have been revoked or replaced while the message
    // waited in the queue.
    IDropTarget* target = FindTarget(job.window, &registered);
    if (!target)
        return;
    // Our own reference, given back at the end; a target that wants the data for longer takes its
    // own.
    IDataObject* data = new FileListData(job.paths);
    const POINTL pt { job.screen.x, job.screen.y };
    constexpr DWORD offered = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    DWORD effect = offered;
    // The left button is reported as held on entering and as released in the drop, the way a real
    // drag would end.
    target->DragEnter(data, MK_LBUTTON, pt, &effect);
    if (effect & offered) {
        // DragEnter has overwritten the value with the target's choice, so the full offer is
        // restored. Offered copy, move and link make 7; a target that answers 1 for copy still
        // sees 7 in Drop.
        effect = offered;
        target->Drop(data, 0, pt, &effect);
    } else {
        target->DragLeave();
    }
    data->Release();
    target->Release();
}

LRESULT CALLBACK OleWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kDroppedFilesMessage) {
        // Ownership comes back from the message here, so the job is freed even when no target is
        // found any more.
        std::unique_ptr<DroppedFiles> job(reinterpret_cast<DroppedFiles*>(lParam));
        DeliverOnThisThread(*job);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Display thread: hands the drop to the thread of the registered window.
bool TakeDroppedFiles(HWND window, POINT screen, const std::vector<std::u16string>& paths)
{
    HWND registered = nullptr;
    IDropTarget* target = FindTarget(window, &registered);
    if (!target)
        return false;
    // This lookup just tells whether a target exists and which window registered it. The delivery
    // finds the target again on its own thread.
    target->Release();
    // The registered window's thread is the one that counts; the window under the pointer may be a
    // child of it.
    DWORD thread = GetWindowThreadProcessId(registered, nullptr);
    HWND oleWindow = nullptr;
    {
        std::lock_guard g(R().lock);
        auto it = R().oleWindows.find(thread);
        if (it != R().oleWindows.end())
            oleWindow = it->second;
    }
    // A thread without a hidden window cannot receive the job, so the drop is reported as not
    // taken.
    if (!oleWindow)
        return false;
    auto job = std::make_unique<DroppedFiles>(DroppedFiles { window, screen, paths });
    // If posting fails, the job is still ours and is freed on return.
    if (!PostMessageW(oleWindow, kDroppedFilesMessage, 0, reinterpret_cast<LPARAM>(job.get())))
        return false;
    job.release(); // the OLE window's procedure owns it now
    return true;
}

void RegisterClasses()
{
    static std::once_flag once;
    // Called from both OleInitialize and DoDragDrop, so the classes and the dropped files handler
    // are set up once per process, whichever comes first.
    std::call_once(once, [] {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = OleWindowProc;
        wc.lpszClassName = kOleWindowClass;
        RegisterClassExW(&wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = kTrackerClass;
        RegisterClassExW(&wc);
        user::SetDroppedFilesHandler(TakeDroppedFiles);
    });
}

// Counts nested OleInitialize calls on each thread. The hidden window is made when it leaves 0 and
// destroyed when it comes back to 0.
thread_local int t_oleCount = 0;

// ---- The drag image helper: the picture a drag shows under the pointer ------------------------

constexpr char16_t kDragPictureClass[] = u"GlimmoraDragPicture";

// Copying this struct copies the bitmap handle, not the bitmap. The entry in Pictures() owns it.
struct DragPicture {
    HBITMAP bitmap { nullptr }; // our copy: the caller deletes its own after the drag
    SIZE size {};
    POINT offset {}; // the pointer's place in the picture
    COLORREF key { 0 };
};

std::mutex& PictureLock()
{
    // Not destroyed at exit, so a helper released late can still lock it.
    static auto* lock = new std::mutex;
    return *lock;
}

// The pictures given for the data objects of drags about to start, while their helper lives.
std::map<IDataObject*, DragPicture>& Pictures()
{
    // The keys are plain pointers without a reference, used to look up an entry and not to call
    // the object.
    static auto* pictures = new std::map<IDataObject*, DragPicture>;
    return *pictures;
}

HBITMAP CopyBitmap(HBITMAP source);

// Stores pictures for DoDragDrop, which does the showing itself. The target side and the window
// variant accept their calls and do nothing. Both interfaces share one reference count.
class DragDropHelper final : public IDragSourceHelper, public IDropTargetHelper {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // Each interface has its own IUnknown base. Answering IUnknown through the same one each
        // time keeps the object's identity stable for callers that compare pointers.
        if (iid == IID_IUnknown || iid == IID_IDragSourceHelper)
            *object = static_cast<IDragSourceHelper*>(this);
        else if (iid == IID_IDropTargetHelper)
            *object = static_cast<IDropTargetHelper*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    ~DragDropHelper()
    {
        // The bitmaps go with the helper, so it has to stay alive until ShowDragPicture has used
        // them.
        std::lock_guard g(PictureLock());
        for (IDataObject* data : m_data)
            if (auto it = Pictures().find(data); it != Pictures().end()) {
                DeleteObject(it->second.bitmap);
                Pictures().erase(it);
            }
    }
    HRESULT InitializeFromBitmap(LPSHDRAGIMAGE image, IDataObject* data) override
    {
        if (!image || !data || !image->hbmpDragImage || image->sizeDragImage.cx <= 0 || image->sizeDragImage.cy <= 0)
            return E_INVALIDARG;
        // Copied before the map is touched, so a failed copy leaves an earlier picture in place.
        HBITMAP copy = CopyBitmap(image->hbmpDragImage);
        if (!copy)
            return E_OUTOFMEMORY;
        std::lock_guard g(PictureLock());
        DragPicture& picture = Pictures()[data];
        // A second call for the same data object replaces its picture, and the old copy is freed
        // first.
        if (picture.bitmap)
            DeleteObject(picture.bitmap);
        picture = { copy, image->sizeDragImage, image->ptOffset, image->crColorKey };
        // Each data object is noted once, for the destructor to clear.
        if (std::find(m_data.begin(), m_data.end(), data) == m_data.end())
            m_data.push_back(data);
        return S_OK;
    }
    HRESULT InitializeFromWindow(HWND, POINT*, IDataObject*) override { return S_OK; }
    HRESULT DragEnter(HWND, IDataObject*, POINT*, DWORD) override { return S_OK; }
    HRESULT DragLeave() override { return S_OK; }
    HRESULT DragOver(POINT*, DWORD) override { return S_OK; }
    HRESULT Drop(IDataObject*, POINT*, DWORD) override { return S_OK; }
    HRESULT Show(BOOL) override { return S_OK; }

private:
    ULONG m_refs { 0 };
    std::vector<IDataObject*> m_data;
};

// A click-through window over everything that shows the drag's picture, the pointer at its
// offset; null without a picture.
HWND ShowDragPicture(IDataObject* data, POINT pointer)
{
    DragPicture picture;
    {
        std::lock_guard g(PictureLock());
        auto it = Pictures().find(data);
        if (it == Pictures().end())
            return nullptr;
        picture = it->second;
    }
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = kDragPictureClass;
        RegisterClassExW(&wc);
    });
    // With the pointer at (500, 300) and an offset of (20, 10), the window's corner goes to (480,
    // 290).
    POINT at { pointer.x - picture.offset.x, pointer.y - picture.offset.y };
    HWND window = CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE,
        kDragPictureClass, u"", WS_POPUP, at.x, at.y, picture.size.cx, picture.size.cy, nullptr, nullptr, nullptr,
        nullptr);
    if (!window)
        return nullptr;
    // UpdateLayeredWindow reads its pixels from a device context, so the bitmap is selected into a
    // temporary one.
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, picture.bitmap);
    POINT origin {};
    // Pixels in the key colour become transparent. The window gets its content before it is shown.
    const BOOL shown
        = UpdateLayeredWindow(window, nullptr, &at, &picture.size, memory, &origin, picture.key, nullptr, ULW_COLORKEY);
    // The bitmap must be out of the context again, or its owner could not delete it later.
    SelectObject(memory, old);
    DeleteDC(memory);
    if (!shown) {
        DestroyWindow(window);
        return nullptr;
    }
    // Shown without activation, so the keyboard focus stays where the drag began.
    ShowWindow(window, SW_SHOWNOACTIVATE);
    return window;
}

HBITMAP CopyBitmap(HBITMAP source)
{
    BITMAP info {};
    // Fails for a handle that is not a bitmap, and callers then see null.
    if (!GetObjectW(source, sizeof info, &info))
        return nullptr;
    HDC from = CreateCompatibleDC(nullptr);
    HDC to = CreateCompatibleDC(nullptr);
    HBITMAP copy = CreateCompatibleBitmap(from, info.bmWidth, info.bmHeight);
    if (copy) {
        HGDIOBJ oldFrom = SelectObject(from, source);
        HGDIOBJ oldTo = SelectObject(to, copy);
        BitBlt(to, 0, 0, info.bmWidth, info.bmHeight, from, 0, 0, SRCCOPY);
        // Both bitmaps leave the contexts before these are deleted, which frees the copy for use
        // elsewhere.
        SelectObject(from, oldFrom);
        SelectObject(to, oldTo);
    }
    DeleteDC(from);
    DeleteDC(to);
    return copy;
}

} // namespace

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The drag helper is the one class that can be created here.
    if (clsid != CLSID_DragDropHelper)
        return REGDB_E_CLASSNOTREG;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    auto* helper = new DragDropHelper;
    // The count starts at 0, so we hold a reference during the query. On success it goes 1, 2, 1
    // and the caller keeps the last one; for an unknown interface it goes 1, 0 and the helper
    // deletes itself.
    helper->AddRef();
    HRESULT hr = static_cast<IDragSourceHelper*>(helper)->QueryInterface(iid, object);
    static_cast<IDragSourceHelper*>(helper)->Release();
    return hr;
}

HRESULT OleInitialize(LPVOID)
{
    RegisterClasses();
    // Nested calls get S_FALSE but still count, and each needs its own OleUninitialize.
    if (t_oleCount++ > 0)
        return S_FALSE;
    // A message-only window: it is not shown and receives dropped file jobs through the thread's
    // message loop.
    HWND window = CreateWindowExW(0, kOleWindowClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    std::lock_guard g(R().lock);
    R().oleWindows[GetCurrentThreadId()] = window;
    return S_OK;
}

void OleUninitialize()
{
    // A call without a matching OleInitialize does nothing, and an inner one merely lowers the
    // count.
    if (t_oleCount == 0 || --t_oleCount > 0)
        return;
    HWND window = nullptr;
    {
        std::lock_guard g(R().lock);
        auto it = R().oleWindows.find(GetCurrentThreadId());
        if (it != R().oleWindows.end()) {
            window = it->second;
            // The entry goes before the window, so a lookup made from now on finds nothing to post
            // to.
            R().oleWindows.erase(it);
        }
    }
    if (!window)
        return;
    // Drops still waiting are dropped with the window.
    MSG msg;
    // Each waiting message carries a job that OleWindowProc would have freed. Destroying the
    // window discards the messages but not the jobs, so they are deleted here.
    while (PeekMessageW(&msg, window, kDroppedFilesMessage, kDroppedFilesMessage, PM_REMOVE))
        delete reinterpret_cast<DroppedFiles*>(msg.lParam);
    DestroyWindow(window);
}

HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target)
{
    // The count belongs to the calling thread, so an OleInitialize on another thread does not
    // help.
    if (t_oleCount == 0)
        return CO_E_NOTINITIALIZED;
    if (!target)
        return E_INVALIDARG;
    if (!IsWindow(hwnd))
        return DRAGDROP_E_INVALIDHWND;
    std::vector<IDropTarget*> dead;
    {
        std::lock_guard g(R().lock);
        dead = TakeDeadTargets(R());
        if (R().targets.count(hwnd)) {
            ReleaseAll(dead);
            return DRAGDROP_E_ALREADYREGISTERED;
        }
        // The registry's own reference, held until RevokeDragDrop or until the window is found
        // destroyed.
        target->AddRef();
        R().targets[hwnd] = target;
    }
    ReleaseAll(dead);
    return S_OK;
}

HRESULT RevokeDragDrop(HWND hwnd)
{
    IDropTarget* target = nullptr;
    {
        std::lock_guard g(R().lock);
        auto it = R().targets.find(hwnd);
        if (it == R().targets.end())
            return IsWindow(hwnd) ? DRAGDROP_E_NOTREGISTERED : DRAGDROP_E_INVALIDHWND;
        target = it->second;
        R().targets.erase(it);
    }
    // Outside the lock, since the last release can run the target's destructor and from there
    // reach the registry again.
    target->Release();
    return S_OK;
}

HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect)
{
    if (!data || !source || !effect)
        return E_INVALIDARG;
    *effect = DROPEFFECT_NONE;
    RegisterClasses();
    // A hidden window of our own holds the capture, so every mouse message comes to the loop.
    HWND tracker = CreateWindowExW(0, kTrackerClass, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (!tracker)
        return E_OUTOFMEMORY;
    SetCapture(tracker);

    IDropTarget* target = nullptr;
    HWND targetWindow = nullptr;
    DWORD lastEffect = DROPEFFECT_NONE;
    POINT pt {};
    // The drag starts from the present pointer and keys, before any message has arrived.
    GetCursorPos(&pt);
    DWORD keys = KeyState();
    // The pointer's window is found past it: it lets the pointer through.
    HWND picture = ShowDragPicture(data, pt);
    POINT pictureAt {};
    if (picture) {
        RECT r {};
        GetWindowRect(picture, &r);
        // Keeps the picture's distance from the pointer. A picture at (480, 290) for a pointer at
        // (500, 300) gives (-20, -10), so moving the pointer to (510, 305) puts it at (490, 295).
        pictureAt = { r.left - pt.x, r.top - pt.y };
    }

    // Ends the stay over the current target and gives its reference back. The cleared target makes
    // a second call harmless.
    auto leave = [&] {
        if (target) {
            target->DragLeave();
            target->Release();
            target = nullptr;
        }
        targetWindow = nullptr;
        lastEffect = DROPEFFECT_NONE;
    };
    // Enters the target under the pointer when it changed, else drags over the current one.
    auto track = [&] {
        HWND registered = nullptr;
        IDropTarget* under = nullptr;
        if (HWND hwnd = WindowFromPoint(pt))
            under = FindTarget(hwnd, &registered);
        const POINTL at { pt.x, pt.y };
        // Comparing both window and target also catches a window that registered a new target
        // during the drag. The old target hears DragLeave before the new one hears DragEnter.
        if (registered != targetWindow || under != target) {
            leave();
            if (under) {
                // The reference from FindTarget is kept for as long as this target is the current
                // one.
                target = under;
                targetWindow = registered;
                DWORD e = okEffects;
                if (FAILED(target->DragEnter(data, keys, at, &e)))
                    e = DROPEFFECT_NONE;
                // The mask keeps a target from choosing what the source did not allow: with copy
                // (1) allowed, an answer of move (2) becomes 0, no effect.
                lastEffect = e & okEffects;
            }
        } else {
            // We already hold a reference to this target from when it was entered, so the one from
            // this lookup is surplus.
            if (under)
                under->Release();
            if (target) {
                DWORD e = okEffects;
                if (FAILED(target->DragOver(keys, at, &e)))
                    e = DROPEFFECT_NONE;
                lastEffect = e & okEffects;
            }
        }
        // Called without a target too, with no effect, so the source can show that a drop is not
        // possible here.
        source->GiveFeedback(lastEffect);
    };

    // Enters a target already under the pointer without waiting for the mouse to move.
    track();
    HRESULT result = DRAGDROP_S_CANCEL;
    bool escape = false;
    for (;;) {
        // Asked before each wait for a message, with the keys left by the one before. Escape is
        // reported once and then cleared.
        HRESULT hr = source->QueryContinueDrag(escape ? TRUE : FALSE, keys);
        escape = false;
        if (hr == DRAGDROP_S_DROP) {
            // The target gets the drop if its last answer allowed an effect. Otherwise it is left,
            // and the result stays DRAGDROP_S_CANCEL with no effect.
            if (target && lastEffect != DROPEFFECT_NONE) {
                DWORD e = okEffects;
                if (FAILED(target->Drop(data, keys, POINTL { pt.x, pt.y }, &e)))
                    e = DROPEFFECT_NONE;
                *effect = e & okEffects;
                // Drop ends the visit by itself, so the reference is released without a DragLeave.
                target->Release();
                target = nullptr;
                result = DRAGDROP_S_DROP;
            } else {
                leave();
            }
            break;
        }
        // S_OK means carry on; any other code ends the drag and becomes the result.
        if (hr != S_OK) {
            leave();
            result = hr == DRAGDROP_S_CANCEL ? DRAGDROP_S_CANCEL : hr;
            break;
        }
        MSG msg;
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        // GetMessageW gives 0 for WM_QUIT and -1 for an error. Both end the drag as cancelled, and
        // the quit is posted again because this loop has consumed it.
        if (got <= 0) {
            if (got == 0)
                PostQuitMessage(static_cast<int>(msg.wParam)); // for the outer loop
            leave();
            break;
        }
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
            // Buttons only change the key state; QueryContinueDrag decides what they mean.
            pt = msg.pt;
            keys = KeyState();
            if (picture)
                SetWindowPos(picture, nullptr, pt.x + pictureAt.x, pt.y + pictureAt.y, 0, 0,
                    SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            if (msg.message == WM_MOUSEMOVE)
                track();
        } else if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
            escape = msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE;
            DWORD now = KeyState();
            // Pressing or releasing a modifier such as Ctrl can change the effect, so the target
            // is asked again though the pointer stands still. After Escape this is skipped, as the
            // source is about to be asked whether to stop.
            if (now != keys && !escape) {
                keys = now;
                track();
            }
            keys = now;
        } else {
            // Other messages go to their windows, so painting and timers continue during the drag.
            // Mouse and key messages are used up by the loop.
            DispatchMessageW(&msg);
        }
    }
    // A callback may have moved the capture to another window, which then keeps it.
    if (GetCapture() == tracker)
        ReleaseCapture();
    DestroyWindow(tracker);
    if (picture)
        DestroyWindow(picture);
    return result;
}

void ReleaseStgMedium(STGMEDIUM* medium)
{
    if (!medium)
        return;
    if (medium->pUnkForRelease) {
        // Someone else owns the data; they only lose our reference.
        medium->pUnkForRelease->Release();
    } else {
        // Without an owner object the medium belongs to the caller, and its type decides how it is
        // freed.
        switch (medium->tymed) {
        case TYMED_HGLOBAL:
        case TYMED_MFPICT:
            if (medium->hGlobal)
                GlobalFree(medium->hGlobal);
            break;
        case TYMED_GDI:
            if (medium->hBitmap)
                DeleteObject(medium->hBitmap);
            break;
        case TYMED_FILE:
            // The name only: the file itself is left alone.
            CoTaskMemFree(medium->lpszFileName);
            break;
        case TYMED_ISTREAM:
            if (medium->pstm)
                medium->pstm->Release();
            break;
        case TYMED_ISTORAGE:
            if (medium->pstg)
                medium->pstg->Release();
            break;
        default: break;
        }
    }
    // Leaves an empty medium, so releasing it a second time finds TYMED_NULL and frees nothing.
    medium->tymed = TYMED_NULL;
    medium->hGlobal = nullptr;
    medium->pUnkForRelease = nullptr;
}

HANDLE OleDuplicateData(HANDLE source, CLIPFORMAT format, UINT flags)
{
    if (!source)
        return nullptr;
    switch (format) {
    case CF_BITMAP: return CopyBitmap(static_cast<HBITMAP>(source));
    case CF_PALETTE:
    case CF_METAFILEPICT:
    case CF_ENHMETAFILE: return nullptr; // no metafiles or palettes to copy here
    default: break;
    }
    // Other formats are taken as global memory blocks and copied byte for byte, so the handle must
    // come from GlobalAlloc.
    const SIZE_T size = GlobalSize(source);
    // Flags of 0 mean a movable block.
    HGLOBAL copy = GlobalAlloc(flags ? flags : GMEM_MOVEABLE, size);
    if (!copy)
        return nullptr;
    std::memcpy(GlobalLock(copy), GlobalLock(source), size);
    // Each lock is paired with an unlock, so the copy is handed out unlocked and the source keeps
    // its earlier lock count.
    GlobalUnlock(source);
    GlobalUnlock(copy);
    return copy;
}

HRESULT SHCreateStdEnumFmtEtc(UINT count, const FORMATETC formats[], IEnumFORMATETC** enumerator)
{
    // A null array is accepted with a count of 0 and gives an enumerator that ends at once. The
    // formats are copied, so the caller's array may go away after the call.
    if (!enumerator || (count && !formats))
        return E_INVALIDARG;
    *enumerator = new FormatEnumerator(std::vector<FORMATETC>(formats, formats + count), 0);
    return S_OK;
}
