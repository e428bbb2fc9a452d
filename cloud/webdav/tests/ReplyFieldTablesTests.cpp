// Every element of each reply record lands in its own field: one reply naming all of them, and
// the expected record written out by hand.

#include "TestRecords.h"

#include "webdav/parser/CWebDAVParser.h"
#include "webdav/protocol/CWebDAVProtocol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace webdav {
namespace {

// The length is taken from size(), which counts bytes and not characters. That matters because
// many bodies hold Korean text, where one character takes several bytes; a character count would
// announce a body shorter than the one sent.
std::string FieldsReply(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Nearly every body starts with this block, and the response elements follow it as siblings with
// no common root. A body built without it checks how an interpreter behaves when the result is
// absent, which for several of them means returning 0.
const std::string kFieldsOk = "<result><resultcode>0</resultcode><message>ok</message></result>";

// Feeds one complete reply to a fresh protocol object in a single Parse call, so by the time the
// constructor returns the parser is ready for an InterpretResponse call. Each instance has its own
// protocol, so nothing carries over between two replies except the record a test chooses to pass
// again.
struct FieldsFed {
    CWebDAVProtocol protocol;
    explicit FieldsFed(const std::string& body)
    {
        protocol.Init(7, "h");
        const std::string bytes = FieldsReply(body);
        int32_t used = 0;
        protocol.Parse(bytes.data(), static_cast<int32_t>(bytes.size()), used);
    }
    // The reference points into the protocol member, so it must not outlive this object. The tests
    // keep the FieldsFed in a local variable for as long as they interpret the reply.
    CWebDAVParser& parser() { return protocol.parser(); }
};

// Joins the two halves into one number so that a single comparison covers the whole time. The high
// half is widened before the shift, because shifting a 32-bit value by 32 is undefined. With high
// 1 and low 0 the result is 4294967296.
uint64_t FieldTicks(const FILETIME& t)
{
    return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// The drive's dates are Korean time; the records hold UTC.
uint64_t FieldUtc(int year, int month, int day, int hour, int minute, int second)
{
    return FieldTicks(test::MakeFileTime(year, month, day, hour, minute, second));
}

TEST(ReplyFieldTables, AListItemReadsEveryElementOfItsTable)
{
    // The adjacent literals are joined by the compiler first, and the result is then appended to
    // kFieldsOk. The element named unknown matches none of the fields checked below; it is there
    // to show that an extra element does not disturb the reading of the others.
    FieldsFed fed(kFieldsOk
        + "<response><href>/사진/a.jpg</href><propstat><prop>"
          "<fileuploadstatus>2</fileuploadstatus><ownership>w</ownership><sharedinfo>u</sharedinfo>"
          "<copyright>y</copyright><virusstatus>Y</virusstatus><shareno>41</shareno><subfoldercnt>5</subfoldercnt>"
          "<getcontentlength>4294967297</getcontentlength>"
          "<creationdate>2012-03-01T09:30:00+09:00</creationdate>"
          "<lastaccessed>2012-03-02T10:00:00+09:00</lastaccessed>"
          "<getlastmodified>2012-03-03T11:15:30+09:00</getlastmodified>"
          "<resourcetype>file</resourcetype><lastmodifieduser>이영희</lastmodifieduser>"
          "<masternickname>주인</masternickname><unknown>9</unknown>"
          "</prop></propstat></response>");
    WebDAVListResult list;
    // The return value is 1 for a reply that was read, not a number of items. ASSERT is used here
    // and for the size because the code below indexes the first item.
    ASSERT_EQ(fed.parser().InterpretResponseGetList(&list), 1);
    ASSERT_EQ(list.items.size(), 1u);
    const WebDAVItem& item = list.items[0];
    EXPECT_EQ(item.uploadStatus, 2);
    // The reply sends a lower-case w, while the letter table test sends W. Both give 7, so the
    // case of the letter does not matter.
    EXPECT_EQ(item.ownership, 7);
    EXPECT_EQ(item.sharedInfo, 8);
    EXPECT_EQ(item.flags, 0x40000 | 0x20000);
    EXPECT_EQ(item.shareNo, 41);
    EXPECT_EQ(item.subfolderCount, 5);
    // The value is 2 to the power 32 plus 1, so a length cut to 32 bits would show up as 1.
    EXPECT_EQ(item.contentLength, 4294967297LL);
    // The reply says 09:30 at offset +09:00, and nine hours less gives 00:30 UTC on the same day.
    EXPECT_EQ(FieldTicks(item.created), FieldUtc(2012, 3, 1, 0, 30, 0));
    EXPECT_EQ(FieldTicks(item.lastAccessed), FieldUtc(2012, 3, 2, 1, 0, 0));
    EXPECT_EQ(FieldTicks(item.lastModified), FieldUtc(2012, 3, 3, 2, 15, 30));
    EXPECT_EQ(item.href, u"/사진/a.jpg");
    EXPECT_EQ(item.resourceType, u"file");
    EXPECT_EQ(item.lastModifiedBy, u"이영희");
    EXPECT_EQ(item.masterNickname, u"주인");
    // Not filled by replies.
    EXPECT_EQ(item.reserved1 + item.reserved2 + item.reserved3, 0);
    EXPECT_TRUE(item.reservedPath.empty());
}

// Runs one reply per letter through the single-item property call, while the list test covers the
// same fields with one letter each. Every row states all three expected values, so a letter that
// spills into a neighbouring field fails too.
TEST(ReplyFieldTables, LetterCodesOfItems)
{
    struct Case {
        const char* element;
        const char* text;
        int32_t ownership;
        int32_t sharedInfo;
        int32_t flags;
    };
    const Case cases[] = {
        { "ownership", "W", 7, 0, 0 },
        { "ownership", "R", 1, 0, 0 },
        { "sharedinfo", "N", 1, 4, 0 },
        { "sharedinfo", "s", 1, 32, 0 },
        { "sharedinfo", "U", 1, 8, 0 },
        { "sharedinfo", "x", 1, 12, 0 },
        { "sharedinfo", "Q", 1, 0, 0 },
        { "copyright", "N", 1, 0, 0 },
        { "virusstatus", "r", 1, 0, 0x10000 },
        { "virusstatus", "Y", 1, 0, 0x20000 },
        { "virusstatus", "N", 1, 0, 0 },
    };
    for (const Case& c : cases) {
        // Adds the element and letter to any failure message, since all rows fail on the same
        // source lines.
        SCOPED_TRACE(std::string(c.element) + " " + c.text);
        // The ownership is always sent; "R" reads as 1 like any letter but W.
        const std::string ownership = std::string(c.element) == "ownership" ? "" : "<ownership>R</ownership>";
        // For the ownership rows the added part is empty, so the element occurs once, with the
        // letter under test.
        FieldsFed fed(kFieldsOk + "<response><href>/a</href><propstat><prop>" + ownership + "<" + c.element + ">" + c.text + "</"
            + c.element + "></prop></propstat></response>");
        WebDAVPropertyResult property;
        // A failed ASSERT leaves the whole test function, so the rows after it are not run.
        ASSERT_EQ(fed.parser().InterpretResponseGetProperty(&property), 1);
        EXPECT_EQ(property.item.ownership, c.ownership);
        EXPECT_EQ(property.item.sharedInfo, c.sharedInfo);
        EXPECT_EQ(property.item.flags, c.flags);
    }
}

TEST(ReplyFieldTables, FolderPropertyReadsEveryElementAndNeedsAResponseWithChildren)
{
    // Two childless elements are mixed in on purpose: one before propstat, to show that it does
    // not stop the walk, and a second totalfilecnt at the end, to show that it does not overwrite
    // the 45 already read.
    FieldsFed fed(kFieldsOk
        + "<response><href>/공유/</href><empty/><propstat><prop>"
          "<resourcetype>collection</resourcetype><protect>Y</protect><resourceno>123</resourceno>"
          "<totalfilecnt>45</totalfilecnt><totalfoldercnt>6</totalfoldercnt>"
          "<getcontentlength>8589934592</getcontentlength>"
          "<creationdate>2012-03-01T09:30:00+09:00</creationdate>"
          "<lastaccessed>2012-03-02T10:00:00+09:00</lastaccessed>"
          "<getlastmodified>2012-03-03T11:15:30+09:00</getlastmodified>"
          "<other>x</other><totalfilecnt/>"
          "</prop></propstat></response>");
    WebDAVFolderPropertyResult folder;
    ASSERT_EQ(fed.parser().InterpretResponseGetFolderProperty(&folder), 1);
    EXPECT_EQ(folder.isFolder, 1);
    EXPECT_EQ(folder.isProtected, 1);
    // Here resourceno is read as a number. The sharing folder record keeps the element of the same
    // name as text, so the two fields are not interchangeable.
    EXPECT_EQ(folder.resourceNo, 123);
    EXPECT_EQ(folder.fileCount, 45) << "an empty element later changes nothing";
    EXPECT_EQ(folder.folderCount, 6);
    // This is 2 to the power 33, whose low 32 bits are all zero, so a 32-bit read would give 0.
    EXPECT_EQ(folder.contentLength, 8589934592LL);
    EXPECT_EQ(FieldTicks(folder.created), FieldUtc(2012, 3, 1, 0, 30, 0));
    EXPECT_EQ(FieldTicks(folder.lastAccessed), FieldUtc(2012, 3, 2, 1, 0, 0));
    EXPECT_EQ(FieldTicks(folder.lastModified), FieldUtc(2012, 3, 3, 2, 15, 30));
    EXPECT_EQ(folder.href, u"/공유/");

    struct Case {
        const char* name;
        std::string body;
        int32_t result;
    };
    // The first five rows return 0: a result and a response with at least one child element are
    // needed, and a propstat that holds only text fails the reply. The last two mark the limit: an
    // empty propstat is passed over, and a propstat whose child is not prop still counts as read,
    // though it fills nothing from a prop.
    const Case cases[] = {
        { "no result", "<response><href>/a</href></response>", 0 },
        { "no response", kFieldsOk, 0 },
        { "a response without children", kFieldsOk + "<response/>", 0 },
        { "a response with text only", kFieldsOk + "<response>text</response>", 0 },
        { "a propstat holding text but no element", kFieldsOk + "<response><propstat>x</propstat></response>", 0 },
        { "an empty propstat is skipped", kFieldsOk + "<response><propstat/><href>/b</href></response>", 1 },
        { "a propstat without prop", kFieldsOk + "<response><propstat><other>1</other></propstat></response>", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldsFed one(c.body);
        WebDAVFolderPropertyResult record;
        record.href = u"old";
        EXPECT_EQ(one.parser().InterpretResponseGetFolderProperty(&record), c.result);
    }
}

TEST(ReplyFieldTables, SharingAndSharedFoldersAndGivers)
{
    {
        // The fields sit in a prop directly under folder, with no propstat between them, unlike
        // the item replies.
        FieldsFed fed(kFieldsOk
            + "<response><folder><href>/내 폴더/</href><prop>"
              "<shareno>3</shareno><subfoldercnt>4</subfoldercnt><totalfilecnt>5</totalfilecnt>"
              "<shareusercnt>6</shareusercnt><sharedinfo>S</sharedinfo><isnew>1</isnew>"
              "<lastupdate>Y</lastupdate><protect>Y</protect>"
              "<sharecredate>2012-03-01T09:30:00+09:00</sharecredate>"
              "<modifydate>2012-03-02T10:00:00+09:00</modifydate>"
              "<expiredate>2012-03-03T11:15:30+09:00</expiredate>"
              "<resourceno>r-9</resourceno><sharedfolderpath>/내 폴더</sharedfolderpath>"
              "</prop></folder></response>");
        WebDAVSharingFolderListResult list;
        ASSERT_EQ(fed.parser().InterpretResponseShareGiverGetSharingFolder(&list), 1);
        ASSERT_EQ(list.items.size(), 1u);
        const WebDAVSharingFolderItem& item = list.items[0];
        EXPECT_EQ(item.shareNo, 3);
        EXPECT_EQ(item.subfolderCount, 4);
        EXPECT_EQ(item.fileCount, 5);
        EXPECT_EQ(item.shareUserCount, 6);
        EXPECT_EQ(item.sharedInfo, 32);
        // The yes/no fields come in two spellings: isnew is sent as 1 while lastupdate and protect
        // are sent as Y, and all three are stored as 1.
        EXPECT_EQ(item.isNew, 1);
        EXPECT_EQ(item.lastUpdate, 1);
        EXPECT_EQ(item.isProtected, 1);
        EXPECT_EQ(FieldTicks(item.shareCreated), FieldUtc(2012, 3, 1, 0, 30, 0));
        EXPECT_EQ(FieldTicks(item.modified), FieldUtc(2012, 3, 2, 1, 0, 0));
        EXPECT_EQ(FieldTicks(item.expires), FieldUtc(2012, 3, 3, 2, 15, 30));
        // The value has a letter and a dash, so a numeric conversion of this field would lose it.
        EXPECT_EQ(item.resourceNo, u"r-9");
        EXPECT_EQ(item.sharedFolderPath, u"/내 폴더");
        EXPECT_EQ(item.href, u"/내 폴더/");
    }
    {
        // Of the three modification elements the last one present wins.
        FieldsFed fed(kFieldsOk
            + "<response><subfoldercnt>2</subfoldercnt>"
              "<modifytime>2012-03-01T09:30:00+09:00</modifytime>"
              "<getlastmodified>2012-03-02T10:00:00+09:00</getlastmodified></response>"
              "<response><getlastmodified>2012-03-02T10:00:00+09:00</getlastmodified>"
              "<modifydate>2012-03-03T11:15:30+09:00</modifydate></response>");
        WebDAVSharedFolderListResult list;
        ASSERT_EQ(fed.parser().InterpretResponseShareTakerGetFolderList(&list), 1);
        ASSERT_EQ(list.items.size(), 2u);
        EXPECT_EQ(list.items[0].subfolderCount, 2);
        // The first response has modifytime on 1 March and getlastmodified on 2 March at 10:00
        // +09:00, so the record ends with 2 March 01:00 UTC. In the second response modifydate
        // replaces getlastmodified in the same way.
        EXPECT_EQ(FieldTicks(list.items[0].modified), FieldUtc(2012, 3, 2, 1, 0, 0));
        EXPECT_EQ(FieldTicks(list.items[1].modified), FieldUtc(2012, 3, 3, 2, 15, 30));
    }
    {
        FieldsFed fed(kFieldsOk
            + "<response><owneridx>12</owneridx><owneridc>3</owneridc><ownerid>park</ownerid>"
              "<ownernickname>박</ownernickname></response>");
        WebDAVGiverListResult givers;
        ASSERT_EQ(fed.parser().InterpretResponseShareTakerGetGiverList(&givers), 1);
        ASSERT_EQ(givers.items.size(), 1u);
        EXPECT_EQ(givers.items[0].ownerIdx, 12);
        EXPECT_EQ(givers.items[0].ownerIdc, 3);
        EXPECT_EQ(givers.items[0].ownerId, u"park");
        EXPECT_EQ(givers.items[0].ownerNickname, u"박");
        // The giver list reads its result in form A: the header is copied without a response.
        FieldsFed none(kFieldsOk);
        WebDAVGiverListResult empty;
        // The same body makes the folder property call return 0, so a missing response is an
        // ordinary empty answer here and a failure there.
        EXPECT_EQ(none.parser().InterpretResponseShareTakerGetGiverList(&empty), 1);
        EXPECT_EQ(empty.header.message, u"ok");
        FieldsFed noResult("<response><ownerid>a</ownerid></response>");
        // A response alone is not enough: without the result element the call returns 0 even
        // though an owner is present.
        EXPECT_EQ(noResult.parser().InterpretResponseShareTakerGetGiverList(&empty), 0);
    }
}

TEST(ReplyFieldTables, SessionsReadEveryElementAndReplaceTheOldList)
{
    FieldsFed fed(kFieldsOk
        + "<response><clientip>10.0.0.12</clientip><logintime>2012-03-01T09:30:00+09:00</logintime>"
          "<domainid>4</domainid><serverid>5</serverid><sessionid>6</sessionid></response>"
          "<response><sessionid>8</sessionid></response>");
    WebDAVLoginListResult sessions;
    // Five stale entries are put in first. The size of 2 afterwards shows that the list is
    // replaced and neither appended to nor filled in place.
    sessions.entries.resize(5);
    ASSERT_EQ(fed.parser().InterpretResponseGetLoginList(&sessions), 1);
    ASSERT_EQ(sessions.entries.size(), 2u);
    EXPECT_EQ(sessions.entries[0].clientIp, u"10.0.0.12");
    EXPECT_EQ(FieldTicks(sessions.entries[0].loginTime), FieldUtc(2012, 3, 1, 0, 30, 0));
    EXPECT_EQ(sessions.entries[0].domainId, 4);
    EXPECT_EQ(sessions.entries[0].serverId, 5);
    EXPECT_EQ(sessions.entries[0].sessionId, 6);
    EXPECT_EQ(sessions.entries[1].sessionId, 8);
    // The second session sends only its id. The empty address shows that nothing is carried over
    // from the entry before it.
    EXPECT_EQ(sessions.entries[1].clientIp, u"");
    // No session at all: the count is 0.
    FieldsFed none(kFieldsOk);
    // The record still holds the two sessions from above, so the empty list afterwards proves that
    // it was cleared. The sync path record behaves differently and keeps its old pairs.
    ASSERT_EQ(none.parser().InterpretResponseGetLoginList(&sessions), 1);
    EXPECT_TRUE(sessions.entries.empty());
}

// Sets the time zone for a test whose expected values are local time, so they do not depend on the
// machine. TZ belongs to the whole process, so it has to be put back for the tests that run later.
class LocalZone : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        // The text is copied at once because the pointer from getenv may stop being valid when
        // setenv changes the variable.
        m_saved = old ? old : "";
        setenv("TZ", "Asia/Seoul", 1);
        // Makes the C library take up the new TZ value; changing the environment alone does not
        // guarantee that for every time function.
        tzset();
    }
    void TearDown() override
    {
        // A variable that was unset is removed again and not set to an empty string, since an
        // empty TZ is itself a setting and differs from having none.
        if (m_had)
            setenv("TZ", m_saved.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    bool m_had { false };
    std::string m_saved;
};

// The configuration date is kept as local wall-clock time: here Seoul, nine hours after UTC.
TEST_F(LocalZone, SyncPathsReadTheirPairsAndTheHost)
{
    // The host name and address are children of the response, next to syncpathlist, and the fields
    // of a pair are children of syncpathlist. The date is given at offset +00:00, so the nine
    // hours seen below come only from the conversion to local time.
    FieldsFed fed(kFieldsOk
        + "<response><hostname>내 PC</hostname><hostip>192.168.0.3</hostip>"
          "<syncpathlist><localpath>/home/kim/사진</localpath><stoviapath>/사진</stoviapath><syncno>17</syncno>"
          "<autosync>A</autosync><configdate>2012-03-01T00:30:00+00:00</configdate></syncpathlist>"
          "</response>");
    WebDAVSyncPathListResult paths;
    ASSERT_EQ(fed.parser().InterpretResponseGetSyncPathList(&paths), 1);
    EXPECT_EQ(paths.hostName, u"내 PC");
    EXPECT_EQ(paths.hostIp, u"192.168.0.3");
    ASSERT_EQ(paths.paths.size(), 1u);
    const WebDAVSyncPathEntry& entry = paths.paths[0];
    EXPECT_EQ(entry.localPath, u"/home/kim/사진");
    EXPECT_EQ(entry.cloudPath, u"/사진");
    EXPECT_EQ(entry.syncNo, 17);
    EXPECT_EQ(entry.autoSync, 1);
    EXPECT_EQ(entry.configured.wYear, 2012);
    EXPECT_EQ(entry.configured.wMonth, 3);
    EXPECT_EQ(entry.configured.wDay, 1);
    // 00:30 UTC plus nine hours is 09:30 in Seoul, still on 1 March. Without the zone set by the
    // fixture this hour would vary with the machine.
    EXPECT_EQ(entry.configured.wHour, 9);
    EXPECT_EQ(entry.configured.wMinute, 30);

    // A reply without pairs leaves the record's pairs as they were; one without a response
    // changes nothing at all.
    FieldsFed hostOnly(kFieldsOk + "<response><hostname>other</hostname><syncpathlist/></response>");
    // The same record is passed again on purpose: the host name is overwritten while the pair with
    // number 17 stays. A caller that wants only the pairs of the new reply has to start with a
    // fresh record.
    ASSERT_EQ(hostOnly.parser().InterpretResponseGetSyncPathList(&paths), 1);
    EXPECT_EQ(paths.hostName, u"other");
    ASSERT_EQ(paths.paths.size(), 1u);
    EXPECT_EQ(paths.paths[0].syncNo, 17);
    FieldsFed none(kFieldsOk);
    // With a result but no response the call still returns 1, so that value does not mean the
    // record was updated.
    ASSERT_EQ(none.parser().InterpretResponseGetSyncPathList(&paths), 1);
    EXPECT_EQ(paths.hostName, u"other");
    FieldsFed noResult("<response><hostname>x</hostname></response>");
    // Without a result the call returns 0 before the host name x reaches the record, which keeps
    // its earlier value.
    EXPECT_EQ(noResult.parser().InterpretResponseGetSyncPathList(&paths), 0);
    EXPECT_EQ(paths.hostName, u"other");
}

TEST(ReplyFieldTables, SyncUpdatesReadEveryElementOfAnItem)
{
    // The first item sends resourcetype twice, with collection before property, and the second
    // sends collection before an unrelated text. Together they show that the folder mark can be
    // set, cleared and left alone by successive elements.
    FieldsFed fed(kFieldsOk
        + "<response><totalcount>2</totalcount>"
          "<updateditem><resourcetype>collection</resourcetype><resourceno>9000000000</resourceno>"
          "<copyright>Y</copyright><virusstatus>R</virusstatus>"
          "<getlastmodified>2012-03-03T11:15:30+09:00</getlastmodified><lastmodifieduser>lee</lastmodifieduser>"
          "<relativepath>/앨범/봄</relativepath><resourcetype>property</resourcetype></updateditem>"
          "<updateditem><resourcetype>collection</resourcetype><resourcetype>other</resourcetype>"
          "<relativepath>a</relativepath><getcontentlength>12</getcontentlength></updateditem>"
          "</response>");
    WebDAVSyncUpdateListResult updates;
    ASSERT_EQ(fed.parser().InterpretResponseGetSyncUpdateList(&updates), 1);
    EXPECT_EQ(updates.totalCount, 2);
    ASSERT_EQ(updates.items.size(), 2u);
    const WebDAVSyncUpdateItem& first = updates.items[0];
    EXPECT_EQ(first.isFolder, 0) << "a later \"property\" makes it a file again";
    // Above 4294967296, so the number needs a 64-bit field.
    EXPECT_EQ(first.resourceNo, 9000000000LL);
    EXPECT_EQ(first.flags, 0x40000 | 0x10000);
    EXPECT_EQ(FieldTicks(first.modified), FieldUtc(2012, 3, 3, 2, 15, 30));
    EXPECT_EQ(first.modifiedBy, u"lee");
    // Forward slashes in the reply become backslashes in the record, the leading one included; the
    // doubled ones here are only C++ escaping. The path a in the second item has no separator and
    // comes through unchanged.
    EXPECT_EQ(first.relativePath, u"\\앨범\\봄");
    EXPECT_EQ(updates.items[1].isFolder, 1) << "another text leaves it";
    EXPECT_EQ(updates.items[1].contentLength, 12);
    EXPECT_EQ(updates.items[1].relativePath, u"a");
}

TEST(ReplyFieldTables, ServerTimeAndWasteInfo)
{
    FieldsFed time(kFieldsOk + "<response><servertime>2012-03-01T09:30:00+09:00</servertime></response>");
    WebDAVServerTimeResult clock;
    ASSERT_EQ(time.parser().InterpretResponseGetServerTime(&clock), 1);
    EXPECT_EQ(FieldTicks(clock.serverTime), FieldUtc(2012, 3, 1, 0, 30, 0));
    // Only a first child named servertime is read; the reply still counts as read.
    FieldsFed other(kFieldsOk + "<response><other>1</other><servertime>2013-01-01T00:00:00+09:00</servertime></response>");
    ASSERT_EQ(other.parser().InterpretResponseGetServerTime(&clock), 1);
    // The clock record is reused, so it still holds the 2012 time from the first reply. The 2013
    // date is second in its response and is not taken, although the call returns 1.
    EXPECT_EQ(FieldTicks(clock.serverTime), FieldUtc(2012, 3, 1, 0, 30, 0));

    FieldsFed waste(kFieldsOk + "<response><getcontentlength>6442450944</getcontentlength><cycle>30</cycle></response>");
    WebDAVWasteInfoResult info;
    ASSERT_EQ(waste.parser().InterpretResponseGetWasteInfo(&info), 1);
    // Six times 2 to the power 30, which does not fit in 32 bits.
    EXPECT_EQ(info.size, 6442450944LL);
    EXPECT_EQ(info.cycle, 30);
    FieldsFed empty(kFieldsOk + "<response/>");
    // A response with no children makes this call return 0, as it does for the folder property.
    EXPECT_EQ(empty.parser().InterpretResponseGetWasteInfo(&info), 0);
}

// A download reply that is file data but announces no length is not read; one without the
// attachment header is the server's error reply.
TEST(ReplyFieldTables, DownloadRepliesWithoutDataOrAsErrors)
{
    {
        CWebDAVProtocol protocol;
        protocol.Init(7, "h");
        // Written out in full because FieldsReply sends no Content-Disposition header, and that
        // header is what marks a reply as file data.
        const std::string bytes = "HTTP/1.1 200 OK\r\nContent-Disposition: attachment\r\nContent-Length: 0\r\n\r\n";
        int32_t used = 0;
        protocol.Parse(bytes.data(), static_cast<int32_t>(bytes.size()), used);
        WebDAVFileResult own;
        EXPECT_EQ(protocol.parser().InterpretResponseDownload(&own), 0);
        EXPECT_EQ(own.dataLength, 0);
        uint8_t buffer[4];
        WebDAVDownloadSharedResult shared;
        // The caller supplies the buffer and states its size in dataLength before the call. Here
        // four bytes are on offer, and the call still returns 0 because the reply announces no
        // data.
        shared.dataLength = 4;
        shared.dataBuffer = buffer;
        EXPECT_EQ(protocol.parser().InterpretResponseShareTakerGetFileDown(&shared), 0);
    }
    {
        FieldsFed error("<result><resultcode>12</resultcode><message>없음</message></result>");
        WebDAVFileResult own;
        // The return value 1 means that the error reply was read, not that a file arrived. Success
        // has to be judged from the result code, here 12, and the data length stays 0.
        EXPECT_EQ(error.parser().InterpretResponseDownload(&own), 1);
        EXPECT_EQ(own.header.resultCode, 12);
        EXPECT_EQ(own.header.message, u"없음");
        EXPECT_EQ(own.dataLength, 0);
        FieldsFed notXml("plain text");
        // With neither the attachment header nor a result element in the body there is nothing to
        // read, so the call returns 0.
        EXPECT_EQ(notXml.parser().InterpretResponseDownload(&own), 0);
    }
    {
        // A shared download whose buffer is big enough takes the data in place.
        CWebDAVProtocol protocol;
        protocol.Init(7, "h");
        const std::string bytes
            = "HTTP/1.1 206 Partial\r\nContent-Disposition: attachment\r\nContent-Length: 4\r\n\r\nwxyz";
        int32_t used = 0;
        protocol.Parse(bytes.data(), static_cast<int32_t>(bytes.size()), used);
        uint8_t buffer[4] = {};
        WebDAVDownloadSharedResult shared;
        // The size offered equals the four bytes announced, the smallest buffer that can hold
        // them. After the call the same field gives the length of the data. The status is 206
        // here, and the reply is read as file data all the same.
        shared.dataLength = 4;
        shared.dataBuffer = buffer;
        EXPECT_EQ(protocol.parser().InterpretResponseShareTakerGetFileDown(&shared), 1);
        EXPECT_EQ(shared.dataLength, 4);
        // The buffer has no room for a terminating zero, so the string is built with an explicit
        // length of 4.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "wxyz");
    }
}

} // namespace
} // namespace webdav
