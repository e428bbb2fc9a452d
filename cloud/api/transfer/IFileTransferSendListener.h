#pragma once

// Progress of one upload or download, told to the window that started it, on the
// user-interface thread. State 0 in progress, 1 stopped, 2 complete.

#include <cstdint>
#include <string>

namespace cloud {

class IFileTransferSendListener {
public:
    virtual ~IFileTransferSendListener() = default;
    virtual void OnTransferProgress(
        int32_t /*state*/, std::u16string /*path*/, int64_t /*total*/, int64_t /*transferred*/)
    {
    }
};

} // namespace cloud
