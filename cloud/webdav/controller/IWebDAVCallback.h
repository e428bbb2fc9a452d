#pragma once

#include "webdav/records/WebDAVReplies.h"

#include <cstdint>

namespace webdav {

// The owner of a controller: told when the connection closes (or a request timed out) and of
// every notification the server pushes. Called on the connection's threads.
class IWebDAVCallback {
public:
    virtual ~IWebDAVCallback() = default;
    virtual void OnConnectionClosed(uint32_t, int32_t) { }
    virtual int32_t OnServerNotice(uint32_t, const WebDAVNotifyRecord&) { return 0; }
};

} // namespace webdav
