#include "api/records/Requests.h"
#include "api/records/Responses.h"

#include <json/json.h>

#include <gtest/gtest.h>

namespace {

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
    ASSERT_TRUE(reply.Read(Parse(R"({"folderPath":"/p","totalCount":3,"list":[
        {"catalogType":"folder","folderPath":"/p/a/","coverId":"c"},
        {"folderPath":"/p/nocatalog/","fileName":"n.jpg"},
        {"catalogType":"file","fileId":"k1:v2:w","fileName":"x.jpg"},
        null, 5, "text"]})")));
    EXPECT_EQ(reply.totalCount, 3);
    ASSERT_EQ(reply.folders.size(), 1u);
    EXPECT_EQ(reply.folders[0]->folderPath, u"/p/a/");
    ASSERT_EQ(reply.files.size(), 3u); // the element without a catalog type, the file and the null
    EXPECT_EQ(reply.files[1]->fileKey, "k1");
    EXPECT_EQ(reply.files[2]->fileName, u"");
    ASSERT_NE(reply.FindFile(u"/p", u"x.jpg"), nullptr);
    EXPECT_EQ(reply.FindFile(u"/p/", u"x.jpg"), reply.FindFile(u"/p", u"x.jpg"));
    EXPECT_NE(reply.FindFolder(u"/p/a/"), nullptr);

    ResponseStoviaList noColon;
    ASSERT_TRUE(noColon.Read(Parse(R"({"list":[{"fileId":"plain"}]})")));
    EXPECT_EQ(noColon.files[0]->fileKey, "plain");
}

TEST(Records, ReadersRefuseValuesThatAreNotObjects)
{
    ResponsePathExist exists;
    EXPECT_FALSE(exists.Read(Parse("[1]")));
    EXPECT_TRUE(exists.Read(Json::Value()));
    ResponseEventPossible possible;
    EXPECT_FALSE(possible.Read(Json::Value("x")));
    ResponseImageIdToStoviaPath ids;
    EXPECT_TRUE(ids.Read(Json::Value("not an array")));
    EXPECT_TRUE(ids.entries.empty());
}

TEST(Records, YesNoFlagsNeedAnUpperCaseY)
{
    struct Case {
        const char* json;
        uint8_t exists;
    };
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
    ASSERT_TRUE(reply.Read(Parse(R"([{"imageId":0,"path":"/a"},{"imageId":4294967297,"fileSize":5000000000.7}])")));
    ASSERT_EQ(reply.entries.size(), 2u);
    EXPECT_EQ(reply.entries[0].imageId, u"");
    EXPECT_EQ(reply.entries[1].imageId, u"4294967297");
    EXPECT_EQ(reply.entries[1].fileSize, 5000000000);
}

TEST(Records, WrongTypesRaiseTheJsonError)
{
    ResponseStoviaList reply;
    EXPECT_THROW(reply.Read(Parse(R"({"totalCount":"many"})")), Json::Exception);
    ResponsePathExist exists;
    EXPECT_THROW(exists.Read(Parse(R"({"path":{"a":1}})")), Json::Exception);
}

TEST(Records, DataConfigWithoutLimitsStillReads)
{
    ResponseDataConfigInfo reply;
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
    const Case sorts[] = { { 0, u"E" }, { 1, u"U" }, { 2, u"N" }, { 5, u"U" }, { -1, u"U" } };
    RequestStoviaList request;
    for (const Case& c : sorts) {
        request.SetSort(c.sort);
        EXPECT_EQ(request.sort, c.expected);
    }
    request.SetOrder(1);
    EXPECT_EQ(request.order, u"A");
    request.SetOrder(2);
    EXPECT_EQ(request.order, u"D");
    EXPECT_EQ(RequestStoviaList().displayCount, 10000);
    EXPECT_EQ(RequestStoviaList().GetKind(), 1001);
    EXPECT_EQ(RequestStoviaList().GetService(), 0u);
    EXPECT_EQ(SVListRequest().GetService(), 1u);
}

} // namespace
