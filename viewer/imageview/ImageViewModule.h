#pragma once

// The windows of the image display, as the program's window factory makes them.

#include <memory>

namespace viewer {

class CViewerView;
class CViewerWndBase;

std::unique_ptr<CViewerWndBase> CreateImageViewWindow(CViewerView& view);
std::unique_ptr<CViewerWndBase> CreateFullScreenWindow(CViewerView& view);

} // namespace viewer
