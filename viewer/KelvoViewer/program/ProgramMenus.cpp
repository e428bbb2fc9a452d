#include "ProgramMenus.h"

#include "CViewerApplication.h"
#include "CViewerControl.h"
#include "CViewerView.h"
#include "CViewerWndBase.h"
#include "CZPClipboardUtil.h"
#include "IBrowsePanes.h"
#include "IBrowserWnd.h"
#include "IMainFrame.h"
#include "LoginSharing.h"
#include "ViewerCommandIds.h"
#include "ViewerInputHandlers.h"
#include "ViewerWindowTypes.h"
#include "common/shell/AppShell.h"
#include "content/folders/CZPFolder.h"
#include "dialogs/menus/MenuIds.h"
#include "dialogs/menus/MenuRules.h"
#include "dialogs/xaml/CDlgAbout.h"
#include "winuser.h"

#include <algorithm>
#include <iterator>

namespace {

using namespace MenuId;

// Their actions belong to parts this build does not have (account dialogs,
// the batch change's single pages, sending, importing, slideshow, favourites, the
// basket's database, help pages), or are the dialogs' rename and the panes' refresh. Printing,
// settings, wallpaper and the batch change are there once the program installed them.
constexpr int kUnavailable[] = {
    Rename,
    MoveTarget,
    Login,
    Logout,
    ChangeAllFormat,
    ChangeAllSize,
    Refresh,
    SendBlog,
    SendVeloraMail,
    SendDefaultMail,
    Help,
    SlideShow,
    EmptyImageView,
    EmptyFullScreen,
    EmptySlideShow,
    PhotoSlideShow,
    MarkImportant,
    UnmarkImportant,
    SaveAs,
    ImportPhotos,
    AddToBasket,
};

// What the program menu carries out itself; its table's other keys (select all, cut, copy,
// paste) belong to the list's own table.
constexpr int kProgramMenuIds[] = { NewFolder, Wallpaper, Print, Settings, MaximizeOn, MaximizeOff, SaveAs,
    ImportPhotos, Login, Logout, Help, About };

template <typename Ids> bool Holds(const Ids& ids, int id)
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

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

} // namespace

CProgramMenus::CProgramMenus()
    : m_set(this)
    , m_listMenu(this)
{
    m_set.SetMode(0);
    m_listAccelerator.SetTarget(&m_listMenu);
}

CProgramMenus::~CProgramMenus() = default;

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
    return !Holds(kUnavailable, menuId);
}

bool CProgramMenus::IsCommandAvailable(int command)
{
    return command != kAppRefreshView;
}

std::vector<int> CProgramMenus::UnavailableIds()
{
    std::vector<int> ids(std::begin(kUnavailable), std::end(kUnavailable));
    for (int id : { AddBookmark, Print, ChangeAll, Settings, Wallpaper })
        if (!IsAvailable(id))
            ids.push_back(id);
    return ids;
}

void CProgramMenus::SelectForWindowType(int type)
{
    if (type == kWndBrowser || type == kWndImageView)
        m_set.SetMode(type);
}

bool CProgramMenus::PopupMainMenu(HWND owner, int x, int y)
{
    CBaseMenu* target = m_set.GetTarget();
    if (!target)
        return false;
    m_shown = target;
    target->Popup(owner, x, y);
    return true;
}

bool CProgramMenus::DispatchMenuCommand(int id)
{
    CBaseMenu* menu = m_shown ? m_shown : m_set.GetTarget();
    m_shown = nullptr;
    if (!menu)
        return false;
    menu->DispatchCommand(id);
    return true;
}

void CProgramMenus::PopupListMenu(HWND, int x, int y)
{
    // The choice comes back to the frame, which hands it to the menu shown last.
    HWND frame = FrameWindow();
    if (!frame || !List())
        return;
    m_shown = &m_listMenu;
    m_listMenu.Popup(frame, x, y);
}

