#pragma once

// The viewer windows the program puts into the view: the factories it installs before the
// application starts.

#include "core/view/IMainFrame.h"

#include <memory>

namespace viewer {

class CViewerView;
class CViewerWndBase;
class IBrowserPanes;

// The window object of a viewer window type, from the module that makes it; null for a type
// whose module is not linked into the program yet.
std::unique_ptr<CViewerWndBase> CreateViewerWindowOfType(int type, CViewerView& view);

// The browsing panes of one browser window; its panes are made when the browser asks for them.
std::unique_ptr<IBrowserPanes> MakeBrowserPanes();

// The browser windows made from now on get the browsing panes (folder tree, address header,
// My PC pane) over the running application's model.
void InstallBrowserPanes();

// Installs the main frame factory and the viewer window factory: `windows` when given (tests
// put their own windows in), else CreateViewerWindowOfType.
void InstallViewerFactories(ViewerWndFactory windows = nullptr);

} // namespace viewer
