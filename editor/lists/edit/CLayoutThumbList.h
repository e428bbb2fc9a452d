#pragma once

// The collage's photo list (image box kind 1): the edit set as the photo strip shows it, with
// the photos the collage uses framed. A click puts a photo into the collage or takes it out (the
// frame follows only the collage's own calls back); a press moved more than 10 px drags the
// photo out as a file. For the rest of the editor its selection is the set of used photos.

#include "lists/edit/CEditToolThumbList.h"

#include <set>

namespace editorlists {

class CLayoutThumbList : public CEditToolThumbList, public editor::ILayoutThumbList {
public:
    static constexpr int kDragDistance = 10;

    explicit CLayoutThumbList(CThumbListSyncMgr& sync);

    // IImageBoxList
    editor::ILayoutThumbList* GetLayoutThumbList() override { return this; }

    // ILayoutThumbList
    void SetPhotoUsed(const std::u16string& path, bool used) override;
    void SetAllPhotosUsed(bool used);
    void GetUsedPaths(std::vector<std::u16string>& paths) const;
    void GetUsedIndexes(std::vector<int>& indexes) const;
    // Listed photos not used, among the first `limit`.
    void GetUnusedPaths(std::vector<std::u16string>& paths, int limit) const;
    // The collage's cells get the photos listed at `indexes`, in that order (an index that lists
    // nothing is left out); every mark goes, and the collage marks what it took. Nothing without
    // the collage.
    void FillLayoutFromIndexes(const std::vector<int>& indexes, int clearFirst);
    // The collage's cells get `paths`, each marked used (after all marks went, with `clearFirst`
    // 1). Nothing without the collage.
    void FillLayoutWithPaths(std::vector<std::u16string> paths, int clearFirst);

    // IBaseThumbList: the used photos are the selection.
    void GetSelectedPaths(std::vector<std::u16string>& paths) override { GetUsedPaths(paths); }
    void GetSelectedIndexes(std::vector<int>& indexes) override { GetUsedIndexes(indexes); }
    int SelectIndexes(const std::vector<int>& indexes, int clearFirst) override;
    int GetSelectedCount() override;

    // IThumbListSyncListener: removals and reloads keep the marks of the photos still listed.
    void OnFilesAdded(const std::vector<std::u16string>&) override { }
    void OnFilesRemoved(const std::vector<std::u16string>&) override { OnListReloaded(); }
    void OnListReloaded() override;

    // The photo drag (tests watch it); the effect the receiver took.
    DWORD DragPhoto(int index);

protected:
    void OnCellPressed(int) override { }
    void OnCellReleased(int index) override;
    bool IsFramed(int index) const override;
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&) override;

private:
    std::set<std::u16string> m_used;
};

} // namespace editorlists
