/*
 * Runs the main, list and folder tree menus with their shortcut keys, and turns what is chosen
 * into viewer commands. A main or list popup is remembered in m_shown, and the id the frame hands
 * back is dispatched to that menu, which asks this object for states and raises commands through
 * it. Keys pass an availability check and then go through tables aimed at the same menus. While a
 * tree's menu or key is being carried out, m_tree points to that tree, and the file commands act
 * on its selected folder instead of the list's selection.
 */
#include "ProgramMenus.h"

#include "core/app/CViewerApplication.h"
#include "core/control/CViewerControl.h"
#include "core/view/CViewerView.h"
#include "core/view/CViewerWndBase.h"
#include "core/view/IImageViewContent.h"
#include "suitelists/CShellFileOp.h"
#include "suitelists/CZPClipboardUtil.h"
#include "core/view/IBrowsePanes.h"
#include "core/view/IBrowserWnd.h"
#include "core/view/IMainFrame.h"
#include "core/login/LoginSharing.h"
#include "core/control/PhotoRecordStore.h"
#include "PhotoRecords.h"
#include "suitelists/ContentPath.h"
#include "core/commands/ViewerCommandIds.h"
#include "core/input/ViewerInputHandlers.h"
#include "core/view/ViewerWindowTypes.h"
#include "browse/bookmarks/CBookMarkView.h"
#include "browse/panes/CPaneHub.h"
#include "browse/tree/CFolderTreeCtrl.h"
#include "core/menus/ViewerMenuResources.h"
#include "account/AccountSettings.h"
#include "common/shell/AppShell.h"
#include "common/system/ProcessUtil.h"
#include "content/folders/CZPFolder.h"
#include "core/menus/MenuIds.h"
#include "core/menus/MenuRules.h"
#include "dialogs/xaml/CDlgAbout.h"
#include "imageview/window/PhotoMenuHost.h"
#include "shlwapi.h"
#include "winuser.h"

#include <algorithm>
#include <iterator>

