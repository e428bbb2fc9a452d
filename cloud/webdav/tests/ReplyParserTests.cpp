// Finding replies in the byte stream and reading their bodies into records.

#include "TestRecords.h"

#include "webdav/parser/CWebDAVParser.h"

#include "HeapPeak.h"
#include "webdav/parser/WebDAVDate.h"
#include "webdav/protocol/CWebDAVProtocol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>

namespace webdav {
namespace {

// Builds a 200 reply whose Content-Length is the body's size in bytes, so Korean text counts by
// its UTF-8 length. The extra argument is pasted in front of that field and must therefore be
// whole header lines, each with its own CRLF, as in "X: y\r\n"; without the CRLF it would run into
// Content-Length.
std::string Reply(const std::string& body, const std::string& extra = "")
{
    return "HTTP/1.1 200 OK\r\n" + extra + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A successful result element, 64 bytes long. Most bodies below start with it, because the list
// readers take a reply without a result as a failure and do not count responses placed in front of
// it.
const std::string kOk = "<result><resultcode>0</resultcode><message>ok</message></result>";

// Feeds a whole reply to a fresh parser.
struct Fed {
    // The protocol owns the parser, so whatever parser() or GetNotify() hands out is to be used
    // while this object is alive.
    CWebDAVProtocol protocol;
    explicit Fed(const std::string& bytes)
    {
        protocol.Init(7, "h");
        int32_t used = 0;
        // The count of bytes taken is dropped here; tests that care about it call Parse
        // themselves.
        result = protocol.Parse(bytes.data(), static_cast<int32_t>(bytes.size()), used);
    }
    CWebDAVParser& parser() { return protocol.parser(); }
    int32_t result { 0 };
};

// Cuts one reply in two at many places and feeds the halves in turn. The head is 39 bytes and the
// whole reply 103, so the cuts 1, 8, ... 99 fall on both sides of the head's end; cut 36 even
// lands inside the closing CRLF CRLF.
TEST(ReplyStream, HeadSplitAnywhereCompletesWhenTheLastByteArrives)
{
    std::string reply = Reply(kOk);
    for (size_t cut = 1; cut < reply.size(); cut += 7) {
        SCOPED_TRACE(cut);
        CWebDAVProtocol protocol;
        protocol.Init(7, "h");
        std::string held = reply.substr(0, cut);
        int32_t used = 0;
        int32_t r = protocol.Parse(held.data(), static_cast<int32_t>(held.size()), used);
        size_t headEnd = reply.find("\r\n\r\n") + 4;
        // The two sides differ in who keeps the bytes. An unfinished head takes nothing, so the
        // caller must hold the bytes and offer them again with more behind them. Once the head is
        // whole, the part of the body that came with it is taken as well, and those bytes must not
        // be offered twice.
        if (cut < headEnd) {
            EXPECT_EQ(r, kParseHeadIncomplete);
            EXPECT_EQ(used, 0);
        } else {
            EXPECT_EQ(r, kParseBodyIncomplete);
            EXPECT_EQ(used, static_cast<int32_t>(cut));
            // Taken bytes are dropped before the rest is added; left in place, they would be read
            // a second time as body.
            held.erase(0, static_cast<size_t>(used));
        }
        held += reply.substr(cut);
        r = protocol.Parse(held.data(), static_cast<int32_t>(held.size()), used);
        EXPECT_EQ(r, kParseReplyComplete);
        // The second call takes all it is given: the full 103 bytes if the head had been cut, else
        // just the remainder of the body.
        EXPECT_EQ(used, static_cast<int32_t>(held.size()));
    }
}

TEST(ReplyStream, TwoRepliesInOneBlockAreFoundOneAfterTheOther)
{
    std::string first = Reply(kOk);
    std::string both = first + Reply("", "X: y\r\n");
    CWebDAVProtocol protocol;
    protocol.Init(7, "h");
    int32_t used = 0;
    EXPECT_EQ(protocol.Parse(both.data(), static_cast<int32_t>(both.size()), used), kParseReplyComplete);
    // Parse stops at the end of the first reply although more bytes lie behind it, so the caller
    // has to go on from this offset.
    EXPECT_EQ(used, static_cast<int32_t>(first.size()));
    // A parser with a complete head reads no further head, so it has to be reset before the next
    // reply's first line can be recognised.
    protocol.ResetParser();
    int32_t rest = static_cast<int32_t>(both.size()) - used;
    int32_t used2 = 0;
    EXPECT_EQ(protocol.Parse(both.data() + used, rest, used2), kParseReplyComplete);
    EXPECT_EQ(used2, rest);
}

TEST(ReplyStream, DamagedAndOversizedReplies)
{
    struct Case {
        const char* name;
        std::string bytes;
        int32_t expected;
    };
    // The length is judged as soon as the head is read. 999999999999 is refused with three body
    // bytes at hand, while a length of exactly kMaxBodyBytes is accepted and waits for the rest. A
    // length of zero completes at once, even with other bytes following.
    const Case cases[] = {
        { "not http", "FTP/1.0 200 OK\r\n\r\n", kParseNotHttp },
        { "no body", "HTTP/1.1 204 OK\r\nContent-Length: 0\r\n\r\n", kParseReplyComplete },
        { "negative length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", kParseBadSize },
        { "zero length", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\nnext", kParseReplyComplete },
        { "length beyond what a reply may carry", "HTTP/1.1 200 OK\r\nContent-Length: 999999999999\r\n\r\nabc",
            kParseNoMemory },
        { "length at the limit waits for its body",
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(CWebDAVParser::kMaxBodyBytes) + "\r\n\r\nabc",
            kParseBodyIncomplete },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fed fed(c.bytes);
        EXPECT_EQ(fed.result, c.expected);
    }
}

TEST(ReplyStream, NotifyLineCarriesItsDecodedPath)
{
    // For this one path the record's path stays empty, while the type still comes from the head's
    // Type field.
    Fed kick("NOTIFY /KickOut.stovia HTTP/1.1\r\nType: 3\r\nContent-Length: 0\r\n\r\n");
    ASSERT_EQ(kick.result, kParseReplyComplete);
    ASSERT_NE(kick.protocol.GetNotify(), nullptr);
    EXPECT_TRUE(kick.protocol.GetNotify()->path.empty());
    EXPECT_EQ(kick.protocol.GetNotify()->type, 3);

    std::string body
        = "<body><ownerpath>/Photos/</ownerpath><notipath>/Photos/</notipath><clienttype>web|pc</clienttype>"
          "<resourcetype>collection</resourcetype><size>5000000000</size></body>";
    // The path is percent-decoded first and then read as UTF-8: %2F becomes a slash and the three
    // bytes EC 82 AC become one Korean syllable.
    Fed push("NOTIFY /a%2Fb%EC%82%AC HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    const WebDAVNotifyRecord* n = push.protocol.GetNotify();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->path, u"/a/b사");
    // Both ownerpath and notipath feed this field. The leading slash shows that notipath, the
    // later one, decided it, since ownerpath alone would give the name without slashes.
    EXPECT_EQ(n->sharedPath, u"/Photos");
    // Of a list separated by bars the last entry is kept, so "web|pc" gives "pc".
    EXPECT_EQ(n->clientType, "pc");
    EXPECT_EQ(n->isFolder, 1);
    // 5000000000 does not fit in 32 bits, so the size has to be read as a 64-bit number.
    EXPECT_EQ(n->size, 5000000000LL);
}

TEST(ReplyStream, TheHeadsFieldsAreReadByTheirExactNamesAndClearedByTheReset)
{
    // Two spellings of the length are sent. The lower-case one says 99 and is passed over; were it
    // used, the three bytes of body would leave the reply incomplete.
    Fed fed("HTTP/1.0 404 Not Found\r\nContent-Type: text/xml\r\nConnection: close\r\nLock-Token: <tok-1>\r\n"
            "Content-Disposition: attachment\r\ncontent-length: 99\r\nContent-Length: 3\r\nX-Other: 1\r\n\r\nabc");
    ASSERT_EQ(fed.result, kParseReplyComplete);
    CWebDAVParser& p = fed.parser();
    WebDAVHttpStatus status;
    p.GetHttpStatus(&status);
    EXPECT_EQ(status.version, u"HTTP/1.0");
    EXPECT_EQ(status.statusCode, 404);
    // The reason keeps the line's CRLF, so code that shows or compares it has to allow for those
    // two characters.
    EXPECT_EQ(status.reason, u"Not Found\r\n");
    EXPECT_EQ(p.contentType(), u"text/xml");
    EXPECT_EQ(p.connection(), u"close");
    EXPECT_EQ(p.lockToken(), u"<tok-1>");
    EXPECT_TRUE(p.isAttachment());
    EXPECT_FALSE(p.isNotify());
    EXPECT_EQ(p.contentLength(), 3);
    // The body is taken with an explicit length of 3, which matches the Content-Length that was
    // honoured.
    EXPECT_EQ(std::string(p.body(), 3), "abc");

    // The reset has to clear the head's fields too. A connection carries one reply after another,
    // and a lock token or attachment mark left behind would be credited to the next reply.
    p.ParserReset();
    p.GetHttpStatus(&status);
    EXPECT_EQ(status.statusCode, 0);
    EXPECT_TRUE(status.reason.empty());
    EXPECT_TRUE(p.contentType().empty());
    EXPECT_TRUE(p.connection().empty());
    EXPECT_TRUE(p.lockToken().empty());
    EXPECT_FALSE(p.isAttachment());
    EXPECT_EQ(p.contentLength(), 0);
    EXPECT_EQ(p.bodyReceived(), 0);
    // The body pointer stays readable after a reset and points at an empty string.
    EXPECT_EQ(p.body()[0], '\0');
}

TEST(ReplyStream, ABodyAboveTheBufferGrowsItAndTheResetGivesItBack)
{
    // 4096 bytes above the standard buffer, so the body cannot be stored without growing it.
    const size_t large = static_cast<size_t>(CWebDAVParser::kBodyCapacity) + 4096;
    Fed fed(Reply(std::string(large, 'b')));
    ASSERT_EQ(fed.result, kParseReplyComplete);
    EXPECT_EQ(fed.parser().bodyReceived(), static_cast<int32_t>(large));
    // The bound is a minimum, as the parser may grow the buffer by more than the body needs.
    EXPECT_GE(fed.parser().bodyCapacity(), static_cast<int32_t>(large));
    fed.parser().ParserReset();
    // Giving the larger buffer back keeps one big reply from holding its memory for the rest of
    // the connection.
    EXPECT_EQ(fed.parser().bodyCapacity(), CWebDAVParser::kBodyCapacity);
    // A body of exactly the buffer's size keeps it.
    Fed exact(Reply(std::string(static_cast<size_t>(CWebDAVParser::kBodyCapacity), 'e')));
    ASSERT_EQ(exact.result, kParseReplyComplete);
    EXPECT_EQ(exact.parser().bodyCapacity(), CWebDAVParser::kBodyCapacity);
}

// One notification carrying every field the drive sends.
TEST(ReplyStream, NotifyBodyFillsEveryField)
{
    // Several values are chosen to sit beside a rule: "34x" has a letter after its digits,
    // "collections" is one letter longer than the word for a folder, the paths end in a slash, and
    // an empty element closes the list to show that it does no harm.
    std::string body = "<body><ownership>w</ownership><targetNo>12</targetNo><msgNo>34x</msgNo>"
                       "<wusernickname>작성자</wusernickname><pwusernickname>이전</pwusernickname>"
                       "<resourcetype>collections</resourcetype>"
                       "<createtime>2012-02-29T23:59:59+09:00</createtime>"
                       "<accesstime>2012-03-01T09:00:00+09:00</accesstime>"
                       "<modifytime>2012-03-02T09:00:00+09:00</modifytime>"
                       "<userid>kim</userid><owneridx>7</owneridx><owneridc>9</owneridc><ownerid>lee</ownerid>"
                       "<ownernickname>이씨</ownernickname><action>move</action><shareno>5</shareno>"
                       "<sharedinfo>s</sharedinfo><resourceno>77</resourceno>"
                       "<syncorgpath>/from/</syncorgpath><subpath>/to/</subpath><empty></empty></body>";
    Fed fed("NOTIFY /n HTTP/1.1\r\nType: 12345678\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n"
        + body);
    const WebDAVNotifyRecord* n = fed.protocol.GetNotify();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->type, 1234567) << "the type is read from at most seven characters";
    EXPECT_EQ(n->ownership, 7);
    EXPECT_EQ(n->targetNo, 12);
    // The number ends at the first character that is not a digit, so "34x" reads as 34.
    EXPECT_EQ(n->msgNo, 34);
    EXPECT_EQ(n->writerNickname, u"작성자");
    EXPECT_EQ(n->previousWriterNickname, u"이전");
    // The type is compared as a whole word; "collections" is not "collection", so this is no
    // folder.
    EXPECT_EQ(n->isFolder, 0);
    // The text carries its own offset: 23:59:59 at +09:00 is 14:59:59 UTC, and the record holds
    // the UTC instant.
    EXPECT_EQ(n->created.dwLowDateTime, test::MakeFileTime(2012, 2, 29, 14, 59, 59).dwLowDateTime);
    EXPECT_EQ(n->accessed.dwLowDateTime, test::MakeFileTime(2012, 3, 1, 0, 0, 0).dwLowDateTime);
    EXPECT_EQ(n->modified.dwLowDateTime, test::MakeFileTime(2012, 3, 2, 0, 0, 0).dwLowDateTime);
    EXPECT_EQ(n->userId, u"kim");
    EXPECT_EQ(n->ownerIdx, 7);
    EXPECT_EQ(n->ownerIdc, 9);
    EXPECT_EQ(n->ownerId, u"lee");
    EXPECT_EQ(n->ownerNickname, u"이씨");
    EXPECT_EQ(n->action, u"move");
    EXPECT_EQ(n->shareNo, 5);
    EXPECT_EQ(n->sharedInfo, 32);
    EXPECT_EQ(n->resourceNo, 77);
    // A closing slash is taken off source and destination paths, so "/from/" becomes "/from".
    EXPECT_EQ(n->sourcePath, u"/from");
    EXPECT_EQ(n->destinationPath, u"/to");
    // The path comes from the NOTIFY line, and reading the body leaves it in place.
    EXPECT_EQ(n->path, u"/n");
}

// Sends one element at a time, each in a notification of its own, so that a value can only come
// from the element named in the row and not from an earlier one.
TEST(ReplyStream, NotifyLettersAndPathsFollowTheirRules)
{
    struct Case {
        const char* element;
        const char* text;
        std::function<void(const WebDAVNotifyRecord&)> check;
    };
    // Letters are turned into numbers, and ownership W and w are shown to agree. For sharedinfo an
    // unknown letter gives 0, and X gives 12, the sum of N's 4 and u's 8. The path elements
    // differ: orgpath "/a/" loses its last slash but "/" stays, sharedfolderpath is kept as sent,
    // and ownerpath loses both ends, so "/P/" is "P" and "/" is empty. A client type is cut to
    // eleven characters, "mobile-client" to "mobile-clie".
    const Case cases[] = {
        { "ownership", "W", [](const auto& n) { EXPECT_EQ(n.ownership, 7); } },
        { "ownership", "R", [](const auto& n) { EXPECT_EQ(n.ownership, 1); } },
        { "sharedinfo", "N", [](const auto& n) { EXPECT_EQ(n.sharedInfo, 4); } },
        { "sharedinfo", "S", [](const auto& n) { EXPECT_EQ(n.sharedInfo, 32); } },
        { "sharedinfo", "u", [](const auto& n) { EXPECT_EQ(n.sharedInfo, 8); } },
        { "sharedinfo", "X", [](const auto& n) { EXPECT_EQ(n.sharedInfo, 12); } },
        { "sharedinfo", "Q", [](const auto& n) { EXPECT_EQ(n.sharedInfo, 0); } },
        { "resourcetype", "collection", [](const auto& n) { EXPECT_EQ(n.isFolder, 1); } },
        { "date", "2012-02-29T23:59:59+09:00",
            [](const auto& n) {
                EXPECT_EQ(n.created.dwLowDateTime, test::MakeFileTime(2012, 2, 29, 14, 59, 59).dwLowDateTime);
            } },
        { "orgpath", "/a/", [](const auto& n) { EXPECT_EQ(n.sourcePath, u"/a"); } },
        { "orgpath", "/", [](const auto& n) { EXPECT_EQ(n.sourcePath, u"/"); } },
        { "syncdstpath", "/b/", [](const auto& n) { EXPECT_EQ(n.destinationPath, u"/b"); } },
        { "dstpath", "/c/", [](const auto& n) { EXPECT_EQ(n.destinationPath, u"/c"); } },
        { "sharedfolderpath", "/S/", [](const auto& n) { EXPECT_EQ(n.sharedPath, u"/S/"); } },
        { "notipath", "/", [](const auto& n) { EXPECT_EQ(n.sharedPath, u"/"); } },
        { "ownerpath", "/", [](const auto& n) { EXPECT_EQ(n.sharedPath, u""); } },
        { "ownerpath", "/P/", [](const auto& n) { EXPECT_EQ(n.sharedPath, u"P"); } },
        { "clienttype", "pc", [](const auto& n) { EXPECT_EQ(n.clientType, "pc"); } },
        { "clienttype", "a|b|mobile-client", [](const auto& n) { EXPECT_EQ(n.clientType, "mobile-clie"); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.element) + "=" + c.text);
        std::string body = std::string("<body><") + c.element + ">" + c.text + "</" + c.element + "></body>";
        Fed fed("NOTIFY /n HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        const WebDAVNotifyRecord* n = fed.protocol.GetNotify();
        ASSERT_NE(n, nullptr);
        c.check(*n);
    }
    // A notification without its body element keeps what the head gave.
    Fed bare("NOTIFY /only HTTP/1.1\r\nType: 4\r\nContent-Length: 6\r\n\r\n<x/>  ");
    // The body is six bytes, the element and two spaces, which matches its Content-Length. The
    // reply is complete, and the record exists although the body offered nothing to fill it with.
    const WebDAVNotifyRecord* n = bare.protocol.GetNotify();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->path, u"/only");
    EXPECT_EQ(n->type, 4);
    EXPECT_EQ(n->ownership, 5) << "until a body says otherwise it holds the path's length";
}

// The middle response has an href but no propstat and is dropped without failing the listing, so
// positions in the result need not match positions in the reply. The last one has no length and is
// still kept, as href and prop are present.
TEST(ReplyRecords, ListSkipsResponsesWithoutTheirParts)
{
    std::string body = kOk
        + "<response><href>/a.jpg</href><propstat><prop><getcontentlength>5368709120</getcontentlength>"
          "<resourcetype>file</resourcetype><copyright>Y</copyright><virusstatus>r</virusstatus></prop></propstat>"
          "</response>"
          "<response><href>/broken</href></response>"
          "<response><href>/d</href><propstat><prop><resourcetype>collection</resourcetype></prop></propstat>"
          "</response>";
    Fed fed(Reply(body));
    WebDAVListResult list;
    EXPECT_EQ(fed.parser().InterpretResponseGetList(&list), 1);
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[0].href, u"/a.jpg");
    // 5368709120 is 5 * 2^30, more than 32 bits can hold.
    EXPECT_EQ(list.items[0].contentLength, 5368709120LL);
    EXPECT_EQ(list.items[0].flags, 0x40000 | 0x10000);
    EXPECT_EQ(list.items[1].resourceType, u"collection");
    EXPECT_EQ(list.header.message, u"ok");
}

// Repeats an entry behind a successful result. If the entry holds a '#', the first one is replaced
// by the running number, so entry 12 of "IMG_#.jpg" is "IMG_12.jpg"; an entry without it is
// repeated unchanged.
std::string ListingBody(size_t entries, const std::string& entry)
{
    std::string body = kOk;
    // Reserving once avoids repeated copying of a body that can run to megabytes; the 16 spare
    // bytes per entry leave room for the number.
    body.reserve(kOk.size() + entries * (entry.size() + 16));
    const size_t mark = entry.find('#');
    for (size_t i = 0; i < entries; ++i) {
        if (mark == std::string::npos) {
            body += entry;
            continue;
        }
        // The two pieces around the mark are appended straight from the entry, with no temporary
        // strings. A mark at the very end also works, since starting at the string's length
        // appends nothing.
        body.append(entry, 0, mark).append(std::to_string(i)).append(entry, mark + 1);
    }
    return body;
}

TEST(ReplyRecords, AHugeListingCostsAFewTimesItsSize)
{
    const std::string entry = "<response><href>/photos/2012/summer/IMG_#.jpg</href><propstat><prop>"
                              "<getcontentlength>1234567</getcontentlength><resourcetype></resourcetype>"
                              "<getlastmodified>2012-03-01T09:30:00+09:00</getlastmodified></prop></propstat>"
                              "</response>";
    const std::string body = ListingBody(10000, entry);
    Fed fed(Reply(body));
    ASSERT_EQ(fed.result, kParseReplyComplete);
    WebDAVListResult list;
    size_t peak = 0;
    {
        // Opened after the reply has been stored, so the measured peak covers the items and the
        // reader's working memory but not the buffer holding the body.
        heap_peak::Scope heap;
        ASSERT_EQ(fed.parser().InterpretResponseGetList(&list), 1);
        // The peak is read while the scope is still open, and kept outside it for the check below.
        peak = heap.Peak();
    }
    ASSERT_EQ(list.items.size(), 10000u);
    EXPECT_EQ(list.items[9999].href, u"/photos/2012/summer/IMG_9999.jpg");
    EXPECT_EQ(list.items[0].contentLength, 1234567);
    // The items themselves take about twice the reply; a whole document took thirty times.
    EXPECT_LT(peak, 4 * body.size()) << peak << " bytes for a reply of " << body.size();
}

TEST(ReplyRecords, AListingWithMoreEntriesThanTheLimitIsRefused)
{
    // Entries without their parts: counted, read, but no items.
    struct Case {
        size_t entries;
        int32_t result;
    };
    // The limit counts response elements, not the items made from them: these entries make no
    // items and the one above the limit is still refused.
    for (const Case& c : { Case { CWebDAVParser::kMaxListItems, 1 }, Case { CWebDAVParser::kMaxListItems + 1, 0 } }) {
        SCOPED_TRACE(c.entries);
        Fed fed(Reply(ListingBody(c.entries, "<response/>")));
        WebDAVListResult list;
        EXPECT_EQ(fed.parser().InterpretResponseGetList(&list), c.result);
        // A refused listing leaves the header untouched as well, so its message cannot be used to
        // explain the refusal.
        EXPECT_EQ(list.header.message, c.result ? u"ok" : u"");
    }
}

TEST(ReplyRecords, ListingsReadPastDeclarationsAndCommentsButNotPastDamage)
{
    const std::string item = "<response><href>/a.jpg</href><propstat><prop><getcontentlength>1</getcontentlength>"
                             "</prop></propstat></response>";
    struct Case {
        const char* name;
        std::string body;
        int32_t result;
        size_t items;
    };
    // The first comment contains a '>' of its own, so skipping has to look for the full "-->". The
    // cut at 40 characters falls right behind the '<' that opens prop. In the failing rows no
    // whole item stands between the result and the damage, so they do not settle what happens to
    // items already read.
    const Case cases[] = {
        { "declaration and comments", "<?xml version=\"1.0\"?>\r\n<!-- a > b -->" + kOk + "<!--x-->" + item, 1, 1 },
        { "doctype", "<!DOCTYPE x>" + kOk + item + item, 1, 2 },
        { "responses before the result are not items", item + kOk, 1, 0 },
        { "no result", item, 0, 0 },
        { "text between elements", kOk + "stray" + item, 0, 0 },
        { "cut inside an item", kOk + item.substr(0, 40), 0, 0 },
        { "unclosed comment", kOk + "<!-- never closed", 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fed fed(Reply(c.body));
        WebDAVListResult list;
        EXPECT_EQ(fed.parser().InterpretResponseGetList(&list), c.result);
        EXPECT_EQ(list.items.size(), c.items);
    }
}

// Runs the same replies through both readers of a bare result, which have to agree on values,
// return code and what they leave alone.
TEST(ReplyRecords, ResultOnlyRepliesInBothForms)
{
    for (bool own : { false, true }) {
        SCOPED_TRACE(own ? "own document" : "fresh document");
        auto read = [own](Fed& fed, WebDAVResultHeader& h) {
            return own ? fed.parser().InterpretResultFormB(&h) : fed.parser().InterpretResultFormA(&h);
        };
        Fed empty(Reply("<result><resultcode>0</resultcode><message></message></result>"));
        WebDAVResultHeader header;
        // Old values are put in first, to prove that a zero code and an empty message are really
        // written over them.
        header.resultCode = 9;
        header.message = u"old";
        EXPECT_EQ(read(empty, header), 1);
        EXPECT_EQ(header.resultCode, 0);
        EXPECT_TRUE(header.message.empty());

        Fed refused(Reply("<result><resultcode>38</resultcode><message>이름</message></result><response/>"));
        // The return value says that a result was found, not that the request succeeded: code 38
        // still answers 1. Callers have to look at resultCode as well.
        EXPECT_EQ(read(refused, header), 1);
        EXPECT_EQ(header.resultCode, 38);
        EXPECT_EQ(header.message, u"이름");

        // No result element: nothing is read and the record is left alone.
        Fed none(Reply("<response><resultcode>4</resultcode></response>"));
        EXPECT_EQ(read(none, header), 0);
        EXPECT_EQ(header.resultCode, 38);
    }
    // The version-file reply reads no body: the record's code decides.
    Fed fed(Reply(kOk));
    WebDAVResultHeader header;
    // A fresh record holds code 0 and gives 1, code 1 gives 0, and a null record gives 0. The
    // reply itself could say anything, so the record has to be filled by one of the other readers
    // first.
    EXPECT_EQ(fed.parser().InterpretResponseMakeVerFile(&header), 1);
    header.resultCode = 1;
    EXPECT_EQ(fed.parser().InterpretResponseMakeVerFile(&header), 0);
    EXPECT_EQ(fed.parser().InterpretResponseMakeVerFile(nullptr), 0);
}

TEST(ReplyRecords, DamagedXmlIsAParseFailure)
{
    // The text stops inside the closing tag of message. The code before it is readable, yet
    // neither reader accepts the reply.
    Fed fed(Reply("<result><resultcode>0</resultcode><message>ok</mess"));
    WebDAVListResult list;
    EXPECT_EQ(fed.parser().InterpretResponseGetList(&list), 0);
    WebDAVResultHeader header;
    EXPECT_EQ(fed.parser().InterpretResultFormB(&header), 0);
}

TEST(ReplyRecords, PropertyWithEmptyHrefLeavesTheItem)
{
    Fed fed(Reply(kOk
        + "<response><href></href><propstat><prop><getcontentlength>5</getcontentlength></prop></propstat>"
          "</response>"));
    WebDAVPropertyResult property;
    // The preset 77 differs from the 5 in the reply, which shows that nothing of the item is
    // copied when the href is empty. The call still answers 1, so success alone does not mean that
    // the item was filled.
    property.item.contentLength = 77;
    EXPECT_EQ(fed.parser().InterpretResponseGetProperty(&property), 1);
    EXPECT_EQ(property.item.contentLength, 77);
}

TEST(ReplyRecords, LockNicknameFallsBackToTheMessage)
{
    // The token travels in the head and the rest in the body, so the reader joins both. There is
    // no nickname element here, and the message takes its place.
    Fed fed(Reply("<result><resultcode>58</resultcode><message>locked by</message></result>", "Lock-Token: t-1\r\n"));
    WebDAVLockResult lock;
    EXPECT_EQ(fed.parser().InterpretResponseLock(&lock), 1);
    EXPECT_EQ(lock.lockToken, u"t-1");
    EXPECT_EQ(lock.holderNickname, u"locked by");
    EXPECT_EQ(lock.header.resultCode, 58);
}

TEST(ReplyRecords, DownloadDataGrowsOwnBufferButNotTheSharedOne)
{
    Fed fed(Reply("0123456789", "Content-Disposition: attachment\r\n"));
    WebDAVFileResult own;
    // On the way in dataLength is the buffer's capacity, on the way out the number of bytes
    // stored. The record owns this buffer, so ten bytes against a capacity of four lead to a new
    // one.
    own.dataLength = 4;
    own.dataBuffer.reset(new uint8_t[4]);
    EXPECT_EQ(fed.parser().InterpretResponseDownload(&own), 1);
    EXPECT_EQ(own.dataLength, 10);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(own.dataBuffer.get()), 10), "0123456789");

    uint8_t small[4];
    WebDAVDownloadSharedResult shared;
    shared.dataLength = 4;
    // This buffer belongs to the caller and cannot be replaced. Ten bytes do not fit in four, so
    // the call fails.
    shared.dataBuffer = small;
    EXPECT_EQ(fed.parser().InterpretResponseShareTakerGetFileDown(&shared), 0);
}

TEST(ReplyRecords, DiskSpaceKeepsSixtyFourBitsAndThePreset)
{
    // The used space is exactly 2^32, which would come out as 0 if it were cut to 32 bits.
    Fed fed(Reply(kOk + "<response><totalspace>10737418240</totalspace><usedspace>4294967296</usedspace></response>"));
    WebDAVDiskSpaceResult space;
    space.fileMaxSize = 123;
    EXPECT_EQ(fed.parser().InterpretResponseGetDiskSpace(&space), 1);
    EXPECT_EQ(space.totalSpace, 10737418240LL);
    EXPECT_EQ(space.usedSpace, 4294967296LL);
    // The reply has no filemaxsize, so the value set by the caller stays.
    EXPECT_EQ(space.fileMaxSize, 123);
}

TEST(ReplyRecords, FolderPropertyComparesTypesExactly)
{
    Fed fed(Reply(kOk
        + "<response><href>/p</href><propstat><prop><resourcetype>Collection</resourcetype>"
          "<protect>Y</protect></prop></propstat></response>"));
    WebDAVFolderPropertyResult folder;
    EXPECT_EQ(fed.parser().InterpretResponseGetFolderProperty(&folder), 1);
    // "Collection" with a capital letter is not taken for "collection".
    EXPECT_EQ(folder.isFolder, 0);
    EXPECT_EQ(folder.isProtected, 1);
    EXPECT_EQ(folder.href, u"/p");
}

TEST(ReplyRecords, SyncUpdatesStopAtTheirCountAndRefuseHugeCounts)
{
    std::string item = "<updateditem><virusstatus>Y</virusstatus><relativepath>a/b/c</relativepath></updateditem>";
    // The count says two and three items follow; reading ends after the second and still succeeds.
    Fed fed(Reply(kOk + "<response><totalcount>2</totalcount>" + item + item + item + "</response>"));
    WebDAVSyncUpdateListResult updates;
    EXPECT_EQ(fed.parser().InterpretResponseGetSyncUpdateList(&updates), 1);
    ASSERT_EQ(updates.items.size(), 2u);
    // Relative paths are turned into Windows form, each slash becoming a backslash.
    EXPECT_EQ(updates.items[0].relativePath, u"a\\b\\c");
    EXPECT_EQ(updates.items[0].flags, 0x20000);

    Fed huge(Reply(kOk + "<response><totalcount>100001</totalcount></response>"));
    WebDAVSyncUpdateListResult none;
    EXPECT_EQ(huge.parser().InterpretResponseGetSyncUpdateList(&none), 0);
    // 100000 is the largest count accepted, one less than the refused one above. The count is a
    // ceiling and not a promise: a single item follows, and the call succeeds with one.
    Fed limit(
        Reply(kOk + "<response><totalcount>100000</totalcount><updateditem><relativepath/></updateditem></response>"));
    WebDAVSyncUpdateListResult one;
    EXPECT_EQ(limit.parser().InterpretResponseGetSyncUpdateList(&one), 1);
    ASSERT_EQ(one.items.size(), 1u);
    // An empty path stands for the root and is stored as a single backslash, so an item that was
    // read has a path that is not empty.
    EXPECT_EQ(one.items[0].relativePath, u"\\");
}

// The empty response stands last in one reply and first in the other, so skipping it must neither
// end the walk nor leave a blank record behind.
TEST(ReplyRecords, GiverAndSessionListsSkipEmptyResponses)
{
    Fed givers(Reply(kOk + "<response><ownerid>a</ownerid><owneridx>3</owneridx></response><response/>"));
    WebDAVGiverListResult giverList;
    EXPECT_EQ(givers.parser().InterpretResponseShareTakerGetGiverList(&giverList), 1);
    ASSERT_EQ(giverList.items.size(), 1u);
    EXPECT_EQ(giverList.items[0].ownerIdx, 3);

    Fed sessions(Reply(kOk + "<response/><response><clientip>1.2.3.4</clientip><sessionid>9</sessionid></response>"));
    WebDAVLoginListResult sessionList;
    EXPECT_EQ(sessions.parser().InterpretResponseGetLoginList(&sessionList), 1);
    ASSERT_EQ(sessionList.entries.size(), 1u);
    EXPECT_EQ(sessionList.entries[0].sessionId, 9);
}

TEST(ReplyRecords, SharingFoldersNeedTheirHrefAndProp)
{
    // Five folders, two of them usable: the second has no href, the third an empty one, and the
    // fourth no prop. The first and the last remain.
    Fed fed(Reply(kOk
        + "<response>"
          "<folder><href>/a/</href><prop><shareno>3</shareno><totalfilecnt>9</totalfilecnt><lastupdate>Y</lastupdate>"
          "<protect>y</protect><sharedfolderpath>/공유</sharedfolderpath><resourceno>r1</resourceno></prop></folder>"
          "<folder><prop><shareno>4</shareno></prop></folder>"
          "<folder><href></href><prop/></folder>"
          "<folder><href>/c/</href></folder>"
          "<folder><href>/d/</href><prop><protect>Y</protect><lastupdate>N</lastupdate></prop></folder>"
          "</response>"));
    WebDAVSharingFolderListResult list;
    EXPECT_EQ(fed.parser().InterpretResponseShareGiverGetSharingFolder(&list), 1);
    ASSERT_EQ(list.items.size(), 2u) << "without href, its text or prop an item is skipped";
    EXPECT_EQ(list.items[0].href, u"/a/");
    EXPECT_EQ(list.items[0].shareNo, 3);
    EXPECT_EQ(list.items[0].fileCount, 9);
    EXPECT_EQ(list.items[0].lastUpdate, 1);
    EXPECT_EQ(list.items[0].isProtected, 0) << "only an upper-case Y";
    EXPECT_EQ(list.items[0].sharedFolderPath, u"/공유");
    EXPECT_EQ(list.items[0].resourceNo, u"r1");
    EXPECT_EQ(list.items[1].isProtected, 1);
    EXPECT_EQ(list.items[1].lastUpdate, 0);

    // No response at all is an empty list and a success, whereas a reply without its result is a
    // failure even if it holds a usable folder.
    Fed empty(Reply(kOk));
    WebDAVSharingFolderListResult none;
    EXPECT_EQ(empty.parser().InterpretResponseShareGiverGetSharingFolder(&none), 1);
    EXPECT_TRUE(none.items.empty());
    Fed noResult(Reply("<response><folder><href>/a/</href><prop/></folder></response>"));
    EXPECT_EQ(noResult.parser().InterpretResponseShareGiverGetSharingFolder(&none), 0);
}

TEST(ReplyRecords, SharedFoldersReadTheirOwnershipLetter)
{
    // The letter counts in either case for W, giving 7, and R gives 1. A response holding nothing
    // but its ownership is still an item; just the childless one is left out.
    Fed fed(Reply(kOk
        + "<response><ownership>W</ownership><ownerid>kim</ownerid><owneridx>3</owneridx><owneridc>2</owneridc>"
          "<ownernickname>김</ownernickname><href>/s/</href><shareno>5</shareno></response>"
          "<response/>"
          "<response><ownership>w</ownership></response>"
          "<response><ownership>R</ownership></response>"));
    WebDAVSharedFolderListResult list;
    EXPECT_EQ(fed.parser().InterpretResponseShareTakerGetFolderList(&list), 1);
    ASSERT_EQ(list.items.size(), 3u) << "an empty response is skipped";
    EXPECT_EQ(list.items[0].ownership, 7);
    EXPECT_EQ(list.items[0].ownerId, u"kim");
    EXPECT_EQ(list.items[0].ownerIdx, 3);
    EXPECT_EQ(list.items[0].ownerIdc, 2);
    EXPECT_EQ(list.items[0].ownerNickname, u"김");
    EXPECT_EQ(list.items[0].href, u"/s/");
    EXPECT_EQ(list.items[0].shareNo, 5);
    EXPECT_EQ(list.items[1].ownership, 7);
    EXPECT_EQ(list.items[2].ownership, 1);
    // The list of invitations has the same shape, so the same reply has to give the same three
    // items.
    WebDAVSharedFolderListResult invited;
    EXPECT_EQ(fed.parser().InterpretResponseShareTakerGetInvitedList(&invited), 1);
    EXPECT_EQ(invited.items.size(), 3u);
}

TEST(ReplyRecords, SyncUpdatesFollowTheirOrderAndReadTheirKind)
{
    struct Case {
        const char* name;
        std::string body;
        int32_t result;
        size_t items;
    };
    const std::string folder
        = "<updateditem><resourcetype>collection</resourcetype><getcontentlength>5000000000</getcontentlength>"
          "<relativepath></relativepath></updateditem>";
    // Order matters in this reply: the count has to come first, and after it each element up to
    // that count has to be an updateditem with children. When a later element breaks the rule the
    // answer is 0, but the folder read before it stays in the list, so a caller must check the
    // result before using the items.
    const Case cases[] = {
        { "a folder", "<response><totalcount>1</totalcount>" + folder + "</response>", 1, 1 },
        { "no count first", "<response><updateditem/></response>", 0, 0 },
        { "another element", "<response><totalcount>2</totalcount>" + folder + "<other><a/></other></response>", 0, 1 },
        { "an empty item", "<response><totalcount>2</totalcount>" + folder + "<updateditem/></response>", 0, 1 },
        { "nothing counted", "<response><totalcount>0</totalcount></response>", 1, 0 },
        { "no response", "", 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fed fed(Reply(kOk + c.body));
        WebDAVSyncUpdateListResult updates;
        EXPECT_EQ(fed.parser().InterpretResponseGetSyncUpdateList(&updates), c.result);
        // Counts items that received a path instead of trusting the vector's size. Even an empty
        // path is stored as a backslash, so an item that was read is always counted.
        size_t read = 0;
        for (const WebDAVSyncUpdateItem& item : updates.items)
            read += item.relativePath.empty() ? 0 : 1;
        EXPECT_EQ(read, c.items);
        if (c.items) {
            EXPECT_EQ(updates.items[0].isFolder, 1);
            EXPECT_EQ(updates.items[0].contentLength, 5000000000);
            EXPECT_EQ(updates.items[0].relativePath, u"\\");
        }
    }
}

TEST(ReplyRecords, AccountAndCountRepliesReadTheirElements)
{
    {
        Fed fed(Reply(kOk + "<response><serverdomain>d</serverdomain><serverid>s</serverid><serverip>1.2.3.4</serverip>"
                            "<serverport>8443</serverport><mode>2</mode><noti>1</noti><notimsg>점검</notimsg></response>"));
        WebDAVCmsInfoResult info;
        EXPECT_EQ(fed.parser().InterpretResponseCmsInfo(&info), 1);
        // Joining the three strings checks each of them, and that none has landed in another's
        // place.
        EXPECT_EQ(info.serverDomain + info.serverId + info.serverIp, u"ds1.2.3.4");
        EXPECT_EQ(info.serverPort, 8443);
        EXPECT_EQ(info.mode, 2);
        EXPECT_EQ(info.noticePresent, 1);
        EXPECT_EQ(info.noticeText, u"점검");
        Fed none(Reply(kOk));
        EXPECT_EQ(none.parser().InterpretResponseCmsInfo(&info), 0) << "no response, no info";
    }
    {
        // One reply carries both texts, and each reader has to pick out its own element.
        Fed fed(Reply(kOk + "<response><versionInfo>3.1.2</versionInfo><clientInfo>c</clientInfo></response>"));
        WebDAVTextResult version;
        EXPECT_EQ(fed.parser().InterpretResponseClientVersion(&version), 1);
        EXPECT_EQ(version.text, u"3.1.2");
        WebDAVTextResult client;
        EXPECT_EQ(fed.parser().InterpretResponseClientInfo(&client), 1);
        EXPECT_EQ(client.text, u"c");
    }
    {
        Fed fed(Reply(kOk + "<response><userid>김</userid><useridx>7</useridx><setidc>3</setidc>"
                            "<cmsdomain>cms</cmsdomain><registeduserid>reg</registeduserid></response>"));
        WebDAVUserInfoResult user;
        EXPECT_EQ(fed.parser().InterpretResponseUserInfo(&user), 1);
        EXPECT_EQ(user.userId, u"김");
        // Two numbers in one check: 7 * 10 + 3 is 73, and swapped fields would give 37.
        EXPECT_EQ(user.userIdx * 10 + user.setIdc, 73);
        EXPECT_EQ(user.cmsDomain, u"cms");
        EXPECT_EQ(user.registeredUserId, u"reg");
        WebDAVUserInfoResult registered;
        EXPECT_EQ(fed.parser().InterpretResponseRegister(&registered), 1);
        EXPECT_EQ(registered.userIdx, 7);
        EXPECT_EQ(registered.cmsDomain, u"") << "register reads three fields only";
    }
    {
        // The children come in a different order from the user-info reply above, so they have to
        // be found by name.
        Fed fed(Reply(kOk + "<response><setidc>2</setidc><useridx>9</useridx><userid>kim</userid></response>"));
        WebDAVLoginResult login;
        EXPECT_EQ(fed.parser().InterpretResponseLogin(&login), 1);
        EXPECT_EQ(login.setIdc * 10 + login.userIdx, 29);
        EXPECT_EQ(login.userId, u"kim");
        Fed empty(Reply(kOk + "<response/>"));
        EXPECT_EQ(empty.parser().InterpretResponseLogin(&login), 0) << "a response without children";
    }
    {
        Fed fed(Reply(kOk + "<response><totalspace>5000000000</totalspace><usedspace>1</usedspace>"
                            "<unusedspace>2</unusedspace><filemaxsize>3</filemaxsize><expandablespace>4</expandablespace>"
                            "</response>"));
        WebDAVDiskSpaceResult space;
        EXPECT_EQ(fed.parser().InterpretResponseShareTakerGetDiskSpace(&space), 1);
        EXPECT_EQ(space.totalSpace, 5000000000);
        // Each field gets its own decimal place: 1 + 2 * 10 + 4 * 100 is 421.
        EXPECT_EQ(space.usedSpace + space.unusedSpace * 10 + space.expandableSpace * 100, 421);
        EXPECT_EQ(space.fileMaxSize, 0) << "a shared folder's largest file is not read";
    }
    {
        // The same record is used for all four replies on purpose, so a value that is not
        // overwritten shows up as the one before it.
        WebDAVCountResult count;
        Fed waste(Reply(kOk + "<response><count>12</count></response>"));
        EXPECT_EQ(waste.parser().InterpretResponseGetWasteCount(&count), 1);
        EXPECT_EQ(count.value, 12);
        Fed sync(Reply(kOk + "<response><syncno>5</syncno></response>"));
        EXPECT_EQ(sync.parser().InterpretResponseAddSyncPath(&count), 1);
        EXPECT_EQ(count.value, 5);
        Fed other(Reply(kOk + "<response><other>6</other><syncno>8</syncno></response>"));
        // The call answers 1 because the result was read, although the number was not found; the 5
        // from the previous reply remains. A caller has to set the value beforehand to tell the
        // two apart.
        EXPECT_EQ(other.parser().InterpretResponseAddSyncPath(&count), 1);
        EXPECT_EQ(count.value, 5) << "only a first child named syncno is read";
        Fed root(Reply(kOk + "<response><len>17</len></response>"));
        EXPECT_EQ(root.parser().InterpretResponseShareTakerGetRootLength(&count), 1);
        EXPECT_EQ(count.value, 17);
    }
}

TEST(ReplyRecords, UploadRepliesCarryTheirTokenAndOffset)
{
    Fed upload(Reply(kOk, "Lock-Token: opaquelocktoken:1\r\n"));
    WebDAVFileResult file;
    // The token comes from the reply's head; this body holds the result alone.
    EXPECT_EQ(upload.parser().InterpretResponseUpload(&file), 1);
    EXPECT_EQ(file.lockToken, u"opaquelocktoken:1");
    Fed noToken(Reply(kOk));
    EXPECT_EQ(noToken.parser().InterpretResponseUpload(&file), 1);
    EXPECT_EQ(file.lockToken, u"opaquelocktoken:1") << "an empty header leaves the token";

    // The offset sits inside the result element and not in a response. At 5000000000 it needs 64
    // bits, or resuming a large upload would start at the wrong place.
    Fed check(Reply("<result><resultcode>0</resultcode><message>ok</message><offset>5000000000</offset></result>"));
    WebDAVFileResult resume;
    EXPECT_EQ(check.parser().InterpretResponseCheckUpload(&resume), 1);
    EXPECT_EQ(resume.uploadOffset, 5000000000);
    WebDAVFileResult shared;
    EXPECT_EQ(check.parser().InterpretResponseShareTakerCheckUpload(&shared), 1);
    EXPECT_EQ(shared.uploadOffset, 5000000000);

    // The properties are wrapped in proppatch here. The change reader expects that wrapper, while
    // the get reader looks for propstat, finds none and leaves its item empty, still answering 1.
    Fed patch(Reply(kOk + "<response><href>/a.jpg</href><proppatch><prop><getcontentlength>7</getcontentlength>"
                          "</prop></proppatch></response>"));
    WebDAVPropertyResult changed;
    EXPECT_EQ(patch.parser().InterpretResponseChangeProperty(&changed), 1);
    EXPECT_EQ(changed.item.href, u"/a.jpg");
    EXPECT_EQ(changed.item.contentLength, 7);
    WebDAVPropertyResult got;
    EXPECT_EQ(patch.parser().InterpretResponseGetProperty(&got), 1);
    EXPECT_EQ(got.item.href, u"") << "a get-property reply needs propstat";
}

TEST(ReplyRecords, SyncPathAutoSyncLetters)
{
    Fed fed(Reply(kOk
        + "<response><hostname>pc</hostname><syncpathlist><autosync>N</autosync><syncno>1</syncno>"
          "</syncpathlist><syncpathlist><autosync>ON</autosync></syncpathlist></response>"));
    WebDAVSyncPathListResult paths;
    EXPECT_EQ(fed.parser().InterpretResponseGetSyncPathList(&paths), 1);
    ASSERT_EQ(paths.paths.size(), 2u);
    // N switches the flag off, while "ON" switches it on although it contains an N, so looking for
    // the letter anywhere in the text would not do.
    EXPECT_EQ(paths.paths[0].autoSync, 0);
    EXPECT_EQ(paths.paths[1].autoSync, 1);
    EXPECT_EQ(paths.hostName, u"pc");
}

TEST(ReplyRecords, MessageIsCutToItsField)
{
    Fed fed(Reply("<result><resultcode>0</resultcode><message>" + std::string(600, 'm') + "</message></result>"));
    WebDAVResultHeader header;
    EXPECT_EQ(fed.parser().InterpretResultFormA(&header), 1);
    // A message of 600 characters is cut to 511 and the reply is still accepted.
    EXPECT_EQ(header.message.size(), 511u);
}

// The machine's zone must not move the dates the drive reads and writes.
class DriveDates : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TZ");
        // The value is copied before setenv runs, since changing the environment may invalidate
        // the pointer that getenv returned.
        m_saved = old ? old : "";
        m_had = old != nullptr;
        setenv("TZ", GetParam(), 1);
        // The C library keeps its own idea of the zone and has to be told to read TZ again.
        tzset();
    }
    void TearDown() override
    {
        // TZ belongs to the whole process, so it is put back for the tests that follow. A variable
        // that was unset has to be removed and not set to an empty text, which is a different
        // state; m_had tells the two apart.
        if (m_had)
            setenv("TZ", m_saved.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::string m_saved;
    bool m_had { false };
};

TEST_P(DriveDates, ReadAsTheInstantTheyName)
{
    FILETIME t {};
    // 23:59:59 on a leap day, less nine hours, is 14:59:59 UTC the same day. Had the machine's
    // zone been applied, the two runs of this test would differ.
    ASSERT_TRUE(ReadDateFormatString(u"2012-02-29T23:59:59+09:00", t));
    FILETIME expected = test::MakeFileTime(2012, 2, 29, 14, 59, 59);
    EXPECT_EQ(t.dwLowDateTime, expected.dwLowDateTime);
    EXPECT_EQ(t.dwHighDateTime, expected.dwHighDateTime);

    // Another zone names the same instant in its own wall-clock time.
    ASSERT_TRUE(ReadDateFormatString(u"2012-02-29T14:59:59+00:00", t));
    EXPECT_EQ(t.dwLowDateTime, expected.dwLowDateTime);
    EXPECT_EQ(t.dwHighDateTime, expected.dwHighDateTime);

    // Month and day zero are accepted and do not fail. The expected instant, 15:00 UTC on 31
    // December 1970, is midnight of 1 January 1971 in Korean time.
    ASSERT_TRUE(ReadDateFormatString(u"1900-00-00T00:00:00+09:00", t));
    expected = test::MakeFileTime(1970, 12, 31, 15, 0, 0);
    EXPECT_EQ(t.dwLowDateTime, expected.dwLowDateTime);

    std::string text;
    // The writer adds "+09:00" but does not shift the time: 9:30 goes in and 9:30 comes out. It
    // therefore expects Korean wall-clock time, while the reader returns UTC. KoreanWallClock
    // bridges the two by adding nine hours, 0:30 to 9:30, and has to be applied before a UTC time
    // is written.
    ASSERT_TRUE(WriteGetDateFormatString(test::MakeFileTime(2012, 3, 1, 9, 30, 0), text));
    EXPECT_EQ(text, "2012-03-01T09:30:00+09:00");
    EXPECT_EQ(KoreanWallClock(test::MakeFileTime(2012, 3, 1, 0, 30, 0)).dwLowDateTime,
        test::MakeFileTime(2012, 3, 1, 9, 30, 0).dwLowDateTime);
}

// One zone equals the offset the drive uses and the other differs from it by nine hours, so a
// conversion that leans on local time cannot pass both.
INSTANTIATE_TEST_SUITE_P(Zones, DriveDates, ::testing::Values("Asia/Seoul", "UTC"));

} // namespace
} // namespace webdav

namespace webdav {
namespace {

// The head and body steps on their own: what each answers at its edges.
TEST(ReplyStream, HeadAndBodyStepsAnswerTheirCodes)
{
    CWebDAVParser parser;
    // The value -1 is one the parser would not report, so finding it afterwards proves that the
    // argument was not written.
    int32_t consumed = -1;
    EXPECT_EQ(parser.ParseHeader("H", 1, consumed), kParseHeadIncomplete) << "fewer than two bytes";
    EXPECT_EQ(consumed, -1);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nType: 123456789\r\n\r\n";
    // One byte short of the blank line, so even a head whose fields are all readable is not taken
    // yet.
    EXPECT_EQ(parser.ParseHeader(head.data(), static_cast<int32_t>(head.size()) - 1, consumed), kParseHeadIncomplete);
    EXPECT_EQ(consumed, -1) << "nothing consumed before the blank line";
    EXPECT_EQ(parser.ParseHeader(head.data(), static_cast<int32_t>(head.size()), consumed), kParseHeadComplete);
    EXPECT_EQ(consumed, static_cast<int32_t>(head.size()));
    EXPECT_EQ(parser.notification().type, 1234567) << "the type is read from its first seven characters";
    consumed = -1;
    EXPECT_EQ(parser.ParseHeader(head.data(), static_cast<int32_t>(head.size()), consumed), kParseHeadComplete);
    EXPECT_EQ(consumed, -1) << "a complete head consumes nothing more";

    // The position goes in as the place to start reading in the given block and comes out as the
    // place where reading stopped. Starting at 3 in a block of 2 is refused and leaves it
    // unchanged.
    int32_t position = 3;
    EXPECT_EQ(parser.ParseContent("abc", 2, position), kParseBadSize) << "a position past the data";
    EXPECT_EQ(position, 3);
    position = 0;
    EXPECT_EQ(parser.ParseContent("abcd", 4, position), kParseBodyIncomplete);
    EXPECT_EQ(position, 4);
    // The position belongs to the block and not to the body, so it starts from zero again with
    // each new block; the parser itself remembers the four bytes it already has. Of "efgh" it
    // needs one more to reach the length of 5.
    position = 0;
    EXPECT_EQ(parser.ParseContent("efgh", 4, position), kParseBodyComplete);
    EXPECT_EQ(position, 1) << "only the body's own bytes are taken";
    // The body is read here as a C string, so a terminating zero has to follow its last byte.
    EXPECT_EQ(std::string(parser.body()), "abcde");

    // The length is read from its first fifteen characters.
    CWebDAVParser digits;
    // The number has sixteen digits. The first fifteen are fourteen zeros and a 1, so the length
    // is 1 and not 12.
    const std::string longLength = "HTTP/1.1 200 OK\r\nContent-Length: 0000000000000012\r\n\r\n";
    ASSERT_EQ(digits.ParseHeader(longLength.data(), static_cast<int32_t>(longLength.size()), consumed),
        kParseHeadComplete);
    EXPECT_EQ(digits.contentLength(), 1);
}

// A count reply that cannot be read answers 0 and leaves the record as it was.
TEST(ReplyRecords, CountRepliesWithoutAResultReadNothing)
{
    // One body is not XML at all; the other is well formed and even has a result code, but under a
    // different element, which must not be accepted.
    const std::string bodies[] = { "not xml", "<other><resultcode>0</resultcode></other>" };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        Fed fed(Reply(body));
        WebDAVCountResult count;
        count.value = 41;
        EXPECT_EQ(fed.parser().InterpretResponseGetWasteCount(&count), 0);
        EXPECT_EQ(fed.parser().InterpretResponseAddSyncPath(&count), 0);
        EXPECT_EQ(count.value, 41);
    }
    // The reply is good for both readers, so the zeros below come from the null record alone.
    Fed fed(Reply(kOk + "<response><syncno>5</syncno><count>3</count></response>"));
    EXPECT_EQ(fed.parser().InterpretResponseAddSyncPath(nullptr), 0);
    EXPECT_EQ(fed.parser().InterpretResponseGetWasteCount(nullptr), 0);
}

} // namespace
} // namespace webdav
