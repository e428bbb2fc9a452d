/*
 * Moves messages between threads and hands them to window procedures. Senders and posters append
 * to a ThreadQueue; its thread takes messages out through Fetch and sleeps in WaitQueue when there
 * are none. A send to another thread shares a SentMessage with the receiver, which runs it in
 * ProcessSent while the sender waits in WaitReply. Lock() guards windows and hooks,
 * win32::WaitMutex() the queue contents; where both are held, Lock() is taken first. Window and
 * hook procedures are called after these locks are released, and win32::StateChanged() follows
 * changes that a waiter may be sleeping on.
 */
#include "Controls.h"
#include "WindowManager.h"
#include "RemoteWindows.h"

#include "synchapi.h"

#include <algorithm>
#include <chrono>

namespace user::detail {

// Both bounds zero means no filter; otherwise both ends are included.
bool InRange(UINT message, const Filter& f)
{
    return (f.min == 0 && f.max == 0) || (message >= f.min && message <= f.max);
}

namespace {

// The window filter value -1 asks for thread messages, those with a null window.
const HWND kThreadOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

bool HwndMatches(HWND hwnd, const Filter& f)
{
    if (!f.hwnd)
        return true;
    if (f.hwnd == kThreadOnly)
        return hwnd == nullptr;
    return hwnd == f.hwnd;
}

bool PostedMatches(const MSG& m, const Filter& f)
{
    return HwndMatches(m.hwnd, f) && InRange(m.message, f);
}

} // namespace

// Takes no lock itself; the caller must hold win32::WaitMutex(), as WaitQueue does when it calls
// IsSignaled.
bool ThreadQueue::HasPostedMatch(const Filter& f) const
{
    return std::any_of(posted.begin(), posted.end(), [&](const MSG& m) { return PostedMatches(m, f); });
}

bool ThreadQueue::HasTimerDue(const Filter& f, ULONGLONG now) const
{
    // A due hover counts whatever the message range or window, because Fetch first turns it into a
    // posted message and applies the filter to that.
    if (tracking.hoverArmed && tracking.hoverDue <= now)
        return true;
    if (!InRange(WM_TIMER, f))
        return false;
    return std::any_of(
        timers.begin(), timers.end(), [&](const Timer& t) { return t.due <= now && HwndMatches(t.hwnd, f); });
}

// Lets the queue take part in a wait like any other object. It answers for the filter published by
// the waiting thread, so content the waiter did not ask for leaves it unsignalled.
bool ThreadQueue::IsSignaled(DWORD)
{
    // Checked before the filter, so a sender that serves no incoming messages, and thus waits with
    // no kinds at all, still wakes for its reply.
    if (awaitedReply && awaitedReply->done)
        return true;
    const Filter& f = waitFilter;
    if ((f.kinds & QS_SENDMESSAGE) && !sent.empty())
        return true;
    // A pending quit counts as posted content, though it is a flag and not an entry in `posted`.
    if ((f.kinds & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) && (quit || HasPostedMatch(f)))
        return true;
    if (f.kinds & QS_INPUT)
        for (auto& ev : input)
            if (HwndMatches(ev.target, f) && InputMayMatch(ev, f))
                return true;
    if ((f.kinds & QS_PAINT) && InRange(WM_PAINT, f) && !paintPending.empty()
        && (!f.hwnd || paintPending.count(f.hwnd)))
        return true;
    if ((f.kinds & QS_TIMER) && HasTimerDue(f, Now()))
        return true;
    return false;
}

// Runs a window procedure with the call hooks around it. The procedure pointer is copied under the
// lock and called after its release, since the procedure may run long, send to other threads or
// destroy its own window.
LRESULT Deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool fromThisThread)
{
    WNDPROC proc = nullptr;
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        proc = w->proc;
    }
    if (HasHooks(WH_CALLWNDPROC)) {
        // CWPSTRUCT lists its fields in the reverse order of the procedure's parameters.
        CWPSTRUCT cwp { lParam, wParam, message, hwnd };
        CallHooks(WH_CALLWNDPROC, HC_ACTION, fromThisThread, reinterpret_cast<LPARAM>(&cwp));
    }
    LRESULT result = proc ? proc(hwnd, message, wParam, lParam) : 0;
    if (HasHooks(WH_CALLWNDPROCRET)) {
        CWPRETSTRUCT ret { result, lParam, wParam, message, hwnd };
        CallHooks(WH_CALLWNDPROCRET, HC_ACTION, fromThisThread, reinterpret_cast<LPARAM>(&ret));
    }
    return result;
}

LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Deliver(hwnd, message, wParam, lParam, true);
}

namespace {

// Runs the messages other threads sent to this one.
void ProcessSent(ThreadQueue& q)
{
    // Takes one message per round and drops the mutex while it runs, because its handler may send,
    // post or come back into this function.
    for (;;) {
        std::shared_ptr<SentMessage> m;
        {
            std::lock_guard lock(win32::WaitMutex());
            if (q.sent.empty())
                return;
            m = q.sent.front();
            q.sent.pop_front();
        }
        // `receiving` is a stack, as handling one message can lead to another being received.
        // InSendMessageEx and ReplyMessage look at its top. The raw pointer stays valid because
        // `m` holds a reference until after the pop.
        q.receiving.push_back(m.get());
        LRESULT result = m->run ? m->run() : Deliver(m->hwnd, m->message, m->wParam, m->lParam, false);
        q.receiving.pop_back();
        bool first = false;
        {
            std::lock_guard lock(win32::WaitMutex());
            // ReplyMessage may have answered already. Then its result stands, the procedure's
            // return value is dropped and `complete` must not run a second time.
            if (!m->done) {
                m->result = result;
                m->done = true;
                first = true;
            }
        }
        if (first && m->complete)
            m->complete(result);
        win32::StateChanged();
    }
}

// Waits until the queue has what `f` asks for, one of `handles` is signalled, or the time
// is up. Returns as WaitForMultipleObjects does, the queue being the last object.
DWORD WaitQueue(ThreadQueue& q, const Filter& f, std::shared_ptr<SentMessage> reply, DWORD count, const HANDLE* handles,
    bool waitAll, DWORD milliseconds)
{
    std::vector<HANDLE> all(handles, handles + count);
    // The queue goes last, so a result of WAIT_OBJECT_0 + count means messages and lower indexes
    // keep their meaning for the caller.
    all.push_back(q.handle);
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        DWORD chunk = milliseconds;
        if (milliseconds != INFINITE) {
            ULONGLONG spent = GetTickCount64() - start;
            // Each round waits just for what is left: 30 ms into a 100 ms wait that is 70, and
            // once the time has passed it is 0.
            chunk = spent >= milliseconds ? 0 : static_cast<DWORD>(milliseconds - spent);
        }
        {
            std::lock_guard lock(win32::WaitMutex());
            // IsSignaled reads these two from the queue, so they must be in place before the wait
            // starts.
            q.waitFilter = f;
            q.awaitedReply = reply;
            // Marks the thread as responsive; SendInternal reads this to decide whether a target
            // hangs.
            q.lastPoll = Now();
            // Timers on the real clock need a wake-up of their own.
            if ((f.kinds & QS_TIMER) && !ManualClock()) {
                ULONGLONG now = Now();
                // Cuts the wait to the nearest due time. INFINITE is simply a very large number
                // here, so a timer 15 ms away turns an endless wait into one of 15 ms.
                for (auto& t : q.timers)
                    chunk = std::min<ULONGLONG>(chunk, t.due > now ? t.due - now : 0);
                if (q.tracking.hoverArmed)
                    chunk = std::min<ULONGLONG>(chunk, q.tracking.hoverDue > now ? q.tracking.hoverDue - now : 0);
            }
        }
        DWORD r = WaitForMultipleObjects(static_cast<DWORD>(all.size()), all.data(), waitAll, chunk);
        {
            // The reply is withdrawn after the wait, or a finished one would keep signalling the
            // queue in later waits.
            std::lock_guard lock(win32::WaitMutex());
            q.awaitedReply = nullptr;
        }
        if (r != WAIT_TIMEOUT)
            return r;
        // A timeout of the shortened wait is not yet the caller's timeout; that needs the whole
        // period to have passed.
        if (milliseconds != INFINITE && GetTickCount64() - start >= milliseconds)
            return WAIT_TIMEOUT;
        if (milliseconds == 0)
            return WAIT_TIMEOUT;
        // A timer came due on the real clock: report the queue.
        std::lock_guard lock(win32::WaitMutex());
        // With `waitAll` a due timer is not enough, as the handles must be signalled as well, so
        // the loop waits again.
        if (!waitAll && q.IsSignaled(q.threadId))
            return WAIT_OBJECT_0 + count;
    }
}

