/*
 * Sends window requests to the processes that own the windows and decodes their answers. A window
 * id gives the slot, the slot gives the socket path, and Exchange then connects, writes one frame
 * and reads one frame back on a connection used for that request alone. The public functions build
 * the request and read what follows the reply's magic and status. No state is kept between calls.
 * Enumeration takes the slots from the socket names in the channel folder instead of from an id.
 */
#include "ipc/WindowClient.h"

#include "ChannelSocket.h"
#include "WindowRecord.h"
#include "ipc/ChannelFolder.h"
#include "ipc/WindowId.h"
#include "ipc/Wire.h"
#include "winerror.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace glimmora::ipc {

namespace {

using Clock = std::chrono::steady_clock;

// The owner's service thread answers everything but Send and CopyData at once.
constexpr DWORD kQuickRequestTimeoutMs = 5000;

// Waiting forever becomes the largest time point, which PollTimeout recognises and turns into
// poll's -1 without doing arithmetic on it.
Clock::time_point DeadlineAfter(DWORD timeoutMs)
{
    if (timeoutMs == kWaitForever)
        return Clock::time_point::max();
    return Clock::now() + std::chrono::milliseconds(timeoutMs);
}

// Milliseconds for poll until the deadline, or -1 (none); 0 once it has passed.
int PollTimeout(Clock::time_point deadline)
{
    if (deadline == Clock::time_point::max())
        return -1;
    // Rounds up, so 0.3 ms left gives 1 rather than 0 and a wait does not end before its deadline.
    // The clamp keeps the value within an int and turns a passed deadline into 0.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

// Removes the socket of a slot whose owner died: only while holding the slot's lock, so a
// process that has just claimed the slot never loses its socket.
void RemoveStaleSocket(const std::filesystem::path& folder, int slot)
{
    // The lock is held until the function returns, which is after the unlink. While a live owner
    // holds it, the attempt fails and the socket stays.
    UniqueFd lock(TryLockSlot(folder, slot));
    if (lock)
        unlink(SlotSocketPath(folder, slot).c_str());
}

DWORD Connect(const std::filesystem::path& folder, int slot, UniqueFd& out)
{
    const std::string path = SlotSocketPath(folder, slot).string();
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating null, so a length equal to the array size is already
    // too long.
    if (path.size() >= sizeof address.sun_path)
        return ERROR_FILENAME_EXCED_RANGE;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Non-blocking: a stopped owner with a full backlog must not hold the caller forever.
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd)
        return win32::ErrorFromErrno(errno);
    int rc;
    do
        rc = connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    while (rc != 0 && errno == EINTR);
    // On a non-blocking Unix socket EAGAIN means the owner's backlog is full: it exists but is not
    // accepting. ECONNREFUSED means the socket file is there with nobody listening, so it is
    // cleared away. Both that and a missing file are reported as a window that is gone.
    if (rc != 0) {
        if (errno == EAGAIN)
            return ERROR_TIMEOUT;
        if (errno == ECONNREFUSED)
            RemoveStaleSocket(folder, slot);
        return ERROR_INVALID_WINDOW_HANDLE;
    }
    // The descriptor reaches the caller after this check; on refusal it is closed here, before a
    // byte of the request has been sent.
    if (!PeerIsSameUser(fd.Get()))
        return ERROR_ACCESS_DENIED;
    out = std::move(fd);
    return ERROR_SUCCESS;
}

// Sends in as many pieces as the socket takes, dropping the sent part from the front of the span.
// The deadline is fixed by the caller, so slow progress does not extend it.
DWORD WriteAll(int fd, std::span<const std::byte> bytes, Clock::time_point deadline)
{
    while (!bytes.empty()) {
        pollfd p { fd, POLLOUT, 0 };
        int ready = poll(&p, 1, PollTimeout(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return ERROR_TIMEOUT;
        // MSG_NOSIGNAL turns a closed peer into an error return; without it SIGPIPE would by
        // default end the process.
        ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return ERROR_INVALID_WINDOW_HANDLE;
        bytes = bytes.subspan(static_cast<size_t>(n));
    }
    return ERROR_SUCCESS;
}

// Gathers chunks until PeekFrame sees a whole frame, since a stream socket may deliver a reply in
// pieces. The body is handed over without its length header, and is left untouched on failure.
DWORD ReadFrame(int fd, Clock::time_point deadline, std::vector<std::byte>& body)
{
    std::vector<std::byte> buffer;
    for (;;) {
        uint32_t length = 0;
        FrameState state = PeekFrame(buffer, length);
        if (state == FrameState::Invalid)
            return ERROR_INVALID_DATA;
        if (state == FrameState::Complete) {
            body.assign(buffer.begin() + kFrameHeaderSize, buffer.begin() + kFrameHeaderSize + length);
            return ERROR_SUCCESS;
        }
        pollfd p { fd, POLLIN, 0 };
        int ready = poll(&p, 1, PollTimeout(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return ERROR_TIMEOUT;
        std::byte chunk[16 * 1024];
        ssize_t n = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // The owner closed the connection: the window went away with its process.
        if (n <= 0)
            return Clock::now() >= deadline ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE;
        buffer.insert(buffer.end(), chunk, chunk + n);
    }
}

// One request to the owner of a slot; on success body holds the reply after its magic and
// status, and the status is returned.
DWORD Exchange(
    int slot, const std::vector<std::byte>& frame, DWORD timeoutMs, std::vector<std::byte>& body, size_t& offset)
{
    std::filesystem::path folder;
    if (DWORD error = OpenChannelFolder(folder); error != ERROR_SUCCESS)
        return error;
    UniqueFd fd;
    if (DWORD error = Connect(folder, slot, fd); error != ERROR_SUCCESS)
        return error;
    // One deadline covers both writing the request and reading the reply; it starts once the
    // connection is made.
    const auto deadline = DeadlineAfter(timeoutMs);
    if (DWORD error = WriteAll(fd.Get(), frame, deadline); error != ERROR_SUCCESS)
        return error;
    if (DWORD error = ReadFrame(fd.Get(), deadline, body); error != ERROR_SUCCESS)
        return error;
    FrameReader in(body);
    uint32_t magic = 0, status = 0;
    if (!in.U32(magic) || magic != kWireMagic || !in.U32(status))
        return ERROR_INVALID_DATA;
    // Skips the two 32-bit words just read, so callers start at byte 8. Failures on this side and
    // the owner's own status share the return value.
    offset = 2 * sizeof(uint32_t);
    return status;
}

// Routes a request by the slot inside the window id: 0x00300005 has slot field 3, so it goes to
// slot 2 for window number 5. A value that is no window id is refused before any socket is opened.
DWORD WindowRequest(
    uint32_t window, FrameWriter& request, DWORD timeoutMs, std::vector<std::byte>& body, size_t& offset)
{
    const int slot = SlotOfWindowId(window);
    if (slot < 0)
        return ERROR_INVALID_WINDOW_HANDLE;
    return Exchange(slot, request.Finish(), timeoutMs, body, offset);
}

// For requests answered by a single number. The result is written on success only, and a reply
// with missing or extra bytes is refused.
DWORD ResultRequest(uint32_t window, FrameWriter& request, DWORD timeoutMs, LRESULT& result)
{
    std::vector<std::byte> body;
    size_t offset = 0;
    DWORD status = WindowRequest(window, request, timeoutMs, body, offset);
    if (status != ERROR_SUCCESS)
        return status;
    FrameReader in(std::span<const std::byte>(body).subspan(offset));
    uint64_t value = 0;
    if (!in.U64(value) || !in.Done())
        return ERROR_INVALID_DATA;
    // Negative results travel as their 64-bit pattern, so all ones comes back as -1.
    result = static_cast<LRESULT>(value);
    return ERROR_SUCCESS;
}

// Reads the slot back out of a socket file name: "win-12.sock" gives 12, while "win-.sock",
// "slot-12.lock" and "win-2047.sock" give nothing, the highest slot being 2046. The four-digit
// limit keeps stoi within range.
std::optional<int> SlotOfSocketName(const std::string& name)
{
    constexpr std::string_view prefix = "win-", suffix = ".sock";
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return std::nullopt;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.size() > 4 || !std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        return std::nullopt;
    int slot = std::stoi(digits);
    if (slot >= kSlotCount)
        return std::nullopt;
    return slot;
}

} // namespace

std::vector<WindowInfo> EnumerateWindows(int exceptSlot)
{
    std::vector<WindowInfo> windows;
    std::filesystem::path folder;
    if (OpenChannelFolder(folder) != ERROR_SUCCESS)
        return windows;
    std::vector<int> slots;
    std::error_code ec;
    // The slots are collected before any owner is contacted, because Exchange can remove a stale
    // socket from this same folder. A folder that cannot be opened gives an empty range through
    // ec.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        auto slot = SlotOfSocketName(entry.path().filename().string());
        if (slot && *slot != exceptSlot)
            slots.push_back(*slot);
    }
    // Together with the stable sort at the end, this lists windows with equal stamps in slot
    // order, whatever order the folder was read in.
    std::sort(slots.begin(), slots.end());
    for (int slot : slots) {
        FrameWriter request;
        request.U32(static_cast<uint32_t>(Request::Enumerate));
        std::vector<std::byte> body;
        size_t offset = 0;
        // An owner that fails or stays silent is left out without spoiling the list. Owners are
        // asked one after another, so silent ones add up their time-outs.
        if (Exchange(slot, request.Finish(), kQuickRequestTimeoutMs, body, offset) != ERROR_SUCCESS)
            continue;
        FrameReader in(std::span<const std::byte>(body).subspan(offset));
        uint32_t count = 0;
        if (!in.U32(count))
            continue;
        std::vector<WindowInfo> found;
        // The count comes from the other process, so nothing is reserved from it and the loop ends
        // at the first record that cannot be read.
        for (uint32_t i = 0; i < count; ++i) {
            WindowInfo window;
            if (!ReadWindowRecord(in, window))
                break;
            // An owner answers only for ids of its own slot.
            if (SlotOfWindowId(window.id) == slot)
                found.push_back(std::move(window));
        }
        // A short or overlong reply is dropped whole, including records already read from it. A
        // record with an id from another slot is merely skipped.
        if (in.Done())
            windows.insert(windows.end(), found.begin(), found.end());
    }
    std::stable_sort(windows.begin(), windows.end(),
        [](const WindowInfo& a, const WindowInfo& b) { return a.activationStamp > b.activationStamp; });
    return windows;
}

// The reply must carry the id that was asked for, and info is changed only once the whole reply
// has been accepted.
DWORD QueryWindow(uint32_t window, WindowInfo& info)
{
    FrameWriter request;
    request.U32(static_cast<uint32_t>(Request::Query)).U32(window);
    std::vector<std::byte> body;
    size_t offset = 0;
    DWORD status = WindowRequest(window, request, kQuickRequestTimeoutMs, body, offset);
    if (status != ERROR_SUCCESS)
        return status;
    FrameReader in(std::span<const std::byte>(body).subspan(offset));
    WindowInfo read;
    if (!ReadWindowRecord(in, read) || !in.Done() || read.id != window)
        return ERROR_INVALID_DATA;
    info = std::move(read);
    return ERROR_SUCCESS;
}

// The status is the whole answer, so the reply's remaining bytes are not looked at.
DWORD PostToWindow(uint32_t window, UINT message, WPARAM wParam, LPARAM lParam)
{
    FrameWriter request;
    request.U32(static_cast<uint32_t>(Request::Post))
        .U32(window)
        .U32(message)
        .U64(wParam)
        .U64(static_cast<uint64_t>(lParam));
    std::vector<std::byte> body;
    size_t offset = 0;
    return WindowRequest(window, request, kQuickRequestTimeoutMs, body, offset);
}

DWORD SendToWindow(uint32_t window, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, LRESULT& result)
{
    FrameWriter request;
    request.U32(static_cast<uint32_t>(Request::Send))
        .U32(window)
        .U32(message)
        .U64(wParam)
        .U64(static_cast<uint64_t>(lParam));
    // The owner is told the same time-out that limits the wait here, so it can know when an answer
    // is no longer wanted.
    request.U32(timeoutMs);
    return ResultRequest(window, request, timeoutMs, result);
}

DWORD CopyDataToWindow(
    uint32_t window, uint32_t sender, ULONG_PTR kind, std::span<const std::byte> data, DWORD timeoutMs, LRESULT& result)
{
    // Refused before anything is copied into a frame: 1,048,320 bytes still pass, one more does
    // not.
    if (data.size() > kMaxCopyDataBytes)
        return ERROR_NOT_ENOUGH_MEMORY;
    FrameWriter request;
    request.U32(static_cast<uint32_t>(Request::CopyData)).U32(window).U32(sender).U64(kind).Bytes(data).U32(timeoutMs);
    return ResultRequest(window, request, timeoutMs, result);
}

// As with posting, the owner's status alone tells whether it worked, and the wait is limited to
// the quick time-out.
DWORD ActivateWindow(uint32_t window)
{
    FrameWriter request;
    request.U32(static_cast<uint32_t>(Request::Activate)).U32(window);
    std::vector<std::byte> body;
    size_t offset = 0;
    return WindowRequest(window, request, kQuickRequestTimeoutMs, body, offset);
}

} // namespace glimmora::ipc
