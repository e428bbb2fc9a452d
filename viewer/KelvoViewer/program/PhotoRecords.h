#pragma once

// The viewer's records of photos, over the local databases: the favourites (important marks,
// tags, memos), the recent-photos list and the editor database's basket. One object for the
// run, shared by the stores the lists, cells, information view and basket are given; its
// databases are used under one lock, since the basket's loader reads from its own thread.
// Paths are recorded with '/' separators whichever way the caller spelled them.

#include "suite/db/EditorDb.h"
#include "suite/db/FavoriteDb.h"
#include "suite/db/MruDb.h"
#include "core/control/PhotoRecordStore.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace viewer {

class PhotoRecords : public IPhotoRecordStore {
public:
    PhotoRecords() = default;
    ~PhotoRecords() override;
    PhotoRecords(const PhotoRecords&) = delete;
    PhotoRecords& operator=(const PhotoRecords&) = delete;

    bool HasFavorite(const std::u16string& path);
    suite::FavoriteRecord GetFavorite(const std::u16string& path);
    // Sets the important mark; the tag and memo of the path stay as they were. False when it
    // could not be written.
    bool SetImportant(const std::u16string& path, int important) override;
    void CarryRecords(const std::u16string& from, const std::u16string& to, bool move) override;
    void RenameRecords(const std::u16string& from, const std::u16string& to) override;
    void RemoveRecords(const std::u16string& path) override;
    int ClearRecent() override;
    // Photos marked important whose files are there, in table order.
    std::vector<std::u16string> ImportantPaths();

    // Records a shown photo in the recent list.
    void AddRecent(const std::u16string& path);
    // Newest first, files that are there.
    std::vector<std::u16string> RecentPaths();

    // 1 when added, 0 when already there or not written.
    int AddToBasket(const std::u16string& path) override;
    // Newest first, files that are there.
    std::vector<std::u16string> BasketPaths();
    void ClearHandOver() override;
    bool AddToHandOver(const std::u16string& path) override;
    bool BasketHasPhotos() override { return !BasketPaths().empty(); }

    // Writes what is queued and closes the files; they open again on next use.
    void Close();

private:
    std::mutex m_lock;
    suite::FavoriteDb m_favorites;
    suite::MruDb m_recent;
    suite::EditorDb m_editor;
};

// Makes the records and hands their stores to the thumbnail cells (star), the item
// information view (star), the important and recent lists and the photo basket.
void InstallPhotoRecords();
// Takes the stores back and closes the databases.
void RemovePhotoRecords();
// The installed records; null before InstallPhotoRecords.
std::shared_ptr<PhotoRecords> SharePhotoRecords();

// Each joins one place that uses the records (in files of their own: the cells and the
// information view name their store interfaces alike). Null takes the store back.
void JoinThumbFavorites(const std::shared_ptr<PhotoRecords>& records);
void JoinInfoFavorites(const std::shared_ptr<PhotoRecords>& records);

} // namespace viewer
