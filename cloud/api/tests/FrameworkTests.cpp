/*
 * Checks the messaging layer under the cloud API: the observer list, the two registries that own
 * pending records, the Communicator with its queued and direct requests, the network monitor and
 * the window-based notifier. Queued work follows one path: a request and reply pair is registered
 * under an id, the request runs, a posted message names that id, and pumping messages on the test
 * thread hands the reply to listeners. Much of this state lives in singletons or statics, so tests
 * reset it before or after use and can then expect ids to start at 1. The Communicator fixture
 * runs against a fake album server, which also shows whether a request went out.
 */
#include "CloudFixture.h"
#include "FakeAlbumServer.h"

#include "api/album/AlbumApi.h"
#include "api/facade/CPhotoAlbumApi.h"
#include "api/framework/Communicator.h"
#include "api/framework/NetworkStateMonitor.h"
#include "api/framework/Observed.h"
#include "api/framework/RequestRegistry.h"
#include "api/framework/ResponseEventImpl.h"
#include "api/framework/ResponseNotifier.h"
#include "api/framework/TransferRegistry.h"
#include "api/records/Requests.h"
#include "api/records/Responses.h"
#include "api/transfer/IFileTransferSendListener.h"
#include "api/transfer/TransferItems.h"

#include <gtest/gtest.h>

#include <Poco/Net/NameValueCollection.h>

#include <vector>

using namespace cloud;

using namespace glimmora::test;

