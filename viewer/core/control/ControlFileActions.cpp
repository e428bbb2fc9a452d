// The control's actions that change files: clipboard copy, cut and paste, delete, rename, new
// folder, copy to a chosen folder and save-as.

#include "core/control/CViewerControl.h"

#include "common/files/CZPFileUtil.h"
#include "common/shell/AppShell.h"
#include "suitelists/CShellFileOp.h"
#include "core/model/CViewerModel.h"
#include "core/view/CViewerView.h"
#include "core/view/CViewerWndBase.h"
#include "suitelists/CZPClipboardUtil.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "suitelists/ContentPath.h"
#include "core/view/IBrowsePanes.h"
#include "core/view/IBrowserWnd.h"
#include "core/view/IImageViewContent.h"
#include "core/view/ISlideShowWnd.h"
#include "core/control/NewFolderName.h"
#include "core/control/PhotoRecordStore.h"
#include "content/folders/CSupportFileFormat.h"
#include "core/app/UiTextTable.h"
#include "core/commands/ViewerCommandIds.h"
#include "winstring.h"
#include "fileapi.h"
#include "shlwapi.h"
#include "winuser.h"
#include "winuserdlg.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>

namespace viewer {

using namespace common;

using namespace content;

using namespace suitelists;

namespace {

bool Exists(const std::u16string& path)
{
    struct stat st;
    return stat(win32::NativePath(path).c_str(), &st) == 0;
}

// Shift as it was with the key (Shift+Delete) that asked, not as it is by now.
bool ShiftHeld()
{
    return GetKeyState(VK_SHIFT) < 0;
}

// A delete without the trash cannot be undone, so it is asked for first.
bool ConfirmPermanentDelete(HWND owner)
{
    return MessageBoxW(
               owner, u"선택한 항목을 휴지통에 넣지 않고 영구히 삭제하시겠습니까?", u"삭제", MB_YESNO | MB_ICONWARNING)
        == IDYES;
}

bool IsRecordedPhoto(const std::u16string& path)
{
    return GetSupportFileFormat().IsSupportedImage(path.c_str()) != FALSE;
}

std::u16string FileNameOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The records of deleted photos go with them.
void DropRecordsOf(const std::vector<std::u16string>& paths)
{
    IPhotoRecordStore* store = GetPhotoRecordStore();
    if (!store)
        return;
    for (const auto& path : paths)
        if (IsRecordedPhoto(path))
            store->RemoveRecords(path);
}

// `path` is `folder` or lies below it (a longer name beside it, "photos2" beside "photos",
// does not count).
bool IsSameOrBelow(const std::u16string& path, const std::u16string& folder)
{
    const std::u16string p = CZPFileUtil::ComparableFolderPath(path), f = CZPFileUtil::ComparableFolderPath(folder);
    if (f.empty() || p.compare(0, f.size(), f) != 0)
        return false;
    return p.size() == f.size() || p[f.size()] == u'/' || f == u"/";
}

// The photo a page content shows, as a copy's source, and its folder.
bool ShownPhotoOf(IImageViewContent& content, std::vector<std::u16string>& sources, std::u16string& folder)
{
    IZPContentBase* shown = content.GetCurrentContent();
    if (!shown)
        return false;
    ContentRefPtr<IZPContentBase> photo = ContentRefPtr<IZPContentBase>::Adopt(shown);
    sources.push_back(ContentFullPath(photo.Get()));
    folder = photo->GetParentPath();
    return true;
}

bool IsFolderPath(const std::u16string& path)
{
    struct stat st;
    return stat(win32::NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

void CViewerControl::CarryPhotoRecords(
    const std::vector<std::u16string>& sources, const std::u16string& targetFolder, int effect)
{
    IPhotoRecordStore* store = GetPhotoRecordStore();
    if (!store || targetFolder.empty())
        return;
    std::u16string folder = targetFolder;
    if (folder.back() != u'/' && folder.back() != u'\\')
        folder += u'/';
    const bool move = effect == CZPClipboardUtil::kEffectMove;
    for (const auto& source : sources) {
        const std::u16string target = folder + FileNameOf(source);
        // Only a photo that arrived takes its records; one a failed paste left behind keeps them.
        if (!IsRecordedPhoto(source) || !Exists(target) || (move && Exists(source)))
            continue;
        store->CarryRecords(source, target, move);
    }
}

void CViewerControl::CopyFiles(int cut)
{
    if (FrontType() != kWndBrowser) {
        CopyImage(1);
        return;
    }
    IBaseList* list = nullptr;
    if (!BrowserInFront(&list))
        return;
    list->ClearCutMarks();
    std::vector<std::u16string> paths;
    for (const auto& content : list->GetSelectedContents()) {
        paths.push_back(ContentFullPath(content.Get()));
        if (cut == 1)
            list->MarkCut(content.Get());
    }
    if (paths.empty())
        return;
    CZPClipboardUtil::SetFiles(paths, cut == 1);
    InvalidateRect(list->GetHwnd(), nullptr, FALSE);
}

void CViewerControl::PasteFiles()
{
    IBaseList* list = nullptr;
    IBrowserWnd* browser = BrowserInFront(&list);
    if (!browser)
        return;
    auto folder = list->GetCurrentFolder();
    if (!folder || !folder->GetPath())
        return;
    CViewerWndBase* window = Window(kWndBrowser, 1);
    std::vector<std::u16string> files;
    CZPClipboardUtil::GetFiles(window->m_hWnd, files);
    const int effect = CZPClipboardUtil::GetDropEffect(window->m_hWnd);
    if (CZPClipboardUtil::PasteFiles(window->m_hWnd, folder->GetPath()) == 1) {
        CarryPhotoRecords(files, folder->GetPath(), effect);
        ReloadAndSelectNewItems(*list, *folder);
    }
    list->ClearCutMarks();
    InvalidateRect(list->GetHwnd(), nullptr, TRUE);
}

void CViewerControl::FlushClipboard()
{
    if (FrontType() != kWndBrowser)
        return;
    CViewerWndBase* window = Window(kWndBrowser, 1);
    IBrowserWnd* browser = window ? window->AsBrowser() : nullptr;
    IBaseList* list = browser ? browser->GetListObject() : nullptr;
    if (!list || CZPClipboardUtil::GetFileCount(window->m_hWnd) <= 0)
        return;
    list->ClearCutMarks();
    CZPClipboardUtil::Clear(window->m_hWnd);
    InvalidateRect(list->GetHwnd(), nullptr, TRUE);
}

void CViewerControl::CopyImage(int sizeMode)
{
    if (IImageViewContent* content = ContentInFront())
        content->SetSelectionMode(sizeMode);
}

void CViewerControl::DeleteContent()
{
    const int front = FrontType();
    const bool permanent = ShiftHeld();
    if (front == kWndImageView || front == kWndFullScreen) {
        CViewerWndBase* window = Window(front, 1);
        IImageViewContent* content = window ? window->GetImageViewContent() : nullptr;
        if (!content)
            return;
        IZPContentBase* shown = content->GetCurrentContent();
        if (!shown) {
            content->ShowContent(-1, 1, 1);
            return;
        }
        ContentRefPtr<IZPContentBase> photo = ContentRefPtr<IZPContentBase>::Adopt(shown);
        if (photo->GetKind() != kKindPhoto)
            return; // photos inside archives and pages of a TIFF are not files of their own
        if (permanent && !ConfirmPermanentDelete(window->m_hWnd))
            return;
        CShellFileOp operation;
        operation.Setup(FO_DELETE, window->m_hWnd, false, !permanent, false, false, true, false, false);
        const std::u16string path = ContentFullPath(photo.Get());
        operation.AddSource(path);
        content->SetCurrentSource(0);
        if (!operation.Execute())
            return;
        DropRecordsOf({ path });
        CZPFolder* folder = content->GetFirstFolder();
        if (!folder)
            return;
        int32_t remove = 1;
        int32_t resort = 0;
        folder->Refresh(remove, resort);
        if (folder->GetCountOfKind(kKindPhoto) + folder->GetCountOfKind(kKindArchivePhoto) == 0) {
            if (front == kWndImageView)
                ListView();
            else
                CloseFullScreenShowListView();
        }
        return;
    }
    IBaseList* list = nullptr;
    if (!BrowserInFront(&list))
        return;
    CViewerWndBase* window = Window(kWndBrowser, 1);
    CShellFileOp operation;
    operation.Setup(FO_DELETE, window->m_hWnd, false, !permanent, false, false, true, false, false);
    for (const auto& content : list->GetSelectedContents()) {
        // Archive entries and pages are not files of their own.
        const int kind = content->GetKind();
        if (kind == kKindPhoto || kind == kKindFolder || kind == kKindArchive || kind == kKindOther)
            operation.AddSource(ContentFullPath(content.Get()));
    }
    if (operation.Sources().empty())
        return;
    if (permanent && !ConfirmPermanentDelete(window->m_hWnd))
        return;
    if (!operation.Execute())
        return;
    DropRecordsOf(operation.Sources());
    if (auto folder = list->GetCurrentFolder()) {
        int32_t remove = 1;
        int32_t resort = 0;
        folder->Refresh(remove, resort);
    }
    SetFocus(list->GetHwnd());
}

// Renaming the shown photo asks for the new name in the rename dialog, which belongs to the
// viewer's dialogs. In the browser the list renames its focused item in place; with the focus
// on the folder tree the tree edits its caret folder's name (the tree refuses what it cannot
// rename).
void CViewerControl::Rename()
{
    const int front = FrontType();
    if (front == kWndImageView || front == kWndFullScreen) {
        RunDialog(DialogCommand::Rename);
        return;
    }
    IBaseList* list = nullptr;
    if (!BrowserInFront(&list))
        return;
    if (IBrowsePanes* panes = GetBrowsePanes()) {
        HWND tree = panes->GetCurrentTreeWindow();
        if (tree && GetFocus() == tree) {
            panes->RenameCurrentTreeItem();
            return;
        }
    }
    list->BeginRename();
}

void CViewerControl::MakeNewFolder()
{
    IBaseList* list = nullptr;
    if (!BrowserInFront(&list))
        return;
    auto folder = list->GetCurrentFolder();
    if (!folder || !folder->GetPath())
        return;
    SetFocus(list->GetHwnd());
    const UiTextTable* texts = UiTextTable::GetInstance();
    std::u16string name = texts->GetText(u"NEWFOLDER");
    if (name.empty())
        name = u"새 폴더";
    const std::u16string path = NextNewFolderPath(folder->GetPath(), name, Exists);
    if (path.empty() || !CreateDirectoryW(path.c_str(), nullptr)) {
        MessageBoxW(
            list->GetHwnd(), texts->GetText(u"FAIL_CREATING_NEW_FOLDER").c_str(), texts->GetTitle().c_str(), MB_OK);
        return;
    }
    int32_t remove = 1;
    int32_t resort = 0;
    folder->Refresh(remove, resort);
    list->Refresh(1, 1);
    // The new folder is selected and its name goes into editing, as the tree does with its own.
    list->RenameWhenListed(PathFindFileNameW(path.c_str()));
}

void CViewerControl::CopyTarget()
{
    const int front = FrontType();
    if (front == kWndSlideShow) {
        CopySlideToTarget();
        return;
    }
    std::vector<std::u16string> sources;
    HWND owner = nullptr;
    std::u16string ownFolder;
    if (front == kWndBrowser) {
        IBaseList* list = nullptr;
        if (!BrowserInFront(&list) || list->GetSelectedCount() < 1)
            return;
        owner = Window(kWndBrowser, 1)->m_hWnd;
        for (const auto& content : list->GetSelectedContents())
            sources.push_back(ContentFullPath(content.Get()));
    } else if (IImageViewContent* content = ContentInFront()) {
        owner = Window(front, 1)->m_hWnd;
        if (!ShownPhotoOf(*content, sources, ownFolder))
            return;
    }
    CopyToChosenFolder(owner, sources, ownFolder);
}

void CViewerControl::CopySlideToTarget()
{
    CViewerWndBase* window = Window(kWndSlideShow, 1);
    IImageViewContent* content = window ? window->GetImageViewContent() : nullptr;
    auto* show = dynamic_cast<ISlideShowWnd*>(window);
    // The show holds while the user chooses, so the photo chosen is the one copied.
    const bool playing = show && show->IsPlaying();
    if (playing)
        show->PauseShow(true);
    std::vector<std::u16string> sources;
    std::u16string ownFolder;
    if (content && ShownPhotoOf(*content, sources, ownFolder))
        CopyToChosenFolder(window->m_hWnd, sources, ownFolder);
    if (playing)
        show->PauseShow(false);
}

void CViewerControl::CopyToChosenFolder(
    HWND owner, const std::vector<std::u16string>& sources, const std::u16string& ownFolder)
{
    if (sources.empty())
        return;
    const std::u16string target = BrowseForFolder(owner, nullptr);
    if (target.empty())
        return;
    // The content model joins its paths with backslashes; the chooser answers with slashes.
    const bool intoOwnFolder = !ownFolder.empty()
        && CZPFileUtil::ComparableFolderPath(ownFolder) == CZPFileUtil::ComparableFolderPath(target);
    CShellFileOp operation;
    operation.Setup(FO_COPY, owner, false, false, false, false, true, intoOwnFolder, false);
    for (const auto& source : sources)
        operation.AddSource(source);
    operation.AddTarget(target);
    if (operation.Execute())
        CarryPhotoRecords(sources, target, CZPClipboardUtil::kEffectCopy);
}

// The folder tree's caret folder goes into a folder the user chooses. With the focus elsewhere
// there is nothing to move, and nothing is asked.
void CViewerControl::MoveTarget()
{
    IBaseList* list = nullptr;
    if (!BrowserInFront(&list))
        return;
    IBrowsePanes* panes = GetBrowsePanes();
    const HWND tree = panes ? panes->GetCurrentTreeWindow() : nullptr;
    const HWND focus = GetFocus();
    if (!tree || focus != tree)
        return;
    const std::u16string source = panes->GetCurrentTreeCaretPath();
    if (source.empty())
        return;
    const HWND owner = Window(kWndBrowser, 1)->m_hWnd;
    const std::u16string target = BrowseForFolder(owner, nullptr);
    SetFocus(focus);
    if (target.empty())
        return;
    // The operation itself refuses a folder into itself, below itself or onto its own name.
    CShellFileOp operation;
    operation.Setup(FO_MOVE, owner, false, false, false, false, true, false, false);
    operation.AddSource(source);
    operation.AddTarget(target);
    operation.Execute();
}
// The mark is written into the photo's favourite record, so its tag and memo stay.
void CViewerControl::SetImportant(int important)
{
    IPhotoRecordStore* store = GetPhotoRecordStore();
    if (!store)
        return;
    const int front = FrontType();
    if (front == kWndImageView || front == kWndFullScreen) {
        IImageViewContent* content = ContentInFront();
        IZPContentBase* shown = content ? content->GetCurrentContent() : nullptr;
        if (!shown)
            return;
        ContentRefPtr<IZPContentBase> photo = ContentRefPtr<IZPContentBase>::Adopt(shown);
        if (photo->GetKind() != kKindPhoto)
            return;
        store->SetImportant(ContentFullPath(photo.Get()), important);
        if (CViewerWndBase* window = Window(front, 0))
            InvalidateRect(window->m_hWnd, nullptr, FALSE);
        // The important photos listed behind the photo window follow the mark.
        ReloadCollectionList();
        return;
    }
    IBaseList* list = nullptr;
    if (!BrowserInFront(&list))
        return;
    for (const auto& content : list->GetSelectedContents())
        if (content->GetKind() == kKindPhoto)
            store->SetImportant(ContentFullPath(content.Get()), important);
    list->ReloadCollection();
    list->Refresh(0, 0);
}

// After a batch change in the browser: a folder of the shown one (or the shown folder itself)
// is read again with the new files selected; another folder is opened in the browser first.
void CViewerControl::ShowConvertedFiles(const std::vector<std::u16string>& files)
{
    IBaseList* list = nullptr;
    IBrowserWnd* browser = BrowserInFront(&list);
    CViewerModel* model = GetViewerModel();
    if (!browser || !model || files.empty())
        return;
    std::u16string received = CZPFileUtil::ComparableFolderPath(files.front());
    if (!IsFolderPath(received)) {
        const size_t slash = received.find_last_of(u'/');
        received = slash == std::u16string::npos ? std::u16string() : received.substr(0, slash ? slash : 1);
    }
    ContentManager::FolderHolder shown = model->GetContentManager().GetCurrentFolder();
    if (received.empty() || !shown || !shown->GetPath())
        return;
    if (!IsSameOrBelow(received, shown->GetPath())) {
        browser->RequestFolder(received, 0, -1);
        // The browser may have answered the request with another list.
        if (!(list = browser->GetListObject()))
            return;
    }
    AddConvertedFilesToList(*list, files);
}

// The list's folder is read again; the files found in it by name are selected, the first of
// them shown.
void CViewerControl::AddConvertedFilesToList(IBaseList& list, const std::vector<std::u16string>& files)
{
    auto folder = list.GetCurrentFolder();
    if (!folder || !folder->GetPath())
        return;
    int32_t removeMissing = 1;
    int32_t resort = 0;
    folder->Refresh(removeMissing, resort);
    // Sorting again makes the list's cells of the new files at once, in the list's order
    // (which the list gave its folder).
    const int32_t key = folder->GetSortKey();
    list.Sort(CZPFolder::IsSortKey(key) ? key : CZPFolder::kSortByName,
        CZPFolder::IsSortKey(key) ? folder->IsSortAscending() : 1);
    list.ClearSelection(0);
    const std::u16string folderPath = CZPFileUtil::ComparableFolderPath(folder->GetPath());
    int first = -1;
    for (const auto& file : files) {
        const std::u16string path = CZPFileUtil::ComparableFolderPath(file);
        const size_t slash = path.find_last_of(u'/');
        if (slash == std::u16string::npos || path.substr(0, slash ? slash : 1) != folderPath)
            continue;
        const std::u16string name = path.substr(slash + 1);
        for (int32_t i = 0; i < folder->GetCount(); ++i) {
            auto item = folder->GetAt(i);
            if (item && item->GetName() && name == item->GetName()) {
                list.SelectIndexInFolder(folder.Get(), i, 0);
                first = first < 0 ? i : std::min(first, static_cast<int>(i));
                break;
            }
        }
    }
    if (first >= 0)
        list.SelectIndexInFolder(folder.Get(), first, 1);
    list.Refresh(0, 1);
}

void CViewerControl::ReloadAndSelectNewItems(IBaseList& list, CZPFolder& folder)
{
    // Every item of a folder has a name.
    std::set<std::u16string> before;
    for (int32_t i = 0; i < folder.GetCount(); ++i)
        before.insert(folder.GetAt(i)->GetName());
    int32_t removeMissing = 1;
    int32_t resort = 0;
    folder.Refresh(removeMissing, resort);
    const std::u16string base = CZPFileUtil::ComparableFolderPath(folder.GetPath());
    std::vector<std::u16string> added;
    for (int32_t i = 0; i < folder.GetCount(); ++i)
        if (const char16_t* name = folder.GetAt(i)->GetName(); !before.contains(name))
            added.push_back(base + (base.ends_with(u'/') ? u"" : u"/") + name);
    AddConvertedFilesToList(list, added);
}

void CViewerControl::RefreshPhotoWindowFolder()
{
    IImageViewContent* content = ContentInFront();
    CZPFolder* folder = content ? content->GetFirstFolder() : nullptr;
    if (!folder)
        return;
    int32_t removeMissing = 1;
    int32_t resort = 0;
    folder->Refresh(removeMissing, resort);
    content->Prefetch(-1);
}

void CViewerControl::ReadOnlyFile()
{
    Window(kWndImageView, 1);
}

void CViewerControl::DeleteAllRecentThumb()
{
    IPhotoRecordStore* store = GetPhotoRecordStore();
    if (!store || store->ClearRecent() == 0)
        return;
    ReloadCollectionList();
}

// The browser's list reads its collection again when it shows one, whether or not the browser
// is in front; the browser is not made for it.
void CViewerControl::ReloadCollectionList()
{
    CViewerWndBase* window = Window(kWndBrowser, 0);
    IBrowserWnd* browser = window ? window->AsBrowser() : nullptr;
    IBaseList* list = browser ? browser->GetListObject() : nullptr;
    if (!list)
        return;
    list->ReloadCollection();
    list->Refresh(0, 0);
}

void CViewerControl::SaveAs()
{
    ControlBaseBroadcast(this, kSaveAsImage, 1, 1);
}

// Saving asks for the new name and format in the save-as dialog of the viewer's dialogs; the
// written file's format follows the chosen name. In the photo windows `whole` 0 writes the
// selection of the photo (all of it without one) and `fullSize` 0 the size it is shown at; the
// browser writes whole photos at full size.
void CViewerControl::SaveAsImage(int whole, int fullSize)
{
    const int front = FrontType();
    if (front == kWndSlideShow)
        return;
    SaveAsArea area;
    if (IImageViewContent* content = ContentInFront()) {
        if (!whole)
            area.selection = content->GetPhotoSelection();
        const double shown = content->GetShownScale();
        if (!fullSize && shown > 0)
            area.scale = shown;
    }
    RunSaveAsDialog(area);
}

// The single-task conversions open the batch wizard on their own page.
void CViewerControl::ChangeAllFormat()
{
    RunDialog(DialogCommand::ChangeAllFormat);
}
void CViewerControl::ChangeAllSize()
{
    RunDialog(DialogCommand::ChangeAllSize);
}
void CViewerControl::ChangeAll()
{
    RunDialog(DialogCommand::ChangeAll);
}
// The folder trees that refresh belong to the browsing panes; only the browser refreshes.
void CViewerControl::RefreshView()
{
    if (FrontType() != kWndBrowser)
        return;
    if (IBrowsePanes* panes = GetBrowsePanes())
        panes->RefreshCurrentTree();
}

} // namespace viewer
