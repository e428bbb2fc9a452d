/*
 * Turns request and transfer ids into listener calls: the id is looked up in its registry and the
 * record found there is passed on through Observed. An id whose record is gone is dropped
 * silently. The records stay the registries' property, so an id must remain registered until the
 * listener calls return.
 */
#include "api/framework/ResponseEventImpl.h"

#include "api/framework/NetworkStateMonitor.h"
#include "api/framework/RequestRegistry.h"
#include "api/framework/TransferRegistry.h"
#include "api/transfer/TransferItems.h"

namespace cloud {

namespace {

template <class Item, class Method> void NotifyTransfer(ResponseEventImpl& hub, int transferId, Method method)
{
    // A missing item and an item of another kind both come out of the cast as null, and then
    // nobody is called.
    auto* item = dynamic_cast<Item*>(TransferRegistry::GetInstance()->Lookup(transferId));
    if (item)
        hub.Notify(method, static_cast<bool>(item->done), item);
}

} // namespace

bool ResponseEventImpl::IsNetworkAvailable(bool refresh)
{
    return NetworkStateMonitor::Instance().IsAvailable(refresh);
}

void ResponseEventImpl::DispatchResponse(int requestId)
{
    DataObject* reply = RequestRegistry::GetInstance()->Lookup(requestId).second;
    if (!reply)
        return;
    IResponseEventListener* owner = reply->GetOwner();
    // Contains only compares pointers, so an owner that has unregistered is not called through a
    // stale pointer; its reply goes to all listeners instead.
    if (owner && Contains(owner)) {
        owner->OnResponse(reply->GetKind(), reply);
        return;
    }
    Notify(&IResponseEventListener::OnResponse, reply->GetKind(), reply);
}

void ResponseEventImpl::NotifyThumbnailDownloaded(int transferId)
{
    NotifyTransfer<ThumbnailDownloadItem>(*this, transferId, &IResponseEventListener::OnThumbnailDownloaded);
}

void ResponseEventImpl::NotifyStoviaDownloaded(int transferId)
{
    NotifyTransfer<StoviaDownloadItem>(*this, transferId, &IResponseEventListener::OnStoviaDownloaded);
}

void ResponseEventImpl::NotifyStoviaUploaded(int transferId)
{
    NotifyTransfer<StoviaUploadItem>(*this, transferId, &IResponseEventListener::OnStoviaUploaded);
}

} // namespace cloud
