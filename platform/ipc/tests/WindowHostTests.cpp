/*
 * Drives two hosts in one process, through the client and through hand-written frames, and checks
 * the window table, message delivery, time-outs, and how a host treats malformed or overlong
 * input. A request goes from the test thread to a host's socket, the host calls its recording
 * handler, and the handler's reply comes back as a framed status, with a result for sends. Raw
 * connections go round the client where a test has to choose the exact bytes, or put several
 * requests on one connection. The handler's switches decide whether a send is answered, kept for
 * later or dropped.
 */
#include "ChannelTestSupport.h"
#include "TempEnv.h"
#include "ipc/WindowClient.h"
#include "ipc/WindowHost.h"
#include "ipc/WindowId.h"
#include "ipc/Wire.h"
#include "winerror.h"

#include <algorithm>
#include <cstring>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace glimmora::ipc;
using namespace glimmora::ipc::test;
using glimmora::test::TempEnvTest;

namespace {

// Two hosts in one process stand for two programs; the client skips the caller's slot.
class WindowHostTest : public TempEnvTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_mine.Start(m_myHandler), ERROR_SUCCESS);
        ASSERT_EQ(m_other.Start(m_otherHandler), ERROR_SUCCESS);
        // The client tells programs apart by slot, so two hosts with one process id still count as
        // two as long as their slots differ.
        ASSERT_NE(m_mine.Slot(), m_other.Slot());
        m_viewer = MakeWindow(m_other, 1, u"VeloraGlimmora", u"사진 보기");
        m_editor = MakeWindow(m_other, 2, u"VeloraBrushwell", u"Editor");
        m_other.Publish(m_viewer);
        m_other.Publish(m_editor);
        m_mine.Publish(MakeWindow(m_mine, 1, u"VeloraBrushwell", u"Mine"));
    }

    std::filesystem::path SocketOf(const WindowHost& host) const
    {
        return m_env.runtimeDir() / "glimmora" / ("win-" + std::to_string(host.Slot()) + ".sock");
    }

    std::vector<WindowInfo> Others() { return EnumerateWindows(m_mine.Slot()); }

    // Members are destroyed in reverse order, so both hosts are gone before the handlers they
    // call.
    RecordingHandler m_myHandler;
    RecordingHandler m_otherHandler;
    WindowHost m_mine;
    WindowHost m_other;
    WindowInfo m_viewer;
    WindowInfo m_editor;
};

std::vector<uint32_t> Ids(const std::vector<WindowInfo>& windows)
{
    std::vector<uint32_t> ids;
    for (const auto& w : windows)
        ids.push_back(w.id);
    return ids;
}

TEST_F(WindowHostTest, EnumerationShowsOtherProcessesWindowsNewestActivationFirst)
{
    auto windows = Others();
    ASSERT_EQ(windows.size(), 2u);
    for (const WindowInfo& w : windows) {
        const WindowInfo& expected = w.id == m_viewer.id ? m_viewer : m_editor;
        EXPECT_EQ(w.className, expected.className);
        EXPECT_EQ(w.title, expected.title);
        EXPECT_TRUE(w.visible);
        EXPECT_EQ(w.processId, static_cast<DWORD>(getpid()));
    }
    // Each touch makes its window the newest, so viewer then editor lists the editor first. Touch
    // gives 0 for a window it does not know.
    ASSERT_NE(m_other.Touch(m_viewer.id), 0u);
    ASSERT_NE(m_other.Touch(m_editor.id), 0u);
    EXPECT_EQ(Ids(Others()), (std::vector<uint32_t> { m_editor.id, m_viewer.id }));
    ASSERT_EQ(ActivateWindow(m_viewer.id), ERROR_SUCCESS);
    EXPECT_EQ(m_otherHandler.Activated(), std::vector<uint32_t> { m_viewer.id });
    // The recording handler just notes an activation, so the test makes the owner's Touch itself
    // before expecting the new order.
    m_other.Touch(m_viewer.id);
    EXPECT_EQ(Ids(Others()), (std::vector<uint32_t> { m_viewer.id, m_editor.id }));

    // Without skipping, the caller's own windows are listed too.
    EXPECT_EQ(EnumerateWindows().size(), 3u);
}

