#include "BrowserListSelection.h"

#include "CViewerApplication.h"
#include "CViewerView.h"
#include "CViewerWndBase.h"
#include "IBrowserWnd.h"
#include "ViewerWindowTypes.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/IZPContentBase.h"

std::pair<std::u16string, std::u16string> BrowserListSelection()
{
    CViewerApplication* application = CViewerApplication::GetInstance();
    CViewerView* view = application ? application->GetViewerView() : nullptr;
    CViewerWndBase* window = view ? view->GetViewerWnd(kWndBrowser, 0) : nullptr;
    IBrowserWnd* browser = window ? window->AsBrowser() : nullptr;
    IBaseList* list = browser ? browser->GetListObject() : nullptr;
    ContentRefPtr<CZPFolder> folder = list ? list->GetCurrentFolder() : nullptr;
    if (!folder)
        return {};
    const auto selected = list->GetSelectedContents();
    if (selected.empty() || !selected.front())
        return {};
    const LPCWSTR name = selected.front()->GetName();
    return { folder->GetPath(), name ? name : u"" };
}
