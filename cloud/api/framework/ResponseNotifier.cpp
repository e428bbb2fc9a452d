/*
 * Carries ids and progress records from worker threads to the thread that owns a hidden window.
 * The public Post methods all end in Post, which hands the message to the relay when one is set
 * and to the window otherwise; NotifierProc or Deliver then passes it to HandleNotice, which calls
 * the communicator or the transfer manager. Window handle and relay are process-wide, shared by
 * every ResponseNotifier. EnsureWindow has to run on a thread with a message loop, since Windows
 * handles a window's messages on the thread that created it.
 */
#include "api/framework/ResponseNotifier.h"

#include "api/framework/Communicator.h"
#include "api/transfer/FileTransferMgr.h"

#include "common/log/CLogEntry.h"

#include "libloaderapi.h"
#include "winuser.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

using namespace common;

namespace cloud {

namespace {

// The one window of the process; posts from any thread read it.
std::atomic<HWND> g_window { nullptr };
// Held while the window is made or destroyed, so two simultaneous EnsureWindow calls cannot each
// make one.
std::mutex g_createLock;

std::mutex g_relayLock;
ResponseNotifier::Relay g_relay { nullptr };
void* g_relayContext { nullptr };

// True means the message is one of ours, even when there was nobody to deliver it to; only the
// rest goes on to DefWindowProcW.
bool HandleNotice(UINT message, WPARAM wParam)
{
    switch (message) {
    case NotifierMessage::RequestDispatched:
        if (Communicator* communicator = Communicator::Existing())
            communicator->DeliverResponse(static_cast<int>(wParam));
        return true;
    case NotifierMessage::ThumbnailDispatched:
        CLogEntry(CLogEntry::LineTrace) << u"썸네일 다운로드 Dispatch 끝 id : " << static_cast<int>(wParam);
        FileTransferMgr::GetInstance()->DispatchThumbnailDone(static_cast<int>(wParam));
        return true;
    case NotifierMessage::DownloadDone:
        FileTransferMgr::GetInstance()->DispatchDownloadDone(static_cast<int>(wParam));
        return true;
    case NotifierMessage::DownloadProgress:
        // The argument is the raw pointer that PostDownloadProgress released. Wrapping it takes
        // ownership back, so one message must be handled exactly once.
        FileTransferMgr::GetInstance()->DispatchDownloadProgress(std::unique_ptr<TransferProgress>(reinterpret_cast<TransferProgress*>(wParam)));
        return true;
    case NotifierMessage::UploadDone:
        FileTransferMgr::GetInstance()->DispatchUploadDone(static_cast<int>(wParam));
        return true;
    case NotifierMessage::UploadProgress:
        FileTransferMgr::GetInstance()->DispatchUploadProgress(std::unique_ptr<TransferProgress>(reinterpret_cast<TransferProgress*>(wParam)));
        return true;
    default: return false;
    }
}

LRESULT CALLBACK NotifierProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (HandleNotice(message, wParam))
        return 0;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

void ResponseNotifier::SetRelay(Relay relay, void* context)
{
    std::lock_guard lock(g_relayLock);
    g_relay = relay;
    g_relayContext = context;
}

void ResponseNotifier::Deliver(unsigned message, uintptr_t argument)
{
    HandleNotice(message, static_cast<WPARAM>(argument));
}

bool ResponseNotifier::EnsureWindow()
{
    {
        std::lock_guard lock(g_relayLock);
        if (g_relay)
            return true;
    }
    std::lock_guard lock(g_createLock);
    // The stored handle can outlive its window, which Windows destroys when the creating thread
    // ends; IsWindow notices that and a new window is made.
    if (HWND existing = g_window.load(); existing && IsWindow(existing))
        return true;
    WNDCLASSW wc {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = NotifierProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc); // an existing class is reused
    // Without WS_VISIBLE the window stays hidden. If creation fails, null is stored and later
    // posts return false.
    HWND window
        = CreateWindowExW(0, kClassName, nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
    g_window = window;
    return window != nullptr;
}

bool ResponseNotifier::HasWindow() const
{
    {
        std::lock_guard lock(g_relayLock);
        if (g_relay)
            return true;
    }
    HWND window = g_window.load();
    return window && IsWindow(window);
}

void ResponseNotifier::DestroyWindow()
{
    std::lock_guard lock(g_createLock);
    // The handle is cleared first, so a post from now on fails instead of aiming at a dying
    // window. Windows lets only the creating thread destroy a window, so call this there.
    if (HWND window = g_window.exchange(nullptr))
        ::DestroyWindow(window);
}

bool ResponseNotifier::Post(unsigned message, uintptr_t argument)
{
    {
        // The relay runs under this lock, so once SetRelay returns, no call is still using the old
        // context. The lock is not recursive: a relay must not post or call SetRelay itself.
        std::lock_guard lock(g_relayLock);
        if (g_relay)
            return g_relay(g_relayContext, message, argument);
    }
    HWND window = g_window.load();
    if (!window)
        return false;
    // Returns without waiting for the handler; it fails when the window is gone or its thread's
    // message queue is full.
    return PostMessageW(window, message, static_cast<WPARAM>(argument), 0) != FALSE;
}

bool ResponseNotifier::PostRequestDispatched(int id)
{
    return Post(NotifierMessage::RequestDispatched, static_cast<uintptr_t>(id));
}

bool ResponseNotifier::PostThumbnailDispatched(int id)
{
    CLogEntry(CLogEntry::LineTrace) << u"썸네일 다운로드 Dispatch 시작 id : " << id;
    return Post(NotifierMessage::ThumbnailDispatched, static_cast<uintptr_t>(id));
}

bool ResponseNotifier::PostDownloadDone(int id)
{
    return Post(NotifierMessage::DownloadDone, static_cast<uintptr_t>(id));
}

bool ResponseNotifier::PostUploadDone(int id)
{
    return Post(NotifierMessage::UploadDone, static_cast<uintptr_t>(id));
}

bool ResponseNotifier::PostDownloadProgress(std::unique_ptr<TransferProgress> record)
{
    // The message carries the record; it is released only once the post went through.
    if (!Post(NotifierMessage::DownloadProgress, reinterpret_cast<uintptr_t>(record.get())))
        return false;
    record.release();
    return true;
}

bool ResponseNotifier::PostUploadProgress(std::unique_ptr<TransferProgress> record)
{
    // The message carries the record; it is released only once the post went through.
    if (!Post(NotifierMessage::UploadProgress, reinterpret_cast<uintptr_t>(record.get())))
        return false;
    record.release();
    return true;
}

} // namespace cloud