TEST_F(WindowHostTest, ChangesToTheTableAreSeenByTheNextQuery)
{
    ASSERT_TRUE(m_other.SetTitle(m_editor.id, u"새 제목"));
    ASSERT_TRUE(m_other.SetVisible(m_editor.id, false));
    WindowInfo info;
    ASSERT_EQ(QueryWindow(m_editor.id, info), ERROR_SUCCESS);
    EXPECT_EQ(info.title, u"새 제목");
    EXPECT_EQ(info.className, u"VeloraBrushwell");
    EXPECT_FALSE(info.visible);

    m_other.Withdraw(m_editor.id);
    EXPECT_EQ(QueryWindow(m_editor.id, info), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(Ids(Others()), std::vector<uint32_t> { m_viewer.id });
    EXPECT_FALSE(m_other.SetTitle(m_editor.id, u"gone"));
    EXPECT_EQ(m_other.Touch(m_editor.id), 0u);
}

TEST_F(WindowHostTest, MessagesToWindowsThatDoNotExistFail)
{
    LRESULT result = 0;
    // The ids fail at different places: 99 reaches a running host that has no such window, while
    // the last slot has no host to connect to. 0 is what MakeId gives on a stopped host.
    const uint32_t unpublished = m_other.MakeId(99);
    const uint32_t deadSlot = MakeWindowId(kSlotCount - 1, 1);
    const size_t refused = m_other.RefusedConnections();
    for (uint32_t window : { unpublished, deadSlot, 0u, 0xFFFFu }) {
        SCOPED_TRACE(window);
        EXPECT_EQ(PostToWindow(window, 0x8000, 1, 2), ERROR_INVALID_WINDOW_HANDLE);
        EXPECT_EQ(SendToWindow(window, 0x8000, 1, 2, 1000, result), ERROR_INVALID_WINDOW_HANDLE);
        EXPECT_EQ(ActivateWindow(window), ERROR_INVALID_WINDOW_HANDLE);
    }
    EXPECT_TRUE(m_otherHandler.Posts().empty());
    // An answered request for a missing window is no malformed connection.
    EXPECT_EQ(m_other.RefusedConnections(), refused);
}

TEST_F(WindowHostTest, PostSendAndCopyDataReachTheHandlerWithTheirNumbers)
{
    // A post succeeds after the handler has accepted it, so the records can be read at once
    // without waiting.
    ASSERT_EQ(PostToWindow(m_editor.id, 37768, 0, 0), ERROR_SUCCESS);
    ASSERT_EQ(PostToWindow(m_viewer.id, 37770, 7, -5), ERROR_SUCCESS);
    auto posts = m_otherHandler.Posts();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].window, m_editor.id);
    EXPECT_EQ(posts[0].message, 37768u);
    EXPECT_EQ(posts[1].message, 37770u);
    EXPECT_EQ(posts[1].wParam, 7u);
    EXPECT_EQ(posts[1].lParam, -5);

    m_otherHandler.AcceptPosts(false);
    EXPECT_NE(PostToWindow(m_editor.id, 37768, 0, 0), ERROR_SUCCESS);

    LRESULT result = 0;
    ASSERT_EQ(SendToWindow(m_editor.id, 37771, 21, 0, kWaitForever, result), ERROR_SUCCESS);
    EXPECT_EQ(result, 42);

    std::vector<std::byte> data(8192);
    // 7 is odd, so the bytes run through 256 different values before repeating; index 37 gives
    // 259, stored as 3.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::byte>(i * 7);
    const uint32_t sender = m_mine.MakeId(1);
    ASSERT_EQ(CopyDataToWindow(m_viewer.id, sender, 0, data, 1000, result), ERROR_SUCCESS);
    EXPECT_EQ(result, 8192);
    auto copies = m_otherHandler.Copies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].sender, sender);
    EXPECT_EQ(copies[0].kind, 0u);
    EXPECT_EQ(copies[0].data, data);

    // One byte over the limit is refused, while an empty buffer is valid and comes back with its
    // size, 0, as the result.
    const std::vector<std::byte> tooMuch(kMaxCopyDataBytes + 1);
    EXPECT_EQ(CopyDataToWindow(m_viewer.id, sender, 0, tooMuch, 1000, result), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(CopyDataToWindow(m_viewer.id, sender, 0, {}, 1000, result), ERROR_SUCCESS);
    EXPECT_EQ(result, 0);
}

