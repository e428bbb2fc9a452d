/*
 * Runs cloud requests one after another on a worker thread and hands each finished reply back
 * through a posted message. PostRequest stores the request and reply in the registry and queues
 * only their id; the worker looks the pair up, dispatches it by service, marks it completed and
 * posts the id. DeliverResponse then passes the id to the response hub and drops the pair. Start
 * has to run before queued requests are served, and Stop discards those still waiting. Send skips
 * queue and registry and works on the caller's thread.
 */
#include "api/framework/Communicator.h"

#include "api/album/AlbumApi.h"
#include "api/framework/NetworkStateMonitor.h"
#include "api/framework/RequestRegistry.h"
#include "api/framework/ResponseEventImpl.h"
#include "api/stovia/StoviaApi.h"

#include "winutf.h"

#include <Poco/Exception.h>
#include <Poco/Net/NameValueCollection.h>

namespace cloud {

namespace {

// PostRequest treats 0 as a failed registration and never queues it, so a real request cannot be
// mistaken for the stop signal.
constexpr int kStopId = 0;
constexpr int32_t kNetworkErrorCode = -3;

std::mutex g_instanceLock;
Communicator* g_instance { nullptr };

// Held for the whole of one queued request, from look-up to completion.
std::mutex& DispatchLock()
{
    static std::mutex lock;
    return lock;
}

bool HasControlCharacter(const std::u16string& text)
{
    for (char16_t c : text) {
        if (c < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

} // namespace

void SendDispatcher::run()
{
    for (;;) {
        Poco::AutoPtr<Poco::Notification> notification(m_queue.waitDequeueNotification());
        // The queue returns null when its waiting threads are woken without a notification, which
        // also ends the worker.
        if (!notification)
            return;
        auto* send = dynamic_cast<SendNotification*>(notification.get());
        if (!send)
            continue;
        if (send->GetId() == kStopId)
            return;
        std::lock_guard lock(DispatchLock());
        const RequestRegistry::Pair pair = RequestRegistry::GetInstance()->Lookup(send->GetId());
        if (pair.first || pair.second)
            m_owner.Dispatch(pair.first, pair.second);
        // Completion follows even when the look-up found no pair or Dispatch refused for lack of
        // network, so a posted id does not end silently here.
        m_owner.CompleteRequest(send->GetId());
    }
}

Communicator* Communicator::GetInstance()
{
    std::lock_guard lock(g_instanceLock);
    if (!g_instance)
        g_instance = new Communicator();
    return g_instance;
}

// Unlike GetInstance this never creates the object: the result is null before first use and after
// Release.
Communicator* Communicator::Existing()
{
    std::lock_guard lock(g_instanceLock);
    return g_instance;
}

void Communicator::Release()
{
    std::lock_guard lock(g_instanceLock);
    try {
        delete g_instance;
    } catch (...) {
    }
    g_instance = nullptr;
}

Communicator::Communicator()
    : m_albumApi(std::make_shared<AlbumApi>())
    , m_stoviaApi(std::make_shared<StoviaApi>())
{
}

Communicator::~Communicator()
{
    // A worker still running would use the members below; stop it the ordinary way.
    if (m_worker.isRunning())
        Stop();
}

bool Communicator::Start(IResponseEvent* responseEvent)
{
    if (!responseEvent)
        return false;
    m_responseEvent = responseEvent;
    NetworkStateMonitor::Instance().SetListener(this);
    if (!m_notifier.EnsureWindow())
        return false;
    // The registry is set up before the worker starts, since the worker looks up ids in it. A
    // second Start keeps a running worker and only replaces the receiver.
    RequestRegistry::GetInstance()->Init();
    if (!m_worker.isRunning())
        m_worker.start(m_dispatcher);
    return true;
}

void Communicator::Stop()
{
    NetworkStateMonitor::Instance().Reset();
    try {
        // Clearing first makes the stop signal next in line: with id 4 running and 5 and 6
        // waiting, 4 finishes and the others are never dispatched. The registry may be emptied
        // only after the join, because the running request still uses its pair.
        m_queue.clear();
        m_queue.enqueueNotification(new SendNotification(kStopId));
        if (m_worker.isRunning())
            m_worker.join();
    } catch (const Poco::Exception&) {
    }
    RequestRegistry::GetInstance()->Clear();
    RequestRegistry::Destroy();
}

// Both services see the same request, Stovia first, and any nonzero code from it ends the call.
// After the album service only -1 counts as failure, so a code of 5 there still returns true.
bool Communicator::Send(DataObject* request, DataObject* reply)
{
    if (!request || !reply)
        return false;
    const int kind = request->GetKind();
    m_stoviaApi->OnRequest(kind, request, reply);
    if (reply->GetResult().code != 0)
        return false;
    m_albumApi->OnRequest(kind, request, reply);
    return reply->GetResult().code != -1;
}

// Takes ownership of both objects and passes it to the registry. The result is the id that later
// arrives in DeliverResponse, or 0 when nothing was registered.
int Communicator::PostRequest(std::unique_ptr<DataObject> request, std::unique_ptr<DataObject> reply)
{
    if (!request || !reply)
        return 0;
    const int id = RequestRegistry::GetInstance()->Register(std::move(request), std::move(reply));
    if (id == 0)
        return 0;
    try {
        m_queue.enqueueNotification(new SendNotification(id));
    } catch (const Poco::Exception&) {
    }
    return id;
}

void Communicator::Dispatch(DataObject* request, DataObject* reply)
{
    if (!request || !reply)
        return;
    if (!NetworkStateMonitor::Instance().IsAvailable(false)) {
        reply->SetResult({ kNetworkErrorCode, -1, u"Network Error" });
        return;
    }
    switch (request->GetService()) {
    case ServiceId::PhotoAlbum: m_albumApi->OnRequest(request->GetKind(), request, reply); break;
    case ServiceId::Stovia: m_stoviaApi->OnRequest(request->GetKind(), request, reply); break;
    default: break;
    }
}

void Communicator::CompleteRequest(int id)
{
    // Marking comes before posting because DeliverResponse ignores an id that is not completed,
    // and the message may be handled at once. If posting fails no message will come to release the
    // pair, so it is removed here.
    RequestRegistry::GetInstance()->MarkCompleted(id);
    if (!m_notifier.PostRequestDispatched(id))
        RequestRegistry::GetInstance()->Remove(id);
}

void Communicator::DeliverResponse(int id)
{
    // Ids start at 1 again after a Stop: a message posted before it may name a pair whose
    // request has not run yet. That pair waits for its own message.
    if (!RequestRegistry::GetInstance()->IsCompleted(id))
        return;
    if (auto* hub = dynamic_cast<ResponseEventImpl*>(m_responseEvent))
        hub->DispatchResponse(id);
    // Removal waits until the hub returns, so the pair can still be looked up by id during
    // DispatchResponse, but not afterwards.
    RequestRegistry::GetInstance()->Remove(id);
}

void Communicator::SetUserId(const std::u16string& userId)
{
    std::lock_guard lock(m_lock);
    m_userId = userId;
}

std::u16string Communicator::GetUserId() const
{
    std::lock_guard lock(m_lock);
    return m_userId;
}

// Stovia gets the text unchanged, the album service gets parsed pairs. From "a=1; b=x=y" come a
// with "1" and b with "x=y": only the first "=" splits, and spaces are dropped from names but kept
// in values.
void Communicator::SetCookie(const std::u16string& cookieText)
{
    m_stoviaApi->SetCookieText(cookieText);
    Poco::Net::NameValueCollection cookies;
    size_t at = 0;
    while (at < cookieText.size()) {
        size_t end = cookieText.find(u';', at);
        if (end == std::u16string::npos)
            end = cookieText.size();
        const std::u16string piece = cookieText.substr(at, end - at);
        const size_t equals = piece.find(u'=');
        // Pieces without "=" (and empty ones) are not cookies.
        if (equals != std::u16string::npos) {
            std::u16string name;
            for (char16_t c : piece.substr(0, equals)) {
                if (c != u' ')
                    name += c;
            }
            const std::u16string value = piece.substr(equals + 1);
            // The pairs go out in a request head: a line break or other control character
            // would end the field and start one of its own.
            if (!name.empty() && !HasControlCharacter(name) && !HasControlCharacter(value))
                cookies.add(win32::ToUtf8(name), win32::ToUtf8(value));
        }
        at = end + 1;
    }
    m_albumApi->SetCookies(cookies);
}

std::u16string Communicator::GetStoviaCookie() const
{
    return m_stoviaApi->GetCookieText();
}

void Communicator::AddCookies(Poco::Net::NameValueCollection& cookies) const
{
    m_albumApi->AddCookies(cookies);
}

std::string Communicator::GetThumbDomain() const
{
    return m_albumApi->GetThumbDomain();
}

void Communicator::SetSetidc(const std::string& setidc)
{
    std::lock_guard lock(m_lock);
    m_setidc = setidc;
}

std::string Communicator::GetSetidc() const
{
    std::lock_guard lock(m_lock);
    return m_setidc;
}

} // namespace cloud
