/*
 * Finds the browser window's list by stepping from application to view to window to browser; a
 * null at one step carries through, so callers must expect null when there is no browser.
 */
#include "BrowserListSelection.h"

#include "core/app/CViewerApplication.h"
#include "core/view/CViewerView.h"
#include "core/view/CViewerWndBase.h"
#include "core/view/IBrowserWnd.h"
#include "core/view/ViewerWindowTypes.h"

namespace viewer {

IBaseList* CurrentBrowserList()
{
    CViewerApplication* application = CViewerApplication::GetInstance();
    CViewerView* view = application ? application->GetViewerView() : nullptr;
    CViewerWndBase* window = view ? view->GetViewerWnd(kWndBrowser, 0) : nullptr;
    IBrowserWnd* browser = window ? window->AsBrowser() : nullptr;
    return browser ? browser->GetListObject() : nullptr;
}

} // namespace viewer
