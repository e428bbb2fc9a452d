/*
 * Runs the shared rename and save-as dialogs for whatever the viewer has in front and carries the
 * outcome back into its windows. The two Run functions find the photo, its path and an owner
 * window, then pass them to the ThroughDialog functions, which know nothing of the view. Save-as
 * lends the dialog the viewer's change-format settings for the length of one run. Only a run that
 * really wrote files leads to a refresh or to new list entries.
 */
#include "dialogs/file/ViewerFileDialogs.h"

#include "core/control/CViewerControl.h"

#include "suite/rename/CDlgRename.h"
#include "suite/saveas/CDlgSaveAs.h"

#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentRefPtr.h"
#include "content/folders/IZPContentBase.h"

#include "suitelists/CShellFileOp.h"
#include "core/model/CViewerModel.h"
#include "core/model/CZPRegDataChangeFormatDlg.h"
#include "core/view/CViewerView.h"
#include "core/view/CViewerWndBase.h"
#include "suitelists/ContentPath.h"
#include "core/view/IBrowserWnd.h"
#include "core/view/IImageViewContent.h"
#include "core/view/ViewerWindowTypes.h"
#include "shellfileop.h"
#include "winuser.h"

using namespace suite;

namespace viewer {

using namespace content;

using namespace suitelists;

namespace {

// Content paths may be written with either separator.
std::u16string FolderOf(const std::u16string& path)
{
    // The last separator of either sort counts: "a/b\c.jpg" gives "a/b". A bare name gives an
    // empty string, which makes the rename stop.
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

IImageViewContent* PageInFront(CViewerView& view, int* type = nullptr)
{
    // The type is reported even when the result is null, so that save-as can still tell that the
    // browser is in front.
    const int front = view.GetCurrentWndType();
    if (type)
        *type = front;
    if (front != kWndImageView && front != kWndFullScreen)
        return nullptr;
    CViewerWndBase* window = view.GetViewerWnd(front, 1);
    return window ? window->GetImageViewContent() : nullptr;
}

IBaseList* BrowserList(CViewerView& view)
{
    CViewerWndBase* window = view.GetViewerWnd(kWndBrowser, 1);
    IBrowserWnd* browser = window ? window->AsBrowser() : nullptr;
    return browser ? browser->GetListObject() : nullptr;
}

HWND WindowOf(CViewerView& view, int type)
{
    CViewerWndBase* window = view.GetViewerWnd(type, 0);
    return window ? window->m_hWnd : nullptr;
}

// The dialog's remembered choices are the viewer's change-format store, loaded on first use.
CDlgSaveAs::SettingsStore StoreOver(CZPRegDataChangeFormatDlg& store)
{
    // Both callbacks hold the settings object by reference, so it must live as long as the dialog
    // may call them.
    CDlgSaveAs::SettingsStore over;
    over.load = [&store](saveasdlg::Choices& c) {
        if (!store.IsLoaded())
            store.Load();
        c.savePathRadioSelect = store.GetSavePathRadioSelect();
        c.saveSubFolder = store.GetSaveSubFolder();
        c.savePathList = store.GetSavePathList();
        c.checkAddName = store.GetCheckAddName();
        c.addName = store.GetAddName();
        c.imageOverlap = store.GetImageOverlap();
        c.formatId = store.GetFormat();
        c.quality = store.GetQuality();
        c.bits = store.GetBitsPerPixel();
        return true;
    };
    over.save = [&store](const saveasdlg::Choices& c) {
        store.SetSavePathRadioSelect(c.savePathRadioSelect);
        store.SetSaveSubFolder(c.saveSubFolder);
        store.SetSavePathList(c.savePathList);
        store.SetCheckAddName(c.checkAddName);
        store.SetAddName(c.addName);
        store.SetImageOverlap(c.imageOverlap);
        store.SetFormat(c.formatId);
        store.SetQuality(c.quality);
        store.SetBitsPerPixel(c.bits);
        // The setters come first, so that this one call saves the complete set of choices.
        store.Save(0);
    };
    return over;
}

// The dialog's store for one run; the dialog shows defaults again afterwards.
class ScopedSaveAsStore {
public:
    explicit ScopedSaveAsStore(CZPRegDataChangeFormatDlg* store)
        : m_set(store != nullptr)
    {
        // Without a store nothing is installed, and the destructor then has nothing to take back.
        if (m_set)
            CDlgSaveAs::SetSettingsStore(StoreOver(*store));
    }
    ~ScopedSaveAsStore()
    {
        if (m_set)
            CDlgSaveAs::SetSettingsStore({});
    }
    // A copy would clear the dialog's store a second time, possibly while another run is using it.
    ScopedSaveAsStore(const ScopedSaveAsStore&) = delete;
    ScopedSaveAsStore& operator=(const ScopedSaveAsStore&) = delete;

private:
    bool m_set;
};

// Null when the view has no model; save-as then runs without remembered choices.
CZPRegDataChangeFormatDlg* SaveAsStoreOf(CViewerView& view)
{
    CViewerModel* model = view.GetViewerModel();
    return model ? &model->GetRegDataSet().ChangeFormatSettings() : nullptr;
}

} // namespace

// The file is renamed first and the folder's entry only after that succeeded, so a cancelled or
// failed operation leaves the listing in step with the disk.
bool RenamePhotoThroughDialog(HWND owner, CZPFolder& folder, IZPContentBase& photo)
{
    if (!photo.GetName())
        return false;
    const std::u16string oldName = photo.GetName();
    CDlgRename dialog;
    dialog.SetName(oldName);
    if (dialog.DoModal(owner) != IDOK)
        return false;
    const std::u16string newName = dialog.GetName();
    if (newName == oldName)
        return false;
    const std::u16string source = ContentFullPath(&photo);
    const std::u16string parent = FolderOf(source);
    if (parent.empty())
        return false;
    CShellFileOp operation;
    operation.Setup(FO_RENAME, owner, false, false, false, false, true, false, false);
    operation.AddSource(source);
    // The shell never renames over an existing file: a taken name leaves both files as they are.
    operation.AddTarget(parent + u"/" + newName);
    // Any result other than 1 counts as failure and leaves the entry under its old name.
    if (operation.Execute() != 1)
        return false;
    int32_t useOperator = 0;
    folder.RenameContent(photo.GetId(), newName.c_str(), useOperator);
    return true;
}

void RunViewerRename(CViewerView& view)
{
    int front = -1;
    IImageViewContent* page = PageInFront(view, &front);
    if (!page)
        return;
    auto shown = ContentRefPtr<IZPContentBase>::Adopt(page->GetCurrentContent());
    CZPFolder* folder = page->GetFirstFolder();
    // Photos inside archives and pages of a TIFF are not files of their own.
    if (!shown || shown->GetKind() != kKindPhoto || !folder)
        return;
    RenamePhotoThroughDialog(WindowOf(view, front), *folder, *shown);
}

std::vector<std::u16string> SavePhotoThroughDialog(
    HWND owner, const std::u16string& path, const SaveAsArea& area, CZPRegDataChangeFormatDlg* store)
{
    if (path.empty())
        return {};
    // Declared before the dialog and therefore destroyed after it, so the store stays in place for
    // the dialog's whole life.
    ScopedSaveAsStore remembered(store);
    CDlgSaveAs dialog;
    dialog.AddPhoto(path);
    if (!area.IsWholeAtFullSize()) {
        // The writer takes the area's pixels in place of the photo file's; an area it cannot
        // make fails the photo rather than writing the whole of it.
        saveas::Services services;
        // Path and area are captured by value, as the callback is moved into the dialog's services
        // and must not depend on the caller's references.
        services.editedImage = [path, area](const std::u16string& source) -> std::shared_ptr<CZPLeadBitmap> {
            if (source != path)
                return nullptr;
            auto picture = LoadSaveArea(source, area);
            // Null already means "not the edited photo", so an area that could not be made is
            // answered with an empty bitmap to keep the two cases apart.
            return picture ? picture : std::make_shared<CZPLeadBitmap>();
        };
        dialog.SetWriterServices(std::move(services));
    }
    if (dialog.DoModal(owner ? owner : ::GetActiveWindow()) != IDOK)
        return {};
    return dialog.LastResult().written;
}

// Has two routes: a page in the image view or full screen saves the given area and refreshes the
// folder, while the browser ignores the area, saves a whole photo and adds the written files to
// its list.
void RunViewerSaveAs(CViewerView& view, const SaveAsArea& area)
{
    int front = -1;
    if (IImageViewContent* page = PageInFront(view, &front)) {
        std::u16string path = page->GetCurrentFilePath();
        // A page without a file path falls back to its content, but only for a plain photo. For
        // other kinds the path stays empty, and SavePhotoThroughDialog returns before showing a
        // dialog.
        if (path.empty()) {
            auto shown = ContentRefPtr<IZPContentBase>::Adopt(page->GetCurrentContent());
            if (shown && shown->GetKind() == kKindPhoto)
                path = ContentFullPath(shown.Get());
        }
        if (SavePhotoThroughDialog(WindowOf(view, front), path, area, SaveAsStoreOf(view)).empty())
            return;
        if (CViewerControl* control = view.GetViewerControl())
            control->RefreshPhotoWindowFolder();
        return;
    }
    // Also reached when the image view or full screen is in front but has no page; there is
    // nothing to save then.
    if (front != kWndBrowser)
        return;
    IBaseList* list = BrowserList(view);
    if (!list)
        return;
    std::u16string path;
    // The first plain photo of the selection wins; folders and archive entries before it are
    // passed over. A selection without one leaves the path empty, so no dialog opens.
    for (const auto& item : list->GetSelectedContents())
        if (item && item->GetKind() == kKindPhoto) {
            path = ContentFullPath(item.Get());
            break;
        }
    const std::vector<std::u16string> written
        = SavePhotoThroughDialog(WindowOf(view, kWndBrowser), path, SaveAsArea {}, SaveAsStoreOf(view));
    if (!written.empty())
        CViewerControl::AddConvertedFilesToList(*list, written);
}

void InstallViewerFileDialogs()
{
    // Both handlers are set on the class, not on an instance, so one call serves whichever view
    // issues the command.
    CViewerControl::SetDialogHandler(CViewerControl::DialogCommand::Rename, RunViewerRename);
    CViewerControl::SetSaveAsHandler(RunViewerSaveAs);
}

} // namespace viewer
