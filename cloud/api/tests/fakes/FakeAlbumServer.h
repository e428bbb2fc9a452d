#pragma once

// The photo-album API and its gateway as a loopback server: each path answers from a table
// (a queue of replies, the last one repeated), so tests can send good, damaged, oversized or
// paged replies and check the bytes that went over the wire.

#include "LoopbackServer.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace glimmora::test {

struct FakeReply {
    int status { 200 };
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // When set, sent as it stands instead of a well-formed reply.
    std::string raw;
};

// The good reply of each album request kind: its path and a body the client accepts.
struct AlbumKindReply {
    int kind;
    const char* path;
    const char* body;
};
extern const AlbumKindReply kAlbumKindReplies[6];

class FakeAlbumServer {
public:
    explicit FakeAlbumServer(Poco::Net::Context::Ptr tls = nullptr);

    // Replies for a path (without its query), served in order; the last one stays.
    void Answer(const std::string& path, std::vector<FakeReply> replies);
    void Answer(const std::string& path, FakeReply reply) { Answer(path, std::vector<FakeReply> { std::move(reply) }); }
    // Every kind of the table answers its good reply.
    void AnswerAllKinds();

    std::string Base() const;
    std::string Host() const { return "127.0.0.1:" + std::to_string(m_server.port()); }
    std::vector<ReceivedRequest> Requests() const { return m_server.Requests(); }

    // The request as it went out: request line, headers in order, blank line, body.
    static std::string WireBytes(const ReceivedRequest& request);

private:
    void Serve(const ReceivedRequest& request, LoopbackConnection& connection);

    std::mutex m_lock;
    std::map<std::string, std::vector<FakeReply>> m_replies;
    LoopbackServer m_server;
};

} // namespace glimmora::test