namespace viewer {

using namespace common;

using namespace content;

using namespace suitelists;

namespace {

using namespace MenuId;

// Their actions belong to parts this build does not have (the photo windows' slideshow
// items). Printing, settings,
// wallpaper, save-as, the batch changes, import, sending and logging in and out are there once
// the program installed them, the important marks once it joined the photo records; rename is
// the list's own in the browser and the dialog's in the photo windows.
constexpr int kUnavailable[] = {
    PhotoSlideShow,
};

// The cloud list's items that act on the drive: nothing to act on while signed out. Its view
// and sort items stay, they are the list's own.
constexpr int kCloudSignInIds[] = {
    NewFolder,
    ImageView,
    FullScreen,
    SlideShow,
    Information,
    Rename,
    Delete,
    Cut,
    Copy,
    Paste,
    CopyTarget,
    SaveAs,
    Wallpaper,
    AddToBasket,
    RotateRight,
    RotateLeft,
    ChangeAll,
    Refresh,
};

// What the program menu carries out itself; its table's other keys (select all, cut, copy,
// paste) belong to the list's own table.
constexpr int kProgramMenuIds[] = { NewFolder, Wallpaper, Print, Settings, MaximizeOn, MaximizeOff, SaveAs,
    ImportPhotos, Login, Logout, Help, About };

// The click code (kind 2, the list's menu) each of the local list menu's commands counts.
constexpr int kListMenuClickKind = 2;
// Several commands can share one entry: 32776 and 32950 both count as 2. A command without a row
// is not counted.
constexpr struct {
    int id;
    int entry;
} kListMenuClicks[] = {
    { 32775, 0 }, { 32798, 1 }, { 32776, 2 }, { 32950, 2 }, { 32818, 3 }, { 32951, 3 }, { 32819, 4 },
    { 32952, 4 }, { 32935, 5 }, { 32936, 5 }, { 32830, 6 }, { 32831, 6 }, { 32832, 6 }, { 32835, 6 },
    { 32968, 7 }, { 32817, 8 }, { 32777, 9 }, { 32779, 10 }, { 32790, 11 }, { 32967, 12 }, { 32780, 13 },
    { 32961, 14 }, { 32962, 15 }, { 32792, 16 }, { 32791, 17 }, { 32796, 19 }, { 32797, 20 }, { 32795, 21 },
};

template <typename Ids> bool Holds(const Ids& ids, int id)
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// Null while there is no application or no view, so callers test the result.
CViewerView* View()
{
    CViewerApplication* app = CViewerApplication::GetInstance();
    return app ? app->GetViewerView() : nullptr;
}

HWND FrameWindow()
{
    CViewerView* view = View();
    IMainFrame* frame = view ? view->GetMainFrame() : nullptr;
    return frame ? frame->GetHwnd() : nullptr;
}

bool IsArchiveKind(int kind)
{
    return kind == kKindArchive || kind == kKindArchivePhoto;
}

// Items of the tree's menu (and their keys) that the tree carries out on itself.
bool IsTreeOwnItem(int id)
{
    return id == CFolderTreeCtrl::kCmdNewFolder || id == CFolderTreeCtrl::kCmdRename
        || id == CFolderTreeCtrl::kCmdRefresh || id == CFolderTreeCtrl::kCmdAddBookmark;
}

bool ShiftHeld()
{
    // The 0x8000 bit tells that the key is down at this moment; the other bits of the result are
    // masked out.
    return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
}

// A plain pointer that owns nothing. The constructor sets it, the destructor clears it, and the
// callbacks given to folder trees reach the menus through it.
CProgramMenus* g_installed = nullptr;

} // namespace

CProgramMenus::CProgramMenus()
    : m_set(this)
    , m_listMenu(this)
    , m_cloudListMenu(this)
    , m_treeMenu(this)
    , m_localSort(this)
    , m_cloudSort(this)
    , m_viewType(this)
    , m_photoHost(GetAppPhotoMenuHost())
{
    // Mode 0 is the one in which TranslateKey tries the list's keys before the program menu's.
    m_set.SetMode(0);
    // Each key table aims at the menu it belongs to, so a key and the matching menu item end in
    // the same command code.
    m_listAccelerator.SetTarget(&m_listMenu);
    m_cloudListAccelerator.SetTarget(&m_cloudListMenu);
    m_treeAccelerator.SetTarget(&m_treeMenu);
    SetPhotoMenuHost(&m_photoHost);
    g_installed = this;
}

CProgramMenus::~CProgramMenus()
{
    // Taken back only while it is still this object; if newer menus have been installed, their
    // pointer stays. The photo menu host below follows the same rule.
    if (g_installed == this)
        g_installed = nullptr;
    if (GetPhotoMenuHost() == &m_photoHost)
        SetPhotoMenuHost(nullptr);
}

CProgramMenus* CProgramMenus::Installed()
{
    return g_installed;
}

// Asked anew for each key and menu, since the answer changes as dialogs, printing or the photo
// records are installed and taken back. An id that has a rule here also needs a place in the list
// in MissingIds, or its menu item would stay enabled while its key is refused.
bool CProgramMenus::IsAvailable(int menuId)
{
    if (menuId == AddBookmark)
        return GetBrowsePanes() != nullptr;
    if (menuId == Print)
        return CViewerControl::HasPhotoPrint();
    if (menuId == ChangeAll)
        return CViewerControl::HasDialog(CViewerControl::DialogCommand::ChangeAll);
    if (menuId == Settings)
        return CViewerControl::HasDialog(CViewerControl::DialogCommand::Settings);
    if (menuId == Wallpaper)
        return CViewerControl::HasDialog(CViewerControl::DialogCommand::Wallpaper);
    if (menuId == Rename) {
        CViewerView* view = View();
        const int type = view ? view->GetCurrentWndType() : -1;
        // The browser's list renames in place; the photo windows ask in the dialog.
        return type == kWndBrowser
            || ((type == kWndImageView || type == kWndFullScreen)
                && CViewerControl::HasDialog(CViewerControl::DialogCommand::Rename));
    }
    // The marks live in the photo records the program joins.
    if (menuId == MarkImportant || menuId == UnmarkImportant)
        return GetPhotoRecordStore() != nullptr;
    if (menuId == SaveAs)
        return CViewerControl::HasDialog(CViewerControl::DialogCommand::SaveAs);
    if (menuId == ChangeAllFormat)
        return CViewerControl::HasDialog(CViewerControl::DialogCommand::ChangeAllFormat);
    if (menuId == ChangeAllSize)
        return CViewerControl::HasDialog(CViewerControl::DialogCommand::ChangeAllSize);
    // Written with MenuId:: because inside the class the plain names Login and Logout mean its own
    // methods.
    if (menuId == MenuId::Login || menuId == MenuId::Logout)
        return GetLoginManager().CanLogin();
    if (menuId == ImportPhotos)
        return CViewerControl::HasDialog(CViewerControl::DialogCommand::ImportPhoto);
    if (menuId == SendBlog)
        return CViewerControl::HasDialog(CViewerControl::DialogCommand::SendBlog);
    if (menuId == SendVeloraMail)
        return CViewerControl::HasDialog(CViewerControl::DialogCommand::SendVeloraMail);
    if (menuId == SendDefaultMail)
        return CViewerControl::HasDialog(CViewerControl::DialogCommand::SendDefaultMail);
    // An id without a rule above counts as available unless it is in kUnavailable.
    return !Holds(kUnavailable, menuId);
}

// The tree's own items are erased last, so they stay enabled in its menu even when an earlier step
// listed them. An id can be in the result twice, as Wallpaper is when its dialog is not installed
// and the signed-out cloud list is shown, so use the result for membership and not for counting.
std::vector<int> CProgramMenus::UnavailableIds()
{
    std::vector<int> ids = MissingIds();
    // Signed out, the cloud list is empty and nothing on the drive can be made or changed.
    if (IsCloudListShown() && !IsLoggedIn())
        ids.insert(ids.end(), std::begin(kCloudSignInIds), std::end(kCloudSignInIds));
    // The tree renames and reads its folders again by itself.
    if (m_tree)
        std::erase_if(ids, IsTreeOwnItem);
    return ids;
}

std::vector<int> CProgramMenus::MissingIds()
{
    std::vector<int> ids(std::begin(kUnavailable), std::end(kUnavailable));
    for (int id : { AddBookmark, Print, ChangeAll, Settings, Wallpaper, Rename, SaveAs, ChangeAllFormat, ChangeAllSize,
             MarkImportant, UnmarkImportant, ImportPhotos, SendBlog, SendVeloraMail, SendDefaultMail, MenuId::Login,
             MenuId::Logout })
        if (!IsAvailable(id))
            ids.push_back(id);
    return ids;
}

void CProgramMenus::SelectForWindowType(int type)
{
    // Other window types, such as the full screen, leave the mode as it was.
    if (type == kWndBrowser || type == kWndImageView)
        m_set.SetMode(type);
}

bool CProgramMenus::PopupMainMenu(HWND owner, int x, int y)
{
    CBaseMenu* target = m_set.GetTarget();
    if (!target)
        return false;
    // The choice comes back as a bare id through DispatchMenuCommand, so the menu it belongs to
    // has to be remembered before the popup opens.
    m_shown = target;
    target->Popup(owner, x, y);
    return true;
}

bool CProgramMenus::DispatchMenuCommand(int id)
{
    CBaseMenu* menu = m_shown ? m_shown : m_set.GetTarget();
    // Cleared before the command runs: a command may open another menu that sets m_shown anew, and
    // clearing it afterwards would lose that menu.
    m_shown = nullptr;
    if (!menu)
        return false;
    menu->DispatchCommand(id);
    // Only the local list's menu has a click table; choices from the main and cloud menus are not
    // counted here.
    if (menu == &m_listMenu) {
        // Counted once the command has run, as the list counts its own commands.
        for (const auto& click : kListMenuClicks)
            if (click.id == id)
                SendClickCode(kListMenuClickKind, click.entry);
    }
    return true;
}

void CProgramMenus::PopupListMenu(HWND, int x, int y)
{
    // The choice comes back to the frame, which hands it to the menu shown last.
    HWND frame = FrameWindow();
    // Without a frame nobody would hand the choice back, and without a list the menu would have
    // nothing to act on.
    if (!frame || !List())
        return;
    CImageListMenu& menu = IsCloudListShown() ? m_cloudListMenu : m_listMenu;
    m_shown = &menu;
    menu.Popup(frame, x, y);
}

bool CProgramMenus::Translate(CBaseAccelerator& accelerator, UINT message, int key, LPARAM keyData, bool programMenu)
{
    // The row is looked up first, so that an unavailable item is refused before TranslateKey can
    // run it. False means the key was not taken and the caller may try another table or pass it
    // on.
    const AcceleratorRow* row = accelerator.FindRow(message, key);
    if (!row)
        return false;
    // A row whose menuId is 0 skips both tests and goes straight to the table.
    if (row->menuId && (!IsAvailable(row->menuId) || (programMenu && !Holds(kProgramMenuIds, row->menuId))))
        return false;
    return accelerator.TranslateKey(message, key, keyData) != 0;
}

bool CProgramMenus::TranslateKey(HWND target, UINT message, WPARAM key, LPARAM keyData)
{
    const int vk = static_cast<int>(key);
    // The tree's keys reach the tables through the tree, which keeps its own first.
    if (CFolderTreeCtrl* tree = CPaneHub::GetInstance().GetFolderTree();
        tree && tree->m_hWnd && target && (target == tree->m_hWnd || IsChild(tree->m_hWnd, target)))
        return false;
    if (m_set.GetMode() == 0) {
        HWND list = GetListWindow();
        // The cloud drive's list has keys of its own: no deleting or pasting there.
        CBaseAccelerator& keys
            = IsCloudListShown() ? static_cast<CBaseAccelerator&>(m_cloudListAccelerator) : m_listAccelerator;
        if (list && target && (target == list || IsChild(list, target)) && Translate(keys, message, vk, keyData, false))
            return true;
    }
    // Also reached when the list's table has no row for the key or refuses it, so a key pressed in
    // the list can still work as a program key.
    CBaseAccelerator* accelerator = m_set.GetAccelerator();
    return accelerator && Translate(*accelerator, message, vk, keyData, true);
}

bool CProgramMenus::HasControl()
{
    CViewerApplication* app = CViewerApplication::GetInstance();
    return app && app->GetViewerControl();
}

void CProgramMenus::Raise(int commandId, const CommandArgs& args)
{
    // The tree is asked first while its menu or key is being carried out. Commands it does not
    // take, and all commands when m_tree is null, go to the viewer control; without a control they
    // are dropped.
    if (m_tree && RaiseForTree(*m_tree, commandId, args))
        return;
    CViewerApplication* app = CViewerApplication::GetInstance();
    if (CViewerControl* control = app ? app->GetViewerControl() : nullptr)
        ControlBaseBroadcast(control, commandId, args);
}

void CProgramMenus::SendClick(int area, int code)
{
    SendClickCode(area, code);
}

bool CProgramMenus::IsLoggedIn()
{
    return GetLoginManager().IsSignedIn();
}

void CProgramMenus::Login()
{
    GetLoginManager().Login(FrameWindow());
}

void CProgramMenus::Logout()
{
    LogoutShared(FrameWindow());
}

void CProgramMenus::OpenHelp()
{
    ShellOpenFile(account::settings::HelpPageAddress().c_str());
}

void CProgramMenus::ShowAbout(HWND owner)
{
    // No update service: the dialog shows no newer version.
    CDlgAbout about;
    about.DoModal(owner ? owner : FrameWindow());
}

// Null when there is no view, no browser window, or the window is not a browser. List and
// IsCloudListShown build on this and turn the null into no list and false.
IBrowserWnd* CProgramMenus::Browser() const
{
    CViewerView* view = View();
    CViewerWndBase* window = view ? view->GetViewerWnd(kWndBrowser, 0) : nullptr;
    return window ? window->AsBrowser() : nullptr;
}

bool CProgramMenus::IsCloudListShown() const
{
    IBrowserWnd* browser = Browser();
    return browser && browser->GetViewStyle() == StyleCloudThumbs;
}

IBaseList* CProgramMenus::List() const
{
    IBrowserWnd* browser = Browser();
    return browser ? browser->GetListObject() : nullptr;
}

HWND CProgramMenus::GetListWindow()
{
    IBaseList* list = List();
    return list ? list->GetHwnd() : nullptr;
}

// What cannot be asked, because a list, folder or window is not there, keeps the state's default
// value.
ProgramMenuState CProgramMenus::GetProgramMenuState()
{
    ProgramMenuState state;
    if (IBaseList* list = List()) {
        if (auto folder = list->GetCurrentFolder())
            state.shownFolderIsArchive = folder->GetKind() == kKindArchive;
        const auto selected = list->GetSelectedContents();
        // Only the first selected item decides, and a photo inside an archive has a kind of its
        // own and does not count.
        state.firstSelectedIsPhoto = !selected.empty() && selected.front() && selected.front()->GetKind() == kKindPhoto;
    }
    if (CViewerView* view = View())
        if (CViewerWndBase* window = view->GetViewerWnd(kWndImageView, 0))
            if (IImageViewContent* content = window->GetImageViewContent())
                state.imageViewShowsPhoto = !content->GetCurrentFilePath().empty();
    return state;
}

// With cloud false the list shown is used, whichever it is; with cloud true and a local list shown
// the answer is NoList. Null items are skipped, so three entries with one null are classified by
// two kinds.
int CProgramMenus::GetSelectionClass(bool cloud)
{
    // The cloud menu asks about the cloud list only.
    IBaseList* list = !cloud || IsCloudListShown() ? List() : nullptr;
    if (!list)
        return SelectionClass::NoList;
    std::vector<int> kinds;
    for (const auto& item : list->GetSelectedContents()) {
        if (item)
            kinds.push_back(item->GetKind());
    }
    return ClassifySelection(CountSelection(kinds));
}

ListMenuState CProgramMenus::GetListMenuState(bool cloud)
{
    // Returned with its default values when there is no list to ask, or when the cloud menu asks
    // while a local list is shown.
    ListMenuState state;
    IBrowserWnd* browser = !cloud || IsCloudListShown() ? Browser() : nullptr;
    IBaseList* list = browser ? browser->GetListObject() : nullptr;
    if (!list)
        return state;
    state.viewStyle = browser->GetViewStyle();
    if (auto folder = list->GetCurrentFolder())
        state.shownFolderHasPhotos
            = folder->GetCountOfKind(kKindPhoto) > 0 || folder->GetCountOfKind(kKindArchivePhoto) > 0;
    state.clipboardHasFiles = CZPClipboardUtil::GetFileCount(list->GetHwnd()) > 0;
    state.showNames = list->IsNameShown() != 0;
    if (auto folder = list->GetCurrentFolder())
        state.sortKind = static_cast<int>(folder->GetSortKey());
    // The result is an index, so 0 means that the very first entry is a photo; a negative one
    // means there is none.
    state.selectedFolderHasPhotos = CViewerControl::FirstPhotoOfFolder(SelectedOneFolder(cloud).Get()) >= 0;
    const auto selected = list->GetSelectedContents();
    // One unmarked photo is enough to settle the question: with marks 1, 0, 1 the loop stops at
    // the second item. Each look-up takes the records' lock, so stopping early also spares the
    // database. Without installed records the field keeps its default.
    if (const std::shared_ptr<PhotoRecords> records = SharePhotoRecords()) {
        for (const auto& item : selected) {
            if (item && records->GetFavorite(ContentFullPath(item.Get())).important <= 0) {
                state.anySelectedUnmarked = true;
                break;
            }
        }
    }
    if (!selected.empty() && selected.front()) {
        // Entries of archives are read-only.
        const bool inArchive = IsArchiveKind(selected.front()->GetKind());
        // The first item speaks for the whole selection; the kinds of the others are not looked
        // at.
        state.hasFirstSelected = true;
        state.firstCanMove = state.firstCanDelete = state.firstCanRename = !inArchive;
    }
    return state;
}

FolderTreeMenuState CProgramMenus::GetFolderTreeMenuState()
{
    // Without a tree whose menu runs nothing is selected there.
    FolderTreeMenuState state;
    state.hasThumbWindow = Browser() != nullptr;
    if (!m_tree)
        return state;
    const FolderTreeItem* selected = m_tree->GetSelectedItem();
    if (IBaseList* list = List()) {
        if (auto folder = list->GetCurrentFolder())
            state.currentFolderHasPhotos
                = folder->GetCountOfKind(kKindPhoto) > 0 || folder->GetCountOfKind(kKindArchivePhoto) > 0;
    }
    state.selectedIsRoot = m_tree->IsRootItem(selected);
    state.clipboardHasFiles = CZPClipboardUtil::GetFileCount(m_tree->m_hWnd) > 0;
    // Computer can be selected in the tree but is no folder, so it counts as nothing selected.
    state.hasSelected = selected && !selected->computer;
    state.canMove = state.canDelete = state.canRename = IsChangeableTreeFolder(*m_tree, selected);
    state.bookmarkAddBlocked = IsBookmarkAddBlocked(selected);
    return state;
}

bool CProgramMenus::IsBookmarkAddBlocked(const FolderTreeItem* item)
{
    // Bookmarks hold folders, each once (Computer has no path).
    if (!item || item->path.empty() || !PathIsDirectoryW(item->path.c_str()))
        return true;
    const CBookMarkView* bookmarks = CPaneHub::GetInstance().GetBookmarkList();
    // Without a bookmark list there is nothing the folder could repeat, so adding is not blocked
    // here.
    return bookmarks && bookmarks->HasPath(item->path);
}

CSortTypeMenu& CProgramMenus::SortMenu(bool cloud)
{
    if (cloud)
        return m_cloudSort;
    return m_localSort;
}

bool CProgramMenus::PopupSortMenu(HWND owner, int x, int y, bool cloud)
{
    SortMenu(cloud).Popup(owner, x, y);
    return true;
}

bool CProgramMenus::DispatchHeaderCommand(int id, bool cloud)
{
    // The id is not sorted out first: both menus are handed it. Their ids must therefore stay
    // apart, or one choice would run in both.
    m_viewType.DispatchCommand(id);
    SortMenu(cloud).DispatchCommand(id);
    return true;
}

void CProgramMenus::SetSortItem(int id, bool cloud)
{
    SortMenu(cloud).SetCurrentId(id);
}

std::u16string CProgramMenus::GetSortItemText(bool cloud)
{
    return SortMenu(cloud).GetCurrentItemText();
}

bool CProgramMenus::GetListSort(bool cloud, int& kind, int& ascending)
{
    IBaseList* list = !cloud || IsCloudListShown() ? List() : nullptr;
    auto folder = list ? list->GetCurrentFolder() : ContentRefPtr<CZPFolder> {};
    // On false the two output values are left untouched, so the caller must not read them.
    if (!folder)
        return false;
    kind = folder->GetSortKey();
    ascending = folder->IsSortAscending();
    return true;
}

// Empty unless the selection is classified as OneFolder, so callers can tell from the pointer
// alone whether to work on a folder or on the list. It is also empty when the cloud list is asked
// for and a local one is shown.
ContentRefPtr<CZPFolder> CProgramMenus::SelectedOneFolder(bool cloud)
{
    IBaseList* list = !cloud || IsCloudListShown() ? List() : nullptr;
    if (!list || GetSelectionClass(cloud) != SelectionClass::OneFolder)
        return {};
    for (const auto& item : list->GetSelectedContents()) {
        if (item && item->GetKind() == kKindFolder)
            return ContentRefPtr<CZPFolder>(dynamic_cast<CZPFolder*>(item.Get()));
    }
    return {};
}

void CProgramMenus::ShowListItemInFileManager()
{
    IBaseList* list = List();
    auto folder = list ? list->GetCurrentFolder() : ContentRefPtr<CZPFolder> {};
    if (!folder)
        return;
    // Nothing selected: the list's folder itself, selected in its parent.
    std::u16string path = folder->GetPath() ? folder->GetPath() : u"";
    // Of several selected items only the first is shown; if it is null, the folder's own path
    // stands.
    if (const auto selected = list->GetSelectedContents(); !selected.empty() && selected.front())
        path = ContentFullPath(selected.front().Get());
    // An entry of an archive has no place in the file system to show.
    if (!path.empty() && PathFileExistsW(path.c_str()))
        OpenInExplorer(path.c_str(), TRUE);
}

void CProgramMenus::RunInPlace(int menuId, bool fromTree)
{
    CViewerApplication* app = CViewerApplication::GetInstance();
    CViewerControl* control = app ? app->GetViewerControl() : nullptr;
    // One folder selected: its own photos are shown, not the list's.
    if (menuId == ImageView || menuId == FullScreen || menuId == SlideShow) {
        // Without a control this is passed over, and the switch below raises a command that finds
        // no receiver.
        if (ContentRefPtr<CZPFolder> folder = SelectedOneFolder(IsCloudListShown()); folder && control) {
            if (menuId == ImageView)
                control->ImageViewFolder(folder.Get());
            else if (menuId == FullScreen)
                control->ShowFullScreenFolder(folder.Get());
            else
                control->SlideShowFolder(folder.Get());
            return;
        }
    }
    switch (menuId) {
    case ImageView: Raise(kOpenSelectedContent, {}); return;
    case SlideShow: Raise(kSlideShow, {}); return;
    case FullScreen: Raise(kShowFullScreenImageView, {}); return;
    case ShowInExplorer:
        // The tree's item is used only while m_tree is set; otherwise the list's item is shown,
        // even for a call marked as coming from the tree.
        if (fromTree && m_tree) {
            if (const FolderTreeItem* item = m_tree->GetSelectedItem(); item && !item->path.empty())
                OpenInExplorer(item->path.c_str(), TRUE);
        } else {
            ShowListItemInFileManager();
        }
        return;
    case EmptyImageView:
    case EmptyFullScreen:
    case EmptySlideShow:
        // From empty space: the folder's first photo is selected and shown.
        FocusFirstPhoto();
        if (menuId == EmptyImageView) {
            if (List())
                Raise(kImageView, CommandArgs::Of(std::u16string()));
        } else {
            Raise(menuId == EmptyFullScreen ? kShowFullScreenImageView : kSlideShow, {});
        }
        return;
    default: return;
    }
}

void CProgramMenus::FocusFirstPhoto()
{
    IBaseList* list = List();
    auto folder = list ? list->GetCurrentFolder() : ContentRefPtr<CZPFolder> {};
    if (!folder)
        return;
    const int count = folder->GetCount();
    // Folders and archives before the first photo are passed over: in folder, folder, photo the
    // item at index 2 is selected. If there is no photo, the selection stays as it was.
    for (int i = 0; i < count; ++i) {
        auto item = folder->GetAt(i);
        if (item && item->GetKind() == kKindPhoto) {
            // Cleared first, so that the photo found is the only item selected afterwards.
            list->ClearSelection(0);
            list->SelectIndexInFolder(folder.Get(), i, 1);
            return;
        }
    }
}

// ---- the folder tree ----

void CProgramMenus::JoinFolderTree(CFolderTreeCtrl& tree)
{
    // The tree may outlive the menus (and the other way round): each call looks them up.
    CFolderTreeCtrl* joined = &tree;
    tree.SetContextMenu([joined](HWND owner, int x, int y) {
        if (CProgramMenus* menus = Installed())
            menus->PopupTreeMenu(*joined, owner, x, y);
    });
    tree.SetCommandSink([joined](int id) {
        CProgramMenus* menus = Installed();
        // False, also given when no menus are installed, tells the tree that its command was not
        // taken.
        return menus && menus->RunTreeCommand(*joined, id);
    });
    tree.SetKeySink([joined](UINT message, WPARAM key, LPARAM keyData) {
        CProgramMenus* menus = Installed();
        return menus && menus->TranslateTreeKey(*joined, message, static_cast<int>(key), keyData);
    });
}

void CProgramMenus::PopupTreeMenu(CFolderTreeCtrl& tree, HWND owner, int x, int y)
{
    // The states are the tree's while its menu is open; the choice comes back to the tree.
    m_tree = &tree;
    // m_shown is not set here, unlike for the other popups: the choice goes to the tree, which
    // hands it to RunTreeCommand and not to DispatchMenuCommand.
    m_treeMenu.Popup(owner, x, y);
    m_tree = nullptr;
}

bool CProgramMenus::RunTreeCommand(CFolderTreeCtrl& tree, int id)
{
    // Without rows for the tree's menu none of its commands run from here.
    if (ViewerMenuRows(MenuResource::FolderTree).empty())
        return false;
    // Its items, and the commands it carries out without one (moving to a chosen folder).
    bool known = CFolderTreeMenu::Dispatches(id);
    for (const user::MenuEntry& row : ViewerMenuRows(MenuResource::FolderTree))
        known = known || static_cast<int>(row.id) == id;
    // Refusing an unknown id leaves it to the tree. A known id returns true even if its command
    // then finds nothing to act on.
    if (!known)
        return false;
    // Set only around the dispatch. This is what makes Raise send copy, paste and delete to this
    // tree; left set, it would turn later commands meant for the list onto the tree's folder.
    m_tree = &tree;
    m_treeMenu.DispatchCommand(id);
    m_tree = nullptr;
    return true;
}

bool CProgramMenus::TranslateTreeKey(CFolderTreeCtrl& tree, UINT message, int key, LPARAM keyData)
{
    // The tree's table comes first, so a key that is in both tables has the tree's meaning here.
    const AcceleratorRow* row = m_treeAccelerator.FindRow(message, key);
    if (!row) {
        // The program menu's keys (printing, settings…) work from the tree too.
        CBaseAccelerator* accelerator = m_set.GetAccelerator();
        return accelerator && Translate(*accelerator, message, key, keyData, true);
    }
    // Unlike in Translate, a row without a menu id is refused here.
    if (!row->menuId || !IsAvailable(row->menuId))
        return false;
    // The tree carries these out directly, and its answer decides whether the key was taken.
    if (IsTreeOwnItem(row->menuId))
        return tree.RunCommand(row->menuId);
    m_tree = &tree;
    const bool taken = m_treeAccelerator.TranslateKey(message, key, keyData) != 0;
    m_tree = nullptr;
    return taken;
}

// The tests on the item come before the one that asks the disk. The disk is asked at each call, so
// a folder deleted elsewhere in the meantime is no longer changeable.
bool CProgramMenus::IsChangeableTreeFolder(const CFolderTreeCtrl& tree, const FolderTreeItem* item)
{
    // Roots, Computer, and the archives the tree enters (files, not folders) stay as they are.
    return item && !item->computer && !tree.IsRootItem(item) && !item->path.empty()
        && PathIsDirectoryW(item->path.c_str());
}

// True stops the command from reaching the viewer control, even when the tree had nothing to copy,
// paste or delete. Otherwise a delete refused for a root folder would go on to the list's
// selection.
bool CProgramMenus::RaiseForTree(CFolderTreeCtrl& tree, int commandId, const CommandArgs& args)
{
    switch (commandId) {
    // A first argument of 1 means cut; other values copy.
    case kCopyFiles: CopyTreeFolder(tree, args.Get<int>(0) == 1); return true;
    case kPasteFiles: PasteIntoTreeFolder(tree); return true;
    case kDeleteContent: DeleteTreeFolder(tree); return true;
    case kMakeNewFolder: tree.RunCommand(CFolderTreeCtrl::kCmdNewFolder); return true;
    default: return false;
    }
}

void CProgramMenus::CopyTreeFolder(CFolderTreeCtrl& tree, bool cut)
{
    const FolderTreeItem* item = tree.GetSelectedItem();
    // A cut of a folder that cannot be moved would lose nothing but mislead: only copies.
    if (!item || item->computer || item->path.empty() || (cut && !IsChangeableTreeFolder(tree, item)))
        return;
    // The clipboard is about to hold something else, so marks from an earlier cut in the list no
    // longer apply. The tree's mark is set or cleared below for the same reason.
    if (IBaseList* list = List())
        list->ClearCutMarks();
    CZPClipboardUtil::SetFiles({ item->path }, cut);
    if (cut)
        tree.MarkCut();
    else
        tree.ClearCutMark();
}

void CProgramMenus::PasteIntoTreeFolder(CFolderTreeCtrl& tree)
{
    FolderTreeItem* item = tree.GetSelectedItem();
    if (!item || item->computer || item->path.empty() || !PathIsDirectoryW(item->path.c_str()))
        return;
    CViewerView* view = View();
    CViewerWndBase* browser = view ? view->GetViewerWnd(kWndBrowser, 0) : nullptr;
    // The browser window owns the paste's dialogs; the tree stands in when there is no browser
    // window.
    HWND owner = browser && browser->m_hWnd ? browser->m_hWnd : tree.m_hWnd;
    if (CZPClipboardUtil::PasteFiles(owner, item->path) == 1)
        tree.RefreshItem(item);
    // The marks go whatever the paste returned, in the tree here and in the list below.
    tree.ClearCutMark();
    if (IBaseList* list = List()) {
        list->ClearCutMarks();
        // The list's folder is read again only if it is the one pasted into. The paths are
        // compared character for character, after the null test that building a string from
        // GetPath needs.
        if (auto folder = list->GetCurrentFolder(); folder && folder->GetPath() && item->path == folder->GetPath()) {
            int32_t remove = 1;
            int32_t resort = 0;
            folder->Refresh(remove, resort);
        }
        InvalidateRect(list->GetHwnd(), nullptr, TRUE);
    }
}

void CProgramMenus::DeleteTreeFolder(CFolderTreeCtrl& tree)
{
    // The tree's own selected folder goes, never the list's; archives and the tops never.
    FolderTreeItem* item = tree.GetSelectedItem();
    // Besides null, this refuses the top items, and the code below relies on that: it uses the
    // item's parent without a test.
    if (!IsChangeableTreeFolder(tree, item))
        return;
    // Read once at the start, because Shift may be released while the question is open. The same
    // value decides both whether to ask and how to delete.
    const bool permanent = ShiftHeld();
    if (permanent
        && MessageBoxW(tree.m_hWnd, u"선택한 항목을 휴지통에 넣지 않고 영구히 삭제하시겠습니까?", u"삭제",
               MB_YESNO | MB_ICONWARNING)
            != IDYES)
        return;
    // Taken before the deletion, since the item itself may be gone once the tree learns that its
    // folder has vanished. From FolderVanished on, only these copies and the parent are used.
    FolderTreeItem* parent = item->parent;
    const std::u16string path = item->path;
    const std::u16string name = item->text;
    CShellFileOp operation;
    operation.Setup(FO_DELETE, tree.m_hWnd, false, !permanent, false, false, true, false, false);
    operation.AddSource(path);
    // The disk is asked as well: if the folder is still there after the operation, the tree must
    // keep its item.
    if (!operation.Execute() || PathIsDirectoryW(path.c_str()))
        return;
    // The vanished folder leaves the tree before the parent is selected, so the selection does not
    // rest on an item that is going away.
    tree.FolderVanished(parent->path, name);
    // The folder shown was the one deleted: its parent is shown in its place.
    tree.SelectItem(parent);
    tree.OnItemSelected(parent, 0);
    if (IBaseList* list = List())
        SetFocus(list->GetHwnd());
}

} // namespace viewer
