/*
 * Turns what the window in front shows or has selected into a list of photos, runs the change-all
 * dialog over it and then updates the viewer. CollectBatchPhotos picks the source by window type;
 * the browser's selection goes on through CollectPhotosOfSelection, which opens folders one level
 * deep. The list's references are held until the run ends, because the dialog is given raw
 * pointers. The menu commands arrive here only after InstallViewerBatchChange has registered its
 * handlers.
 */
#include "dialogs/batch/ViewerBatchChange.h"

#include "core/control/CViewerControl.h"

#include "dialogs/batch/ViewerChangeFormatStore.h"

#include "suite/batch/CDlgChangeAll.h"
#include "suite/batch/ChangeAllRules.h"
#include "content/folders/CZPFolder.h"

#include "core/model/CViewerModel.h"
#include "core/view/CViewerView.h"
#include "core/view/CViewerWndBase.h"
#include "core/view/IBrowserWnd.h"
#include "core/view/IImageViewContent.h"

using namespace suite;

namespace viewer {

using namespace content;

namespace {

constexpr int kBrowserWnd = 0;
constexpr int kImageViewWnd = 1;
constexpr int kFullScreenWnd = 3;
constexpr int kListOnlyViewKind = 4;

void AddFolderPhotos(CZPFolder& folder, ContentList& photos)
{
    // The folder has to be loaded before GetCount, or photos it has not read yet would be missed.
    if (!folder.IsLoaded()) {
        int32_t hidden = 0;
        folder.Load(hidden);
    }
    const int32_t count = folder.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        auto child = folder.GetAt(i);
        // A subfolder fails this test and is not entered: a folder with 3 photos and 1 subfolder
        // adds 3.
        if (child && child->GetKind() == kKindPhoto)
            photos.emplace_back(child.Get());
    }
}

IImageViewContent* PageViewOf(CViewerView& view, int type)
{
    CViewerWndBase* wnd = view.GetViewerWnd(type, 1);
    return wnd ? wnd->GetImageViewContent() : nullptr;
}

IBaseList* ListOf(CViewerView& view)
{
    // Create is 0 here, unlike in PageViewOf, so asking for the list does not make a browser
    // window.
    CViewerWndBase* wnd = view.GetViewerWnd(kBrowserWnd, 0);
    IBrowserWnd* browser = wnd ? wnd->AsBrowser() : nullptr;
    return browser ? browser->GetListObject() : nullptr;
}

} // namespace

ContentList CollectPhotosOfSelection(const ContentList& selected)
{
    ContentList photos;
    for (const auto& item : selected) {
        if (!item)
            continue;
        const int32_t kind = item->GetKind();
        if (kind == kKindPhoto)
            photos.push_back(item);
        else if (kind == kKindFolder)
            if (auto* folder = dynamic_cast<CZPFolder*>(item.Get()))
                AddFolderPhotos(*folder, photos);
    }
    return photos;
}

ContentList CollectBatchPhotos(CViewerView& view)
{
    const int type = view.GetCurrentWndType();
    if (type == kImageViewWnd || type == kFullScreenWnd) {
        IImageViewContent* page = PageViewOf(view, type);
        // GetCurrentContent returns a reference the caller must release; Adopt takes it over, so
        // the smart pointer releases it.
        ContentRefPtr<IZPContentBase> shown
            = page ? ContentRefPtr<IZPContentBase>::Adopt(page->GetCurrentContent()) : ContentRefPtr<IZPContentBase>();
        if (shown && shown->GetKind() == kKindPhoto)
            return { shown };
        return {};
    }
    if (type == kBrowserWnd) {
        IBaseList* list = ListOf(view);
        if (!list)
            return {};
        ContentList selected;
        for (auto& item : list->GetSelectedContents())
            if (item && item->GetKind() != kListOnlyViewKind)
                selected.push_back(item);
        return CollectPhotosOfSelection(selected);
    }
    return {};
}

int RunViewerBatchChange(CViewerView& view, int startTask)
{
    // Read before the modal dialog runs, so the update afterwards follows the window the photos
    // came from.
    const int type = view.GetCurrentWndType();
    ContentList photos = CollectBatchPhotos(view);
    if (photos.empty())
        return -1;
    CViewerModel* model = view.GetViewerModel();
    if (!model)
        return -1;
    ViewerChangeFormatStore store(model->GetRegDataSet().ChangeFormatSettings());
    CDlgChangeAll dialog;
    dialog.SetFormatStore(&store);
    std::vector<IZPContentBase*> items;
    for (const auto& photo : photos)
        items.push_back(photo.Get());
    dialog.SetItems(items);
    // The default of -1 fails this range check and leaves the dialog on its task choice.
    if (startTask >= CDlgChangeAll::kName && startTask <= CDlgChangeAll::kFormat)
        dialog.SetStartTask(static_cast<CDlgChangeAll::Task>(startTask));
    const INT_PTR result = dialog.DoModal(::GetActiveWindow());

    CViewerControl* control = view.GetViewerControl();
    if (!control)
        return static_cast<int>(result);
    // The browser moves to the written files only if there are some; a photo window reads its
    // folder again whatever the dialog returned.
    if (type == kBrowserWnd) {
        std::vector<std::u16string> written;
        dialog.GetResults(written);
        if (!written.empty())
            control->ShowConvertedFiles(written);
    } else {
        control->RefreshPhotoWindowFolder();
    }
    return static_cast<int>(result);
}

void InstallViewerBatchChange()
{
    using Command = CViewerControl::DialogCommand;
    // Passes no start task, so it stays -1; the two handlers below open the dialog directly on the
    // format or size page.
    CViewerControl::SetDialogHandler(Command::ChangeAll, [](CViewerView& view) { RunViewerBatchChange(view); });
    CViewerControl::SetDialogHandler(
        Command::ChangeAllFormat, [](CViewerView& view) { RunViewerBatchChange(view, CDlgChangeAll::kFormat); });
    CViewerControl::SetDialogHandler(
        Command::ChangeAllSize, [](CViewerView& view) { RunViewerBatchChange(view, CDlgChangeAll::kSize); });
}

} // namespace viewer
