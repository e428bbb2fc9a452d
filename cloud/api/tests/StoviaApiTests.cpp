/*
 * Sends requests through StoviaApi and the CPhotoAlbumApi facade, with a scripted fake drive
 * behind both and a fake album server for the facade's other half. A test sets up FakeDriveState,
 * sends a request, then compares the reply with what the state recorded, such as look-ups, logins
 * and asked paths. Test and drive share that state through the drive factory, so the factory has
 * to be installed before the StoviaApi that uses it is built. The facade works through
 * process-wide singletons, which the tests destroy so that nothing carries over. The result code
 * tests need neither fake.
 */
#include "CloudFixture.h"
#include "FakeAlbumServer.h"
#include "FakeDrive.h"

#include "api/album/AlbumApi.h"
#include "api/facade/CPhotoAlbumApi.h"
#include "api/framework/Communicator.h"
#include "api/records/Requests.h"
#include "api/records/Responses.h"
#include "api/stovia/StoviaApi.h"

#include <gtest/gtest.h>

#include <thread>

using namespace cloud;

using namespace glimmora::test;

namespace {

// Gives each test a StoviaApi over its own scripted drive. A test that needs several independent
// runs replaces m_state and calls SetUp again, which builds a new StoviaApi without a login.
class StoviaApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda holds its own copy of the shared pointer. Assigning a new object to m_state
        // later therefore does not reach the drive until SetUp installs a new factory, while
        // changes inside the current object are seen at once.
        StoviaApi::SetDriveFactory([state = m_state] { return std::make_unique<FakeDrive>(state); });
        m_api = std::make_unique<StoviaApi>();
    }
    void TearDown() override
    {
        // The api goes first, while its factory is still in place. The factory is static and would
        // otherwise stay installed for later tests.
        m_api.reset();
        StoviaApi::SetDriveFactory({});
    }

    // Sends one login and returns a copy of its result. The success flag lives in the reply, which
    // ends with this call, so it is copied out when the caller passes a pointer.
    RequestResult Login(const std::u16string& userId, uint8_t* success = nullptr)
    {
        SVLoginRequest request;
        request.userId = userId;
        request.cookie = u"c=1";
        SVLoginResponse reply;
        m_api->OnRequest(RequestKind::SVLogin, &request, &reply);
        if (success)
            *success = reply.success;
        return reply.GetResult();
    }

    std::shared_ptr<FakeDriveState> m_state { std::make_shared<FakeDriveState>() };
    std::unique_ptr<StoviaApi> m_api;
};

TEST_F(StoviaApiTest, LoginOnceThenTheSameUserNeedsNoTraffic)
{
    uint8_t success = 0;
    EXPECT_EQ(Login(u"kim", &success).code, 0);
    EXPECT_EQ(success, 1);
    EXPECT_EQ(m_api->GetLoginState(), StoviaApi::LoggedIn);
    EXPECT_EQ(Login(u"kim").code, 0);
    // Still one look-up and one login after two calls: the second was answered from the stored
    // login.
    EXPECT_EQ(m_state->lookups, 1);
    EXPECT_EQ(m_state->logins, 1);

    // While one user is logged in another is refused with code -1 and detail 0, and the refusal
    // does not disturb the existing login. The variable still holds 1 from the first call, so the
    // 0 below must come from this reply.
    const RequestResult other = Login(u"lee", &success);
    EXPECT_EQ(other.code, -1);
    EXPECT_EQ(other.detail, 0);
    EXPECT_EQ(success, 0);
    EXPECT_EQ(Login(u"kim").code, 0);
}

