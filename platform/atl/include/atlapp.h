/*
 * Pumps a thread's messages, offering each to registered filters before normal dispatch and
 * calling idle handlers when the queue runs dry, while a module object maps thread ids to loops.
 * Filters, handlers and loops are held as raw pointers that are never deleted here, so their
 * owners must remove them before destroying them. Registering and removing a loop both act on the
 * calling thread's id, so a thread does both itself.
 */
#pragma once

// WTL's application classes: the message loop with message filters and idle handlers, and
// the application module that keeps one message loop per thread.

#include "atlwin.h"

#include <map>
#include <mutex>
#include <vector>

class CMessageFilter {
public:
    virtual ~CMessageFilter() = default;
    virtual BOOL PreTranslateMessage(MSG* pMsg) = 0;
};

class CIdleHandler {
public:
    virtual ~CIdleHandler() = default;
    virtual BOOL OnIdle() = 0;
};

class CMessageLoop {
public:
    std::vector<CMessageFilter*> m_aMsgFilter;
    std::vector<CIdleHandler*> m_aIdleHandler;
    MSG m_msg {};

    virtual ~CMessageLoop() = default;

    BOOL AddMessageFilter(CMessageFilter* filter) { return Add(m_aMsgFilter, filter); }
    BOOL RemoveMessageFilter(CMessageFilter* filter) { return Remove(m_aMsgFilter, filter); }
    BOOL AddIdleHandler(CIdleHandler* handler) { return Add(m_aIdleHandler, handler); }
    BOOL RemoveIdleHandler(CIdleHandler* handler) { return Remove(m_aIdleHandler, handler); }

    // Runs until WM_QUIT; idle handlers run when the queue empties after a message that
    // counts (mouse moves, paints and system timers do not).
    int Run()
    {
        bool doIdle = true;
        int idleCount = 0;
        for (;;) {
            // PM_NOREMOVE only looks at the queue, so the message stays there for GetMessageW
            // below. As OnIdle returns FALSE, one pass runs per quiet period; an override
            // returning TRUE is called again with counts 0, 1, 2 until a message arrives.
            while (doIdle && !::PeekMessageW(&m_msg, nullptr, 0, 0, PM_NOREMOVE)) {
                if (!OnIdle(idleCount++))
                    doIdle = false;
            }
            BOOL got = ::GetMessageW(&m_msg, nullptr, 0, 0);
            if (got == -1)
                continue;
            if (!got)
                break;
            if (!PreTranslateMessage(&m_msg)) {
                ::TranslateMessage(&m_msg);
                ::DispatchMessageW(&m_msg);
            }
            // An idle handler that invalidates a window produces WM_PAINT; counting that as
            // activity would start another idle pass and could repeat without end.
            if (IsIdleMessage(&m_msg)) {
                doIdle = true;
                idleCount = 0;
            }
        }
        // The last message fetched is WM_QUIT, whose wParam is the exit code given to
        // PostQuitMessage.
        return static_cast<int>(m_msg.wParam);
    }

    static BOOL IsIdleMessage(MSG* msg)
    {
        constexpr UINT kSysTimer = 0x0118;
        switch (msg->message) {
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE:
        case WM_PAINT:
        case kSysTimer: return FALSE;
        default: return TRUE;
        }
    }

    // The filter added last sees the message first.
    virtual BOOL PreTranslateMessage(MSG* msg)
    {
        // Walking a copy keeps the iterators valid when a filter adds or removes filters during
        // the call. A filter removed midway is still called, so it must stay alive until the walk
        // ends.
        auto filters = m_aMsgFilter;
        for (auto it = filters.rbegin(); it != filters.rend(); ++it)
            if (*it && (*it)->PreTranslateMessage(msg))
                return TRUE;
        return FALSE;
    }

    virtual BOOL OnIdle(int /*idleCount*/)
    {
        auto handlers = m_aIdleHandler;
        for (CIdleHandler* h : handlers)
            if (h)
                h->OnIdle();
        return FALSE;
    }

private:
    template <class T> static BOOL Add(std::vector<T*>& list, T* item)
    {
        if (!item)
            return FALSE;
        list.push_back(item);
        return TRUE;
    }
    // Only the first match goes, so an item added twice, which Add permits, must also be removed
    // twice.
    template <class T> static BOOL Remove(std::vector<T*>& list, T* item)
    {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end())
            return FALSE;
        list.erase(it);
        return TRUE;
    }
};

class CAppModule {
public:
    HINSTANCE m_hInst { nullptr };
    HINSTANCE m_hInstResource { nullptr };
    DWORD m_dwMainThreadID { 0 };

    HRESULT Init(void* /*objectMap*/, HINSTANCE instance, const GUID* /*libId*/ = nullptr)
    {
        m_hInst = instance ? instance : ::GetModuleHandleW(nullptr);
        m_hInstResource = m_hInst;
        m_dwMainThreadID = ::GetCurrentThreadId();
        return S_OK;
    }
    void Term()
    {
        std::lock_guard lock(m_lock);
        m_loops.clear();
    }

    HINSTANCE GetModuleInstance() const { return m_hInst; }
    HINSTANCE GetResourceInstance() const { return m_hInstResource; }

    BOOL AddMessageLoop(CMessageLoop* loop)
    {
        std::lock_guard lock(m_lock);
        if (!loop)
            return FALSE;
        // emplace does not overwrite, so a second loop for the same thread yields FALSE and the
        // first stays registered.
        return m_loops.emplace(::GetCurrentThreadId(), loop).second;
    }
    BOOL RemoveMessageLoop()
    {
        std::lock_guard lock(m_lock);
        return m_loops.erase(::GetCurrentThreadId()) != 0;
    }
    CMessageLoop* GetMessageLoop(DWORD threadId = ::GetCurrentThreadId()) const
    {
        std::lock_guard lock(m_lock);
        auto it = m_loops.find(threadId);
        return it == m_loops.end() ? nullptr : it->second;
    }

    LONG Lock() { return ++m_lockCount; }
    LONG Unlock() { return --m_lockCount; }
    LONG GetLockCount() const { return m_lockCount; }

private:
    mutable std::mutex m_lock;
    std::map<DWORD, CMessageLoop*> m_loops;
    LONG m_lockCount { 0 };
};