bool CProgramMenus::Translate(CBaseAccelerator& accelerator, UINT message, int key, LPARAM keyData, bool programMenu)
{
    const AcceleratorRow* row = accelerator.FindRow(message, key);
    if (!row)
        return false;
    if (row->menuId && (!IsAvailable(row->menuId) || (programMenu && !Holds(kProgramMenuIds, row->menuId))))
        return false;
    if (!row->menuId && !IsCommandAvailable(row->command))
        return false;
    return accelerator.TranslateKey(message, key, keyData) != 0;
}

bool CProgramMenus::TranslateKey(HWND target, UINT message, WPARAM key, LPARAM keyData)
{
    const int vk = static_cast<int>(key);
    if (m_set.GetMode() == 0) {
        HWND list = GetListWindow();
        if (list && target && (target == list || IsChild(list, target))
            && Translate(m_listAccelerator, message, vk, keyData, false))
            return true;
    }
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

void CProgramMenus::ShowAbout(HWND owner)
{
    // No update service: the dialog shows no newer version.
    CDlgAbout about;
    about.DoModal(owner ? owner : FrameWindow());
}

IBrowserWnd* CProgramMenus::Browser() const
{
    CViewerView* view = View();
    CViewerWndBase* window = view ? view->GetViewerWnd(kWndBrowser, 0) : nullptr;
    return window ? window->AsBrowser() : nullptr;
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

ProgramMenuState CProgramMenus::GetProgramMenuState()
{
    ProgramMenuState state;
    if (IBaseList* list = List()) {
        if (auto folder = list->GetCurrentFolder())
            state.shownFolderIsArchive = folder->GetKind() == kKindArchive;
        const auto selected = list->GetSelectedContents();
        state.firstSelectedIsPhoto = !selected.empty() && selected.front() && selected.front()->GetKind() == kKindPhoto;
    }
    return state;
}

int CProgramMenus::GetSelectionClass(bool cloud)
{
    IBaseList* list = cloud ? nullptr : List();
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
    ListMenuState state;
    IBrowserWnd* browser = cloud ? nullptr : Browser();
    IBaseList* list = browser ? browser->GetListObject() : nullptr;
    if (!list)
        return state;
    state.viewStyle = browser->GetViewStyle();
    if (auto folder = list->GetCurrentFolder())
        state.shownFolderHasPhotos
            = folder->GetCountOfKind(kKindPhoto) > 0 || folder->GetCountOfKind(kKindArchivePhoto) > 0;
    state.clipboardHasFiles = CZPClipboardUtil::GetFileCount(list->GetHwnd()) > 0;
    const auto selected = list->GetSelectedContents();
    if (!selected.empty() && selected.front()) {
        // Entries of archives are read-only.
        const bool inArchive = IsArchiveKind(selected.front()->GetKind());
        state.hasFirstSelected = true;
        state.firstCanMove = state.firstCanDelete = state.firstCanRename = !inArchive;
    }
    return state;
}

FolderTreeMenuState CProgramMenus::GetFolderTreeMenuState()
{
    // The folder tree belongs to the browsing panes; without them nothing is selected there.
    FolderTreeMenuState state;
    state.hasThumbWindow = Browser() != nullptr;
    return state;
}

bool CProgramMenus::GetListSort(bool cloud, int& kind, int& ascending)
{
    IBaseList* list = cloud ? nullptr : List();
    auto folder = list ? list->GetCurrentFolder() : ContentRefPtr<CZPFolder> {};
    if (!folder)
        return false;
    kind = folder->GetSortKey();
    ascending = folder->IsSortAscending();
    return true;
}

void CProgramMenus::RunInPlace(int menuId, bool)
{
    switch (menuId) {
    case ImageView: Raise(kOpenSelectedContent, {}); return;
    case FullScreen: Raise(kShowFullScreenImageView, {}); return;
    case ShowInExplorer:
        if (IBaseList* list = List()) {
            if (auto folder = list->GetCurrentFolder(); folder && folder->GetPath())
                OpenInExplorer(folder->GetPath(), FALSE);
        }
        return;
    default:
        // Slideshow and the empty photo windows are not in this build (grayed).
        return;
    }
}
