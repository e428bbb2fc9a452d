/*
 * Serves album API requests over loopback from a table of replies keyed by path. Tests fill the
 * table through Answer or AnswerAllKinds, and the loopback server passes a request to Serve, which
 * drops the query, picks the reply at the front of that path's queue and sends it. A path with no
 * replies gets an empty 404. The table is shared between the test and the serving side, so both
 * reach it under m_lock.
 */
#include "FakeAlbumServer.h"

namespace glimmora::test {

// Kind 1003 carries numbers wider than 32 bits on purpose of range: an imageId of 4294967297 cut
// to 32 bits would read as 1.
const AlbumKindReply kAlbumKindReplies[6] = {
    { 1000, "/api/member/getInitData",
        R"({"resultcode":"000","resultvalue":{"server":{"userid":"kim","useridx":7,"nickname":"김","setidc":"s1","thumbdomain":"thumb.tessaly.com","limit":{"tag":"10","emailPubLimit":5}}}})" },
    { 1001, "/api/stoviaFolder/getList",
        R"({"resultcode":"000","resultvalue":{"folderPath":"/photos","totalCount":2,"list":[{"catalogType":"folder","folderPath":"/photos/trip/","imageCount":3,"coverId":"c9"},{"catalogType":"file","fileId":"k1:v2","fileName":"a.jpg"}]}})" },
    { 1002, "/api/member/pathExists", R"({"resultcode":"000","resultvalue":{"path":"/a/b/","existsYN":"Y"}})" },
    { 1003, "/api/imageProperty/getStovPath",
        R"({"resultcode":"000","resultvalue":[{"fileSize":5000000000,"imageId":4294967297,"path":"/p/x.jpg"}]})" },
    { 1004, "/api/event/getGlimmoraEntryPossibility", R"({"resultcode":"000","resultvalue":{"entryPossibleYN":"Y"}})" },
    { 1005, "/glimmora/kelvo/brushwell_getImageList.json",
        R"({"resultcode":"000","resultvalue":{"userId":"kim","imageList":[{"imageId":"i1","path":"/e/1.jpg","fileSize":12,"modifyDate":"20120304050607"}]}})" },
};

FakeAlbumServer::FakeAlbumServer(Poco::Net::Context::Ptr tls)
    : m_server(
        [this](const ReceivedRequest& request, LoopbackConnection& connection) { Serve(request, connection); }, tls)
{
}

void FakeAlbumServer::Answer(const std::string& path, std::vector<FakeReply> replies)
{
    std::lock_guard lock(m_lock);
    // Replaces what was left of an earlier queue; an empty list makes the path answer 404 again.
    m_replies[path] = std::move(replies);
}

void FakeAlbumServer::AnswerAllKinds()
{
    for (const AlbumKindReply& kind : kAlbumKindReplies)
        Answer(kind.path, FakeReply { 200, kind.body, {}, {} });
}

std::string FakeAlbumServer::Base() const
{
    std::string url = m_server.Url("/");
    // Drops the closing slash so that a path starting with "/" can be appended without doubling
    // it.
    url.pop_back();
    return url;
}

std::string FakeAlbumServer::WireBytes(const ReceivedRequest& request)
{
    std::string bytes = request.method + " " + request.target + " " + request.version + "\r\n";
    for (const auto& [name, value] : request.headers)
        bytes += name + ": " + value + "\r\n";
    return bytes + "\r\n" + request.body;
}

void FakeAlbumServer::Serve(const ReceivedRequest& request, LoopbackConnection& connection)
{
    // Without a '?' find gives npos and substr keeps the whole target; "/a?b=1" is looked up as
    // "/a".
    const std::string path = request.target.substr(0, request.target.find('?'));
    FakeReply reply { 404, "", {}, {} };
    {
        std::lock_guard lock(m_lock);
        auto it = m_replies.find(path);
        if (it != m_replies.end() && !it->second.empty()) {
            reply = it->second.front();
            // A queue of A, B therefore answers A, B, B and so on.
            if (it->second.size() > 1)
                it->second.erase(it->second.begin());
        }
    }
    // Raw bytes replace status, body and headers altogether; closing afterwards marks their end
    // even when they hold no usable length.
    if (!reply.raw.empty()) {
        connection.Send(reply.raw);
        connection.Close();
        return;
    }
    connection.Send(LoopbackServer::Reply(reply.status, reply.body, reply.headers));
}

} // namespace glimmora::test
