/*
 * Lets top-level windows of different processes find and message one another through the ipc
 * channel. Incoming requests reach Handler, which posts them or queues them for the target
 * window's thread; outgoing ones leave through Post, Send and Activate. A window is named by a
 * 32-bit id that doubles as its handle and carries the slot of its process, and the calls that
 * update the channel's record ignore handles of another slot. g_mode holds whether the process
 * wants the channel and g_slot its place while joined. The host must be started before
 * NewTopLevelHandle can give out ids.
 */
#include "RemoteWindows.h"

#include "WindowManager.h"
#include "userchannel.h"

#include "ipc/WindowClient.h"
#include "ipc/WindowHost.h"
#include "ipc/WindowId.h"
#include "ipc/Wire.h"
#include "synchapi.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <span>
#include <thread>

namespace user::detail::remote {

namespace ipc = glimmora::ipc;

namespace {

// Channel ids fit in 32 bits, so a larger handle cannot be one and becomes 0 instead of being cut
// to some other window's id.
uint32_t IdOf(HWND hwnd)
{
    auto v = reinterpret_cast<uintptr_t>(hwnd);
    return v > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(v);
}

HWND HandleOf(uint32_t id)
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(id));
}

// Parameters that are plain numbers in every process. Messages whose wParam or lParam point
// at data (WM_SETTEXT, WM_GETTEXT, WM_TIMER's callback...) never cross; WM_COPYDATA is
// carried separately, its data copied.
bool CrossesProcesses(UINT message)
{
    // From WM_USER up the meaning belongs to the applications, so the values pass as they are. A
    // pointer among them would mean nothing in the other process.
    if (message >= WM_USER)
        return true;
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST)
        return true;
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)
        return true;
    switch (message) {
    case WM_NULL:
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
    case WM_ENDSESSION:
    case WM_SHOWWINDOW:
    case WM_ACTIVATEAPP:
    case WM_COMMAND:
    case WM_SYSCOMMAND: return true;
    default: return false;
    }
}

// Hands a message from another process to the window's thread like a sent message;
// `complete` gets the result once it is known. False when the window or its thread is gone.
bool QueueForWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::function<void(LRESULT)> complete,
    std::function<LRESULT()> run)
{
    std::shared_ptr<ThreadQueue> target;
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w || w == &S().desktop || w->destroying)
            return false;
        // Holding the queue by shared_ptr keeps it valid after Lock() is released.
        target = w->queue;
    }
    auto m = std::make_shared<SentMessage>();
    m->hwnd = hwnd;
    m->message = message;
    m->wParam = wParam;
    m->lParam = lParam;
    m->complete = std::move(complete);
    m->run = std::move(run);
    {
        std::lock_guard lock(win32::WaitMutex());
        // The thread may have ended since the lookup, and a message added to a dead queue would
        // never be handled.
        if (!target->alive)
            return false;
        target->sent.push_back(std::move(m));
    }
    win32::StateChanged();
    return true;
}

class Handler final : public ipc::RequestHandler {
public:
    bool Post(uint32_t window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (!CrossesProcesses(message))
            return false;
        return PostMessageW(HandleOf(window), message, wParam, lParam) != FALSE;
    }

    void Send(uint32_t window, UINT message, WPARAM wParam, LPARAM lParam, ipc::SendReply reply) override
    {
        if (!CrossesProcesses(message)) {
            reply.Fail(ERROR_INVALID_PARAMETER);
            return;
        }
        // std::function needs a callable that can be copied, so the moved reply sits behind a
        // shared_ptr. It is completed with the window procedure's result, possibly long after this
        // method has returned.
        auto shared = std::make_shared<ipc::SendReply>(std::move(reply));
        QueueForWindow(
            HandleOf(window), message, wParam, lParam, [shared](LRESULT r) { shared->Complete(r); }, nullptr);
    }

