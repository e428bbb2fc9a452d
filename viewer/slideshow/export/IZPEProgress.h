#pragma once

// Progress of one export job, read by the progress dialog.

#include "wintypes.h"

namespace viewer {

namespace slideshow {

// Sent to the notify window, wParam and lParam 0.
constexpr UINT kMsgExportFinished = 3025;
constexpr UINT kMsgExportProgress = 3026;

class IZPEProgress {
public:
    virtual ~IZPEProgress() = default;
    // Percent done, 0..100.
    virtual int GetProgress() = 0;
    virtual void SetNotifyWindow(HWND window) = 0;
    virtual int Finish() = 0;
    // True once the job has stopped on an error; it will not reach 100.
    virtual bool Failed() { return false; }
};

} // namespace slideshow

} // namespace viewer
