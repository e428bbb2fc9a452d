/*
 * Passes a running filter's percentage to a callback and brings its answer back. A callback
 * installed by ScopedCallProgress wins over the global one on its thread, and a null one there
 * silences the run. TenthsProgress picks the rows that report and turns a kProgressStop answer
 * into false.
 */
#include "Progress.h"

#include "camfilter/CameraFilter.h"

#include <algorithm>
#include <atomic>

namespace camfilter {

namespace {

std::atomic<CameraFilterProgressCallback> g_callback { nullptr };
std::atomic<void*> g_user { nullptr };

// The progress of the run on this thread, when the run brought its own.
struct CallProgress {
    CameraFilterProgressCallback callback { nullptr };
    void* user { nullptr };
    bool active { false };
};
thread_local CallProgress t_call;

} // namespace

void SetCameraFilterProgress(CameraFilterProgressCallback callback, void* user)
{
    // Stored first, so that a thread which sees the new callback finds its user pointer in place.
    g_user.store(user);
    g_callback.store(callback);
}

ScopedCallProgress::ScopedCallProgress(CameraFilterProgressCallback callback, void* user)
{
    t_call = { callback, user, true };
}

ScopedCallProgress::~ScopedCallProgress()
{
    // Returns the thread to the global callback; an enclosing scope's callback is not restored.
    t_call = {};
}

bool ProgressEnabled()
{
    if (t_call.active)
        return t_call.callback != nullptr;
    return g_callback.load() != nullptr;
}

int32_t ReportProgress(int32_t percent)
{
    if (t_call.active)
        return t_call.callback ? t_call.callback(std::clamp(percent, 0, 100), t_call.user) : 0;
    CameraFilterProgressCallback callback = g_callback.load();
    if (!callback)
        return 0;
    return callback(std::clamp(percent, 0, 100), g_user.load());
}

TenthsProgress::TenthsProgress(int32_t height)
    : m_height(height)
    , m_step(height / 10)
    , m_next(height / 10)
{
}

bool TenthsProgress::BeforeRow(int32_t y)
{
    if (m_step <= 0 || y < m_next || !ProgressEnabled())
        return true;
    const int32_t k = (y + 1) / m_step;
    if (ReportProgress(10 * k) == kProgressStop)
        return false;
    // For 100 rows the reports come before rows 10, 20 and so on; the limit of height - 1 lets row
    // 99 report 100.
    m_next = static_cast<int32_t>(
        std::min<int64_t>(static_cast<int64_t>(m_height) * (k + 1) / 10, static_cast<int64_t>(m_height) - 1));
    return true;
}

} // namespace camfilter
