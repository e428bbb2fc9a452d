#pragma once

// Hears the uploads of the cloud-drive photos a save-as run wrote back: the end of an upload
// (1 stopped short, 2 on the drive, -1 ended without the transfer saying so) sets the dialog's
// upload event and has the drive's mirror fetch the photo's fresh thumbnail; progress (0) and
// any other code are ignored. The uploads hold it, so it outlives the dialog that made it when
// they go on after the dialog has closed. Called on the user-interface thread.

#include "handleapi.h"
#include "win32/UniqueHandle.h"

#include <functional>
#include <string>

namespace suite {

class CSaveAsFileSendListener {
public:
    // The mirror's refresh of a full-size cache file.
    using Refresh = std::function<void(const std::u16string& localPath)>;

    CSaveAsFileSendListener();
    void SetRefresh(Refresh refresh) { m_refresh = std::move(refresh); }

    // `path`: the full-size cache file that went up.
    void OnSendResult(int code, const std::u16string& path);

    // Manual-reset; set from the first end on.
    HANDLE UploadEvent() const { return m_uploadEnded.Get(); }
    int EndsHeard() const { return m_ends; }

private:
    UniqueHandle<HANDLE, CloseHandle> m_uploadEnded;
    Refresh m_refresh;
    int m_ends { 0 };
};

} // namespace suite