TEST_F(WindowHostTest, ASendTheReceiverDropsOrAnswersLateFails)
{
    LRESULT result = 0;
    // The handler destroys the reply unanswered, and the sender must be told: with kWaitForever no
    // time-out would free it.
    m_otherHandler.DropSends(true);
    EXPECT_EQ(SendToWindow(m_editor.id, 37771, 1, 0, kWaitForever, result), ERROR_INVALID_WINDOW_HANDLE);

    m_otherHandler.DropSends(false);
    m_otherHandler.KeepSends(true);
    EXPECT_EQ(SendToWindow(m_editor.id, 37771, 1, 0, 50, result), ERROR_TIMEOUT);
    ASSERT_TRUE(m_otherHandler.WaitForKept(1));
    auto late = m_otherHandler.TakeKept();
    // The receiver learns when the sender gives up (here: just after the sender did).
    EXPECT_LT(late[0].Deadline(), std::chrono::steady_clock::now() + std::chrono::seconds(1));
    // The answer after the time-out goes nowhere, twice over.
    late[0].Complete(5);
    late[0].Complete(6);
    late.clear();

    m_otherHandler.KeepSends(false);
    // 4 doubled gives 8; a 5 or 6 here would be the late answer showing up in a later send.
    ASSERT_EQ(SendToWindow(m_editor.id, 37771, 4, 0, 1000, result), ERROR_SUCCESS);
    EXPECT_EQ(result, 8);
}

TEST_F(WindowHostTest, StoppingRemovesTheSocketAndItsWindows)
{
    const auto socket = SocketOf(m_other);
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(socket)));
    m_other.Stop();
    m_other.Stop();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(socket)));
    EXPECT_TRUE(Others().empty());
    EXPECT_EQ(PostToWindow(m_editor.id, 37768, 0, 0), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(m_other.MakeId(1), 0u);
}

