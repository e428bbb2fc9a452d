/*
 * Turns the chosen items of the program, folder tree and list menus into host calls. Each
 * DispatchCommand checks the host, the id and the host's control, tries the log-in and log-out
 * items, and then looks the id up in its menu's table; Run carries out the row found and sends its
 * click. Items that need more than a row, such as help, sorting and the thumbnail styles, are
 * handled in code. Disabled ids, removed items and check marks come from rule functions fed with
 * the host's current state. CExplorerMenuSet pairs a menu with its accelerator for the current
 * mode.
 */
#include "core/menus/BrowserMenus.h"

#include "core/menus/IViewerMenuHost.h"
#include "core/menus/MenuIds.h"
#include "core/menus/MenuRules.h"
#include "core/menus/ViewerAccelerators.h"

#include "core/commands/ViewerCommandIds.h"
#include "winuser.h"

#include <initializer_list>

namespace viewer {

using namespace common;

namespace {

using namespace MenuId;

// Decides in Run which host call a row leads to, and whether the row's command and words are used
// at all.
enum class Extra : uint8_t {
    None,
    ListWindow, // the command acts on the list: it gets the list's window
    InPlace, // done by the host on the windows
};

// One menu id: the command raised with its words, the click sent first.
struct DispatchRow {
    int id;
    int command;
    // The list does not own its numbers: they live as long as the row they were written in, so
    // rows belong in static tables like those below. WordsOf passes on two words at most.
    std::initializer_list<int> words;
    // With kNoClick here, the click code is ignored.
    int clickArea;
    int clickCode;
    Extra extra;
};

constexpr int kNoClick = -1;

// Paired items share a command and differ in the word: MaximizeOn raises kThumbMaximize with 1,
// MaximizeOff with 0. Login, Logout, Exit, Help and About are missing because DispatchCommand
// handles them before it looks here.
const DispatchRow kProgramRows[] = {
    { NewFolder, kMakeNewFolder, {}, kNoClick, 0, Extra::None },
    { Wallpaper, kAppCreateWPaper, {}, kNoClick, 0, Extra::None },
    { Print, kPhotoPrint, {}, kNoClick, 0, Extra::None },
    { Settings, kAppEnvironment, {}, kNoClick, 0, Extra::None },
    { MaximizeOn, kThumbMaximize, { 1 }, kNoClick, 0, Extra::None },
    { MaximizeOff, kThumbMaximize, { 0 }, kNoClick, 0, Extra::None },
    { SaveAs, kAppSaveAs, {}, kNoClick, 0, Extra::None },
    { ImportPhotos, kImportPhoto, {}, 0, 14, Extra::None },
};

// CFolderTreeMenu::Dispatches reads this table too, so a row added here is also reported as an
// item of the tree menu. Cut and Copy are one command, told apart by the word 1 or 0.
const DispatchRow kFolderTreeRows[] = {
    { NewFolder, kMakeNewFolder, {}, 3, 0, Extra::None },
    { ImageView, kOpenSelectedContent, {}, kNoClick, 0, Extra::None },
    { Rename, kRename, {}, 3, 3, Extra::None },
    { MoveTarget, kMoveTarget, {}, kNoClick, 0, Extra::None },
    { Delete, kDeleteContent, {}, 3, 4, Extra::None },
    { Cut, kCopyFiles, { 1 }, kNoClick, 0, Extra::None },
    { Copy, kCopyFiles, { 0 }, kNoClick, 0, Extra::None },
    { Paste, kPasteFiles, {}, kNoClick, 0, Extra::None },
    { Refresh, kAppRefreshView, {}, 3, 2, Extra::None },
    { SendBlog, kAppSendBlog, {}, kNoClick, 0, Extra::None },
    { SendVeloraMail, kAppSendVeloraMail, {}, kNoClick, 0, Extra::None },
    { Information, kShowInfoDir, {}, kNoClick, 0, Extra::None },
    { FullScreen, kShowFullScreenImageView, {}, kNoClick, 0, Extra::None },
    { SlideShow, kSlideShow, {}, kNoClick, 0, Extra::None },
    { AddBookmark, kBookmarkAdd, {}, 3, 1, Extra::None },
    { ShowInExplorer, 0, {}, 3, 5, Extra::InPlace },
};

// Both the local and the cloud list use these rows. ImageView, FullScreen and SlideShow run in
// place here, while the tree raises commands for them. Paste, sorting and the other view styles
// are left to DispatchListCommand; an id handled in both places would act twice, because
// DispatchCommand calls that method even after a row was found.
const DispatchRow kListRows[] = {
    { NewFolder, kMakeNewFolder, {}, kNoClick, 0, Extra::None },
    { ImageView, 0, {}, kNoClick, 0, Extra::InPlace },
    { Rename, kRename, {}, kNoClick, 0, Extra::None },
    { Delete, kDeleteContent, {}, kNoClick, 0, Extra::None },
    { Wallpaper, kAppCreateWPaper, {}, kNoClick, 0, Extra::None },
    { SelectAll, kSelectAll, {}, kNoClick, 0, Extra::None },
    { Cut, kCopyFiles, { 1 }, kNoClick, 0, Extra::None },
    { Copy, kCopyFiles, { 0 }, kNoClick, 0, Extra::None },
    { CopyTarget, kCopyTarget, { 1 }, kNoClick, 0, Extra::None },
    { RotateLeft, kRotateImage, { 1 }, kNoClick, 0, Extra::None },
    { RotateRight, kRotateImage, { 0 }, kNoClick, 0, Extra::None },
    { ChangeAll, kAppChangeAll, {}, kNoClick, 0, Extra::None },
    { ChangeAllFormat, kAppChangeAllFormat, {}, kNoClick, 0, Extra::None },
    { ChangeAllSize, kAppChangeAllSize, {}, kNoClick, 0, Extra::None },
    { Refresh, kAppRefreshView, {}, kNoClick, 0, Extra::None },
    { SendBlog, kAppSendBlog, {}, kNoClick, 0, Extra::None },
    { SendVeloraMail, kAppSendVeloraMail, {}, kNoClick, 0, Extra::None },
    { Information, kShowInfoDir, {}, kNoClick, 0, Extra::None },
    { FullScreen, 0, {}, kNoClick, 0, Extra::InPlace },
    { SlideShow, 0, {}, kNoClick, 0, Extra::InPlace },
    { Style32942, kSetViewStyle, { Style32942 }, kNoClick, 0, Extra::None },
    { MarkImportant, kSetImportant, { 1 }, kNoClick, 0, Extra::None },
    { UnmarkImportant, kSetImportant, { 0 }, kNoClick, 0, Extra::None },
    { SaveAs, kAppSaveAs, {}, kNoClick, 0, Extra::None },
    { ShowInExplorer, 0, {}, kNoClick, 0, Extra::InPlace },
    // The basket takes the list whose selection it collects.
    { AddToBasket, kAddBasket, {}, kNoClick, 0, Extra::ListWindow },
};

// The array size is deduced, so tables of different lengths can be passed. The first matching row
// wins, and null means that the table has no such id.
template <size_t N> const DispatchRow* FindRow(const DispatchRow (&rows)[N], int id)
{
    for (const DispatchRow& row : rows) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

CommandArgs WordsOf(std::initializer_list<int> words)
{
    // The number of words selects the overload: {} gives empty arguments, { 1 } a single word. A
    // third word would be dropped.
    switch (words.size()) {
    case 0: return {};
    case 1: return CommandArgs::Of(*words.begin());
    default: return CommandArgs::Of(*words.begin(), *(words.begin() + 1));
    }
}

// The browser menus count a click after the action.
void Run(IViewerMenuHost& host, const DispatchRow& row, bool fromTree)
{
    switch (row.extra) {
    // The host gets the menu id, not the command, which is why in-place rows can have 0 as their
    // command. fromTree tells it which menu the id came from, since both tables use
    // ShowInExplorer.
    case Extra::InPlace: host.RunInPlace(row.id, fromTree); break;
    case Extra::ListWindow: host.Raise(row.command, CommandArgs::Of(host.GetListWindow())); break;
    case Extra::None: host.Raise(row.command, WordsOf(row.words)); break;
    }
    if (row.clickArea != kNoClick)
        host.SendClick(row.clickArea, row.clickCode);
}

// Log in and out are shared by the program, tree and list menus.
bool RunAccountItem(CBaseMenu& menu, IViewerMenuHost& host, int id, bool sendClick)
{
    if (id == Login) {
        host.Login();
        // The login state may have just changed, so the disabled ids are worked out again before
        // the click is sent. True tells the caller that the id is dealt with, even if the user
        // gave up the login.
        menu.UpdateDisabledIds();
        if (sendClick)
            host.SendClick(0, 12);
        return true;
    }
    if (id == Logout) {
        host.Logout();
        menu.UpdateDisabledIds();
        if (sendClick)
            host.SendClick(0, 13);
        return true;
    }
    return false;
}

} // namespace

void CMainMenu::UpdateDisabledIds()
{
    // Without a host the list is empty, yet nothing can be run: DispatchCommand returns at once in
    // that case.
    m_disabledIds = m_host ? ProgramMenuDisabledIds(m_host->GetProgramMenuState()) : std::vector<int> {};
}

void CImageViewMenu::UpdateDisabledIds()
{
    // Uses the same host state as the main menu but its own rule function, so the two menus can
    // disable different items.
    m_disabledIds = m_host ? ImageViewProgramMenuDisabledIds(m_host->GetProgramMenuState()) : std::vector<int> {};
}

void CMainMenu::DispatchCommand(int id)
{
    // The host is tested first because the last condition calls through it.
    if (!m_host || !PassesGuard(id) || !m_host->HasControl())
        return;
    if (RunAccountItem(*this, *m_host, id, true))
        return;
    switch (id) {
    case Exit:
        // Posting WM_CLOSE lets this menu command finish before the window starts to close.
        if (m_owner)
            PostMessageW(m_owner, WM_CLOSE, 0, 0);
        return;
    case Help: m_host->OpenHelp(); return;
    case About: m_host->ShowAbout(m_owner); return;
    default:
        // Ids without a row are ignored.
        if (const DispatchRow* row = FindRow(kProgramRows, id))
            Run(*m_host, *row, false);
    }
}

void CMainMenu::RemoveItems(HMENU menu)
{
    if (!m_host)
        return;
    // Removes the item that does not fit the current state, so a signed-in user keeps Logout and a
    // signed-out one keeps Login.
    DeleteMenu(menu, static_cast<UINT>(m_host->IsLoggedIn() ? Login : Logout), MF_BYCOMMAND);
}

void CMainMenu::Popup(HWND owner, int x, int y)
{
    // Stored before the menu is shown, because Exit and About use this window when an item is
    // chosen.
    m_owner = owner;
    TrackResource(200, 0, owner, x, y, [this](HMENU menu) { PrepareMenu(menu); });
}

void CFolderTreeMenu::UpdateDisabledIds()
{
    m_disabledIds = m_host ? FolderTreeDisabledIds(m_host->GetFolderTreeMenuState()) : std::vector<int> {};
}

void CFolderTreeMenu::DispatchCommand(int id)
{
    if (!m_host || !PassesGuard(id) || !m_host->HasControl())
        return;
    if (RunAccountItem(*this, *m_host, id, true))
        return;
    // True marks the call as coming from the tree, which matters only to rows run in place.
    if (const DispatchRow* row = FindRow(kFolderTreeRows, id))
        Run(*m_host, *row, true);
}

bool CFolderTreeMenu::Dispatches(int id)
{
    // Login and Logout are named separately because they have no row in the table.
    return id == Login || id == Logout || FindRow(kFolderTreeRows, id) != nullptr;
}

void CFolderTreeMenu::Popup(HWND owner, int x, int y)
{
    m_owner = owner;
    TrackResource(201, 0, owner, x, y, [this](HMENU menu) { PrepareMenu(menu); });
}

void CImageListMenu::UpdateDisabledIds()
{
    if (!m_host) {
        m_disabledIds.clear();
        return;
    }
    // IsCloud selects the list whose selection and state are read as well as the rule function, so
    // all three always concern the same list.
    const int selection = m_host->GetSelectionClass(IsCloud());
    const ListMenuState state = m_host->GetListMenuState(IsCloud());
    m_disabledIds = IsCloud() ? CloudListDisabledIds(selection, state) : ListDisabledIds(selection, state);
}

void CImageListMenu::DispatchCommand(int id)
{
    if (!m_host || !PassesGuard(id) || !m_host->HasControl())
        return;
    // Passing false keeps log-in and log-out from the list menu from sending a click, in line with
    // the list rows, which send none either.
    if (!RunAccountItem(*this, *m_host, id, false)) {
        if (id == StyleThumbs || id == StyleThumbsNames) {
            // Both thumbnail items lead to one view style and differ only in the names flag:
            // StyleThumbsNames raises kShowName with 1, StyleThumbs with 0. The style comes from
            // GetViewStyleId, so the cloud list raises its own style and not the id that was
            // chosen.
            m_host->Raise(kShowName, CommandArgs::Of(id == StyleThumbsNames ? 1 : 0));
            m_host->Raise(kSetViewStyle, CommandArgs::Of(GetViewStyleId()));
        } else if (const DispatchRow* row = FindRow(kListRows, id)) {
            Run(*m_host, *row, false);
        }
    }
    // Reached for every id that passed the checks, including those already handled above, so the
    // ids handled by the two methods must not overlap.
    DispatchListCommand(id);
}

void CImageListMenu::DispatchListCommand(int id)
{
    // The conditions are tested afresh, since the step before this call may have run a command or
    // a login.
    if (!m_host || !PassesGuard(id) || !m_host->HasControl())
        return;
    switch (id) {
    case Paste: m_host->Raise(kPasteFiles, {}); return;
    case Style32940:
    case Style32941:
    // These styles pass their own menu id as the word. Style32942 does the same through its row in
    // kListRows, which makes it work in the cloud list too.
    case Style32960: m_host->Raise(kSetViewStyle, CommandArgs::Of(id)); return;
    case EmptyImageView:
    case EmptyFullScreen:
    case EmptySlideShow: m_host->RunInPlace(id, false); return;
    default: break;
    }
    // A negative kind means that the id is no sort item; 0 is a valid kind.
    if (const int kind = LocalSortKindOfMenuId(id); kind >= 0) {
        int current = 0;
        int ascending = 1;
        // Fills in the current sort kind and direction. The defaults of 0 and 1 are handed on if
        // the host leaves them untouched, and hasFolder goes to NextSortAscending along with them
        // to settle the new direction.
        const bool hasFolder = m_host->GetListSort(false, current, ascending);
        m_host->Raise(kSortExplorerList, CommandArgs::Of(kind, NextSortAscending(hasFolder, current, ascending, kind)));
    }
}

void CImageListMenu::RemoveItems(HMENU menu)
{
    // One of the importance items is deleted by its id, chosen from the state of the list that
    // this menu belongs to.
    if (m_host)
        DeleteMenu(menu, static_cast<UINT>(ImportanceItemToRemove(m_host->GetListMenuState(IsCloud()))), MF_BYCOMMAND);
}

void CImageListMenu::UpdateChecks(HMENU menu)
{
    if (!m_host)
        return;
    const std::vector<RadioCheck> checks
        = ListMenuChecks(m_host->GetSelectionClass(IsCloud()), m_host->GetListMenuState(IsCloud()), IsCloud());
    // CheckMenuRadioItem marks the given id and clears the other items from first to last, so each
    // entry describes one whole group and groups should not overlap.
    for (const RadioCheck& check : checks)
        CheckMenuRadioItem(menu, static_cast<UINT>(check.first), static_cast<UINT>(check.last),
            static_cast<UINT>(check.id), MF_BYCOMMAND);
}

int CImageListMenu::GetViewStyleId() const
{
    return StyleThumbs;
}

void CImageListMenu::Popup(HWND owner, int x, int y)
{
    m_owner = owner;
    if (!m_host)
        return;
    // The selection and the view style choose which submenu of resource 202 opens. A negative
    // index means that there is no menu for this combination, and nothing is shown.
    const int popup = ListPopupIndex(
        m_host->GetSelectionClass(IsCloud()), m_host->GetListMenuState(IsCloud()).viewStyle, IsCloud());
    if (popup < 0)
        return;
    TrackResource(202, popup, owner, x, y, [this](HMENU menu) { PrepareMenu(menu); });
}

// The view-style items were handled by DispatchCommand, with this list's style.
void CStoviaImageListMenu::DispatchListCommand(int id)
{
    // This replaces the base method without calling it, so Paste, the styles 32940, 32941 and
    // 32960 and the items for an empty list do nothing in the cloud list.
    if (!m_host || !PassesGuard(id) || !m_host->HasControl())
        return;
    if (const int kind = CloudSortKindOfMenuId(id); kind >= 0) {
        int current = 0;
        int ascending = 1;
        // True asks for the cloud list's sort order; the base method passes false for the local
        // one.
        const bool hasFolder = m_host->GetListSort(true, current, ascending);
        m_host->Raise(kSortExplorerList, CommandArgs::Of(kind, NextSortAscending(hasFolder, current, ascending, kind)));
    }
}

int CStoviaImageListMenu::GetViewStyleId() const
{
    // DispatchCommand raises this style for both thumbnail items when the menu belongs to the
    // cloud list.
    return StyleCloudThumbs;
}

CExplorerMenuSet::CExplorerMenuSet(IViewerMenuHost* host)
    : m_explorerMenu(host)
    , m_imageViewMenu(host)
{
}

CExplorerMenuSet::~CExplorerMenuSet() = default;

void CExplorerMenuSet::SetMode(int mode)
{
    // Any mode other than 0 or 1 is recorded, but the menu and accelerator chosen before stay
    // current.
    m_mode = mode;
    if (mode == 0) {
        m_current = &m_explorerMenu;
        m_accelerator = &m_explorerAccelerator;
    } else if (mode == 1) {
        m_current = &m_imageViewMenu;
        m_accelerator = &m_imageViewAccelerator;
    }
    // The accelerator must point at the menu of the same mode, so its target is set on each
    // change. The pointer is tested because an unknown mode may come before any valid one.
    if (m_accelerator)
        m_accelerator->SetTarget(m_current);
}

CBaseAccelerator* CExplorerMenuSet::GetAccelerator() const
{
    // In mode 1 callers get null although an accelerator is selected, so they have to be ready for
    // having none.
    return m_mode == 1 ? nullptr : m_accelerator;
}

} // namespace viewer