TEST_F(StoviaApiTest, LoginFailuresLeaveNoSessionAndCarryTheirDetail)
{
    struct Case {
        const char* name;
        std::function<void(FakeDriveState&)> breakIt;
        int32_t detail;
        int disconnects;
    };
    // Two rules are in the table. The detail is 3 when the drive cannot start, and 1 or 5 when the
    // server gives that reason in a proper answer; a reason that comes with HTTP status 500 is
    // ignored, as is result code 12. A disconnect is expected only where the connection had been
    // made, so the first three rows have 0 and the login failures have 1.
    const Case cases[] = {
        { "drive cannot start", [](FakeDriveState& s) { s.initOk = false; }, 3, 0 },
        { "server look-up fails", [](FakeDriveState& s) { s.lookupCode = -1; }, 0, 0 },
        { "connection fails", [](FakeDriveState& s) { s.connectOk = false; }, 0, 0 },
        { "login refused", [](FakeDriveState& s) { s.loginCall.resultCode = 12; }, 0, 1 },
        // The drive's reasons reach the login manager: the id may not use it, or it is not in use.
        { "id may not use the drive", [](FakeDriveState& s) { s.loginCall.resultCode = 1; }, 1, 1 },
        { "drive not in use", [](FakeDriveState& s) { s.loginCall.resultCode = 5; }, 5, 1 },
        { "reason with an http error", [](FakeDriveState& s) { s.loginCall = { 0, 500, 5, {} }; }, 0, 1 },
        { "login timed out", [](FakeDriveState& s) { s.loginCall.returnValue = DriveCall::kTimedOut; }, 0, 1 },
        { "login http error", [](FakeDriveState& s) { s.loginCall.httpStatus = 401; }, 0, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: new state, then the fault, then SetUp. The drive has to find the
        // fault already in place, and the disconnect counter has to start again for each row.
        m_state = std::make_shared<FakeDriveState>();
        c.breakIt(*m_state);
        SetUp();
        const RequestResult result = Login(u"kim");
        EXPECT_EQ(result.code, -1);
        EXPECT_EQ(result.detail, c.detail);
        EXPECT_EQ(result.message, u"");
        EXPECT_EQ(m_api->GetLoginState(), StoviaApi::NotLoggedIn);
        EXPECT_EQ(m_state->disconnects, c.disconnects);
    }
}

TEST_F(StoviaApiTest, LongUserIdsAreKeptCutToThirtyOneCharacters)
{
    const std::u16string longId(32, u'k');
    EXPECT_EQ(Login(longId).code, 0);
    // The same 32-character id is now refused: the stored name has 31 characters and the new one
    // is compared at full length. Its first 31 characters match and are accepted.
    EXPECT_EQ(Login(longId).code, -1);
    EXPECT_EQ(Login(longId.substr(0, 31)).code, 0);
}

// A wait that ran out closes the drive's connection: the login ends with it, and the next
// login connects again instead of answering "signed in" over the dead connection.
TEST_F(StoviaApiTest, ALostConnectionEndsTheLogin)
{
    ASSERT_EQ(Login(u"kim").code, 0);
    // Returns just the result code, so that the steps below can repeat the same listing under
    // different scripted answers.
    const auto list = [&] {
        SVListRequest request;
        request.folderPath = u"/";
        SVListResponse reply;
        m_api->OnRequest(RequestKind::SVList, &request, &reply);
        return reply.GetResult().code;
    };
    struct Case {
        const char* name;
        DriveCall call;
        int state;
    };
    // Failures over a connection that is still up keep the login.
    const Case cases[] = {
        { "http failure", { 0, 404, 0, {} }, StoviaApi::LoggedIn },
        { "server failure", { 0, 200, 11, {} }, StoviaApi::LoggedIn },
        { "not sent, still connected", { 7, 0, 0, {} }, StoviaApi::LoggedIn },
        { "timed out, connection closed", { DriveCall::kTimedOut, 0, 0, {} }, StoviaApi::NotLoggedIn },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_state->call = c.call;
        EXPECT_EQ(list(), -1);
        EXPECT_EQ(m_api->GetLoginState(), c.state);
    }
    EXPECT_EQ(m_state->logins, 1);

    // The scripted answer stays in force until it is replaced, so the time-out has to be cleared
    // for the listing after the new login to succeed.
    m_state->call = { 0, 200, 0, {} };
    EXPECT_EQ(Login(u"kim").code, 0);
    // The second login starts from the beginning, with a new server look-up as well as a new login
    // call.
    EXPECT_EQ(m_state->lookups, 2);
    EXPECT_EQ(m_state->logins, 2);
    EXPECT_EQ(m_api->GetLoginState(), StoviaApi::LoggedIn);
    EXPECT_EQ(list(), 0);

    // A connection closed while nothing was asked is found by the next login, which connects
    // again; another user is then no longer refused for a login that is gone.
    EXPECT_EQ(Login(u"kim").code, 0);
    EXPECT_EQ(m_state->logins, 2) << "connected: no new login";
    // Nothing is sent between the drop and the login, so the login itself has to notice the closed
    // connection. If it trusted the stored state, "lee" would be refused because of "kim".
    m_state->dropConnection = true;
    EXPECT_EQ(Login(u"lee").code, 0);
    EXPECT_EQ(m_state->lookups, 3);
    EXPECT_EQ(m_state->logins, 3);
}

// Only a request that could not go out looks at the connection: one that was not sent over a
// closed connection ends the login, one the server answered with a failure keeps it.
TEST_F(StoviaApiTest, ARequestThatWasNotSentOverAClosedConnectionEndsTheLogin)
{
    const auto list = [&] {
        SVListRequest request;
        request.folderPath = u"/";
        SVListResponse reply;
        m_api->OnRequest(RequestKind::SVList, &request, &reply);
        return reply.GetResult().code;
    };
    ASSERT_EQ(Login(u"kim").code, 0);
    // Return value 7 is a failed send that is not a time-out. With the connection up it keeps the
    // login, as the test above shows; together with the drop it ends it.
    m_state->call = { 7, 0, 0, {} };
    m_state->dropConnection = true;
    EXPECT_EQ(list(), -1);
    EXPECT_EQ(m_api->GetLoginState(), StoviaApi::NotLoggedIn);

    m_state->call = { 0, 200, 0, {} };
    ASSERT_EQ(Login(u"kim").code, 0);
    EXPECT_EQ(m_state->logins, 2);
    // The connection is dropped here too, but the 404 proves that the server answered, so the
    // connection is not looked at and the state stays LoggedIn. The next login or failed send
    // would find out.
    m_state->call = { 0, 404, 0, {} };
    m_state->dropConnection = true;
    EXPECT_EQ(list(), -1);
    EXPECT_EQ(m_api->GetLoginState(), StoviaApi::LoggedIn);
}

// Holds the first login inside the drive while a second thread asks for one, then lets it go. The
// second must take over the outcome of the first when that succeeds, instead of logging in beside
// it.
TEST_F(StoviaApiTest, ASecondLoginWaitsForTheFirst)
{
    struct Case {
        const char* name;
        bool firstSucceeds;
        const char16_t* secondUser;
        int32_t secondCode;
        int32_t secondDetail;
    };
    const Case cases[] = {
        { "same user after success", true, u"kim", 0, 0 },
        { "other user after success", true, u"lee", -1, 0 },
        { "first one failed", false, u"kim", -1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_state = std::make_shared<FakeDriveState>();
        m_state->holdLogin = true;
        if (!c.firstSucceeds)
            m_state->loginCall.resultCode = 12; // refused without a reason: the detail stays 0
        SetUp();
        RequestResult first;
        std::thread firstLogin([&] { first = Login(u"kim"); });
        // Returns once the first thread is inside the drive's login. Starting the second thread
        // earlier could let it become the first, and the expected codes would be swapped.
        m_state->WaitUntilLoginEntered();
        RequestResult second;
        std::thread secondLogin([&] { second = Login(c.secondUser); });
        // The second thread may not have reached the api yet when the first is released. The
        // expected results hold either way: it waits for the outcome, or it finds the finished
        // login.
        m_state->Release();
        // Both joins come before the checks, because the threads write to the local results and to
        // the shared state.
        firstLogin.join();
        secondLogin.join();
        EXPECT_EQ(first.code, c.firstSucceeds ? 0 : -1);
        EXPECT_EQ(second.code, c.secondCode);
        EXPECT_EQ(second.detail, c.secondDetail);
        // After a failed first login the second may have started its own, if it came late.
        if (c.firstSucceeds) {
            EXPECT_EQ(m_state->logins, 1);
        }
    }
}

// A failed request has code -1 whatever went wrong. Only a failure the server itself reports fills
// the detail, so 42 comes through with its message, while time-outs, unsent requests and HTTP
// errors leave 0. Callers cannot tell those three apart from the reply. No login is made first,
// and the request still reaches the drive.
TEST_F(StoviaApiTest, RequestsClassifyTheDriveAnswer)
{
    struct Case {
        const char* name;
        DriveCall call;
        int32_t code;
        int32_t detail;
    };
    const Case cases[] = {
        { "success", { 0, 200, 0, {} }, 0, 0 },
        { "timed out", { DriveCall::kTimedOut, 0, 0, {} }, -1, 0 },
        { "not sent", { 7, 0, 0, {} }, -1, 0 },
        { "http failure", { 0, 404, 0, {} }, -1, 0 },
        { "server failure", { 0, 200, 42, u"없는 폴더" }, -1, 42 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_state->call = c.call;
        SVDiskSpaceRequest request;
        SVDiskSpaceResponse reply;
        m_api->OnRequest(RequestKind::SVDiskSpace, &request, &reply);
        EXPECT_EQ(reply.GetResult().code, c.code);
        EXPECT_EQ(reply.GetResult().detail, c.detail);
        EXPECT_EQ(reply.GetResult().message, c.call.message);
    }
}

TEST_F(StoviaApiTest, PropertyOfAFolderAsksWithATrailingSlash)
{
    struct Case {
        uint8_t isFolder;
        const char16_t* asked;
    };
    // The slash follows from the flag and not from the path's text: "/photos" is asked as
    // "/photos/" when isFolder is 1 and unchanged when it is 0.
    for (const Case& c : { Case { 1, u"/photos/" }, Case { 0, u"/photos" } }) {
        SVPropertyRequest request;
        request.path = u"/photos";
        request.isFolder = c.isFolder;
        SVPropertyResponse reply;
        m_api->OnRequest(RequestKind::SVProperty, &request, &reply);
        EXPECT_EQ(m_state->askedPaths.back(), c.asked);
    }
}

TEST_F(StoviaApiTest, ListingConvertsItemsAndIndexesThemByPath)
{
    DriveItemProperty folder;
    folder.href = u"/a/";
    folder.resourceType = u"collection";
    folder.subfolderCount = 2;
    // Larger than 32 bits can hold, so a narrowing anywhere on the way into the reply would show.
    folder.contentLength = 5'000'000'000;
    DriveItemProperty file;
    file.href = u"/a/b.jpg";
    // Drive times count 100-nanosecond ticks, so 10000000 of them make the one second. The folder
    // above gets no time at all, which has to come out as empty text and not as a date.
    file.lastModifiedTime = 116444736000000000ull + 10000000ull; // one second after 1970 UTC
    m_state->items = { folder, file };
    SVListRequest request;
    request.folderPath = u"/a";
    SVListResponse reply;
    EXPECT_TRUE(m_api->OnRequest(RequestKind::SVList, &request, &reply));
    // Unlike a property request, a listing passes the folder path on without adding a slash.
    EXPECT_EQ(m_state->askedPaths.back(), u"/a");
    ASSERT_EQ(reply.items.size(), 2u);
    EXPECT_EQ(reply.items[0].contentLength, 5'000'000'000);
    EXPECT_EQ(reply.items[0].lastModified, u"");
    // Just the length is checked, since the digits depend on the machine's time zone: four for the
    // year and two each for month, day, hour, minute and second.
    EXPECT_EQ(reply.items[1].lastModified.size(), 14u);
    EXPECT_EQ(reply.index.count(u"/a/b.jpg"), 1u);
}

TEST_F(StoviaApiTest, PropertiesAndDiskSpaceComeOverFieldForField)
{
    // Each number is different, so two fields that were swapped in the conversion cannot pass
    // unnoticed. The last two exceed 32 bits.
    DriveItemProperty from;
    from.uploadStatus = 1;
    from.ownership = 2;
    from.sharedInfo = 3;
    from.flags = 4;
    from.extraValue = 5;
    from.shareNo = 6;
    from.subfolderCount = 7;
    from.extraCount = 8'000'000'000;
    from.contentLength = 9'000'000'000;
    // 2001-09-09 01:46:40 UTC and one, two and three seconds later, read in UTC.
    ScopedTimeZone utc("UTC");
    // 1,000,000,000 seconds times 10,000,000 ticks, on top of the tick count for 1970. The result
    // reads "20010909014640", and the steps of 10,000,000 ticks below raise the last two digits to
    // 41, 42 and 43.
    const uint64_t base = 116444736000000000ull + 1'000'000'000ull * 10'000'000ull;
    from.creationTime = base;
    from.lastAccessTime = base + 10'000'000ull;
    from.lastModifiedTime = base + 20'000'000ull;
    from.extraTime = base + 30'000'000ull;
    from.href = u"/a/b.jpg";
    from.resourceType = u"file";
    from.extraText = u"덧";
    from.lastModifiedUser = u"kim";
    m_state->property = from;
    SVPropertyRequest request;
    request.path = u"/a/b.jpg";
    request.isFolder = 0;
    SVPropertyResponse reply;
    ASSERT_TRUE(m_api->OnRequest(RequestKind::SVProperty, &request, &reply));
    const StoviaItemInfo& to = reply.item;
    // The smaller integers are widened to 64 bits so that a single comparison covers them and a
    // failure prints the whole row.
    EXPECT_EQ(std::vector<int64_t>({ to.uploadStatus, to.ownership, to.sharedInfo, to.flags, to.extraValue, to.shareNo,
                  to.subfolderCount, to.extraCount, to.contentLength }),
        std::vector<int64_t>({ 1, 2, 3, 4, 5, 6, 7, 8'000'000'000, 9'000'000'000 }));
    EXPECT_EQ(std::vector<std::u16string>({ to.creationDate, to.lastAccessDate, to.lastModified, to.extraDate }),
        std::vector<std::u16string>({ u"20010909014640", u"20010909014641", u"20010909014642", u"20010909014643" }));
    EXPECT_EQ(std::vector<std::u16string>({ to.path, to.resourceType, to.extraText, to.lastModifiedUser }),
        std::vector<std::u16string>({ u"/a/b.jpg", u"file", u"덧", u"kim" }));
    // The drive supplies neither of these. The name stays empty until an album list is merged in.
    EXPECT_EQ(to.isAlbumFolder, 0);
    EXPECT_EQ(to.name, u"");

    m_state->space = { 0, u"ok", 100, 40, 60, 10, 5 };
    SVDiskSpaceRequest space;
    space.word = 77;
    SVDiskSpaceResponse spaceReply;
    ASSERT_TRUE(m_api->OnRequest(RequestKind::SVDiskSpace, &space, &spaceReply));
    // The word is handed to the drive unchanged.
    EXPECT_EQ(m_state->diskSpaceWord, 77);
    const DiskSpaceInfo& got = spaceReply.space;
    EXPECT_EQ(got.message, u"ok");
    EXPECT_EQ(std::vector<int64_t>({ got.totalSpace, got.usedSpace, got.unusedSpace, got.fileMaxSize, got.expandableSpace }),
        std::vector<int64_t>({ 100, 40, 60, 10, 5 }));
}

TEST_F(StoviaApiTest, CreateFolderMakesTheFolderOrFails)
{
    SVCreateFolderRequest request;
    request.folderPath = u"/new";
    SVCreateFolderResponse reply;
    EXPECT_TRUE(m_api->OnRequest(RequestKind::SVCreateFolder, &request, &reply));
    EXPECT_EQ(m_state->createdFolders, std::vector<std::u16string> { u"/new" });

    // The call goes through with HTTP 200, but result code 9 makes it a failure. A new reply is
    // used so that the outcome of the first request cannot show through.
    m_state->call = { 0, 200, 9, {} };
    SVCreateFolderResponse failed;
    EXPECT_FALSE(m_api->OnRequest(RequestKind::SVCreateFolder, &request, &failed));
    EXPECT_EQ(failed.GetResult().code, -1);

    SVCreateFolderRequest noPath;
    SVCreateFolderResponse noPathReply;
    EXPECT_FALSE(m_api->OnRequest(RequestKind::SVCreateFolder, &noPath, &noPathReply));
    EXPECT_EQ(noPathReply.GetResult().code, -1);
}

TEST_F(StoviaApiTest, WithoutADriveClientEveryRequestFails)
{
    StoviaApi::SetDriveFactory({});
    // A separate api, built after the factory was cleared. The one from SetUp already had a
    // factory when it was built and would not show this case.
    StoviaApi api;
    SVListRequest request;
    SVListResponse reply;
    EXPECT_FALSE(api.OnRequest(RequestKind::SVList, &request, &reply));
    // The failure is in the reply as well as in the return value, so callers that look at just one
    // of them still see it.
    EXPECT_EQ(reply.GetResult().code, -1);
    EXPECT_FALSE(api.OnRequest(RequestKind::PathExist, &request, &reply));
}

TEST_F(StoviaApiTest, UserInfoClearsRegistrationForAnUnknownUserOnly)
{
    struct Case {
        DriveUserInfo info;
        bool registered;
        const char16_t* registeredUserId;
    };
    // A user counts as registered only with both an id and an index. In that case the reply is
    // left as constructed, so isRegistered starts out true and the drive's "reg" is not copied. In
    // the other cases the flag is cleared and the drive's registered id is taken over.
    const Case cases[] = {
        { { u"", 0, u"reg" }, false, u"reg" },
        { { u"", 7, u"reg" }, false, u"reg" }, // no id
        { { u"kim", 0, u"reg" }, false, u"reg" }, // no index
        { { u"kim", 7, u"reg" }, true, u"" }, // a user of the drive: the reply stays as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registered);
        m_state->userInfo = c.info;
        SVUserInfoRequest request;
        request.userId = std::u16string(70, u'k');
        SVUserInfoResponse reply;
        // An unknown user is still a successful request; callers have to look at isRegistered.
        EXPECT_TRUE(m_api->OnRequest(RequestKind::SVUserInfo, &request, &reply));
        EXPECT_EQ(reply.isRegistered, c.registered);
        EXPECT_EQ(reply.registeredUserId, c.registeredUserId);
        EXPECT_EQ(m_state->askedPaths.back(), std::u16string(63, u'k')) << "the id is cut to 63 characters";
    }
}

// The facade over both services, against the fake album server and the scripted drive.
class FacadeTest : public CloudTest {
protected:
    void SetUp() override
    {
        CloudTest::SetUp();
        // The server address is set after the base class has done its own setup. AnswerAllKinds
        // gives the album requests a default answer, which a test replaces by path where it needs
        // other content.
        SetAlbumBase(m_server.Base());
        m_server.AnswerAllKinds();
        StoviaApi::SetDriveFactory([state = m_state] { return std::make_unique<FakeDrive>(state); });
    }
    void TearDown() override
    {
        // The Communicator, the drive factory and the album cookies live longer than a fixture, so
        // each is reset here before the base class cleans up.
        Communicator::Release();
        StoviaApi::SetDriveFactory({});
        AlbumApi::SetCookies({});
        CloudTest::TearDown();
    }

    FakeAlbumServer m_server;
    std::shared_ptr<FakeDriveState> m_state { std::make_shared<FakeDriveState>() };
};

TEST_F(FacadeTest, IsModifiedComparesTheServerTimeAndSendsTheRootForAnEmptyPath)
{
    m_state->property.lastModifiedTime = 116444736000000000ull + 10000000ull;
    CPhotoAlbumApi& api = *CPhotoAlbumApi::GetInstance();
    std::u16string time = u"untouched";
    // The arguments are the known time, the path, the folder flag and the place for the server's
    // time. An empty known time differs from the server's, so the answer is 1 and the new time is
    // stored.
    EXPECT_EQ(api.IsModified(u"", u"", 1, time), 1);
    EXPECT_EQ(m_state->askedPaths.back(), u"/");
    ASSERT_EQ(time.size(), 14u);
    std::u16string again = u"untouched";
    // Equal times give 0 and the output is not written, so a caller must not expect a time there
    // in that case.
    EXPECT_EQ(api.IsModified(time, u"/a", 0, again), 0);
    EXPECT_EQ(again, u"untouched");

    m_state->call = { DriveCall::kTimedOut, 0, 0, {} };
    std::u16string failed = u"x";
    // A failed request counts as modified, although the known time is still the current one. The
    // output is emptied, which tells this case apart from a real change.
    EXPECT_EQ(api.IsModified(time, u"/a", 0, failed), 1);
    EXPECT_EQ(failed, u"");
    CPhotoAlbumApi::DestroyInstance();
}

TEST_F(FacadeTest, ListingWithAlbumMergesFoldersOnceAndFilesByName)
{
    DriveItemProperty trip;
    trip.href = u"/photos/trip/";
    trip.resourceType = u"collection";
    trip.lastModifiedTime = 116444736000000000ull + 10000000ull;
    DriveItemProperty other;
    other.href = u"/photos/other/";
    other.resourceType = u"collection";
    DriveItemProperty file;
    file.href = u"/photos/a.jpg";
    DriveItemProperty stray;
    stray.href = u"/photos/unlisted.jpg";
    // The drive reports four items and the album knows two of them. Folders stay even without an
    // album entry, but a file stays only when the album lists it, so "unlisted.jpg" goes and three
    // items remain.
    m_state->items = { trip, other, file, stray };
    m_server.Answer("/api/stoviaFolder/getList",
        FakeReply { 200,
            R"({"resultcode":"000","resultvalue":{"folderPath":"/photos","totalCount":2,"list":[
                {"catalogType":"folder","folderPath":"/photos/trip/","imageCount":3,"coverId":"c9","coverFileId":"f9"},
                {"catalogType":"file","fileId":"k1:v2","fileName":"a.jpg","ownerIdx":4}]}})",
            {}, {} });

    RequestStoviaList album;
    album.folderPath = u"/photos";
    SVListResponse listing;
    EXPECT_EQ(CPhotoAlbumApi::GetInstance()->RequestListWithAlbum(&album, &listing), 1);
    ASSERT_EQ(listing.items.size(), 3u);
    // The name is the last part of the path, without the folder's closing slash.
    EXPECT_EQ(listing.items[0].name, u"trip");
    EXPECT_EQ(listing.items[0].coverId, "c9");
    EXPECT_EQ(listing.items[0].hasCover, 1);
    EXPECT_EQ(listing.items[0].imageCount, 3);
    // A folder takes its last modification as its upload date.
    EXPECT_EQ(listing.items[0].uploadDate, listing.items[0].lastModified);
    EXPECT_EQ(listing.items[1].name, u"other");
    EXPECT_EQ(listing.items[1].hasCover, 0);
    EXPECT_EQ(listing.items[2].name, u"a.jpg");
    EXPECT_EQ(listing.items[2].fileKey, "k1");
    EXPECT_EQ(listing.items[2].ownerIdx, 4);
    // After the merge the index goes by file name. A plain listing is indexed by full path, so a
    // look-up has to suit the stage the listing is in.
    EXPECT_EQ(listing.index.count(u"a.jpg"), 1u);
    EXPECT_EQ(listing.index.count(u"unlisted.jpg"), 0u);
    CPhotoAlbumApi::DestroyInstance();
}