    void CopyData(
        uint32_t window, uint32_t sender, ULONG_PTR kind, std::vector<std::byte> data, ipc::SendReply reply) override
    {
        // The receiver gets a COPYDATASTRUCT of its own around its own copy of the bytes,
        // alive until the window procedure has returned.
        struct Copy {
            COPYDATASTRUCT cds {};
            std::vector<std::byte> bytes;
            ipc::SendReply reply;
        };
        auto copy = std::make_shared<Copy>(Copy { {}, std::move(data), std::move(reply) });
        copy->cds.dwData = kind;
        copy->cds.cbData = static_cast<DWORD>(copy->bytes.size());
        // Set once the bytes are in the shared object, so that the pointer refers to the buffer
        // the callback keeps alive. No data gives a null pointer.
        copy->cds.lpData = copy->bytes.empty() ? nullptr : copy->bytes.data();
        QueueForWindow(
            HandleOf(window), WM_COPYDATA, static_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&copy->cds),
            [copy](LRESULT r) { copy->reply.Complete(r); }, nullptr);
    }

    bool Activate(uint32_t window) override
    {
        HWND hwnd = HandleOf(window);
        // The work is queued so that it runs on the window's own thread. True means only that it
        // was queued; with no completion callback, the result of SetForegroundWindow is not
        // reported.
        return QueueForWindow(hwnd, WM_NULL, 0, 0, nullptr, [hwnd]() -> LRESULT {
            if (IsIconic(hwnd))
                ShowWindow(hwnd, SW_RESTORE);
            BringWindowToTop(hwnd);
            return SetForegroundWindow(hwnd);
        });
    }
};

struct Link {
    Handler handler;
    ipc::WindowHost host; // stopped before the handler goes
    std::mutex startLock;
    uint32_t nextNumber { 0 }; // under Lock()
};

// Built on first use. Members are destroyed in reverse order, which is what ends `host` ahead of
// `handler`.
Link& L()
{
    static Link link;
    return link;
}

// -1 not decided yet, 0 alone, 1 in the channel.
std::atomic<int> g_mode { -1 };
// This process's slot in the channel, or -1 while it is not joined.
std::atomic<int> g_slot { -1 };

// Decides once and remembers the answer. GLIMMORA_CHANNEL set to on or 1, or off or 0, settles it;
// any other value, such as "yes", is passed over and the backend's name decides.
bool Wanted()
{
    int mode = g_mode.load();
    if (mode >= 0)
        return mode == 1;
    const char* env = std::getenv("GLIMMORA_CHANNEL");
    bool on;
    if (env && (!std::strcmp(env, "on") || !std::strcmp(env, "1")))
        on = true;
    else if (env && (!std::strcmp(env, "off") || !std::strcmp(env, "0")))
        on = false;
    else
        on = std::strcmp(user::Backend().Name(), "null") != 0; // off-screen windows are nobody's
    int expected = -1;
    // Stores the answer only if none is there yet, so a JoinChannel or LeaveChannel on another
    // thread in the meantime is not overwritten. The value is read again for the same reason.
    g_mode.compare_exchange_strong(expected, on ? 1 : 0);
    return g_mode.load() == 1;
}

bool StartHost()
{
    Link& l = L();
    std::lock_guard lock(l.startLock);
    // Several threads may get here together; startLock lets one start the host and the others find
    // it running.
    if (l.host.Running())
        return true;
    if (l.host.Start(l.handler) != ERROR_SUCCESS)
        return false;
    g_slot = l.host.Slot();
    return true;
}

// Tells handles this process gave out through the channel from other local handles, which the
// channel knows nothing about.
bool OwnId(uint32_t id)
{
    int slot = g_slot.load();
    return slot >= 0 && ipc::SlotOfWindowId(id) == slot;
}

} // namespace

void JoinIfWanted()
{
    // A failed start is not remembered, so a later call tries again.
    if (g_slot.load() < 0 && Wanted())
        StartHost();
}

// Call with Lock() held, which guards nextNumber. Null means no channel id is to be had, either
// outside the channel or with the numbers used up.
HWND NewTopLevelHandle()
{
    Link& l = L();
    if (g_slot.load() < 0 || !l.host.Running() || l.nextNumber >= ipc::kMaxWindowNumber)
        return nullptr;
    // Numbers start at 1 and are not reused, not even after leaving and joining again, so an old
    // handle cannot come to mean a new window.
    return HandleOf(l.host.MakeId(++l.nextNumber));
}

