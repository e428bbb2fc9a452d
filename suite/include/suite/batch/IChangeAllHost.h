#pragma once

// What the batch worker needs from the window that runs it: the questions it asks, the
// progress it shows and the user's cancel. The change-all dialog answers with its progress
// dialog and message boxes; tests answer directly.

#include <cstdint>
#include <string>

namespace suite {

class IChangeAllHost {
public:
    virtual ~IChangeAllHost() = default;
    // A target path is longer than `limit`: the batch does not start.
    virtual void ShowNameTooLong(int limit) = 0;
    // `target` exists and the user is asked: true replaces it.
    virtual bool AskOverwrite(const std::u16string& target) = 0;
    virtual void BeginProgress(int64_t count) = 0;
    // After each photo; the host lets its windows handle their waiting messages here.
    virtual void SetProgress(int64_t done, int64_t count) = 0;
    // Looked at between photos: true stops the batch before the next photo.
    virtual bool CancelRequested() = 0;
    virtual void EndProgress() = 0;
};

} // namespace suite