TEST_F(FacadeTest, AFolderPathEndingInASlashFindsItsFilesWithoutDoublingIt)
{
    SVListResponse listing;
    StoviaItemInfo file;
    file.path = u"/photos/a.jpg";
    listing.items = { file };
    // The items were assigned directly, which does not touch the index, so it is built here before
    // the merge looks for paths.
    listing.RebuildIndexByPath();
    ResponseStoviaList album;
    album.folderPath = u"/photos/";
    auto entry = std::make_unique<PAFileInfo>();
    entry->fileName = u"a.jpg";
    entry->fileId = "k1:v2";
    album.files.push_back(std::move(entry));
    // Folder "/photos/" and name "a.jpg" have to join to "/photos/a.jpg". With a second slash the
    // file would not be found and would drop out of the listing.
    CPhotoAlbumApi::MergeAlbumList(listing, album);
    ASSERT_EQ(listing.items.size(), 1u);
    EXPECT_EQ(listing.items[0].name, u"a.jpg");
    EXPECT_EQ(listing.items[0].fileId, "k1:v2");
}

TEST_F(FacadeTest, LoginKeepsTheUserAndTheDataConfigurationItsSetidc)
{
    CPhotoAlbumApi& api = *CPhotoAlbumApi::GetInstance();
    SVLoginResponse login;
    EXPECT_FALSE(api.IsLoggedIn());
    EXPECT_TRUE(api.Login(u"kim", u"qid=abc", &login));
    EXPECT_EQ(Communicator::GetInstance()->GetUserId(), u"kim");
    EXPECT_TRUE(api.IsLoggedIn());
    // A failed configuration keeps what was there; a good one hands its setidc on.
    m_server.Answer("/api/member/getInitData", FakeReply { 200, R"({"resultcode":"301"})", {}, {} });
    // The HTTP status is 200, so it is the "301" in the body that makes this fail. The setidc
    // stays empty until the second request brings "s1".
    api.RequestDataConfigInfo();
    EXPECT_EQ(Communicator::GetInstance()->GetSetidc(), "");
    // Puts the default answers back in place of the "301" above.
    m_server.AnswerAllKinds();
    api.RequestDataConfigInfo();
    EXPECT_EQ(Communicator::GetInstance()->GetSetidc(), "s1");

    // An empty folder asks the drive for its root.
    RequestStoviaList album;
    SVListResponse listing;
    api.RequestListWithAlbum(&album, &listing);
    // Asserted first because back() on an empty vector is undefined behaviour.
    ASSERT_FALSE(m_state->askedPaths.empty());
    EXPECT_EQ(m_state->askedPaths.back(), u"/");
    CPhotoAlbumApi::DestroyInstance();
}

