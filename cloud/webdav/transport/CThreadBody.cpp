/*
 * Runs one worker thread at a time and joins an ended one before starting the next. StartThread,
 * StopThread and JoinEnded touch m_thread under m_threadLock, while m_running is atomic because
 * the thread clears it itself when its body returns.
 */
#include "webdav/transport/CThreadBody.h"

namespace webdav {

CThreadBody::~CThreadBody()
{
    // The derived class has stopped the body; a thread still held here has ended.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    else if (m_thread.joinable())
        m_thread.detach();
}

void CThreadBody::JoinEnded()
{
    std::lock_guard lock(m_threadLock);
    if (m_thread.joinable() && !m_running && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

int32_t CThreadBody::StartThread()
{
    std::lock_guard lock(m_threadLock);
    if (m_running)
        return 0;
    if (m_thread.joinable())
        m_thread.join();
    if (!CreateThreadEvent())
        return 0;
    // Set before the thread exists: a body that ended at once would otherwise have its false
    // overwritten by a late true.
    m_running = true;
    try {
        m_thread = std::thread([this] {
            DoWorkThreadBody();
            m_running = false;
        });
    } catch (const std::system_error&) {
        m_running = false;
        SignalStop();
        return 0;
    }
    return 1;
}

void CThreadBody::StopThread()
{
    SignalStop();
    std::lock_guard lock(m_threadLock);
    if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id())
        return;
    m_thread.join();
    m_running = false;
}

} // namespace webdav
