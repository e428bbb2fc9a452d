/*
 * Reads which item is selected in the current thumbnail list and selects it again later, reaching
 * the list through one installed callback. The selection travels as a folder path and a name
 * instead of a pointer, so the list may rebuild its items in between. The callback is asked anew
 * on each call, and no list pointer is kept here.
 */
#include "browse/panes/BrowserList.h"

#include "core/view/IBrowserWnd.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/IZPContentBase.h"
#include "winutf.h"

#include <string_view>

namespace viewer {

using namespace content;

namespace {

BrowserListSource& Source()
{
    // A function-local static is built on first use, so installing works even during another
    // file's static initialisation.
    static BrowserListSource source;
    return source;
}

} // namespace

void SetBrowserListSource(BrowserListSource source)
{
    Source() = std::move(source);
}

IBaseList* GetBrowserList()
{
    return Source() ? Source()() : nullptr;
}

BrowserListSelection GetBrowserListSelection()
{
    IBaseList* list = GetBrowserList();
    if (!list)
        return {};
    ContentRefPtr<CZPFolder> folder = list->GetCurrentFolder();
    if (!folder || !folder->GetPath())
        return {};
    // Null or nameless entries are passed over, so the answer is the first selected item that has
    // a name.
    for (const ContentRefPtr<IZPContentBase>& content : list->GetSelectedContents()) {
        if (content && content->GetName() && *content->GetName())
            return { win32::FromUtf8(win32::NativePath(folder->GetPath())), content->GetName() };
    }
    return {};
}

bool ReselectInBrowserList(CZPFolder* folder, const std::u16string& name)
{
    IBaseList* list = GetBrowserList();
    if (!list || !folder || name.empty())
        return false;
    // The list's own object of that folder holds its contents once it has loaded them.
    ContentRefPtr<CZPFolder> shown = list->GetCurrentFolder();
    if (shown && shown->GetPath() && folder->GetPath()
        && std::u16string_view(shown->GetPath()) == std::u16string_view(folder->GetPath()))
        folder = shown.Get();
    // The first item is where the list starts anyway: it is not selected again.
    const int index = folder->IndexOfName(name.c_str());
    // Index 0 answers false too, so false alone does not prove that the name is missing.
    if (index < 1)
        return false;
    list->ClearSelection(0);
    list->SelectIndexInFolder(folder, index, 1);
    list->SetFocusIndex(index);
    list->Refresh(0, 0);
    return true;
}

} // namespace viewer