TEST(FacadeResultCodes, TextsMapToTheirMessages)
{
    struct Case {
        const char* text;
        int code;
    };
    // Index 39 is the fallback for a text that is not in the table, and a null pointer or an empty
    // text is accepted and gives the same.
    const Case cases[]
        = { { "000", 0 }, { "301", 11 }, { "998", 38 }, { "999", 39 }, { "123", 39 }, { nullptr, 39 }, { "", 39 } };
    for (const Case& c : cases)
        EXPECT_EQ(CPhotoAlbumApi::ResultCodeFromText(c.text), c.code);
    CPhotoAlbumApi& api = *CPhotoAlbumApi::GetInstance();
    api.SetResultCode(11);
    EXPECT_EQ(api.GetResultMessage(), u"파라미터 누락");
    // A reset goes to 39, not to 0, so a result nobody has set reads as an unknown error and not
    // as success.
    api.ResetResultCode();
    EXPECT_EQ(api.GetResultCode(), 39);
    EXPECT_EQ(api.GetResultMessage(), u"알 수 없는 서버 오류");
    api.SetResultCode(38);
    EXPECT_EQ(api.GetResultMessage(), u"JSon 파싱 에러");
    api.SetResultCode(-4);
    EXPECT_EQ(api.GetResultMessage(), u"알 수 없는 서버 오류");
    CPhotoAlbumApi::DestroyInstance();
}

