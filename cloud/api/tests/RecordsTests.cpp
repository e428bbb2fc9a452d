/*
 * Feeds JSON literals to the reply records and checks the fields that come out, then checks the
 * defaults, setters, kinds and service numbers of the request records. Nothing goes over a
 * network: Parse turns text into a Json::Value and the test hands it straight to Read. Two kinds
 * of failure are kept apart: Read can return false when the top-level value has the wrong shape,
 * and it lets Json::Exception out when a key holds a value that cannot be converted. The tests
 * share no state, so their order does not matter.
 */
#include "api/records/Requests.h"
#include "api/records/Responses.h"

#include <json/json.h>

#include <gtest/gtest.h>

using namespace cloud;

namespace {

// Uses EXPECT_TRUE because the ASSERT macros return without a value and compile only in void
// functions. A literal with a syntax error is therefore reported with the parser's message, but
// the test goes on with whatever was parsed so far.
Json::Value Parse(const std::string& text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors;
    return value;
}

TEST(Records, ListReplySplitsFoldersAndFiles)
{
    ResponseStoviaList reply;
    // The six elements cover the sorting rule: only catalogType "folder" makes a folder, even
    // though the second element also has a folderPath. A null counts as an empty file, while the
    // number and the string are dropped. That leaves one folder and three files, and totalCount is
    // the 3 the server sent, not a count of the elements.
    ASSERT_TRUE(reply.Read(Parse(R"({"folderPath":"/p","totalCount":3,"list":[
        {"catalogType":"folder","folderPath":"/p/a/","coverId":"c"},
        {"folderPath":"/p/nocatalog/","fileName":"n.jpg"},
        {"catalogType":"file","fileId":"k1:v2:w","fileName":"x.jpg"},
        null, 5, "text"]})")));
    EXPECT_EQ(reply.totalCount, 3);
    ASSERT_EQ(reply.folders.size(), 1u);
    EXPECT_EQ(reply.folders[0]->folderPath, u"/p/a/");
    ASSERT_EQ(reply.files.size(), 3u); // the element without a catalog type, the file and the null
    // The key is the part of fileId before the first colon, so "k1:v2:w" gives "k1".
    EXPECT_EQ(reply.files[1]->fileKey, "k1");
    EXPECT_EQ(reply.files[2]->fileName, u"");
    ASSERT_NE(reply.FindFile(u"/p", u"x.jpg"), nullptr);
    // Both spellings of the folder have to reach the same object, so the look-up must not depend
    // on a trailing slash.
    EXPECT_EQ(reply.FindFile(u"/p/", u"x.jpg"), reply.FindFile(u"/p", u"x.jpg"));
    EXPECT_NE(reply.FindFolder(u"/p/a/"), nullptr);

    ResponseStoviaList noColon;
    // Without a colon the whole id becomes the key. The missing folderPath and totalCount do not
    // make Read fail.
    ASSERT_TRUE(noColon.Read(Parse(R"({"list":[{"fileId":"plain"}]})")));
    EXPECT_EQ(noColon.files[0]->fileKey, "plain");
}

TEST(Records, ReadersRefuseValuesThatAreNotObjects)
{
    ResponsePathExist exists;
    EXPECT_FALSE(exists.Read(Parse("[1]")));
    // A null value passes as an object without keys, whereas the array above is refused.
    EXPECT_TRUE(exists.Read(Json::Value()));
    ResponseEventPossible possible;
    EXPECT_FALSE(possible.Read(Json::Value("x")));
    ResponseImageIdToStoviaPath ids;
    // This reply is a bare array at the top level, and its reader is lenient: a value of another
    // type gives success with no entries, so callers cannot tell it from an empty array.
    EXPECT_TRUE(ids.Read(Json::Value("not an array")));
    EXPECT_TRUE(ids.entries.empty());
}

TEST(Records, YesNoFlagsNeedAnUpperCaseY)
{
    struct Case {
        const char* json;
        uint8_t exists;
    };
    // Only the exact text "Y" sets the flag. Lower case, a longer word and a missing key all give
    // 0 and still count as a successful read.
    const Case cases[]
        = { { R"({"existsYN":"Y"})", 1 }, { R"({"existsYN":"y"})", 0 }, { R"({"existsYN":"YES"})", 0 }, { "{}", 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ResponsePathExist reply;
        ASSERT_TRUE(reply.Read(Parse(c.json)));
        EXPECT_EQ(reply.exists, c.exists);
    }
}

TEST(Records, ImageIdsKeepSixtyFourBits)
{
    ResponseImageIdToStoviaPath reply;
    // 4294967297 is 2^32 + 1 and would shrink to 1 in 32 bits. An id of 0 means no id and becomes
    // empty text instead of "0". The size 5000000000.7 also exceeds 32 bits and loses its
    // fraction, and keys missing from an entry are accepted.
    ASSERT_TRUE(reply.Read(Parse(R"([{"imageId":0,"path":"/a"},{"imageId":4294967297,"fileSize":5000000000.7}])")));
    ASSERT_EQ(reply.entries.size(), 2u);
    EXPECT_EQ(reply.entries[0].imageId, u"");
    EXPECT_EQ(reply.entries[1].imageId, u"4294967297");
    EXPECT_EQ(reply.entries[1].fileSize, 5000000000);
}

TEST(Records, WrongTypesRaiseTheJsonError)
{
    ResponseStoviaList reply;
    // A key of the wrong type is not reported through the return value. Whoever calls Read on
    // server data has to be ready to catch the exception.
    EXPECT_THROW(reply.Read(Parse(R"({"totalCount":"many"})")), Json::Exception);
    ResponsePathExist exists;
    EXPECT_THROW(exists.Read(Parse(R"({"path":{"a":1}})")), Json::Exception);
}

TEST(Records, DataConfigWithoutLimitsStillReads)
{
    ResponseDataConfigInfo reply;
    // Set beforehand to show that a missing "limit" leaves the old limits alone; a reply record
    // that is used twice would keep them from the first read.
    reply.userData.limits.tag = u"kept";
    ASSERT_TRUE(reply.Read(Parse(R"({"userid":"u","thumbdomain":"t"})")));
    EXPECT_EQ(reply.userData.userid, "u");
    EXPECT_EQ(reply.userData.limits.tag, u"kept");
}

TEST(Records, ListRequestSortAndOrderSetters)
{
    struct Case {
        int sort;
        const char16_t* expected;
    };
    // One request is reused for all rows, so the order counts: 5 comes right after 2 and has to
    // turn "N" back into "U", which shows that an unknown number selects "U" rather than leaving
    // the last choice.
    const Case sorts[] = { { 0, u"E" }, { 1, u"U" }, { 2, u"N" }, { 5, u"U" }, { -1, u"U" } };
    RequestStoviaList request;
    for (const Case& c : sorts) {
        request.SetSort(c.sort);
        EXPECT_EQ(request.sort, c.expected);
    }
    // The default order is already "D", so 1 is tried first; otherwise a setter that did nothing
    // would pass the check for 2.
    request.SetOrder(1);
    EXPECT_EQ(request.order, u"A");
    request.SetOrder(2);
    EXPECT_EQ(request.order, u"D");
    EXPECT_EQ(RequestStoviaList().displayCount, 10000);
    EXPECT_EQ(RequestStoviaList().GetKind(), 1001);
    EXPECT_EQ(RequestStoviaList().GetService(), 0u);
    EXPECT_EQ(SVListRequest().GetService(), 1u);
}

TEST(Records, EachRecordSaysItsKindAndService)
{
    struct Case {
        const char* name;
        // Held through the base class, so the kind and service are asked for the way code that
        // knows only DataObject would ask.
        std::unique_ptr<DataObject> record;
        int kind;
        uint32_t service;
    };
    // A reply carries the same kind and service as its request, for example 3002 and 1 for both
    // sides of the list.
    Case cases[] = {
        { "login", std::make_unique<SVLoginRequest>(), 3000, 1 },
        { "user info", std::make_unique<SVUserInfoRequest>(), 3001, 1 },
        { "list", std::make_unique<SVListRequest>(), 3002, 1 },
        { "property", std::make_unique<SVPropertyRequest>(), 3003, 1 },
        { "disk space", std::make_unique<SVDiskSpaceRequest>(), 3004, 1 },
        { "data config", std::make_unique<RequestDataConfigInfo>(), 1000, 0 },
        { "album list", std::make_unique<RequestStoviaList>(), 1001, 0 },
        { "path exists", std::make_unique<RequestPathExist>(), 1002, 0 },
        { "image id", std::make_unique<RequestImageIdToStoviaPath>(), 1003, 0 },
        { "event", std::make_unique<RequestEventPossible>(), 1004, 0 },
        { "multi-edit", std::make_unique<RequestMultiEditImageList>(), 1005, 0 },
        { "list reply", std::make_unique<SVListResponse>(), 3002, 1 },
        { "data config reply", std::make_unique<ResponseDataConfigInfo>(), 1000, 0 },
        { "album list reply", std::make_unique<ResponseStoviaList>(), 1001, 0 },
        { "path exists reply", std::make_unique<ResponsePathExist>(), 1002, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.record->GetKind(), c.kind);
        EXPECT_EQ(c.record->GetService(), c.service);
        // A new record starts with code 0, which also means success, so a failure has to be
        // written into the reply explicitly.
        EXPECT_EQ(c.record->GetResult().code, 0);
    }
    EXPECT_EQ(SVPropertyRequest().isFolder, 1);
    EXPECT_EQ(RequestStoviaList().sort, u"N");
    EXPECT_EQ(RequestStoviaList().order, u"D");
    EXPECT_EQ(RequestStoviaList().startIndex, 0);
}

TEST(Records, RepliesReadEveryKeyIntoItsField)
{
    ResponseDataConfigInfo config;
    ASSERT_TRUE(config.Read(Parse(R"({"userid":"kim","useridx":7,"nickname":"김","setidc":"s1","cmsdomain":"c",
        "apidomain":"a","reguserid":"r","thumbdomain":"t","limit":{"tag":"10","tagNameLength":"20","albumSend":"3",
        "attachSend":"4","maxDisplayCount":"50","emailPubLimit":5,"rotateSizeLimit":6}})")));
    const PAUserData& user = config.userData;
    EXPECT_EQ(user.userid, "kim");
    EXPECT_EQ(user.useridx, 7);
    EXPECT_EQ(user.nickname, u"김");
    // Joining the fields checks them in one go: "s1", "c", "a", "r" and "t" give "s1cart" only if
    // each value landed in its own field.
    EXPECT_EQ(user.setidc + user.cmsdomain + user.apidomain + user.reguserid + user.thumbdomain, "s1cart");
    EXPECT_EQ(user.limits.tag + user.limits.tagNameLength + user.limits.albumSend + user.limits.attachSend
            + user.limits.maxDisplayCount,
        u"10203450");
    EXPECT_EQ(user.limits.emailPubLimit, 5);
    EXPECT_EQ(user.limits.rotateSizeLimit, 6);
    // A limit that is no object is not read; the user data is.
    ResponseDataConfigInfo badLimit;
    EXPECT_TRUE(badLimit.Read(Parse(R"({"userid":"lee","limit":"none"})")));
    EXPECT_EQ(badLimit.userData.userid, "lee");

    ResponseStoviaList list;
    ASSERT_TRUE(list.Read(Parse(R"({"folderPath":"/p","list":[
        {"catalogType":"folder","folderPath":"/p/a/","imageCount":3,"shareType":"s","shareRootFolder":"/r",
         "urlShareType":"u","albumName":"여행","folderCount":2,"coverFileId":"cf","coverId":"c","protect":"n",
         "idcNo":8,"shareNo":9},
        {"catalogType":"folder","folderPath":"/p/a/","albumName":"다시"},
        {"fileId":"k:v","workYN":"Y","fileName":"사진.jpg","viewWidth":640,"viewHeight":480,"ownerId":"o",
         "ownerIdx":4,"uploadDate":"20120304050607","photoDate":"20110101000000","noCache":"x","protect":"p"}]})")));
    ASSERT_EQ(list.folders.size(), 2u) << "the list keeps both entries of one path";
    EXPECT_EQ(list.FindFolder(u"/p/a/")->albumName, u"다시") << "the later one is indexed";
    // Taken by position, this is the first of the two entries with the same path, while FindFolder
    // returns the second.
    const PAFolderInfo& folder = *list.folders[0];
    EXPECT_EQ(folder.imageCount, 3);
    EXPECT_EQ(folder.albumName, u"여행");
    EXPECT_EQ(folder.shareRootFolder, u"/r");
    EXPECT_EQ(folder.shareType + folder.urlShareType + folder.coverFileId + folder.coverId + folder.protect, "sucfcn");
    // Each number gets its own decimal place: 2 * 100 + 8 * 10 + 9 = 289, so swapped fields would
    // show.
    EXPECT_EQ(folder.folderCount * 100 + folder.idcNo * 10 + folder.shareNo, 289);
    const PAFileInfo* file = list.FindFile(u"/p", u"사진.jpg");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->fileKey, "k");
    EXPECT_EQ(file->workYN + file->ownerId + file->noCache + file->protect, "Yoxp");
    EXPECT_EQ(file->viewWidth * 1000 + file->viewHeight, 640480);
    EXPECT_EQ(file->ownerIdx, 4);
    EXPECT_EQ(file->uploadDate, u"20120304050607");
    EXPECT_EQ(file->photoDate, u"20110101000000");

    ResponseEventPossible possible;
    ASSERT_TRUE(possible.Read(Parse(R"({"entryPossibleYN":"Y"})")));
    EXPECT_EQ(possible.possible, 1);

    ResponseMultiEditImageList edits;
    // The element 7 is no object and is skipped, which leaves two images. A missing fileSize or
    // modifyDate does not drop an image.
    ASSERT_TRUE(edits.Read(Parse(R"({"userId":"김","imageList":[
        {"imageId":"i1","path":"/a.jpg","fileSize":5000000000,"modifyDate":"20120101000000"},
        {"imageId":"i2","path":"/b.jpg"}, 7]})")));
    EXPECT_EQ(edits.userId, u"김");
    ASSERT_EQ(edits.images.size(), 2u);
    // Checked before the look-ups below because operator[] on a map adds an empty entry for a
    // missing key, and following it would crash.
    ASSERT_EQ(edits.imageIndex.count(u"i1"), 1u);
    EXPECT_EQ(edits.imageIndex[u"i1"]->fileSize, 5000000000);
    EXPECT_EQ(edits.imageIndex[u"i1"]->modifyDate, u"20120101000000");
    EXPECT_EQ(edits.imageIndex[u"i2"]->path, u"/b.jpg");
    ResponseMultiEditImageList none;
    EXPECT_TRUE(none.Read(Parse(R"({"userId":"x"})")));
    EXPECT_TRUE(none.images.empty());
}

} // namespace
