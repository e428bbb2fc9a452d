#pragma once

#include "camfilter/CameraFilter.h"

#include <cstdint>

namespace camfilter {

constexpr int32_t kProgressStop = 3;

// Makes the callback the progress of the runs on this thread while it lives.
class ScopedCallProgress {
public:
    ScopedCallProgress(CameraFilterProgressCallback callback, void* user);
    ~ScopedCallProgress();
    ScopedCallProgress(const ScopedCallProgress&) = delete;
    ScopedCallProgress& operator=(const ScopedCallProgress&) = delete;
};

bool ProgressEnabled();
// Calls the installed callback with the stored user pointer; 0 when none is set.
int32_t ReportProgress(int32_t percent);

// The usual schedule of a row-by-row filter: 10 × k as the k-th tenth of the rows
// is reached, tested before each row. Images under 10 rows make no reports (the
// step would be zero) and no report goes above 100.
class TenthsProgress {
public:
    explicit TenthsProgress(int32_t height);
    // False when the callback asked the filter to stop.
    bool BeforeRow(int32_t y);

private:
    int32_t m_height { 0 };
    int32_t m_step { 0 };
    int32_t m_next { 0 };
};

} // namespace camfilter
