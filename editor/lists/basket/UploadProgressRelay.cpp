/*
 * Queues upload reports under one lock and posts a single message to the target window, whose
 * thread then collects the whole queue with Take.
 */
#include "lists/basket/UploadProgressRelay.h"

#include <utility>

namespace editorlists {

UploadProgressRelay& UploadProgressRelay::Instance()
{
    static auto* relay = new UploadProgressRelay;
    return *relay;
}

void UploadProgressRelay::OnUploadProgress(int state, const std::u16string& localPath, int64_t total, int64_t sent)
{
    std::lock_guard g(m_lock);
    if (!m_target)
        return;
    // One wake-up for a run of reports: the target takes them all at once.
    const bool wake = m_waiting.empty();
    m_waiting.push_back({ state, localPath, total, sent });
    if (wake)
        PostMessageW(m_target, kReportsWaitingMessage, 0, 0);
}

void UploadProgressRelay::SetTarget(HWND window)
{
    std::lock_guard g(m_lock);
    m_target = window;
    // The queue must be emptied with the change: leftovers would keep the first report for the new
    // window from posting its wake-up.
    m_waiting.clear();
}

std::vector<UploadProgressRelay::Report> UploadProgressRelay::Take()
{
    std::lock_guard g(m_lock);
    return std::exchange(m_waiting, {});
}

} // namespace editorlists
