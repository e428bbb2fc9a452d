#include "dialogs/file/ViewerFileDialogs.h"

#include "CViewerControl.h"

#include "rename/CDlgRename.h"
#include "saveas/CDlgSaveAs.h"

#include "content/folders/CZPFolder.h"
#include "content/folders/ContentRefPtr.h"
#include "content/folders/IZPContentBase.h"

#include "CShellFileOp.h"
#include "CViewerView.h"
#include "CViewerWndBase.h"
#include "ContentPath.h"
#include "IBrowserWnd.h"
#include "IImageViewContent.h"
#include "ViewerWindowTypes.h"
#include "shellfileop.h"
#include "winuser.h"

namespace {

// Content paths may be written with either separator.
std::u16string FolderOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

std::u16string FileNameOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// Same folder, whichever separator either path was written with.
bool SameFolder(std::u16string a, std::u16string b)
{
    for (auto* path : { &a, &b }) {
        for (char16_t& c : *path)
            if (c == u'\\')
                c = u'/';
        while (path->size() > 1 && path->back() == u'/')
            path->pop_back();
    }
    return a == b;
}

IImageViewContent* PageInFront(CViewerView& view, int* type = nullptr)
{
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

void RefreshFolder(CZPFolder& folder)
{
    int32_t removeMissing = 1;
    int32_t resort = 0;
    folder.Refresh(removeMissing, resort);
}

// The list shows its folder again with the written files of that folder selected.
void SelectWrittenFiles(IBaseList& list, const std::vector<std::u16string>& written)
{
    auto folder = list.GetCurrentFolder();
    if (!folder || !folder->GetPath())
        return;
    RefreshFolder(*folder);
    list.ClearSelection(0);
    bool first = true;
    for (const auto& path : written) {
        if (!SameFolder(FolderOf(path), folder->GetPath()))
            continue;
        const std::u16string name = FileNameOf(path);
        for (int32_t i = 0; i < folder->GetCount(); ++i) {
            auto item = folder->GetAt(i);
            if (item && item->GetName() && name == item->GetName()) {
                list.SelectIndexInFolder(folder.Get(), i, first ? 1 : 0);
                first = false;
                break;
            }
        }
    }
    list.Refresh(0, 1);
}

} // namespace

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

std::vector<std::u16string> SavePhotoThroughDialog(HWND owner, const std::u16string& path)
{
    if (path.empty())
        return {};
    CDlgSaveAs dialog;
    dialog.AddPhoto(path);
    if (dialog.DoModal(owner ? owner : ::GetActiveWindow()) != IDOK)
        return {};
    return dialog.LastResult().written;
}

void RunViewerSaveAs(CViewerView& view)
{
    int front = -1;
    if (IImageViewContent* page = PageInFront(view, &front)) {
        std::u16string path = page->GetCurrentFilePath();
        if (path.empty()) {
            auto shown = ContentRefPtr<IZPContentBase>::Adopt(page->GetCurrentContent());
            if (shown && shown->GetKind() == kKindPhoto)
                path = ContentFullPath(shown.Get());
        }
        if (SavePhotoThroughDialog(WindowOf(view, front), path).empty())
            return;
        if (CZPFolder* folder = page->GetFirstFolder())
            RefreshFolder(*folder);
        return;
    }
    if (front != kWndBrowser)
        return;
    IBaseList* list = BrowserList(view);
    if (!list)
        return;
    std::u16string path;
    for (const auto& item : list->GetSelectedContents())
        if (item && item->GetKind() == kKindPhoto) {
            path = ContentFullPath(item.Get());
            break;
        }
    const std::vector<std::u16string> written = SavePhotoThroughDialog(WindowOf(view, kWndBrowser), path);
    if (!written.empty())
        SelectWrittenFiles(*list, written);
}

void InstallViewerFileDialogs()
{
    CViewerControl::SetDialogHandler(CViewerControl::DialogCommand::Rename, RunViewerRename);
    CViewerControl::SetDialogHandler(CViewerControl::DialogCommand::SaveAs, RunViewerSaveAs);
}
