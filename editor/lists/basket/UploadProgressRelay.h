#pragma once

// The progress of the editor's cloud-drive uploads, heard on the uploads' threads and brought to
// the photo-basket screen's thread. One per process and never destroyed, so an uploader may
// keep it as its listener however long the upload outlives the screen.

#include "online/OnlineModule.h"
#include "winuser.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace editorlists {

class UploadProgressRelay final : public online::IDriveUploadProgress {
public:
    // Posted (no parameters) to the target when reports wait.
    static constexpr UINT kReportsWaitingMessage = WM_APP + 0x3B2;

    struct Report {
        int state;
        std::u16string path;
        int64_t total;
        int64_t sent;
    };

    static UploadProgressRelay& Instance();

    // Any thread.
    void OnUploadProgress(int state, const std::u16string& localPath, int64_t total, int64_t sent) override;
    // The window told from now on; null drops every report, also those waiting.
    void SetTarget(HWND window);
    // On the target's thread: the reports waiting, oldest first.
    std::vector<Report> Take();

private:
    std::mutex m_lock;
    HWND m_target { nullptr };
    std::vector<Report> m_waiting;
};

} // namespace editorlists
