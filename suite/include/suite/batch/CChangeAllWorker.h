#pragma once

// Renames, resizes and converts the photos of a change-all batch, one pass per photo. Every
// output is written to a temporary file in the target folder and renamed into place only once
// it is complete and reads back; a source is removed only when asked and only after its
// target was so written. Failures are collected per photo and reported by the result; Cancel
// stops between photos. Runs on the caller's (UI) thread; the host pumps its messages.

#include "suite/batch/ChangeAllItem.h"
#include "suite/db/FavoriteDb.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace suite {

class IChangeAllHost;

enum ChangeAllRunResult : int {
    kRunBusy = -2, // a batch is running already
    kRunRefused = -1, // a target path over the limit: nothing done
    kRunDone = 0,
    kRunReadFailures = 1, // some photos could not be read (the rest done)
    kRunWriteFailures = 2,
    kRunCancelled = 5,
};

enum class PhotoOutcome {
    NotProcessed, // cancelled before this photo
    Written,
    Unchanged, // target is the photo itself and nothing asked to change it
    Skipped, // target exists and the user (or the duplicate mode) kept it
    BadName, // the new name is not one usable path component
    Collision, // target is another photo of this batch, or an earlier photo's output
    ReadFailed,
    WriteFailed,
    SourceKept, // written, but the source could not be moved to the trash
};

struct PhotoReport {
    std::u16string source;
    std::u16string target;
    PhotoOutcome outcome { PhotoOutcome::NotProcessed };
};

class CChangeAllWorker {
public:
    using ItemList = std::vector<std::unique_ptr<ChangeAllItem>>;

    CChangeAllWorker();
    ~CChangeAllWorker();
    CChangeAllWorker(const CChangeAllWorker&) = delete;
    CChangeAllWorker& operator=(const CChangeAllWorker&) = delete;

    // 0 for a null content (or one without a path), 1 when added.
    int AddPhoto(content::IZPContentBase* content);
    // The same for a file known by path; `created` is the file's creation time (UTC).
    int AddPhotoFile(const std::u16string& path, FILETIME created, content::IZPContentBase* content = nullptr);
    void ClearItems() { m_items.clear(); }

    ItemList& Items() { return m_items; }
    ChangeFormatOptions& Options() { return m_options; }
    void SetHost(IChangeAllHost* host) { m_host = host; }
    bool IsRunning() const { return m_running; }

    // One batch with the apply flags of the size and name pages (the format flag is accepted;
    // a format id other than 0 converts). See ChangeAllRunResult.
    int Run(int size, int name, int format);

    // Per photo of the last run, in list order.
    const std::vector<PhotoReport>& Reports() const { return m_reports; }
    // The targets written (or left as they were) by the last run, in list order.
    std::vector<std::u16string> WrittenTargets() const;

    // The target of one photo (also used by the length check).
    std::u16string TargetPath(const ChangeAllItem& item, int name) const;

private:
    bool CheckTargetLength(int name);
    PhotoOutcome Convert(size_t index, int size, int name, std::u16string& target);
    bool Proceed(const std::u16string& target, bool sameFile);

    ItemList m_items;
    ChangeFormatOptions m_options;
    IChangeAllHost* m_host { nullptr };
    FavoriteDb m_favorites;
    std::vector<PhotoReport> m_reports;
    // Normalised paths: outputs of this run, and sources still waiting (with their count).
    std::unordered_set<std::string> m_written;
    std::unordered_map<std::string, int> m_waiting;
    bool m_running { false };
};

// The local calendar date of a UTC file time.
void LocalDateOf(FILETIME time, int& year, int& month, int& day);

} // namespace suite