// Returns true once `m` has its reply and false when the time runs out. If `serveIncoming` is set,
// sends from other threads are run meanwhile; without that, two threads sending to each other
// would both wait for ever.
bool WaitReply(ThreadQueue& q, const std::shared_ptr<SentMessage>& m, DWORD milliseconds, bool serveIncoming)
{
    const ULONGLONG start = GetTickCount64();
    Filter f;
    f.kinds = serveIncoming ? QS_SENDMESSAGE : 0;
    for (;;) {
        if (serveIncoming)
            ProcessSent(q);
        {
            // The reply is checked before the clock, so one that has arrived counts even if the
            // time is just up.
            std::lock_guard lock(win32::WaitMutex());
            if (m->done)
                return true;
        }
        DWORD left = INFINITE;
        if (milliseconds != INFINITE) {
            ULONGLONG spent = GetTickCount64() - start;
            if (spent >= milliseconds)
                return false;
            left = static_cast<DWORD>(milliseconds - spent);
        }
        // The return value is not needed: the loop looks at the reply and the clock again whatever
        // ended the wait.
        WaitQueue(q, f, m, 0, nullptr, false, left);
    }
}

// One look at the queue in Windows' order: sent, posted, input, quit, paint, timers.
bool Fetch(ThreadQueue& q, MSG* out, const Filter& f, bool remove)
{
    for (;;) {
        // Sent messages are run here and not returned to the caller. This happens before the mutex
        // is taken, because their procedures need it free.
        ProcessSent(q);
        std::unique_lock lock(win32::WaitMutex());
        q.lastPoll = Now();
        if (f.kinds & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) {
            // The oldest matching message is taken; those that do not match keep their place.
            for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
                if (!PostedMatches(*it, f))
                    continue;
                *out = *it;
                if (remove)
                    q.posted.erase(it);
                return true;
            }
        }
        bool restart = false;
        if (f.kinds & QS_INPUT) {
            for (size_t i = 0; i < q.input.size(); ++i) {
                // A copy, because the mutex is released while the message is built and `q.input`
                // may change meanwhile.
                InputEvent ev = q.input[i];
                if (!HwndMatches(ev.target, f) || !InputMayMatch(ev, f))
                    continue;
                lock.unlock();
                MSG m {};
                LRESULT hit = HTCLIENT;
                bool live = BuildInputMessage(q, ev, m, hit);
                lock.lock();
                // Indexes and iterators may be stale after the gap, so the event is looked up
                // again by its serial number.
                auto it = std::find_if(
                    q.input.begin(), q.input.end(), [&](const InputEvent& e) { return e.serial == ev.serial; });
                if (it == q.input.end()) {
                    restart = true; // taken by a nested call meanwhile
                    break;
                }
                // An event that no longer yields a message is dropped even when the caller is just
                // peeking, and the scan starts over.
                if (!live) {
                    q.input.erase(it);
                    restart = true;
                    break;
                }
                // The final message number is known only now. An event outside the range stays
                // queued for a later call with another filter.
                if (!InRange(m.message, f))
                    continue;
                if (remove) {
                    q.input.erase(it);
                    lock.unlock();
                    // The event has already left the queue. If ApplyInput refuses it, no message
                    // results and the search begins again.
                    if (!ApplyInput(q, ev, m, hit)) {
                        restart = true;
                        lock.lock();
                        break;
                    }
                    *out = m;
                    return true;
                }
                *out = m;
                return true;
            }
        }
        if (restart)
            continue;
        // Reached only when no posted message or input matches, so WM_QUIT does not overtake them.
        // Message filters do not apply to it, and a peek leaves the flag set.
        if (q.quit) {
            *out = MSG { nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, static_cast<DWORD>(Now()), {} };
            if (remove)
                q.quit = false;
            return true;
        }
        if ((f.kinds & QS_PAINT) && InRange(WM_PAINT, f) && !q.paintPending.empty()) {
            // NextPaintWindow is called without the mutex and may find nothing, in which case the
            // search goes on to the timers. WM_PAINT is returned the same way whether or not
            // `remove` is set.
            lock.unlock();
            HWND h = NextPaintWindow(q, f);
            if (h) {
                *out = MSG { h, WM_PAINT, 0, 0, static_cast<DWORD>(Now()), {} };
                return true;
            }
            lock.lock();
        }
        if (f.kinds & QS_TIMER) {
            ULONGLONG now = Now();
            Tracking& t = q.tracking;
            if (t.hoverArmed && t.hoverDue <= now) {
                // Disarmed before the mutex is released, so one hover gives one message. It is
                // lost if the window has gone by then.
                t.hoverArmed = false;
                t.flags &= ~TME_HOVER;
                HWND target = t.hwnd;
                POINT pt = t.hoverStart;
                bool nc = t.flags & TME_NONCLIENT;
                lock.unlock();
                WPARAM keys = 0;
                {
                    Guard g(Lock());
                    Window* w = Find(target);
                    if (!w)
                        continue;
                    auto& k = S().asyncKeys;
                    keys = ((k[VK_LBUTTON] & 0x80) ? MK_LBUTTON : 0) | ((k[VK_RBUTTON] & 0x80) ? MK_RBUTTON : 0)
                        | ((k[VK_MBUTTON] & 0x80) ? MK_MBUTTON : 0) | ((k[VK_SHIFT] & 0x80) ? MK_SHIFT : 0)
                        | ((k[VK_CONTROL] & 0x80) ? MK_CONTROL : 0);
                    // WM_MOUSEHOVER carries client coordinates, the non-client message screen
                    // coordinates. A point at (130, 90) with the client origin at (100, 50)
                    // becomes (30, 40).
                    if (!nc) {
                        POINT o = ClientOrigin(w);
                        pt = { pt.x - o.x, pt.y - o.y };
                    }
                }
                // Posting and starting over makes the hover pass through the caller's filter like
                // any posted message.
                PostMessageW(
                    target, nc ? WM_NCMOUSEHOVER : WM_MOUSEHOVER, nc ? HTCLIENT : keys, MAKELPARAM(pt.x, pt.y));
                continue;
            }
            if (InRange(WM_TIMER, f)) {
                for (auto& tm : q.timers) {
                    if (tm.due > now || !HwndMatches(tm.hwnd, f))
                        continue;
                    *out = MSG { tm.hwnd, WM_TIMER, tm.id, reinterpret_cast<LPARAM>(tm.proc), static_cast<DWORD>(now),
                        {} };
                    // The next due time counts from now, not from the missed one, so a late reader
                    // gets one message and no burst: due at 100 with a period of 50 and read at
                    // 230, it is next due at 280. A peek leaves the timer due.
                    if (remove)
                        tm.due = now + tm.elapse;
                    return true;
                }
            }
        }
        return false;
    }
}

