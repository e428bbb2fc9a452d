#pragma once

// The listener hub of the cloud services: response listeners register here; queued replies
// and transfer completions are delivered through it on the user-interface thread.

#include "api/framework/DataObject.h"
#include "api/framework/Observed.h"

namespace cloud {

class ResponseEventImpl : public IResponseEvent, public Observed<IResponseEventListener> {
public:
    void AddListener(IResponseEventListener* listener) override { Add(listener); }
    void RemoveListener(IResponseEventListener* listener) override { Remove(listener); }
    bool IsNetworkAvailable(bool refresh) override;

    // The queued reply of the id goes to its owner when the owner is registered here, else to
    // every listener.
    void DispatchResponse(int requestId);
    // The transfer item of the id, when it is of the kind, to every listener with its done flag.
    void NotifyThumbnailDownloaded(int transferId);
    void NotifyStoviaDownloaded(int transferId);
    void NotifyStoviaUploaded(int transferId);
};

} // namespace cloud
