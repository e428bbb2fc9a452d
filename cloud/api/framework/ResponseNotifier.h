#pragma once

// The hidden notifier window that carries results of worker threads to the user-interface
// thread: an id or a progress record posted as wParam. The window is made only by
// EnsureWindow, which the communicator calls on the user-interface thread when it starts;
// a post before that fails (the caller cleans up) rather than making the window on a worker,
// whose messages nobody would handle.

#include <cstdint>
#include <memory>

namespace cloud {

struct TransferProgress;

namespace NotifierMessage {
constexpr unsigned RequestDispatched = 6702; // WM_USER + 5678
constexpr unsigned ThumbnailDispatched = 6703;
constexpr unsigned DownloadDone = 6704;
constexpr unsigned DownloadProgress = 6706;
constexpr unsigned UploadDone = 6708;
constexpr unsigned UploadProgress = 6709;
} // namespace NotifierMessage

class ResponseNotifier {
public:
    static constexpr const char16_t* kClassName = u"velora_glimmora_notifier";

    // True when the window exists; else makes it on the calling thread.
    bool EnsureWindow();
    bool HasWindow() const;

    bool PostRequestDispatched(int id);
    bool PostThumbnailDispatched(int id);
    bool PostDownloadDone(int id);
    bool PostUploadDone(int id);
    // The record goes with the message; a failed post deletes it.
    bool PostDownloadProgress(std::unique_ptr<TransferProgress> record);
    bool PostUploadProgress(std::unique_ptr<TransferProgress> record);

    // Destroys the window (at exit, and between tests); the next EnsureWindow makes a new one.
    static void DestroyWindow();

    // A module's copy of the window layer has no message loop of its own: its notices are
    // handed to `relay` (from any thread), which must bring them to the user-interface thread
    // and there call Deliver. While a relay is set no window is made. Null removes it.
    using Relay = bool (*)(void* context, unsigned message, uintptr_t argument);
    static void SetRelay(Relay relay, void* context);
    // Handles one notice as the window would; unknown messages are ignored.
    static void Deliver(unsigned message, uintptr_t argument);

private:
    bool Post(unsigned message, uintptr_t argument);
};

} // namespace cloud
