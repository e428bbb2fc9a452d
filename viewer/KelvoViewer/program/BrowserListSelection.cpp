#include "BrowserListSelection.h"

#include "CViewerApplication.h"
#include "CViewerView.h"
#include "CViewerWndBase.h"
#include "IBrowserWnd.h"
#include "ViewerWindowTypes.h"

IBaseList* CurrentBrowserList()
{
    CViewerApplication* application = CViewerApplication::GetInstance();
    CViewerView* view = application ? application->GetViewerView() : nullptr;
    CViewerWndBase* window = view ? view->GetViewerWnd(kWndBrowser, 0) : nullptr;
    IBrowserWnd* browser = window ? window->AsBrowser() : nullptr;
    return browser ? browser->GetListObject() : nullptr;
}
