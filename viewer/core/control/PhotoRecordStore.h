#pragma once

// The records the viewer keeps of photos, as the control's file actions reach them: important
// marks with their tags and memos, the recent list and the photo basket. The program installs
// the store over its local databases; without one nothing is recorded and the basket adds
// nothing.

#include <memory>
#include <string>

namespace viewer {

class IPhotoRecordStore {
public:
    virtual ~IPhotoRecordStore() = default;
    // Sets or clears the mark; the path's tag and memo stay. False when it was not written.
    virtual bool SetImportant(const std::u16string& path, int important) = 0;
    // A photo copied or moved to `to`: its favourite record is saved under the new path and the
    // new path goes into the recent list; a move also drops the rows of `from`.
    virtual void CarryRecords(const std::u16string& from, const std::u16string& to, bool move) = 0;
    // A photo renamed in place: its favourite record and its recent-list row take the new path
    // (the row keeps its place); a path without records adds none.
    virtual void RenameRecords(const std::u16string& from, const std::u16string& to) = 0;
    // A deleted photo: its favourite record and its recent-list row go.
    virtual void RemoveRecords(const std::u16string& path) = 0;
    // Empties the recent list; the number of rows removed.
    virtual int ClearRecent() = 0;
    // 1 when added to the basket, 0 when it was there already or not written.
    virtual int AddToBasket(const std::u16string& path) = 0;
    // The photos handed to the editor: the list of the latest hand-over is started anew.
    virtual void ClearHandOver() = 0;
    // Puts the photo into the basket (when not there) and the hand-over list; false when it is
    // not in both.
    virtual bool AddToHandOver(const std::u16string& path) = 0;
    // Whether the basket lists a photo whose file is there.
    virtual bool BasketHasPhotos() = 0;
};

// Whether the editor opens the file, and so whether the basket takes it: not multi-page TIFFs,
// not layered PSDs.
bool IsEditablePhotoPath(const std::u16string& path);

IPhotoRecordStore* GetPhotoRecordStore();
// Null uninstalls.
void SetPhotoRecordStore(std::shared_ptr<IPhotoRecordStore> store);

} // namespace viewer
