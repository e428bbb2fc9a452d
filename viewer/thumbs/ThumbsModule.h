#pragma once

// What the program's window factory calls to make the browser window (viewer window 0).

#include <memory>

namespace viewer {

class CViewerView;
class CViewerWndBase;

} // namespace viewer

namespace suitelists { class CZPCacheManager; }

namespace viewer {

std::unique_ptr<CViewerWndBase> CreateThumbBrowserWindow(CViewerView& view);

// Makes the loader crop large thumbnails as the list's folder pictures show them: the loader
// asks for the photo window of a cell width from its worker thread, so the rows are read from
// the constant table, never from the views' shared instance.
void InstallThumbCellLayout(suitelists::CZPCacheManager& loader);

} // namespace viewer
