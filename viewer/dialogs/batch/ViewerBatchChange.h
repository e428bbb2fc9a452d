#pragma once

// Batch change from the viewer: which photos a run takes from the window in front (the photo
// shown, or the selected thumbnails with the photos directly inside selected folders), the run
// of the change-all dialog over them, and what the viewer shows afterwards.

#include "content/folders/ContentRefPtr.h"
#include "content/folders/IZPContentBase.h"

#include <vector>

namespace viewer {

class CViewerView;

using ContentList = std::vector<content::ContentRefPtr<content::IZPContentBase>>;

// Photo files of a selection in list order: a photo as it is, a folder's direct photos in the
// folder's order; everything else (archives, photos inside archives, other files) left out.
ContentList CollectPhotosOfSelection(const ContentList& selected);

// The photos the window in front offers; empty when it offers none.
ContentList CollectBatchPhotos(CViewerView& view);

// Runs the change-all dialog over the photos of the window in front: -1 when there was
// nothing to work on (no dialog shown), else the dialog's result. Afterwards the browser shows
// the written photos (CViewerControl::ShowConvertedFiles), or the photo window reads its folder
// again (CViewerControl::RefreshPhotoWindowFolder). `startTask` (a CDlgChangeAll::Task) opens
// the dialog on that task's page; -1 on the task choice.
int RunViewerBatchChange(CViewerView& view, int startTask = -1);

// Makes the viewer's change-all, change-format and change-size commands run
// RunViewerBatchChange.
void InstallViewerBatchChange();

} // namespace viewer