void Publish(HWND hwnd, std::u16string_view className, std::u16string_view title, bool visible)
{
    uint32_t id = IdOf(hwnd);
    if (!OwnId(id))
        return;
    ipc::WindowInfo info;
    info.id = id;
    info.visible = visible;
    info.activationStamp = ipc::NewActivationStamp(); // a new window comes in front
    // Class name and title are cut to the channel's text limit, as SetTitle does for later
    // changes.
    info.className = className.substr(0, ipc::kMaxTextChars);
    info.title = title.substr(0, ipc::kMaxTextChars);
    L().host.Publish(info);
}

void Withdraw(HWND hwnd)
{
    if (uint32_t id = IdOf(hwnd); OwnId(id))
        L().host.Withdraw(id);
}

void SetTitle(HWND hwnd, std::u16string_view title)
{
    if (uint32_t id = IdOf(hwnd); OwnId(id))
        L().host.SetTitle(id, title.substr(0, ipc::kMaxTextChars));
}

void SetVisible(HWND hwnd, bool visible)
{
    if (uint32_t id = IdOf(hwnd); OwnId(id))
        L().host.SetVisible(id, visible);
}

void Touch(HWND hwnd)
{
    if (uint32_t id = IdOf(hwnd); OwnId(id))
        L().host.Touch(id);
}

// A handle is remote when it carries a slot other than ours and no local window has it.
bool IsRemote(HWND hwnd)
{
    uint32_t id = IdOf(hwnd);
    int slot = ipc::SlotOfWindowId(id);
    if (slot < 0 || slot == g_slot.load() || !Wanted())
        return false;
    Guard g(Lock()); // a window made before the process left and joined again stays local
    return Find(hwnd) == nullptr;
}