// A raw connection for frames the client would never write.
class RawConnection {
public:
    explicit RawConnection(const std::filesystem::path& socketPath)
    {
        m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        // Kept as a flag because a gtest ASSERT cannot be used in a constructor; tests check
        // Connected before writing.
        m_connected = connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { close(m_fd); }
    bool Connected() const { return m_connected; }

    void Write(const std::vector<std::byte>& bytes)
    {
        // The host may close the connection part way through a large write.
        [[maybe_unused]] ssize_t n = send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    // Reads count bytes; empty when the connection closed or nothing came in time.
    std::vector<std::byte> ReadExactly(size_t count)
    {
        std::vector<std::byte> got(count);
        size_t have = 0;
        // A stream may hand over fewer bytes than asked, so the loop runs until count are in.
        // Bytes beyond count stay in the socket for the next read.
        while (have < count) {
            pollfd p { m_fd, POLLIN, 0 };
            if (poll(&p, 1, std::chrono::milliseconds(kSafetyWait).count()) <= 0)
                return {};
            ssize_t n = recv(m_fd, got.data() + have, count - have, 0);
            if (n <= 0)
                return {};
            have += static_cast<size_t>(n);
        }
        return got;
    }

    // Reads until the host closes the connection; the bytes it sent before.
    std::optional<std::vector<std::byte>> ReadUntilClosed()
    {
        std::vector<std::byte> got;
        for (;;) {
            pollfd p { m_fd, POLLIN, 0 };
            // No value means the host kept the connection open too long, while an empty vector
            // means it closed without answering.
            if (poll(&p, 1, std::chrono::milliseconds(kSafetyWait).count()) <= 0)
                return std::nullopt;
            std::byte chunk[4096];
            ssize_t n = recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return got;
            got.insert(got.end(), chunk, chunk + n);
        }
    }

private:
    int m_fd { -1 };
    bool m_connected { false };
};

// The length is passed in and not taken from the body, so that a frame can lie about its size.
std::vector<std::byte> RawFrame(uint32_t length, const std::vector<std::byte>& body)
{
    std::vector<std::byte> frame(kFrameHeaderSize);
    std::memcpy(frame.data(), &length, sizeof length);
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

std::vector<std::byte> Body(std::initializer_list<uint32_t> words)
{
    std::vector<std::byte> body(words.size() * 4);
    std::memcpy(body.data(), std::data(words), body.size());
    return body;
}

TEST_F(WindowHostTest, MalformedFramesCloseOnlyTheirConnection)
{
    const uint32_t id = m_editor.id;
    const uint32_t post = static_cast<uint32_t>(Request::Post);
    const uint32_t copy = static_cast<uint32_t>(Request::CopyData);
    auto framed = [](std::vector<std::byte> body) { return RawFrame(static_cast<uint32_t>(body.size()), body); };
    struct Case {
        const char* name;
        std::vector<std::byte> bytes;
    };
    std::vector<std::byte> oversized = RawFrame(kMaxFrameBody + 1, Body({ kWireMagic, post }));
    oversized.resize(oversized.size() + 64 * 1024);
    // The length alone must be enough to refuse a frame: the 0xFFFFFFFF case sends four body
    // bytes, and a host waiting for the rest would leave the connection open. A complete post body
    // has eight words: magic, request, window, message, and two words each for wParam and lParam;
    // the cases send four and nine.
    const Case cases[] = {
        { "length over the limit", oversized },
        { "length 0xFFFFFFFF", RawFrame(0xFFFFFFFF, Body({ kWireMagic })) },
        { "length too small for the magic", RawFrame(2, Body({ 0 })) },
        { "wrong magic", framed(Body({ 0x12345678, post, id, 37768, 0, 0, 0, 0 })) },
        { "unknown request", framed(Body({ kWireMagic, 99, id })) },
        { "post cut short", framed(Body({ kWireMagic, post, id, 37768 })) },
        { "post with bytes left over", framed(Body({ kWireMagic, post, id, 37768, 0, 0, 0, 0, 1 })) },
        { "copy data longer than its frame", framed(Body({ kWireMagic, copy, id, 0, 0, 0, 0xFFFFFF00, 1, 2 })) },
        { "enumerate with bytes left over",
            framed(Body({ kWireMagic, static_cast<uint32_t>(Request::Enumerate), 1 })) },
    };
    size_t refused = m_other.RefusedConnections();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection raw(SocketOf(m_other));
        ASSERT_TRUE(raw.Connected());
        raw.Write(c.bytes);
        auto answer = raw.ReadUntilClosed();
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(answer->empty());
        // The count is read as soon as the close is seen, so the host must count a refusal before
        // it closes.
        EXPECT_EQ(m_other.RefusedConnections(), ++refused);
    }
    EXPECT_TRUE(m_otherHandler.Posts().empty());
    // The host still serves everyone else.
    EXPECT_EQ(PostToWindow(id, 37768, 0, 0), ERROR_SUCCESS);
    EXPECT_EQ(Others().size(), 2u);
}

// A start that fails after taking a slot gives the slot back, and a later start works.
class WindowHostStart : public TempEnvTest { };

TEST_F(WindowHostStart, AFailedStartHoldsNoSlotAndTheHostCanStartAgain)
{
    RecordingHandler handler;
    WindowHost host;
    // Finds the lowest free descriptor and frees it again. If that is 9, a limit of 10 lets Start
    // open 9 and fail on 10.
    const int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    // Room for the slot's lock file, none for the socket.
    tight.rlim_cur = static_cast<rlim_t>(lowestFree + 1);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const DWORD failed = host.Start(handler);
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(failed, static_cast<DWORD>(ERROR_TOO_MANY_OPEN_FILES));
    EXPECT_EQ(host.Slot(), -1);
    ASSERT_EQ(host.Start(handler), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_GE(host.Slot(), 0);
}

// While a send waits for its answer the host buffers what follows, but not more than a frame.
TEST_F(WindowHostTest, APeerWritingPastAFrameWhileOwedAnAnswerIsCut)
{
    m_otherHandler.KeepSends(true);
    FrameWriter send;
    // FrameWriter adds length and magic itself. The fields are request, window, message, wParam,
    // lParam and a time-out of 5000 ms.
    send.U32(static_cast<uint32_t>(Request::Send)).U32(m_editor.id).U32(37771).U64(5).U64(0).U32(5000);
    std::vector<std::byte> bytes = send.Finish();
    // Adds zeros for one byte more than the largest whole frame. They wait unparsed while the send
    // is open, so their amount alone has to cut the connection.
    bytes.resize(bytes.size() + kFrameHeaderSize + kMaxFrameBody + 1);
    const size_t refused = m_other.RefusedConnections();
    RawConnection raw(SocketOf(m_other));
    ASSERT_TRUE(raw.Connected());
    raw.Write(bytes);
    // Without the cut, the send's time-out after 5 seconds would bring a status, well inside the
    // 20-second wait, and the answer would not be empty.
    auto answer = raw.ReadUntilClosed();
    ASSERT_TRUE(answer.has_value()) << "the connection was left open";
    EXPECT_TRUE(answer->empty());
    EXPECT_EQ(m_other.RefusedConnections(), refused + 1);
    ASSERT_TRUE(m_otherHandler.WaitForKept(1));
    m_otherHandler.TakeKept().clear();
    m_otherHandler.KeepSends(false);
}

TEST_F(WindowHostTest, RequestsQueuedOnOneConnectionAreAnsweredInOrder)
{
    auto postFrame = [&](uint32_t message) {
        FrameWriter out;
        out.U32(static_cast<uint32_t>(Request::Post)).U32(m_editor.id).U32(message).U64(0).U64(0);
        return out.Finish();
    };
    FrameWriter send;
    send.U32(static_cast<uint32_t>(Request::Send)).U32(m_editor.id).U32(37771).U64(5).U64(0).U32(1000);
    std::vector<std::byte> bytes;
    // One write carries three frames, so the host has to split the stream and hold the second
    // post's answer until the send is answered.
    for (const auto& frame : { postFrame(1), send.Finish(), postFrame(2) })
        bytes.insert(bytes.end(), frame.begin(), frame.end());

    RawConnection raw(SocketOf(m_other));
    ASSERT_TRUE(raw.Connected());
    raw.Write(bytes);
    // Status of the first post, status and result of the send, status of the second post.
    const auto replies = raw.ReadExactly(12 + 20 + 12);
    ASSERT_EQ(replies.size(), 44u);
    // The replies take 3, 5 and 3 words: a length that leaves out its own four bytes, a word not
    // checked here, the status, and for the send a two-word result. They start at words 0, 3 and
    // 8. words[6] is the low half of the result, 5 doubled, on a little-endian machine.
    uint32_t words[11];
    std::memcpy(words, replies.data(), sizeof words);
    EXPECT_EQ(words[0], 8u);
    EXPECT_EQ(words[2], ERROR_SUCCESS);
    EXPECT_EQ(words[3], 16u);
    EXPECT_EQ(words[5], ERROR_SUCCESS);
    EXPECT_EQ(words[6], 10u);
    EXPECT_EQ(words[10], ERROR_SUCCESS);
    auto posts = m_otherHandler.Posts();
    EXPECT_EQ(posts[0].message, 1u);
    EXPECT_EQ(posts[1].message, 2u);
}

} // namespace

namespace {

TEST_F(WindowHostTest, ALateAnswerNeverMeetsALaterRequestOnTheSameConnection)
{
    auto sendFrame = [&](WPARAM wParam, uint32_t timeoutMs) {
        FrameWriter out;
        out.U32(static_cast<uint32_t>(Request::Send)).U32(m_editor.id).U32(37771).U64(wParam).U64(0).U32(timeoutMs);
        return out.Finish();
    };
    auto result = [](const std::vector<std::byte>& reply) {
        uint32_t status = 0;
        uint64_t value = 0;
        // The status sits after the length and the word that follows it, and the result four bytes
        // later. memcpy is used because offset 12 is not aligned for eight bytes; callers check
        // for 20 bytes first.
        std::memcpy(&status, reply.data() + 8, sizeof status);
        std::memcpy(&value, reply.data() + 12, sizeof value);
        return std::pair { status, value };
    };
    m_otherHandler.KeepSends(true);
    RawConnection raw(SocketOf(m_other));
    ASSERT_TRUE(raw.Connected());

    raw.Write(sendFrame(1, 30));
    // The raw connection keeps no time itself, so this time-out comes from the host, in a frame as
    // long as a normal send reply.
    auto first = raw.ReadExactly(20);
    ASSERT_EQ(first.size(), 20u);
    EXPECT_EQ(result(first).first, ERROR_TIMEOUT);

    raw.Write(sendFrame(2, 10000));
    // The timed-out reply is still kept, so the second send makes two.
    ASSERT_TRUE(m_otherHandler.WaitForKept(2));
    auto kept = m_otherHandler.TakeKept();
    // The old reply is completed first, while the second send waits on the same connection. If it
    // got through, the read below would see 111 in place of 222.
    kept[0].Complete(111);
    kept[1].Complete(222);
    auto second = raw.ReadExactly(20);
    ASSERT_EQ(second.size(), 20u);
    EXPECT_EQ(result(second), (std::pair<uint32_t, uint64_t> { ERROR_SUCCESS, 222 }));
}

} // namespace
