/*
 * Turns key messages into menu commands or viewer commands by searching constant tables.
 * TranslateKey first asks Ready, then has FindRow pick the row from the table its subclass
 * returns, reports the click if the row has an area, and finally dispatches on the target menu or
 * raises through the menu's host. The row's result tells the caller whether the key is used up. A
 * target must be set first; without one no key is handled.
 */
#include "core/menus/ViewerAccelerators.h"

#include "core/menus/CBaseMenu.h"
#include "core/menus/IViewerMenuHost.h"
#include "core/menus/MenuIds.h"

#include "core/commands/ViewerCommandIds.h"
#include "winuser.h"

namespace viewer {

using namespace common;

namespace {

using namespace MenuId;

constexpr UINT kDown = WM_KEYDOWN;
// Windows sends a key pressed with Alt as WM_SYSKEYDOWN, so rows with this message are the Alt
// shortcuts and need no flag of their own.
constexpr UINT kSysDown = WM_SYSKEYDOWN;
constexpr int kEsc = 0x1B;
constexpr int kEnter = 0x0D;
constexpr int kDelete = 0x2E;
constexpr int kF1 = 0x70;
constexpr int kF2 = 0x71;
constexpr int kF4 = 0x73;
constexpr int kF5 = 0x74;
constexpr int kF8 = 0x77;
constexpr int kF11 = 0x7A;

// Unless given, the key is consumed and no click is reported, since a negative area turns that
// off.
constexpr AcceleratorRow Menu(UINT message, int key, bool ctrl, int id, int result = 1, int area = -1, int code = 0)
{
    return { message, key, ctrl, id, 0, area, code, result };
}
// The menu id stays 0, which is what makes TranslateKey raise the command.
constexpr AcceleratorRow Raise(UINT message, int key, int command, int area = -1, int code = 0)
{
    return { message, key, false, 0, command, area, code, 1 };
}

// Ctrl+Q and Ctrl+H also run their command and return 0, so the window still gets the key.
constexpr AcceleratorRow kMainRows[] = {
    // Esc ends the maximised list but leaves the key to the window.
    Menu(kDown, kEsc, false, MaximizeOff, 0),
    Menu(kDown, kF5, false, Refresh, 1, 10, 6),
    Menu(kDown, kF1, false, Help),
    Menu(kDown, kF8, false, Settings, 1, 10, 5),
    Menu(kDown, 'N', true, NewFolder, 1, 10, 0),
    Menu(kDown, 'P', true, Print, 1, 10, 3),
    Menu(kDown, 'A', true, SelectAll),
    Menu(kDown, 'D', true, CtrlD),
    Menu(kDown, 'X', true, Cut),
    Menu(kDown, 'C', true, Copy),
    Menu(kDown, 'V', true, Paste),
    Menu(kDown, 'Q', true, Settings, 0, 10, 5),
    Menu(kDown, 'H', true, Help, 0),
    Menu(kSysDown, kF4, false, Exit),
};

constexpr AcceleratorRow kFolderTreeRows[] = {
    Menu(kDown, kF2, false, Rename),
    Menu(kDown, kF5, false, Refresh),
    Menu(kDown, kDelete, false, Delete),
    Menu(kDown, 'N', true, NewFolder),
    Menu(kDown, '4', true, SlideShow),
    Menu(kDown, 'X', true, Cut),
    Menu(kDown, 'C', true, Copy),
    Menu(kDown, 'V', true, Paste),
    Menu(kSysDown, kEnter, false, FullScreen),
    Menu(kDown, kF11, false, FullScreen),
};

// Enter, Delete and F5 bypass the target menu's dispatch. C has two rows told apart by message:
// Ctrl+C copies, Alt+C is CopyTarget.
constexpr AcceleratorRow kImageListRows[] = {
    Menu(kDown, kF2, false, Rename, 1, 10, 7),
    Raise(kDown, kEnter, kOpenSelectedContent, 10, 10),
    Raise(kDown, kDelete, kDeleteContent, 10, 9),
    Raise(kDown, kF5, kAppRefreshView),
    Menu(kDown, '1', true, AddToBasket),
    Menu(kDown, '4', true, SlideShow, 1, 10, 14),
    Menu(kDown, '3', true, ImageView, 1, 10, 12),
    Menu(kDown, 'C', true, Copy),
    Menu(kDown, 'X', true, Cut),
    Menu(kDown, 'A', true, SelectAll),
    Menu(kDown, 'V', true, Paste),
    Menu(kDown, 'S', true, SaveAs, 1, 10, 2),
    Menu(kDown, 'R', true, RotateRight, 1, 10, 15),
    Menu(kDown, 'L', true, RotateLeft, 1, 10, 16),
    Menu(kDown, 'G', true, Wallpaper, 1, 10, 1),
    Menu(kDown, 'I', true, Information, 1, 10, 4),
    Menu(kSysDown, kEnter, false, FullScreen, 1, 10, 13),
    // F11, the desktop's full-screen key, as Alt+Enter.
    Menu(kDown, kF11, false, FullScreen, 1, 10, 13),
    Menu(kSysDown, 'C', false, CopyTarget, 1, 10, 8),
};

// Delete and the cut, copy, paste, save, rotate and wallpaper keys have no row, so they return 0
// here.
constexpr AcceleratorRow kCloudListRows[] = {
    Menu(kDown, kF2, false, Rename),
    Raise(kDown, kEnter, kOpenSelectedContent),
    Raise(kDown, kF5, kAppRefreshView),
    Menu(kDown, '1', true, AddToBasket),
    Menu(kDown, '4', true, SlideShow),
    Menu(kDown, '3', true, ImageView),
    Menu(kDown, 'A', true, SelectAll),
    Menu(kDown, 'I', true, Information),
    Menu(kSysDown, kEnter, false, FullScreen),
    Menu(kDown, kF11, false, FullScreen),
};

// Ctrl as it was when the key's message was sent: on a real display the key may be let go
// before the message is read, so the state at this moment (GetAsyncKeyState) may say up.
bool CtrlDown()
{
    // The high bit of the returned SHORT means down, which makes the value negative.
    return GetKeyState(VK_CONTROL) < 0;
}

} // namespace

bool CBaseAccelerator::Ready() const
{
    return m_target != nullptr;
}

const AcceleratorRow* CBaseAccelerator::FindRow(UINT message, int key) const
{
    for (const AcceleratorRow& row : Rows()) {
        // The first match wins. A row without the ctrl flag does not demand that Ctrl is up, so
        // Ctrl+F5 finds the F5 row; a plain N finds none.
        if (row.message == message && row.key == key && (!row.ctrl || CtrlDown()))
            return &row;
    }
    return nullptr;
}

int CBaseAccelerator::TranslateKey(UINT message, int key, LPARAM)
{
    if (!Ready())
        return 0;
    const AcceleratorRow* row = FindRow(message, key);
    if (!row)
        return 0;
    // A null host drops the click report and raised commands, but menu ids are still dispatched.
    IViewerMenuHost* host = m_target->GetHost();
    if (host && row->clickArea >= 0)
        host->SendClick(row->clickArea, row->clickCode);
    if (row->menuId)
        m_target->DispatchCommand(row->menuId);
    else if (host && host->HasControl())
        host->Raise(row->command, CommandArgs {});
    // Returned even when nothing could be raised. F8 and Ctrl+Q both dispatch Settings, yet F8
    // gives 1 and Ctrl+Q 0.
    return row->result;
}

// Null when no target is set or when it is another kind of menu.
CBaseGlimmoraMenu* CBaseGlimmoraAccelerator::GetTargetMenu() const
{
    return dynamic_cast<CBaseGlimmoraMenu*>(m_target);
}

std::span<const AcceleratorRow> CMainAccelerator::Rows() const
{
    return kMainRows;
}

std::span<const AcceleratorRow> CFolderTreeAccelerator::Rows() const
{
    return kFolderTreeRows;
}

std::span<const AcceleratorRow> CImageListAccelerator::Rows() const
{
    return kImageListRows;
}

// Stricter than the base because this table raises commands itself; the cloud list inherits the
// check.
bool CImageListAccelerator::Ready() const
{
    CBaseGlimmoraMenu* menu = GetTargetMenu();
    return menu && menu->GetHost() && menu->GetHost()->HasControl();
}

std::span<const AcceleratorRow> CStoviaListAccelerator::Rows() const
{
    return kCloudListRows;
}

// Only the pointer is kept and it is not freed with the accelerator, so the menu must outlive its
// use as target.
void SetOwnerMember(CBaseAccelerator& accelerator, CBaseMenu* menu)
{
    accelerator.SetTarget(menu);
}

} // namespace viewer