bool Query(HWND hwnd, Info& info)
{
    ipc::WindowInfo w;
    DWORD error = ipc::QueryWindow(IdOf(hwnd), w);
    if (error != ERROR_SUCCESS) {
        // Whatever the channel reports, the caller sees an invalid window handle.
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    info.className = std::move(w.className);
    info.title = std::move(w.title);
    info.visible = w.visible;
    info.processId = w.processId;
    return true;
}

// Merges this process's windows with those of the others into one front-to-back list, keeping the
// order inside each list.
std::vector<Listed> MergeTopLevels(const std::vector<HWND>& local)
{
    std::vector<Listed> out;
    out.reserve(local.size());
    std::vector<ipc::WindowInfo> others;
    std::map<uint32_t, uint64_t> stamps;
    if (Wanted()) {
        others = ipc::EnumerateWindows(g_slot.load());
        if (g_slot.load() >= 0)
            for (auto& w : L().host.Published())
                stamps[w.id] = w.activationStamp;
    }
    // Both lists are front first; the channel orders windows of different processes by
    // when they were last activated.
    auto stampOf = [&](HWND h) {
        auto it = stamps.find(IdOf(h));
        // A local window that is not published counts as 0, so remaining remote windows with a
        // higher stamp are listed before it.
        return it == stamps.end() ? 0 : it->second;
    };
    size_t i = 0, j = 0;
    while (i < local.size() || j < others.size()) {
        // Local stamps 9, 4 and remote stamps 7, 2 come out as 9, 7, 4, 2. On a tie the local
        // window goes first.
        bool takeRemote = i == local.size() || (j < others.size() && others[j].activationStamp > stampOf(local[i]));
        if (takeRemote) {
            auto& w = others[j++];
            out.push_back({ HandleOf(w.id), std::move(w.className), std::move(w.title), true });
        } else {
            out.push_back({ local[i++], {}, {}, false });
        }
    }
    return out;
}

BOOL Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_COPYDATA is refused here as well: its data has to outlive the call, which only Send
    // arranges.
    if (!CrossesProcesses(message)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD error = ipc::PostToWindow(IdOf(hwnd), message, wParam, lParam);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

// `ok` tells a real result of 0 from a failure; it turns true only on the last path.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeoutMs, bool* ok)
{
    *ok = false;
    std::vector<std::byte> bytes;
    ULONG_PTR kind = 0;
    if (message == WM_COPYDATA) {
        auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // Null data is accepted only together with a size of 0.
        if (!cds || (cds->cbData && !cds->lpData)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        kind = cds->dwData;
        auto* data = static_cast<const std::byte*>(cds->lpData);
        bytes.assign(data, data + cds->cbData);
    } else if (!CrossesProcesses(message)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }

    // The request waits on a thread of its own, so that this thread can run what other
    // threads and processes send to it meanwhile (they may be the ones it waits for).
    struct Call {
        HANDLE done { CreateEventW(nullptr, TRUE, FALSE, nullptr) };
        DWORD error { ERROR_SUCCESS };
        LRESULT result { 0 };
        ~Call() { CloseHandle(done); }
    };
    // Shared with the detached worker, so the event and result last until both sides are done with
    // them.
    auto call = std::make_shared<Call>();
    if (!call->done)
        return 0;
    const uint32_t id = IdOf(hwnd);
    const uint32_t sender = message == WM_COPYDATA ? IdOf(reinterpret_cast<HWND>(wParam)) : 0;
    // The time limit is applied by the ipc call in the worker. The loop below waits without one,
    // since the worker sets the event whether the call succeeds or fails.
    const DWORD wait = timeoutMs == INFINITE ? ipc::kWaitForever : timeoutMs;
    std::thread([call, id, sender, message, wParam, lParam, kind, bytes = std::move(bytes), wait] {
        // The sender is passed on only if its handle is a channel id; any other handle would mean
        // nothing to the receiver and becomes 0.
        if (message == WM_COPYDATA)
            call->error = ipc::CopyDataToWindow(id, ipc::SlotOfWindowId(sender) >= 0 ? sender : 0, kind,
                std::span<const std::byte>(bytes), wait, call->result);
        else
            call->error = ipc::SendToWindow(id, message, wParam, lParam, wait, call->result);
        // Set after error and result are written, because the waiting thread reads them as soon as
        // it wakes.
        SetEvent(call->done);
    }).detach();

    for (;;) {
        // With SMTO_BLOCK the thread waits for the answer alone. Otherwise it also wakes for
        // incoming sends, so two windows sending to each other do not block for good.
        DWORD r = (flags & SMTO_BLOCK) ? WaitForSingleObject(call->done, INFINITE)
                                       : MsgWaitForMultipleObjectsEx(1, &call->done, INFINITE, QS_SENDMESSAGE, 0);
        if (r == WAIT_OBJECT_0)
            break;
        if (r == WAIT_FAILED)
            return 0; // not reached: the event lives as long as the call
        MSG ignored;
        // Posted messages stay in the queue, as this looks only at sends and removes nothing.
        PeekMessageW(&ignored, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE); // runs the incoming sends
    }
    if (call->error != ERROR_SUCCESS) {
        SetLastError(call->error);
        return 0;
    }
    *ok = true;
    return call->result;
}

BOOL Activate(HWND hwnd)
{
    DWORD error = ipc::ActivateWindow(IdOf(hwnd));
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

} // namespace user::detail::remote

namespace user {

bool JoinChannel()
{
    using namespace detail::remote;
    // Overrides the environment and any earlier decision. It stays set if the start fails, so
    // JoinIfWanted will try again.
    g_mode = 1;
    return StartHost();
}

void LeaveChannel()
{
    using namespace detail::remote;
    // Cleared first, so that JoinIfWanted does not start the host again once it has stopped.
    g_mode = 0;
    Link& l = L();
    std::lock_guard lock(l.startLock);
    // The windows leave the channel's list while the host still runs. They live on locally with
    // their handles, which is why IsRemote also checks the local table.
    for (auto& w : l.host.Published())
        l.host.Withdraw(w.id);
    l.host.Stop();
    // From here on OwnId fails, and title, visibility and activation changes no longer go to the
    // host.
    g_slot = -1;
}

bool InChannel()
{
    return detail::remote::g_slot.load() >= 0;
}

} // namespace user