// Records what GetMessageTime and GetMessagePos report, then shows the message to the hook. The
// hook gets the caller's own MSG and may change it.
void FinishRetrieval(ThreadQueue& q, MSG* msg, bool remove)
{
    q.messageTime = msg->time;
    q.messagePos = msg->pt;
    if (HasHooks(WH_GETMESSAGE))
        CallHooks(WH_GETMESSAGE, HC_ACTION, remove ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(msg));
}

Filter MakeFilter(HWND hwnd, UINT min, UINT max, UINT flags)
{
    Filter f;
    f.hwnd = hwnd;
    f.min = min;
    f.max = max;
    // The high word holds the PM_QS_* kinds. Zero means all kinds; otherwise sends are added, so
    // PM_QS_PAINT gives QS_PAINT | QS_SENDMESSAGE.
    UINT kinds = flags >> 16;
    f.kinds = kinds ? (kinds | QS_SENDMESSAGE) : QS_ALLINPUT;
    return f;
}

bool ValidFilterWindow(HWND hwnd)
{
    // Null and -1 are valid filters but not windows, so they must not reach the lookup.
    if (!hwnd || hwnd == kThreadOnly)
        return true;
    Guard g(Lock());
    return FindOrFail(hwnd) != nullptr;
}

bool PostTo(const std::shared_ptr<ThreadQueue>& q, const MSG& m)
{
    {
        // The check and the push share one lock, so a queue seen alive here receives the message
        // before the mutex is released.
        std::lock_guard lock(win32::WaitMutex());
        if (!q->alive) {
            SetLastError(ERROR_INVALID_THREAD_ID);
            return false;
        }
        q->posted.push_back(m);
    }
    win32::StateChanged();
    return true;
}