namespace {

class ITick {
public:
    virtual ~ITick() = default;
    virtual void Tick(int value) = 0;
};

// Several recorders write to one shared log, so a single comparison shows both who was called and
// in what order. The log is held by reference and must outlive the recorders.
struct Recorder : ITick {
    explicit Recorder(std::vector<std::pair<Recorder*, int>>& log)
        : log(log)
    {
    }
    void Tick(int value) override
    {
        log.emplace_back(this, value);
        // The hook runs after the entry is written, so a recorder that changes the list or a
        // variable from here has already logged its own call.
        if (onTick)
            onTick();
    }
    std::vector<std::pair<Recorder*, int>>& log;
    std::function<void()> onTick;
};

TEST(Observed, NotifiesInOrderOncePerEntry)
{
    std::vector<std::pair<Recorder*, int>> log;
    Recorder a(log), b(log);
    Observed<ITick> hub;
    // Notifying an empty list is allowed and calls nobody.
    hub.Notify(&ITick::Tick, 1);
    EXPECT_TRUE(log.empty());
    hub.Add(&a);
    hub.Add(&b);
    hub.Add(&a);
    hub.Notify(&ITick::Tick, 2);
    // Adding the same listener twice makes two entries, and each is called at its own place: a, b,
    // a.
    EXPECT_EQ(log, (std::vector<std::pair<Recorder*, int>> { { &a, 2 }, { &b, 2 }, { &a, 2 } }));
    // One Remove takes out both entries of a, which is why the last round reaches b alone.
    // Removing it again is harmless.
    hub.Remove(&a);
    EXPECT_FALSE(hub.Contains(&a));
    hub.Remove(&a);
    log.clear();
    hub.Notify(&ITick::Tick, 3);
    EXPECT_EQ(log, (std::vector<std::pair<Recorder*, int>> { { &b, 3 } }));
}

TEST(Observed, ListenersMayChangeTheListWhileNotified)
{
    std::vector<std::pair<Recorder*, int>> log;
    Recorder a(log), b(log), c(log);
    Observed<ITick> hub;
    hub.Add(&a);
    hub.Add(&b);
    // a removes b and adds c: b is not called after its removal, c only from the next round.
    a.onTick = [&] {
        hub.Remove(&b);
        hub.Add(&c);
        a.onTick = nullptr;
    };
    hub.Notify(&ITick::Tick, 1);
    EXPECT_EQ(log, (std::vector<std::pair<Recorder*, int>> { { &a, 1 } }));
    log.clear();
    // The list is now a, c. The hook cleared itself in the first round, so nothing changes the
    // list during this one.
    hub.Notify(&ITick::Tick, 2);
    EXPECT_EQ(log, (std::vector<std::pair<Recorder*, int>> { { &a, 2 }, { &c, 2 } }));
}

TEST(Observed, EveryListenerIsToldTheSameValues)
{
    std::vector<std::pair<Recorder*, int>> log;
    Recorder a(log), b(log);
    Observed<ITick> hub;
    hub.Add(&a);
    hub.Add(&b);
    int value = 5;
    // The variable passed to Notify changes while a is being told. The value must be fixed before
    // the first call: b still gets 5, and 6 is never seen.
    a.onTick = [&] { value = 6; };
    hub.Notify(&ITick::Tick, value);
    EXPECT_EQ(log, (std::vector<std::pair<Recorder*, int>> { { &a, 5 }, { &b, 5 } }));
}

// The destructor counts into a variable outside the record, so a test can see the deletion after
// the record is gone. That counter must outlive every record that refers to it.
struct CountedRecord : PhotoAlbumDataObject {
    explicit CountedRecord(int& deleted)
        : deleted(deleted)
    {
    }
    ~CountedRecord() override { ++deleted; }
    int& deleted;
};

TEST(Registries, RequestIdsGrowAndRemovalDeletes)
{
    // Starts from a fresh registry, since ids handed out by an earlier test would spoil the exact
    // numbers expected below.
    RequestRegistry::Destroy();
    RequestRegistry& registry = *RequestRegistry::GetInstance();
    int deleted = 0;
    // 0 means refused. A refusal uses up no id, so the next registration still gets 1.
    EXPECT_EQ(registry.Register(nullptr, nullptr), 0);
    const int first = registry.Register(std::make_unique<CountedRecord>(deleted), nullptr);
    EXPECT_EQ(first, 1);
    const int second = registry.Register(std::make_unique<CountedRecord>(deleted), std::make_unique<CountedRecord>(deleted));
    EXPECT_EQ(second, 2);
    // An unknown id gives a pair of nulls, and removing it does nothing.
    EXPECT_EQ(registry.Lookup(99), (RequestRegistry::Pair { nullptr, nullptr }));
    registry.Remove(99);
    registry.Remove(first);
    // The first pair held a request only, so its removal deletes one record. Clear then deletes
    // both records of the second pair: 1 + 2 = 3.
    EXPECT_EQ(deleted, 1);
    registry.Clear();
    EXPECT_EQ(deleted, 3);
    RequestRegistry::Destroy();
    // The instance is fetched anew because the reference above is dead after Destroy. The new
    // registry counts from 1 again.
    EXPECT_EQ(RequestRegistry::GetInstance()->Register(std::make_unique<CountedRecord>(deleted), nullptr), 1);
    RequestRegistry::GetInstance()->Clear();
    RequestRegistry::Destroy();
}

TEST(Registries, TransferItemsNeedBothPaths)
{
    TransferRegistry::Destroy();
    TransferRegistry& registry = *TransferRegistry::GetInstance();
    EXPECT_EQ(registry.Register(nullptr), 0);
    // Each of these items lacks one of the two paths and is refused with 0. Neither uses up an id,
    // so the complete item further down gets 1.
    auto noLocal = std::make_unique<ThumbnailDownloadItem>();
    noLocal->cloudPath = u"/a";
    EXPECT_EQ(registry.Register(std::move(noLocal)), 0);
    auto noCloud = std::make_unique<ThumbnailDownloadItem>();
    noCloud->localPath = u"/tmp/a";
    EXPECT_EQ(registry.Register(std::move(noCloud)), 0);
    auto item = std::make_unique<ThumbnailDownloadItem>();
    item->cloudPath = u"/a";
    item->localPath = u"/tmp/a";
    // The address is kept before the move, because the registry takes ownership and Lookup must
    // return this same object.
    const FileDownloadItem* held = item.get();
    EXPECT_EQ(registry.Register(std::move(item)), 1);
    EXPECT_EQ(registry.Lookup(1), held);
    EXPECT_EQ(registry.Lookup(2), nullptr);
    registry.Remove(1);
    EXPECT_EQ(registry.Lookup(1), nullptr);
    TransferRegistry::Destroy();
}

// Keeps the kind and result of each reply by value, so they can be checked after the reply itself
// has been deleted. Returning true does not stop the hub from telling the next listener.
struct Listener : IResponseEventListener {
    bool OnResponse(int kind, DataObject* reply) override
    {
        kinds.push_back(kind);
        results.push_back(reply->GetResult());
        return true;
    }
    std::vector<int> kinds;
    std::vector<RequestResult> results;
};

class CommunicatorTest : public CloudTest {
protected:
    void SetUp() override
    {
        CloudTest::SetUp();
        // The server address and its answers are in place before Start, so no request can go out
        // ahead of them.
        SetAlbumBase(m_server.Base());
        m_server.AnswerAllKinds();
        m_hub.AddListener(&m_first);
        m_hub.AddListener(&m_second);
        ASSERT_TRUE(Communicator::GetInstance()->Start(&m_hub));
    }