// Every row of the result table: the code text finds its index, and the index its message.
TEST(FacadeResultCodes, EveryRowOfTheTableHasItsMessage)
{
    struct Row {
        const char* text;
        int index;
        const char16_t* message;
    };
    // The index is the row's position and cannot be calculated from the text: "102" is 3 and the
    // next row, "200", is 4. A row inserted in the middle would shift the indexes after it.
    const Row rows[] = {
        { "000", 0, u"성공" },
        { "100", 1, u"HTTP 500, 404, 기타 HTTP 에러" },
        { "101", 2, u"DB 관련 에러" },
        { "102", 3, u"DB SQL 에러" },
        { "200", 4, u"Stovia 약관동의 하지 않은 사용자" },
        { "201", 5, u"로그인 하지 않은 사용자" },
        { "202", 6, u"다른 아이디로 개설자(가입불가)" },
        { "203", 7, u"다른 브라우져에서 다른 계정으로 로그인 한 경우" },
        { "204", 8, u"실명인증이 안된 사용자일 경우(가입불가)" },
        { "205", 9, u"단체아이디인 경우(가입불가)" },
        { "300", 10, u"조회 데이터가 없는 경우" },
        { "301", 11, u"파라미터 누락" },
        { "302", 12, u"최대 태그 개수를 넘는 경우" },
        { "303", 13, u"태그명 중복" },
        { "304", 14, u"태그명 최대 길이를 넘은 경우" },
        { "305", 15, u"태그명이 유효하지 않은 경우" },
        { "306", 16, u"날짜 포맷이 유효하지 않은 경우" },
        { "307", 17, u"블로그/카페 사진 첨부 보내기 시 최대 사진 개수 초과" },
        { "308", 18, u"블로그/카페 앨범 보내기 시 최대 개수 초과" },
        { "309", 19, u"파일명 변경 시 동일한 이름으로 수정 할 경우" },
        { "310", 20, u"업로드할 파일이 없음" },
        { "311", 21, u"array로 요청하는 파라미터의 개수가 허용치를 초과함" },
        { "312", 22, u"요청된 이미지 중 삭제된 이미지가 포함되어 있을 때" },
        { "400", 23, u"원본 사진 회전 실패" },
        { "401", 24, u"사진 회전 후 재업로드 실패" },
        { "402", 25, u"(삭제 또는 경로 오류로 인한) 회전할 파일이 존재하지 않음" },
        { "403", 26, u"회전 대상 파일이 사진이 아님" },
        { "404", 27, u"사진 회전 후 Work 썸네일 생성 실패" },
        { "405", 28, u"한번에 올릴 수 있는 파일 크기 초과로 인한 사진 회전 후 재업로드 실패" },
        { "406", 29, u"큰 파일 용량 합산 초과로 인한 사진 회전 후 재업로드 실패" },
        { "407", 30, u"Stovia 총 용량 초과로 인한 사진 회전 후 재업로드 실패" },
        { "408", 31, u"사진 회전 요청 시 원본 파일 사이즈가 허용된 값을 초과한 경우" },
        { "500", 32, u"블로그/카페 내보내기시 섬네일이 생성되지 않았거나 오류난 파일이 존재하여 몇몇 해당 전송하지 못했을 경우. 나머지 정상파일은 전송완료" },
        { "501", 33, u"블로그/카페 내보내기시 전송하려했던 파일 모두가 에러파일인경우" },
        { "700", 34, u"기존 포토 이전 시 기존 포토에서 이미지를 못 가져올 때" },
        { "800", 35, u"Stovia 통신 타임아웃" },
        { "801", 36, u"Stovia 개인 용량 제한" },
        { "802", 37, u"초록별 이미지 파일" },
        { "998", 38, u"JSon 파싱 에러" },
        { "999", 39, u"알 수 없는 서버 오류" },

    };
    CPhotoAlbumApi& api = *CPhotoAlbumApi::GetInstance();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(CPhotoAlbumApi::ResultCodeFromText(row.text), row.index);
        api.SetResultCode(row.index);
        EXPECT_EQ(api.GetResultMessage(), row.message);
    }
    // One past the last row. Like a negative number, it falls back to the unknown-error message
    // and does not read outside the table.
    api.SetResultCode(40);
    EXPECT_EQ(api.GetResultMessage(), u"알 수 없는 서버 오류");
    CPhotoAlbumApi::DestroyInstance();
}

} // namespace
