#pragma once

// The records and listener interfaces of a photo import.

#include <string>

namespace viewer {

namespace importsend {

// Result codes of a photo in the copy and backup results (0, done, is never stored).
enum ImportCode : int {
    kImportDone = 0,
    kImportFailed = 1,
    kImportSkipped = 2,
    kImportCancelled = 3,
};

// The detail of the results a cancelled copy passes on to the backup results.
inline constexpr int kCancelledCopyDetail = 8;

struct ImportResult {
    std::u16string path; // the photo's source path
    int code { 0 };
    int detail { 0 }; // the system error of a copy, the backup's reason number of an upload
};

struct BackupQueueItem {
    std::u16string source;
    std::u16string target; // the copy in the target folder: the file that goes up
    int overwrite { 0 }; // 1: replace a file of that name on the drive
};

class IShowSearchItem {
public:
    virtual ~IShowSearchItem() = default;
    virtual void OnItemFound(const std::u16string& path, int count) = 0;
    virtual void OnSearchCancelled() = 0;
    virtual void OnSearchFinished() = 0;
};

class IShowProgressLocal {
public:
    virtual ~IShowProgressLocal() = default;
    // `number` is the 1-based position of the photo among `total`.
    virtual void OnCopyProgress(const std::u16string& path, int number, int total) = 0;
};

class IShowProgressStovia {
public:
    virtual ~IShowProgressStovia() = default;
    // Called on the backup's worker thread.
    virtual void OnBackupProgress(const std::u16string& path, int done, int total) = 0;
};

} // namespace importsend

} // namespace viewer
