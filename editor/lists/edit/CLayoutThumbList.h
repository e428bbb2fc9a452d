#pragma once

// The collage's photo list (image box kind 1): the edit set as the photo strip shows it, in
// `CLayoutThumbView` cells, with the photos the collage uses framed (the cell's current mark).
// A click puts a photo into the collage or takes it out (the frame follows only the collage's own
// calls back); a press moved more than 10 px drags the photo out as a file. For the rest of the
// editor its selection is the set of used photos.

#include "lists/edit/CEditToolThumbList.h"

#include "gdi/GdiObject.h"

namespace editorlists {

class CLayoutThumbList : public CEditToolThumbList, public editor::ILayoutThumbList {
public:
    static constexpr int kDragDistance = 10;
    static constexpr int kListKind = 8;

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

    int GetListKind() const override { return kListKind; }
    // The drag of the photo at `index` (tests watch it); the effect the receiver took.
    DWORD DragPhoto(int index);
    // The drag picture of the photo at `index`: its thumbnail filling the drag area on the
    // see-through colour; empty when the photo has no thumbnail.
    GdiObject<HBITMAP> DragImageOf(int index);

protected:
    int CellViewType() const override { return suitelists::kViewLayout; }
    void OnCellReleased(int index) override;
    LRESULT OnMouseMoveStrip(UINT, WPARAM, LPARAM, BOOL&) override;

private:
    suitelists::CLayoutThumbView* LayoutCellAt(int index) const;
    void MarkAll(bool used);
    void Repaint();
};

} // namespace editorlists
