#pragma once

// Routes every request of the cloud services to its handler: synchronously on the caller's
// thread (Send), or queued to the communicator's one worker thread (PostRequest), whose reply
// reaches the user-interface thread through the notifier window and goes to the listeners.

#include "api/framework/DataObject.h"
#include "api/framework/ResponseNotifier.h"

#include <Poco/Notification.h>
#include <Poco/NotificationQueue.h>
#include <Poco/Runnable.h>
#include <Poco/Thread.h>

#include <memory>
#include <mutex>
#include <string>

namespace Poco::Net {
class NameValueCollection;
}

namespace cloud {

class AlbumApi;
class StoviaApi;

// One id through a queue; id 0 stops the worker that takes it.
class SendNotification : public Poco::Notification {
public:
    explicit SendNotification(int id)
        : m_id(id)
    {
    }
    int GetId() const { return m_id; }

private:
    int m_id;
};

class Communicator;

class SendDispatcher : public Poco::Runnable {
public:
    SendDispatcher(Poco::NotificationQueue& queue, Communicator& owner)
        : m_queue(queue)
        , m_owner(owner)
    {
    }
    void run() override;

private:
    Poco::NotificationQueue& m_queue;
    Communicator& m_owner;
};

class Communicator : public INetworkEventListener {
public:
    static Communicator* GetInstance();
    // The instance when one exists; never makes one (for late window messages).
    static Communicator* Existing();
    static void Release();

    bool Start(IResponseEvent* responseEvent);
    void Stop();

    bool Send(DataObject* request, DataObject* reply);
    // A pair with a null member is refused (0), since the reply carries the outcome.
    int PostRequest(std::unique_ptr<DataObject> request, std::unique_ptr<DataObject> reply);

    void SetUserId(const std::u16string& userId);
    std::u16string GetUserId() const;
    void SetCookie(const std::u16string& cookieText);
    std::u16string GetStoviaCookie() const;
    void AddCookies(Poco::Net::NameValueCollection& cookies) const;
    std::string GetThumbDomain() const;
    void SetSetidc(const std::string& setidc);
    std::string GetSetidc() const;
    ResponseNotifier& GetNotifier() { return m_notifier; }

    void OnNetworkStateChanged(bool) override { }

    // Worker side and user-interface side of a queued request.
    void Dispatch(DataObject* request, DataObject* reply);
    void CompleteRequest(int id);
    void DeliverResponse(int id);

    AlbumApi& Album() { return *m_albumApi; }
    StoviaApi& Stovia() { return *m_stoviaApi; }

private:
    Communicator();
    ~Communicator() override;

    Poco::NotificationQueue m_queue;
    SendDispatcher m_dispatcher { m_queue, *this };
    ResponseNotifier m_notifier;
    Poco::Thread m_worker;
    std::shared_ptr<AlbumApi> m_albumApi;
    std::shared_ptr<StoviaApi> m_stoviaApi;
    IResponseEvent* m_responseEvent { nullptr };
    mutable std::mutex m_lock; // user id and setidc: set on the UI thread, read by workers
    std::u16string m_userId;
    std::string m_setidc;
};

} // namespace cloud