// Takes a snapshot of handles so that Lock() is not held while messages go out. A window destroyed
// in between fails its own lookup later.
std::vector<HWND> BroadcastTargets()
{
    Guard g(Lock());
    std::vector<HWND> out;
    for (Window* w : TopLevels())
        out.push_back(w->handle);
    return out;
}

} // namespace

} // namespace user::detail

using namespace user::detail;

// ---- Sending -----------------------------------------------------------------------------

static LRESULT SendInternal(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeout, bool* ok)
{
    *ok = false;
    // `ok` stays false until there is a real result, which is how callers tell a failed send from
    // a procedure that returned 0.
    if (remote::IsRemote(hwnd))
        return remote::Send(hwnd, message, wParam, lParam, flags, timeout, ok);
    std::shared_ptr<ThreadQueue> target;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w || w == &S().desktop)
            return 0;
        // The shared pointer keeps the queue in existence after Lock() is released, even if the
        // window goes away.
        target = w->queue;
    }
    auto me = CurrentQueue();
    // A window of the calling thread is called directly; queueing the message would make the
    // thread wait for itself. The timeout plays no part here.
    if (target == me) {
        *ok = true;
        return Deliver(hwnd, message, wParam, lParam, true);
    }
    // Shared ownership matters on a timeout: the sender leaves, while the message stays queued or
    // running in the target thread and may still be handled.
    auto m = std::make_shared<SentMessage>();
    m->hwnd = hwnd;
    m->message = message;
    m->wParam = wParam;
    m->lParam = lParam;
    {
        std::lock_guard lock(win32::WaitMutex());
        if (!target->alive)
            return 0;
        // A target counts as hung if it has not looked at its queue for more than 5000 ms, unless
        // it is itself waiting for a reply.
        if ((flags & SMTO_ABORTIFHUNG) && target->awaitedReply == nullptr && Now() - target->lastPoll > 5000) {
            SetLastError(ERROR_TIMEOUT);
            return 0;
        }
        target->sent.push_back(m);
    }
    win32::StateChanged();
    // SMTO_BLOCK makes the sender wait without serving messages sent to it.
    if (!WaitReply(*me, m, timeout, !(flags & SMTO_BLOCK))) {
        SetLastError(ERROR_TIMEOUT);
        return 0;
    }
    *ok = true;
    std::lock_guard lock(win32::WaitMutex());
    return m->result;
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    bool ok;
    // Windows are called one after another, each with its reply awaited, and the individual
    // results are dropped.
    if (hwnd == HWND_BROADCAST) {
        for (HWND h : BroadcastTargets())
            SendInternal(h, message, wParam, lParam, SMTO_NORMAL, INFINITE, &ok);
        return 0;
    }
    return SendInternal(hwnd, message, wParam, lParam, SMTO_NORMAL, INFINITE, &ok);
}

LRESULT SendMessageTimeoutW(
    HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout, PDWORD_PTR result)
{
    bool ok;
    // The timeout applies to each window separately, so three windows that do not answer within
    // 1000 ms take about three seconds. The call reports success regardless.
    if (hwnd == HWND_BROADCAST) {
        for (HWND h : BroadcastTargets())
            SendInternal(h, message, wParam, lParam, flags, timeout, &ok);
        if (result)
            *result = 0;
        return TRUE;
    }
    LRESULT r = SendInternal(hwnd, message, wParam, lParam, flags, timeout, &ok);
    // On failure the caller's variable is left as it was.
    if (ok && result)
        *result = static_cast<DWORD_PTR>(r);
    return ok ? TRUE : FALSE;
}

BOOL SendNotifyMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ThreadQueue> target;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return FALSE;
        target = w->queue;
    }
    // Within the same thread the procedure has finished on return; for another thread the message
    // is queued and the call returns at once.
    if (target == CurrentQueue()) {
        Deliver(hwnd, message, wParam, lParam, true);
        return TRUE;
    }
    auto m = std::make_shared<SentMessage>();
    m->hwnd = hwnd;
    m->message = message;
    m->wParam = wParam;
    m->lParam = lParam;
    // Marks that no sender is waiting, so ReplyMessage refuses it and InSendMessageEx reports
    // ISMEX_NOTIFY.
    m->notify = true;
    {
        std::lock_guard lock(win32::WaitMutex());
        if (!target->alive)
            return FALSE;
        target->sent.push_back(m);
    }
    win32::StateChanged();
    return TRUE;
}

