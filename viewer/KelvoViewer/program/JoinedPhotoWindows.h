#pragma once

// The image view and full-screen windows as the program makes them: their module's windows,
// with the page view made at creation asking archive passwords through the viewer's dialog.
// The image view also moves its thumbnail strip and records the photos it shows in the recent
// list.

#include <memory>

namespace viewer {

class CViewerView;
class CViewerWndBase;

std::unique_ptr<CViewerWndBase> CreateJoinedImageViewWindow(CViewerView& view);
std::unique_ptr<CViewerWndBase> CreateJoinedFullScreenWindow(CViewerView& view);

} // namespace viewer
