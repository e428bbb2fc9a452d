// The album client's drive requests (kinds 3000-3005) through the facade, the drive's own
// client and the look-up, against the loopback drive service; and the local mirror filled
// from what that drive lists.

#include "JoinedCloudTest.h"

#include "api/facade/CPhotoAlbumApi.h"
#include "api/filemgr/CStoviaFileMgr.h"
#include "api/records/Requests.h"
#include "api/records/Responses.h"

#include "webdav/lookup/CloudDriveSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace cloud;

using namespace glimmora::test;
namespace fs = std::filesystem;

namespace {

class DriveJoinTest : public JoinedCloudTest {
protected:
    void SetUp() override
    {
        JoinedCloudTest::SetUp();
        m_album.Answer("/api/member/getInitData",
            FakeReply { 200,
                R"({"resultcode":"000","resultvalue":{"server":{"userid":"kim","setidc":"1","thumbdomain":")"
                    + m_album.Host() + R"("}}})",
                {}, {} });
        m_drive.AddFolder("/photos/trip/");
        m_drive.PutFile("/photos/a.jpg", "JPEG");
    }

    bool SignIn(const std::u16string& user = u"kim")
    {
        api().SetCookie(u"qid=abc");
        SVLoginResponse reply;
        const bool sent = api().Login(user, u"qid=abc", &reply);
        if (sent && reply.success)
            api().RequestDataConfigInfo();
        return sent && reply.success;
    }
};