BOOL InSendMessage()
{
    auto q = CurrentQueue();
    // Filled by ProcessSent alone, so a message a thread sends to its own window does not count.
    return !q->receiving.empty();
}

DWORD InSendMessageEx(LPVOID)
{
    auto q = CurrentQueue();
    if (q->receiving.empty())
        return ISMEX_NOSEND;
    SentMessage* m = q->receiving.back();
    std::lock_guard lock(win32::WaitMutex());
    return (m->notify ? ISMEX_NOTIFY : ISMEX_SEND) | (m->done ? ISMEX_REPLIED : 0);
}

// Releases the waiting sender before the window procedure has returned. ProcessSent then finds the
// message done and ignores the procedure's own result.
BOOL ReplyMessage(LRESULT result)
{
    auto q = CurrentQueue();
    if (q->receiving.empty())
        return FALSE;
    SentMessage* m = q->receiving.back();
    {
        std::lock_guard lock(win32::WaitMutex());
        // Only the first reply counts, and a notification has nobody to reply to.
        if (m->done || m->notify)
            return FALSE;
        m->result = result;
        m->done = true;
    }
    if (m->complete)
        m->complete(result);
    win32::StateChanged();
    return TRUE;
}

// ---- Posting -----------------------------------------------------------------------------

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without a window this is a message to the calling thread itself.
    if (!hwnd)
        return PostThreadMessageW(GetCurrentThreadId(), message, wParam, lParam);
    if (hwnd == HWND_BROADCAST) {
        for (HWND h : BroadcastTargets())
            PostMessageW(h, message, wParam, lParam);
        return TRUE;
    }
    if (remote::IsRemote(hwnd))
        return remote::Post(hwnd, message, wParam, lParam);
    std::shared_ptr<ThreadQueue> target;
    POINT pt;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w || w == &S().desktop)
            return FALSE;
        target = w->queue;
        // The cursor position is taken at the time of posting and travels with the message to
        // GetMessagePos.
        pt = S().cursor;
    }
    return PostTo(target, MSG { hwnd, message, wParam, lParam, static_cast<DWORD>(Now()), pt });
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ThreadQueue> target;
    POINT pt;
    {
        Guard g(Lock());
        target = QueueOf(threadId);
        pt = S().cursor;
    }
    if (!target) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return PostTo(target, MSG { nullptr, message, wParam, lParam, static_cast<DWORD>(Now()), pt });
}

void PostQuitMessage(int exitCode)
{
    auto q = CurrentQueue();
    {
        std::lock_guard lock(win32::WaitMutex());
        // Sets a flag instead of queueing a message; Fetch makes WM_QUIT from it. A second call
        // before that replaces the exit code.
        q->quit = true;
        q->quitCode = exitCode;
    }
    win32::StateChanged();
}

// ---- Retrieving --------------------------------------------------------------------------

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (!msg || !ValidFilterWindow(hwnd)) {
        if (!msg)
            SetLastError(ERROR_INVALID_PARAMETER);
        // The error value is nonzero too, so callers must compare with -1 and not just test for
        // true.
        return -1;
    }
    auto q = CurrentQueue();
    Filter f = MakeFilter(hwnd, filterMin, filterMax, 0);
    // The queue is examined before the first wait, and again after each one, since a wake-up may
    // bring just a sent message or input that turns out not to match.
    for (;;) {
        if (Fetch(*q, msg, f, true)) {
            FinishRetrieval(*q, msg, true);
            // Tested after the hook has run, so a hook that changes the message also decides
            // whether the caller's loop ends.
            return msg->message != WM_QUIT;
        }
        WaitQueue(*q, f, nullptr, 0, nullptr, false, INFINITE);
    }
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove)
{
    if (!msg || !ValidFilterWindow(hwnd))
        return FALSE;
    auto q = CurrentQueue();
    // `remove` carries two things: PM_REMOVE in its low word and the wanted kinds in its high
    // word.
    Filter f = MakeFilter(hwnd, filterMin, filterMax, remove);
    bool removing = remove & PM_REMOVE;
    if (!Fetch(*q, msg, f, removing))
        return FALSE;
    FinishRetrieval(*q, msg, removing);
    return TRUE;
}

