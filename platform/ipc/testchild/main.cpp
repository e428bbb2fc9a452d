// A small program the window channel's tests start as another process.
//
//   ipc_testchild serve CLASS TITLE [CLASS TITLE ...]
//       publishes one window per pair, prints "ready SLOT ID..." and serves until its
//       standard input closes; see TestMessages.h for what it does with messages
//   ipc_testchild connect SOCKET
//       as the user "nobody" when started by root, connects to SOCKET and asks for its
//       windows: exit 0 when the connection is closed unanswered, 1 when answered,
//       2 when it cannot connect, 3 when it cannot change user

#include "../tests/TestMessages.h"
#include "ipc/WindowClient.h"
#include "ipc/WindowHost.h"
#include "ipc/Wire.h"
#include "winutf.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace glimmora::ipc;
using namespace glimmora::ipc::test;

namespace {

// Exit status for a bad command line, distinct from the 0 to 3 that the two modes return.
constexpr int kUsage = 64;

// Stands in for the window manager: the handler queues, the main thread handles.
class ChildWindows final : public RequestHandler {
public:
    // One queued call. The fields used depend on kind: CopyData carries its data kind in wParam,
    // and only Send and CopyData hold a reply.
    struct Item {
        enum class Kind { Post, Send, CopyData, Quit } kind;
        uint32_t window { 0 };
        UINT message { 0 };
        WPARAM wParam { 0 };
        LPARAM lParam { 0 };
        uint32_t sender { 0 };
        std::vector<std::byte> data;
        std::optional<SendReply> reply;
    };

    explicit ChildWindows(WindowHost& host)
        : m_host(host)
    {
    }

    // Runs on the host's service thread and accepts everything, so a peer does not see
    // ERROR_TOO_MANY_POSTS from this program.
    bool Post(uint32_t window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Push({ Item::Kind::Post, window, message, wParam, lParam, 0, {}, std::nullopt });
        return true;
    }

    void Send(uint32_t window, UINT message, WPARAM wParam, LPARAM lParam, SendReply reply) override
    {
        Push({ Item::Kind::Send, window, message, wParam, lParam, 0, {}, std::move(reply) });
    }

    void CopyData(
        uint32_t window, uint32_t sender, ULONG_PTR kind, std::vector<std::byte> data, SendReply reply) override
    {
        Push({ Item::Kind::CopyData, window, 0, kind, 0, sender, std::move(data), std::move(reply) });
    }

    // Answered on the service thread without queueing. Touch returns 0 for a window that is no
    // longer published, which the host reports as access denied.
    bool Activate(uint32_t window) override { return m_host.Touch(window) != 0; }

    void Push(Item item)
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(item));
        m_ready.notify_one();
    }

    // Handles items one by one until Quit. The lock is released before an item is handled, so the
    // service thread can go on queueing during a nested send.
    void Run()
    {
        // Keeps the replies to kIgnore alive. Destroying them would fail the requests at once,
        // while the sender is meant to run into its deadline.
        std::vector<SendReply> ignored;
        for (;;) {
            Item item;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [this] { return !m_queue.empty(); });
                item = std::move(m_queue.front());
                m_queue.pop_front();
            }
            switch (item.kind) {
            case Item::Kind::Quit: return;
            case Item::Kind::Post:
                // The pong goes to the window named in lParam, with wParam raised by one and this
                // window's id: a ping with 41 brings back 42.
                if (item.message == kPing)
                    PostToWindow(static_cast<uint32_t>(item.lParam), kPong, item.wParam + 1, item.window);
                break;
            case Item::Kind::Send:
                if (item.message == kAdd) {
                    item.reply->Complete(static_cast<LRESULT>(item.wParam) + item.lParam);
                } else if (item.message == kIgnore) {
                    ignored.push_back(std::move(*item.reply));
                } else if (item.message == kAskBack) {
                    // A send back to the asker while the asker waits for this one.
                    LRESULT nested = 0;
                    // Asks for wParam + 1 and passes the sum on: if the asker adds as this program
                    // does, 6 gives 7. A failed nested send is reported as -1.
                    DWORD status
                        = SendToWindow(static_cast<uint32_t>(item.lParam), kAdd, item.wParam, 1, 10000, nested);
                    item.reply->Complete(status == 0 ? nested : -1);
                } else {
                    // Other messages fail at once, so the sender does not wait for its deadline.
                    item.reply->Fail(87);
                }
                break;
            case Item::Kind::CopyData:
                item.reply->Complete(static_cast<LRESULT>(CopyDataDigest(item.wParam, item.sender, item.data)));
                break;
            }
        }
    }

private:
    WindowHost& m_host;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Item> m_queue;
};

// Starts the host first, because MakeId needs the slot, and prints the ready line only after the
// windows are published, so a parent that has read it can use the ids at once.
int Serve(int argc, char** argv)
{
    WindowHost host;
    ChildWindows windows(host);
    if (host.Start(windows) != 0)
        return 1;
    std::string ready = "ready " + std::to_string(host.Slot());
    // Pairs begin at argv[2]: with "serve A a B b" argc is 6, and windows 1 and 2 come from i = 2
    // and i = 4.
    for (int i = 2, number = 1; i + 1 < argc; i += 2, ++number) {
        WindowInfo info;
        info.id = host.MakeId(static_cast<uint32_t>(number));
        info.visible = true;
        info.className = win32::FromUtf8(argv[i]);
        info.title = win32::FromUtf8(argv[i + 1]);
        host.Publish(info);
        ready += " " + std::to_string(info.id);
    }
    // Waits for the end of standard input, then sends Quit through the same queue, so items queued
    // earlier are handled first.
    std::thread watcher([&windows] {
        char byte;
        while (read(STDIN_FILENO, &byte, 1) > 0) { }
        windows.Push({ ChildWindows::Item::Kind::Quit, 0, 0, 0, 0, 0, {}, std::nullopt });
    });
    ready += "\n";
    if (write(STDOUT_FILENO, ready.data(), ready.size()) != static_cast<ssize_t>(ready.size()))
        return 1;
    windows.Run();
    watcher.join();
    // Stopped explicitly because windows is declared after host and destroyed before it; the
    // service thread must be gone before its handler is.
    host.Stop();
    return 0;
}

int ConnectAsNobody(const char* path)
{
    if (getuid() == 0) {
        passwd* nobody = getpwnam("nobody");
        // The group is changed first, since the process may no longer do so once it has given up
        // root.
        if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
            return 3;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and one byte is held back, so the path stays terminated even when
    // it is cut.
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return 2;
    FrameWriter request;
    request.U32(static_cast<uint32_t>(Request::Enumerate));
    const auto& frame = request.Finish();
    // The host may close the connection before the request is written, so a failed send also
    // counts as closed unanswered.
    if (send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size()))
        return 0;
    char reply[64];
    // A single byte is enough to count as an answer; end of stream or an error gives 0.
    return recv(fd, reply, sizeof reply, 0) > 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The program name, the mode and complete pairs make argc even; an odd count means a class
    // without a title.
    if (argc >= 2 && std::strcmp(argv[1], "serve") == 0 && argc % 2 == 0)
        return Serve(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "connect") == 0)
        return ConnectAsNobody(argv[2]);
    return kUsage;
}