TEST_F(DriveJoinTest, SignInFindsTheServerThroughTheLookupAndLogsIn)
{
    ASSERT_TRUE(SignIn());
    ASSERT_EQ(m_drive.lookup().Requests().size(), 1u);
    EXPECT_EQ(m_drive.lookup().Requests()[0].Header("Cookie"), "qid=abc");
    const auto requests = m_drive.Requests();
    ASSERT_GE(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/Login.stovia");
    EXPECT_EQ(requests[0].Field("userid"), "kim");
    EXPECT_EQ(requests[0].Header("Cookie"), "qid=abc");

    // The same user again goes nowhere; another user is refused while the first stays.
    SVLoginResponse again;
    EXPECT_TRUE(api().Login(u"kim", u"qid=abc", &again));
    EXPECT_EQ(again.success, 1);
    SVLoginResponse other;
    EXPECT_FALSE(api().Login(u"lee", u"qid=abc", &other));
    EXPECT_EQ(other.GetResult().code, -1);
    EXPECT_EQ(m_drive.lookup().Requests().size(), 1u);
    EXPECT_EQ(m_drive.CountRequests("POST"), 1u);
}

// The drive closing the connection ends the sign-in with it: the mirror counts as signed out,
// and the next sign-in finds the server and logs in again instead of trusting the dead one.
TEST_F(DriveJoinTest, ALostConnectionIsMadeAgainByTheNextSignIn)
{
    ASSERT_TRUE(SignIn());
    EXPECT_TRUE(CStoviaFileMgr::AlbumClientLogin());
    m_drive.closeNextRequest = true;
    SVListRequest list;
    list.folderPath = u"/photos/";
    SVListResponse lost;
    EXPECT_FALSE(api().SendRequest(&list, &lost));
    EXPECT_FALSE(CStoviaFileMgr::AlbumClientLogin());

    ASSERT_TRUE(SignIn());
    EXPECT_EQ(m_drive.lookup().Requests().size(), 2u);
    EXPECT_TRUE(CStoviaFileMgr::AlbumClientLogin());
    SVListResponse listed;
    ASSERT_TRUE(api().SendRequest(&list, &listed));
    EXPECT_TRUE(std::any_of(listed.items.begin(), listed.items.end(),
        [](const StoviaItemInfo& item) { return item.path == u"/photos/a.jpg"; }));
}

TEST_F(DriveJoinTest, ALookupOutsideTheAllowedDomainSignsNobodyIn)
{
    webdav::CloudDriveSettings settings = webdav::CloudDriveSettings::Load();
    settings.allowedDomains = u"tessaly.com";
    settings.Save();
    EXPECT_FALSE(SignIn());
    EXPECT_TRUE(m_drive.Requests().empty());
}

TEST_F(DriveJoinTest, ListingPropertySpaceAndUserInfoComeFromTheDrive)
{
    ASSERT_TRUE(SignIn());

    SVListRequest list;
    list.folderPath = u"/photos/";
    SVListResponse listing;
    ASSERT_TRUE(api().SendRequest(&list, &listing));
    ASSERT_EQ(listing.items.size(), 2u);
    EXPECT_EQ(listing.items[0].path, u"/photos/trip/");
    EXPECT_EQ(listing.items[0].resourceType, u"collection");
    EXPECT_EQ(listing.items[1].path, u"/photos/a.jpg");
    EXPECT_EQ(listing.items[1].contentLength, 4);
    EXPECT_EQ(listing.index.count(u"/photos/a.jpg"), 1u);
    // The drive's time (09:30 in Seoul) as the machine's local wall clock.
    const char* zone = std::getenv("TZ");
    const std::string tz = zone ? zone : "";
    if (tz == "Asia/Seoul") {
        EXPECT_EQ(listing.items[1].lastModified, u"20120301093000");
    } else if (tz == "UTC") {
        EXPECT_EQ(listing.items[1].lastModified, u"20120301003000");
    }

    SVPropertyResponse folder;
    ASSERT_TRUE(api().RequestProperty(u"/photos", 1, &folder));
    EXPECT_EQ(folder.item.resourceType, u"collection");
    EXPECT_EQ(m_drive.Requests().back().target, "%2Fphotos%2F");

    SVDiskSpaceRequest space;
    SVDiskSpaceResponse spaceReply;
    ASSERT_TRUE(api().SendRequest(&space, &spaceReply));
    EXPECT_EQ(spaceReply.space.totalSpace, 5368709120LL);
    EXPECT_EQ(spaceReply.space.usedSpace, 1024);

    SVUserInfoRequest user;
    user.userId = u"kim";
    SVUserInfoResponse userReply;
    ASSERT_TRUE(api().SendRequest(&user, &userReply));
    EXPECT_TRUE(userReply.isRegistered);
}

TEST_F(DriveJoinTest, AMissingFolderFailsWithTheDrivesCode)
{
    ASSERT_TRUE(SignIn());
    SVListRequest list;
    list.folderPath = u"/gone/";
    SVListResponse listing;
    EXPECT_FALSE(api().SendRequest(&list, &listing));
    EXPECT_EQ(listing.GetResult().code, -1);
    EXPECT_EQ(listing.GetResult().detail, CStoviaFileMgr::kFolderMissingDetail);
    EXPECT_TRUE(listing.items.empty());
}

TEST_F(DriveJoinTest, CreateFolderMakesTheFolderOrFails)
{
    ASSERT_TRUE(SignIn());
    SVCreateFolderRequest make;
    make.folderPath = u"/photos/new/";
    SVCreateFolderResponse made;
    EXPECT_TRUE(api().SendRequest(&make, &made));
    EXPECT_EQ(made.GetResult().code, 0);
    EXPECT_TRUE(m_drive.HasFolder("/photos/new/"));

    m_drive.refuseFolderCode = 6;
    make.folderPath = u"/photos/refused/";
    SVCreateFolderResponse refused;
    EXPECT_FALSE(api().SendRequest(&make, &refused));
    EXPECT_EQ(refused.GetResult().code, -1);
    EXPECT_EQ(refused.GetResult().detail, 6);
    EXPECT_FALSE(m_drive.HasFolder("/photos/refused/"));
}

TEST_F(DriveJoinTest, RequestsBeforeSignInGoNowhere)
{
    SVListRequest list;
    list.folderPath = u"/photos/";
    SVListResponse listing;
    EXPECT_FALSE(api().SendRequest(&list, &listing));
    EXPECT_EQ(listing.GetResult().code, -1);
    EXPECT_TRUE(m_drive.Requests().empty());
}

// A first synchronisation keeps the local folders the drive lists, drops local files it does
// not list and asks the thumbnail host for the files it lists.
TEST_F(DriveJoinTest, TheMirrorListsOnlyOnceSignedIn)
{
    CStoviaFileMgr& files = *CStoviaFileMgr::GetInstance();
    files.SetUserId(u"kim");
    const std::u16string folder = files.GetDriveRoot(CStoviaFileMgr::kThumb) + u"/photos";
    fs::create_directories(Native(folder + u"/trip"));
    std::ofstream(Native(folder + u"/old.jpg")) << "stale";

    SVListResponse none;
    EXPECT_EQ(files.RequestFolderList(folder, &none), 0);
    files.RequestList(folder, false);
    EXPECT_TRUE(fs::exists(Native(folder + u"/old.jpg")));
    EXPECT_TRUE(m_drive.Requests().empty());

    ASSERT_TRUE(SignIn());
    const size_t albumRequests = m_album.Requests().size();
    files.RequestList(folder, false);
    EXPECT_TRUE(fs::is_directory(Native(folder + u"/trip")));
    EXPECT_FALSE(fs::exists(Native(folder + u"/old.jpg")));
    // a.jpg's thumbnail is asked for.
    EXPECT_TRUE(PumpUntil([&] { return m_album.Requests().size() > albumRequests + 1; }));
}

TEST_F(DriveJoinTest, HostileNamesFromTheDriveStayOutOfTheMirror)
{
    CStoviaFileMgr& files = *CStoviaFileMgr::GetInstance();
    files.SetUserId(u"kim");
    const std::u16string root = files.GetDriveRoot(CStoviaFileMgr::kThumb);
    const std::u16string folder = root + u"/photos";
    fs::create_directories(Native(folder + u"/trip"));
    // Folders with child folders get a marker, so every listed folder would leave a trace.
    for (const char* href : { "/photos/../../../escaped/", "/photos/..", "/photos/a\\..\\..\\b/", "/photos/C:/" })
        m_drive.AddRawEntry("/photos/", href, true);
    m_album.Answer("/api/stoviaFolder/getList",
        FakeReply { 200,
            R"({"resultcode":"000","resultvalue":{"folderPath":"/photos","totalCount":2,"list":[)"
            R"({"catalogType":"folder","folderPath":"/photos/../../../escaped/","imageCount":1,"coverId":"c1"},)"
            R"({"catalogType":"file","fileId":"k1:v2","fileName":"a.jpg"}]}})",
            {}, {} });

    ASSERT_TRUE(SignIn());
    SVListResponse listing;
    ASSERT_EQ(files.RequestFolderList(folder, &listing), 1);
    EXPECT_GE(listing.items.size(), 5u); // the hostile folders came through the merge
    files.RequestList(folder, false);
    EXPECT_TRUE(fs::is_directory(Native(folder + u"/trip")));
    const fs::path userRoot = Native(files.GetUserRoot());
    for (const fs::path& outside : { userRoot / "escaped", userRoot / "Thumb" / "escaped",
             fs::path(tempDir()) / "escaped", userRoot / "Thumb" / "b" })
        EXPECT_FALSE(fs::exists(outside)) << outside;
    // The listed folder, and the listed photo's placeholder unless its thumbnail's failed
    // download (the fake serves none) has taken it away already; nothing of the hostile names.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Native(folder)))
        if (entry.path().filename() != "a.jpg")
            names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string> { "trip" }));
}

} // namespace