BOOL WaitMessage()
{
    auto q = CurrentQueue();
    ProcessSent(*q);
    WaitQueue(*q, Filter {}, nullptr, 0, nullptr, false, INFINITE);
    return TRUE;
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask, DWORD flags)
{
    // The queue takes one slot of the wait, so the caller may pass at most MAXIMUM_WAIT_OBJECTS -
    // 1 handles.
    if (count >= MAXIMUM_WAIT_OBJECTS || (count && !handles)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    auto q = CurrentQueue();
    Filter f;
    f.kinds = wakeMask;
    // Nothing is fetched or run here. A result of WAIT_OBJECT_0 + count tells the caller to go and
    // read its messages.
    return WaitQueue(*q, f, nullptr, count, handles, flags & MWMO_WAITALL, milliseconds);
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask)
{
    return MsgWaitForMultipleObjectsEx(count, handles, milliseconds, wakeMask, waitAll ? MWMO_WAITALL : 0);
}

DWORD GetQueueStatus(UINT flags)
{
    auto q = CurrentQueue();
    UINT kinds = 0;
    {
        // Lock() comes before the wait mutex, the same order as in SetTimer; the opposite order in
        // one place could deadlock.
        Guard g(Lock());
        std::lock_guard lock(win32::WaitMutex());
        if (!q->posted.empty() || q->quit)
            kinds |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
        if (!q->sent.empty())
            kinds |= QS_SENDMESSAGE;
        for (auto& ev : q->input)
            kinds |= ev.kind == InputKind::MouseMove                        ? QS_MOUSEMOVE
                : (ev.kind == InputKind::Key || ev.kind == InputKind::Char) ? QS_KEY
                                                                            : QS_MOUSEBUTTON;
        if (!q->paintPending.empty())
            kinds |= QS_PAINT;
        Filter all;
        if (q->HasTimerDue(all, Now()))
            kinds |= QS_TIMER;
    }
    kinds &= flags;
    // Both words report what is in the queue now.
    return MAKELONG(kinds, kinds);
}

BOOL GetInputState()
{
    return (GetQueueStatus(QS_INPUT) & QS_INPUT) != 0;
}

LONG GetMessageTime()
{
    return static_cast<LONG>(CurrentQueue()->messageTime);
}

DWORD GetMessagePos()
{
    POINT p = CurrentQueue()->messagePos;
    return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        auto q = CurrentQueue();
        TIMERPROC proc = nullptr;
        {
            std::lock_guard lock(win32::WaitMutex());
            // The callback runs only if a timer with this window, id and procedure still exists,
            // so a message fetched before KillTimer calls nothing afterwards.
            for (auto& t : q->timers)
                if (t.hwnd == msg->hwnd && t.id == msg->wParam && reinterpret_cast<LPARAM>(t.proc) == msg->lParam)
                    proc = t.proc;
        }
        if (proc)
            proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(Now()));
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    if (FilterWindowScrollTracking(*msg))
        return 0;
    WNDPROC proc = nullptr;
    {
        Guard g(Lock());
        Window* w = FindOrFail(msg->hwnd);
        if (!w)
            return 0;
        proc = w->proc;
    }
    // The procedure is called directly and not through Deliver, so the WH_CALLWNDPROC hooks see
    // sent messages but not dispatched ones.
    return CallWindowProcW(proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

UINT RegisterWindowMessageW(LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Guard g(Lock());
    return AddAtom(name);
}

// ---- Timers ------------------------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    // Clamped before the due time is computed, so a period of 0 becomes the minimum and cannot
    // leave the timer permanently due.
    elapse = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    auto q = CurrentQueue();
    Guard g(Lock());
    if (hwnd) {
        Window* w = FindOrFail(hwnd);
        if (!w)
            return 0;
        // Timers live in the queue of the thread that sets them, so the window must belong to that
        // same queue.
        if (w->queue != q) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    std::lock_guard lock(win32::WaitMutex());
    // The same window and id name the same timer: setting it again replaces the period and
    // callback and restarts the count.
    auto existing = std::find_if(
        q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (!hwnd && existing == q->timers.end()) {
        // Thread timers get a fresh id unless they name one of their own.
        do {
            // The counter skips 0 when it wraps, since 0 is the failure result, and ids still in
            // use by this thread's timers are passed over.
            id = S().nextThreadTimer++;
            if (S().nextThreadTimer == 0)
                S().nextThreadTimer = 1;
        } while (
            std::any_of(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == id; }));
    }
    Timer t { hwnd, id, elapse, Now() + elapse, proc };
    if (existing != q->timers.end())
        *existing = t;
    else
        q->timers.push_back(t);
    win32::StateChanged();
    // A window timer may have id 0, but returning that would look like failure, so 1 is returned.
    // The timer is still stored, and must be killed, under 0.
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    auto q = CurrentQueue();
    // Searches the calling thread's timers only. WM_TIMER is made on demand in Fetch, so removing
    // the entry leaves no queued message behind.
    std::lock_guard lock(win32::WaitMutex());
    auto it = std::find_if(
        q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == q->timers.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    q->timers.erase(it);
    return TRUE;
}

// ---- Hooks -------------------------------------------------------------------------------

HHOOK SetWindowsHookExW(int type, HOOKPROC proc, HINSTANCE, DWORD threadId)
{
    static constexpr int kSupported[]
        = { WH_MSGFILTER, WH_KEYBOARD, WH_GETMESSAGE, WH_CALLWNDPROC, WH_MOUSE, WH_CALLWNDPROCRET };
    if (!proc || std::find(std::begin(kSupported), std::end(kSupported), type) == std::end(kSupported)) {
        SetLastError(proc ? ERROR_INVALID_HOOK_FILTER : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Guard g(Lock());
    // The calling thread is accepted even if it has no queue yet. A thread id of 0 installs the
    // hook for all threads.
    if (threadId && !QueueOf(threadId) && threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Hook h { reinterpret_cast<HHOOK>(S().nextHook), type, proc, threadId };
    // Handles are numbers from a counter and do not point at the Hook, so entries can move within
    // the vector.
    S().nextHook += 4;
    // The newest hook goes in front and is called first.
    S().hooks.insert(S().hooks.begin(), h);
    return h.handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    Guard g(Lock());
    auto& hooks = S().hooks;
    auto it = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == hook; });
    if (it == hooks.end()) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    hooks.erase(it);
    return TRUE;
}

namespace {

// The hook after `after` (or the first) in the calling thread's chain of `type`.
bool NextHook(int type, HHOOK after, Hook* out)
{
    Guard g(Lock());
    DWORD self = GetCurrentThreadId();
    // With the chain C, B, A and `after` = B, entries are skipped up to and including B and A is
    // returned. If `after` is not in the chain, the result is false. The hook is copied out so
    // that it can be called once the lock is gone.
    bool seen = after == nullptr;
    for (auto& h : S().hooks) {
        if (h.type != type || (h.thread && h.thread != self))
            continue;
        if (!seen) {
            seen = h.handle == after;
            continue;
        }
        *out = h;
        return true;
    }
    return false;
}

} // namespace

bool user::detail::HasHooks(int type)
{
    Hook h;
    return NextHook(type, nullptr, &h);
}

// Calls just the first hook; the others run only if each passes the call on through
// CallNextHookEx. `called` separates a hook that returned 0 from having none.
LRESULT user::detail::CallHooks(int type, int code, WPARAM wParam, LPARAM lParam, bool* called)
{
    Hook h;
    bool any = NextHook(type, nullptr, &h);
    if (called)
        *called = any;
    return any ? h.proc(code, wParam, lParam) : 0;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    // The caller passes just its handle, so the type is looked up from it. No supported hook type
    // is 0, so 0 can mean that the hook has been removed, and the chain ends there.
    int type = 0;
    {
        Guard g(Lock());
        for (auto& h : S().hooks)
            if (h.handle == hook)
                type = h.type;
    }
    Hook next;
    if (!type || !NextHook(type, hook, &next))
        return 0;
    return next.proc(code, wParam, lParam);
}

BOOL CallMsgFilterW(LPMSG msg, int code)
{
    if (!msg)
        return FALSE;
    // A nonzero result means that a hook has handled the message and the caller should not process
    // it further.
    return CallHooks(WH_MSGFILTER, code, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}