    void TearDown() override
    {
        // Existing, unlike GetInstance, does not create a Communicator just to stop it. Stopping
        // comes before Release and before the fixture's members die, because the Communicator was
        // given the address of the hub, and the hub those of the listeners.
        if (Communicator* communicator = Communicator::Existing())
            communicator->Stop();
        Communicator::Release();
        // Cookies are set through a static call and would otherwise carry over into the next test.
        AlbumApi::SetCookies({});
        CloudTest::TearDown();
    }

    FakeAlbumServer m_server;
    ResponseEventImpl m_hub;
    Listener m_first;
    Listener m_second;
};

TEST_F(CommunicatorTest, QueuedReplyReachesEveryListenerOnThisThread)
{
    auto request = std::make_unique<RequestPathExist>();
    request->path = u"/a/b";
    const int id = Communicator::GetInstance()->PostRequest(std::move(request), std::make_unique<ResponsePathExist>());
    EXPECT_EQ(id, 1);
    // Replies arrive through messages handled on this thread, so nothing is delivered until the
    // test pumps them.
    ASSERT_TRUE(PumpUntil([&] { return m_first.kinds.size() == 1 && m_second.kinds.size() == 1; }));
    EXPECT_EQ(m_first.kinds[0], RequestKind::PathExist);
    EXPECT_EQ(m_first.results[0].code, 0);
    // Delivery takes the pair out of the registry, so the id no longer finds a reply.
    EXPECT_EQ(RequestRegistry::GetInstance()->Lookup(id).second, nullptr);
}

// The facade's one queued request: the folder list leaves at once with the folder's path, and
// its reply comes back to the facade (its owner) on this thread, not to the other listeners.
TEST_F(CommunicatorTest, TheFacadesQueuedFolderListComesBackToTheFacade)
{
    CPhotoAlbumApi* api = CPhotoAlbumApi::GetInstance();
    m_hub.AddListener(api);
    const int id = api->PostListRequest(u"/여행");
    EXPECT_EQ(id, 1);
    // The facade keeps no log to wait on, so the test waits for the pair to leave the registry,
    // which happens once its reply is handled.
    ASSERT_TRUE(PumpUntil([&] { return RequestRegistry::GetInstance()->Lookup(id).second == nullptr; }));
    ASSERT_EQ(m_server.Requests().size(), 1u);
    EXPECT_EQ(m_server.Requests()[0].target, "/api/stoviaFolder/getList");
    // The path is sent with a slash added at its end and as percent-encoded UTF-8: 여 is EC 97 AC,
    // 행 is ED 96 89 and each slash is 2F. The fields stand in alphabetical order.
    EXPECT_EQ(m_server.Requests()[0].body,
        "displayCount=10000&folderPath=%2F%EC%97%AC%ED%96%89%2F&order=D&sort=N&startIndex=0");
    EXPECT_TRUE(m_first.kinds.empty());
    EXPECT_TRUE(m_second.kinds.empty());
    // The facade leaves the hub before it is destroyed, or the hub would keep a pointer to a dead
    // listener.
    m_hub.RemoveListener(api);

    // The facade takes the replies of the data configuration and the folder list only.
    ResponseStoviaList list;
    // The same reply object goes in all three times, so the kind alone decides the answer.
    EXPECT_TRUE(api->OnResponse(RequestKind::StoviaList, &list));
    EXPECT_TRUE(api->OnResponse(RequestKind::DataConfigInfo, &list));
    EXPECT_FALSE(api->OnResponse(RequestKind::PathExist, &list));
    CPhotoAlbumApi::DestroyInstance();
}

TEST_F(CommunicatorTest, QueuedReplyOfARegisteredOwnerGoesToTheOwnerOnly)
{
    auto reply = std::make_unique<ResponseEventPossible>();
    // The owner is also a registered listener. It is set before the post, since the reply is moved
    // away there.
    reply->SetOwner(&m_second);
    Communicator::GetInstance()->PostRequest(std::make_unique<RequestEventPossible>(), std::move(reply));
    ASSERT_TRUE(PumpUntil([&] { return !m_second.kinds.empty(); }));
    EXPECT_TRUE(m_first.kinds.empty());
}

TEST_F(CommunicatorTest, WithoutNetworkTheQueuedReplyCarriesTheNetworkError)
{
    NetworkStateMonitor::Instance().SetProbeForTests([] { return false; });
    // Passing true forces a look through the new probe. Without it the stored state could still
    // say the network is up when the request is posted.
    NetworkStateMonitor::Instance().IsAvailable(true);
    Communicator::GetInstance()->PostRequest(std::make_unique<RequestEventPossible>(), std::make_unique<ResponseEventPossible>());
    ASSERT_TRUE(PumpUntil([&] { return !m_first.kinds.empty(); }));
    EXPECT_EQ(m_first.results[0].code, -3);
    EXPECT_EQ(m_first.results[0].detail, -1);
    EXPECT_EQ(m_first.results[0].message, u"Network Error");
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(CommunicatorTest, PostRefusesMissingRecordsAndStopRestartsTheIds)
{
    EXPECT_EQ(Communicator::GetInstance()->PostRequest(nullptr, nullptr), 0);
    EXPECT_EQ(Communicator::GetInstance()->PostRequest(std::make_unique<RequestEventPossible>(), nullptr), 0);

    const int id = Communicator::GetInstance()->PostRequest(std::make_unique<RequestEventPossible>(), std::make_unique<ResponseEventPossible>());
    EXPECT_EQ(id, 1);
    // Stop waits for the running request; a message handled afterwards finds nothing.
    Communicator::GetInstance()->Stop();
    // The finished request may have left its message in the queue. Handling it now must find no
    // pair and tell nobody.
    PumpOnce();
    EXPECT_TRUE(m_first.kinds.empty());
    ASSERT_TRUE(Communicator::GetInstance()->Start(&m_hub));
    EXPECT_EQ(Communicator::GetInstance()->PostRequest(std::make_unique<RequestEventPossible>(), std::make_unique<ResponseEventPossible>()), 1);
    ASSERT_TRUE(PumpUntil([&] { return !m_first.kinds.empty(); }));
}

// Ids start at 1 again after a Stop, so a message posted before it can name a pair of the new
// run whose request has not gone out yet: that pair is neither delivered nor dropped by it.
TEST_F(CommunicatorTest, ALeftOverMessageDoesNotDeliverAPairWhoseRequestHasNotRun)
{
    Communicator* communicator = Communicator::GetInstance();
    communicator->Stop();
    ASSERT_TRUE(communicator->Start(&m_hub));
    ASSERT_TRUE(communicator->GetNotifier().PostRequestDispatched(1));
    // Registered as PostRequest does, but never queued: the worker has not run it.
    ASSERT_EQ(RequestRegistry::GetInstance()->Register(
                  std::make_unique<RequestPathExist>(), std::make_unique<ResponsePathExist>()),
        1);
    PumpOnce();
    EXPECT_TRUE(m_first.kinds.empty());
    EXPECT_NE(RequestRegistry::GetInstance()->Lookup(1).second, nullptr);

    // Its own message, once the worker is done with it, delivers it.
    communicator->CompleteRequest(1);
    ASSERT_TRUE(PumpUntil([&] { return m_first.kinds.size() == 1; }));
    EXPECT_EQ(m_first.kinds[0], RequestKind::PathExist);
    EXPECT_EQ(RequestRegistry::GetInstance()->Lookup(1).second, nullptr);
}

TEST_F(CommunicatorTest, SendStopsAtAFailedCloudRequest)
{
    // No drive client is installed: the cloud request fails and the album side is not asked.
    SVListRequest list;
    SVListResponse listReply;
    EXPECT_FALSE(Communicator::GetInstance()->Send(&list, &listReply));
    EXPECT_EQ(listReply.GetResult().code, -1);

    ResponsePathExist stale;
    // A reply that already holds a failure makes Send return false, and the server sees no request
    // for it.
    stale.SetResult({ -1, 0, {} });
    RequestPathExist path;
    EXPECT_FALSE(Communicator::GetInstance()->Send(&path, &stale));
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(CommunicatorTest, CookieTextIsSplitIntoPairs)
{
    struct Case {
        const char16_t* text;
        std::vector<std::pair<std::string, std::string>> pairs;
    };
    // Pairs are split at semicolons and at the first equals sign, so "x=y" stays whole as a value.
    // Spaces are dropped from names but kept inside values, a part without an equals sign is
    // skipped, and an empty value is kept. A control character drops its whole pair: in the fifth
    // case the first value runs up to the semicolon and contains a line break, and the third name
    // contains a tab, so only b=2 is left.
    const Case cases[] = {
        { u"a=1; b=2", { { "a", "1" }, { "b", "2" } } },
        { u"n a m e=x=y;z=", { { "name", "x=y" }, { "z", "" } } },
        { u"flag; k=v;", { { "k", "v" } } },
        { u"닉=김", { { "닉", "김" } } },
        { u"a=1\r\nEvil: x; b=2; c\t=3", { { "b", "2" } } },
        // The bounds of "control": a space and a tilde are kept, 0x1F and DEL are not.
        { u"s=a b; u=\x1f; d=x\x7f; t=~", { { "s", "a b" }, { "t", "~" } } },
        { u"\x7fk=1; k~=2", { { "k~", "2" } } },
    };
    for (const Case& c : cases) {
        Communicator::GetInstance()->SetCookie(c.text);
        Poco::Net::NameValueCollection cookies;
        Communicator::GetInstance()->AddCookies(cookies);
        std::vector<std::pair<std::string, std::string>> got(cookies.begin(), cookies.end());
        EXPECT_EQ(got, c.pairs);
        // The text is returned exactly as it was set, even where some of its parts gave no pair.
        EXPECT_EQ(Communicator::GetInstance()->GetStoviaCookie(), c.text);
    }
}

struct NetworkListener : INetworkEventListener {
    void OnNetworkStateChanged(bool available) override { heard.push_back(available); }
    std::vector<bool> heard;
};

TEST(NetworkStateMonitorTest, ALookAgainTellsTheListenerOfAChangeOnly)
{
    NetworkStateMonitor& monitor = NetworkStateMonitor::Instance();
    bool up = true;
    int probes = 0;
    monitor.SetProbeForTests([&] {
        ++probes;
        return up;
    });
    // Forgets any state left by earlier tests, so that SetListener has to take the first look
    // through the probe above.
    monitor.Reset();
    NetworkListener listener;
    // The listener is stored after the first look: it does not hear of that one.
    EXPECT_TRUE(monitor.SetListener(&listener));
    EXPECT_EQ(probes, 1);
    EXPECT_TRUE(monitor.IsAvailable(false));
    EXPECT_TRUE(listener.heard.empty());

    up = false;
    EXPECT_TRUE(monitor.IsAvailable(false)) << "the stored state, no look";
    EXPECT_EQ(probes, 1);
    // The first forced look finds the change from up to down and reports it. The second finds the
    // same state and stays silent.
    EXPECT_FALSE(monitor.IsAvailable(true));
    EXPECT_FALSE(monitor.IsAvailable(true));
    EXPECT_EQ(listener.heard, std::vector<bool> { false }) << "told once, of the change";
    up = true;
    EXPECT_TRUE(monitor.IsAvailable(true));
    EXPECT_EQ(listener.heard, (std::vector<bool> { false, true }));

    // Reset forgets both the state and the listener.
    monitor.Reset();
    // With no stored state and no look, the answer is false even though the probe would say true.
    // The forced look then finds true, but the forgotten listener still has its two entries.
    EXPECT_FALSE(monitor.IsAvailable(false));
    EXPECT_TRUE(monitor.IsAvailable(true));
    EXPECT_EQ(listener.heard.size(), 2u);
    monitor.Reset();
    // The probe refers to local variables of this test, so it must not stay installed after they
    // are gone.
    monitor.SetProbeForTests({});
}

TEST(CommunicatorStartTest, NoEventNoStart)
{
    EXPECT_FALSE(Communicator::GetInstance()->Start(nullptr));
    Communicator::Release();
    EXPECT_EQ(Communicator::Existing(), nullptr);
}

// Reuses the progress record to store what it was told. The listener field is null because the
// callback does not receive it.
struct ProgressSeen : IFileTransferSendListener {
    void OnTransferProgress(int32_t state, std::u16string path, int64_t total, int64_t transferred) override
    {
        seen.push_back(TransferProgress { nullptr, state, std::move(path), total, transferred });
    }
    std::vector<TransferProgress> seen;
};

// The record is owned by the message once posted, and by nobody after a failed post (the
// sanitizer build reports it if it outlives either).
using ProgressNoticeTest = CloudTest;

TEST_F(ProgressNoticeTest, ARecordTravelsWithItsMessage)
{
    ProgressSeen listener;
    // The window is shared by all notifiers through static functions, so one left by an earlier
    // test has to go before a failed post can be shown.
    ResponseNotifier::DestroyWindow();
    ResponseNotifier notifier;
    EXPECT_FALSE(notifier.PostDownloadProgress(
        std::make_unique<TransferProgress>(TransferProgress { &listener, 0, u"/가", 10, 4 })));
    EXPECT_FALSE(notifier.PostUploadProgress(
        std::make_unique<TransferProgress>(TransferProgress { &listener, 0, u"/나", 7, 1 })));

    ASSERT_TRUE(notifier.EnsureWindow());
    ASSERT_TRUE(notifier.PostDownloadProgress(
        std::make_unique<TransferProgress>(TransferProgress { &listener, 0, u"/가", 10, 4 })));
    ASSERT_TRUE(notifier.PostUploadProgress(
        std::make_unique<TransferProgress>(TransferProgress { &listener, 2, u"/나", 7, 7 })));
    // Each message finds its listener through the pointer in its record, so the listener must live
    // until both are handled. They arrive in the order posted, download first.
    ASSERT_TRUE(PumpUntil([&] { return listener.seen.size() == 2; }));
    EXPECT_EQ(listener.seen[0].state, 0);
    EXPECT_EQ(listener.seen[0].path, u"/가");
    EXPECT_EQ(listener.seen[0].total, 10);
    EXPECT_EQ(listener.seen[0].transferred, 4);
    EXPECT_EQ(listener.seen[1].state, 2);
    EXPECT_EQ(listener.seen[1].path, u"/나");
    EXPECT_EQ(listener.seen[1].transferred, 7);
    ResponseNotifier::DestroyWindow();
}

TEST(ResponseNotifierTest, PostingBeforeTheWindowExistsFails)
{
    ResponseNotifier::DestroyWindow();
    ResponseNotifier notifier;
    EXPECT_FALSE(notifier.PostRequestDispatched(1));
    // A failed post does not create the window as a side effect; only EnsureWindow does that here.
    EXPECT_FALSE(notifier.HasWindow());
    ASSERT_TRUE(notifier.EnsureWindow());
    EXPECT_TRUE(notifier.PostUploadDone(0));
    ResponseNotifier::DestroyWindow();
}

} // namespace
