/*
 * Runs the right-click menus of the image view, the full-screen view and the slide show. The menu
 * set picks the menu by the host's current window type, both for showing it and for carrying out a
 * command. The first two menus try their own handling of an id and then fall back to a shared
 * table and switch, while the slide show handles its few ids alone. State comes from the photo
 * host and its settings, and most actions go back to that host as raised commands.
 */
#include "core/menus/ImageViewPopupMenus.h"

#include "core/menus/MenuIds.h"

#include "core/commands/ViewerCommandIds.h"
#include "common/settings/CZPRegData.h"
#include "winuser.h"

#include <algorithm>
#include <initializer_list>

namespace viewer {

using namespace common;

namespace {

using namespace MenuId;

constexpr int kImageViewType = 1;
constexpr int kSlideShowType = 2;
constexpr int kFullScreenType = 3;
constexpr int kLockedZoomMode = -6;
constexpr int kPercent = 100;

// Items grayed when the shown photo lies in the cloud cache.
constexpr std::initializer_list<int> kCloudCacheGrayed { ShowInExplorer, Rename, Delete, Copy, CopyTarget, SaveAs,
    Wallpaper, RotateRight, RotateLeft, ChangeAll };

// Ties a menu id to the command it raises. Only the first entry of words is sent, see WordsOf.
struct SharedRow {
    int id;
    int command;
    std::initializer_list<int> words;
};

// Commands of the image-view and full-screen menus that only raise. Copy carries the size it
// copies: the current size, as its key (Ctrl+C) says.
const SharedRow kSharedRows[] = {
    { Rename, kRename, {} },
    { Delete, kDeleteContent, {} },
    { Wallpaper, kAppCreateWPaper, {} },
    { Copy, kCopyImage, { 0 } },
    { CopyTarget, kCopyTarget, {} },
    { RotateLeft, kRotateImage, { 1 } },
    { RotateRight, kRotateImage, { 0 } },
    { ChangeAll, kAppChangeAll, {} },
    { ChangeAllFormat, kAppChangeAllFormat, {} },
    { ChangeAllSize, kAppChangeAllSize, {} },
    { SendBlog, kAppSendBlog, {} },
    { SendVeloraMail, kAppSendVeloraMail, {} },
    { SendDefaultMail, kAppSendDefaultMail, {} },
    { Settings, kAppEnvironment, {} },
    { PixelInfo, kAppPixelPicker, {} },
    { ListView, kListView, {} },
    { MarkImportant, kSetImportant, { 1 } },
    { UnmarkImportant, kSetImportant, { 0 } },
    { SaveAs, kAppSaveAs, {} },
};

// Clicks the image-view menu sends before its action.
struct ClickRow {
    int id;
    int code;
};
constexpr ClickRow kImageViewClicks[] = {
    { Rename, 3 },
    { Delete, 4 },
    { Wallpaper, 8 },
    { CopyTarget, 6 },
    { RotateLeft, 12 },
    { RotateRight, 11 },
    { ChangeAll, 17 },
    { ChangeAllFormat, 14 },
    { ChangeAllSize, 15 },
    { Information, 2 },
    { PixelInfo, 5 },
    { PhotoSlideShow, 1 },
    { PhotoFullScreen, 0 },
    { MarkImportant, 9 },
    { UnmarkImportant, 10 },
    { SaveAs, 7 },
    { ShowInExplorer, 16 },
};
constexpr int kImageViewClickArea = 6;
constexpr int kSlideShowClickArea = 8;

CommandArgs WordsOf(std::initializer_list<int> words)
{
    // An empty list has no first element to read, so it becomes empty arguments.
    return words.size() == 0 ? CommandArgs {} : CommandArgs::Of(*words.begin());
}

} // namespace

// The base gets no menu host, so its m_host stays null here; these menus ask m_photoHost instead.
CBaseImageViewPopupMenu::CBaseImageViewPopupMenu(IPhotoMenuHost* host, int wndType)
    : CBaseGlimmoraMenu(nullptr)
    , m_photoHost(host)
    , m_wndType(wndType)
{
}

void CBaseImageViewPopupMenu::Popup(HWND owner, int x, int y)
{
    m_owner = owner;
    TrackResource(204, 0, owner, x, y, [this](HMENU menu) { Prepare(menu); });
}

bool CBaseImageViewPopupMenu::IsUnavailable(int id) const
{
    // Without a host every id counts as unavailable.
    if (!m_photoHost)
        return true;
    const std::vector<int> ids = m_photoHost->UnavailableIds();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void CBaseImageViewPopupMenu::Prepare(HMENU menu)
{
    if (!m_photoHost)
        return;
    for (int id : m_photoHost->UnavailableIds())
        EnableMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | MF_GRAYED);
    // The steps below need both the menu status and the settings; without them only the
    // unavailable ids are grayed.
    if (!m_photoHost->HasMenuStatus() || !m_photoHost->GetSettings())
        return;
    IPhotoMenuHost& host = *m_photoHost;
    // The answer to this query is used as the id of the item to gray, not as state flags.
    EnableMenuItem(menu, host.QueryMenuStatus(QueryViewMode), MF_BYCOMMAND | MF_GRAYED);
    // Only the gray and disabled bits are taken from the status; with neither set, the item is
    // enabled.
    for (int id : { Cut, Copy, Paste, CopyTarget })
        EnableMenuItem(
            menu, static_cast<UINT>(id), MF_BYCOMMAND | (host.QueryMenuStatus(id) & (MF_GRAYED | MF_DISABLED)));
    // This answer is again an item id. It is checked against the fit group first, because the
    // radio mark needs an id within the group.
    const UINT fit = host.QueryMenuStatus(QueryFitRule);
    if (fit >= static_cast<UINT>(FitLarge) && fit <= static_cast<UINT>(FitOriginal))
        CheckMenuRadioItem(menu, FitLarge, FitOriginal, fit, MF_BYCOMMAND);
    CheckMenuItem(menu, ZoomLock, MF_BYCOMMAND | (host.QueryMenuStatus(ZoomLock) & MF_CHECKED));
    IPhotoMenuHost::Photo photo;
    if (!host.GetPhoto(m_wndType, photo))
        return;
    // Must follow the status step above, which could otherwise enable Copy and CopyTarget again.
    if (photo.inCloudCache) {
        for (int id : kCloudCacheGrayed)
            EnableMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | MF_GRAYED);
    }
    if (photo.hasCurrentItem) {
        // Removes the item that would change nothing: an important photo loses MarkImportant and
        // keeps UnmarkImportant. With no current item both stay.
        DeleteMenu(menu, static_cast<UINT>(photo.itemImportant ? MarkImportant : UnmarkImportant), MF_BYCOMMAND);
        if (photo.itemInCloudCache)
            EnableMenuItem(menu, PhotoSlideShow, MF_BYCOMMAND | MF_GRAYED);
    }
}

void CBaseImageViewPopupMenu::DispatchCommand(int id)
{
    if (!m_photoHost || !m_photoHost->HasControl() || IsUnavailable(id))
        return;
    // DispatchOwn returns true for an id it has dealt with, even if it did nothing, and that keeps
    // the shared handling from running. This is how a view switches off an item.
    if (!DispatchOwn(id))
        DispatchShared(id);
}

// Looks in the raise-only table first, then the fit group, then the items that change settings or
// open the file manager. Returns false only for an id none of them knows. The caller has already
// checked m_photoHost.
bool CBaseImageViewPopupMenu::DispatchShared(int id)
{
    IPhotoMenuHost& host = *m_photoHost;
    for (const SharedRow& row : kSharedRows) {
        if (row.id == id) {
            host.Raise(row.command, WordsOf(row.words));
            return true;
        }
    }
    if (id >= FitLarge && id <= FitOriginal) {
        // The rule is the item's offset in its group, so FitLarge gives 0 and the next id gives 1.
        SetFitRule(id - FitLarge);
        return true;
    }
    CZPRegData* settings = host.GetSettings();
    switch (id) {
    case ZoomLock: ToggleZoomLock(); return true;
    case Navigation:
        if (settings)
            settings->SetUseNavigation(1, !settings->GetUseNavigation());
        return true;
    case TwoPhotos:
        if (settings)
            settings->SetShowTwoPhoto(1, !settings->GetShowTwoPhoto());
        return true;
    case ShowInExplorer: {
        IPhotoMenuHost::Photo photo;
        // Acts only while this menu's window type is the current one and the photo has a current
        // item; otherwise the id is still used up.
        if (host.GetCurrentWndType() == m_wndType && host.GetPhoto(m_wndType, photo) && photo.hasCurrentItem)
            host.ShowInFileManager(photo.itemPath);
        return true;
    }
    default: return false;
    }
}

void CBaseImageViewPopupMenu::SetFitRule(int rule)
{
    CZPRegData* settings = m_photoHost->GetSettings();
    if (!settings)
        return;
    // Choosing a fit rule releases a locked zoom, so the lock is cleared before the rule is
    // stored.
    settings->SetLockShowingPhoto(0, 0);
    settings->SetHowToFitShowingPhoto(1, rule);
}

// Flips the zoom lock and stores the zoom of both photos. The zoom is read before any setting is
// written, so the stored values are those from before the switch. Without settings or a zoom
// nothing changes.
void CBaseImageViewPopupMenu::ToggleZoomLock()
{
    CZPRegData* settings = m_photoHost->GetSettings();
    IPhotoMenuHost::Zoom zoom;
    if (!settings || !m_photoHost->GetZoom(m_wndType, zoom))
        return;
    const int wasLocked = settings->GetLockShowingPhoto();
    settings->SetLockShowingPhoto(1, !wasLocked);
    // Factors are stored as whole percents with the fraction cut off: 1.25 becomes 125 and 0.375
    // becomes 37.
    const int left = static_cast<int>(zoom.leftFactor * kPercent);
    const int right = static_cast<int>(zoom.rightFactor * kPercent);
    if (!wasLocked) {
        // Locking stores the fixed lock mode for both photos, with their present percents.
        settings->SetZoomModeLeftPhoto(0, kLockedZoomMode);
        settings->SetZoomLeftPhoto(0, left);
        settings->SetZoomModeRightPhoto(0, kLockedZoomMode);
        settings->SetZoomRightPhoto(0, right);
        settings->SetHowToFitShowingPhoto(1, settings->GetHowToFitShowingPhoto());
    } else {
        // The fit rule is written back with its own value, here before the zoom values and in the
        // locking branch after them. Unlocking stores each photo's mode as the host reported it.
        settings->SetHowToFitShowingPhoto(1, settings->GetHowToFitShowingPhoto());
        settings->SetZoomModeLeftPhoto(0, zoom.leftMode);
        settings->SetZoomLeftPhoto(0, left);
        settings->SetZoomModeRightPhoto(0, zoom.rightMode);
        settings->SetZoomRightPhoto(0, right);
    }
    m_photoHost->SetZoom(m_wndType, zoom.leftFactor);
}

// Sends the click first, then handles the ids special to the image view. Rename, for example,
// sends code 3, finds no case here and returns false, so the shared table raises kRename. The
// click goes out even when the action below does nothing.
bool CImageViewPopupMenu::DispatchOwn(int id)
{
    IPhotoMenuHost& host = *m_photoHost;
    for (const ClickRow& click : kImageViewClicks) {
        if (click.id == id)
            host.SendClick(kImageViewClickArea, click.code);
    }
    const bool current = host.GetCurrentWndType() == kImageViewType;
    IPhotoMenuHost::Photo photo;
    switch (id) {
    case Information:
    case PhotoInfo:
        if (current)
            host.SendInfoCommand(kImageViewType);
        return true;
    case PhotoSlideShow:
    case PhotoFullScreen:
        if (current && host.GetPhoto(kImageViewType, photo))
            host.Raise(id == PhotoSlideShow ? kSlideShow : kShowFullScreenImageView, CommandArgs::Of(photo.layerPath));
        return true;
    case SaveOriginalSize:
    // The second argument tells the sizes apart: 1 for the original size, 0 for the current one.
    case SaveCurrentSize: host.Raise(kSaveAsImage, CommandArgs::Of(0, id == SaveOriginalSize ? 1 : 0)); return true;
    case CopyOriginalSize:
    case CopyCurrentSize: host.Raise(kCopyImage, CommandArgs::Of(id == CopyOriginalSize ? 1 : 0)); return true;
    // The image view is already showing, so the id is used up without an action.
    case PhotoView: return true;
    default: return false;
    }
}

bool CFullscreenImageViewPopupMenu::DispatchOwn(int id)
{
    IPhotoMenuHost& host = *m_photoHost;
    const bool current = host.GetCurrentWndType() == kFullScreenType;
    IPhotoMenuHost::Photo photo;
    switch (id) {
    case Information:
        if (current)
            host.SendInfoCommand(kFullScreenType);
        return true;
    case PhotoView:
        // The photo is fetched before the full-screen view is told to close; if there is none, the
        // view stays open.
        if (current && host.GetPhoto(kFullScreenType, photo)) {
            host.Raise(kCloseFullScreenImageView, {});
            host.Raise(kImageView, CommandArgs::Of(std::u16string()));
        }
        return true;
    case PhotoSlideShow:
        if (current && host.GetPhoto(kFullScreenType, photo)) {
            host.Raise(kCloseFullScreenImageView, {});
            // Uses the path read before the close command, so the slide show starts from the photo
            // that was on screen.
            host.Raise(kSlideShow, CommandArgs::Of(photo.layerPath));
        }
        return true;
    // The full-screen view has no information pane, sizes to save or copy, nor a full-screen item.
    case PhotoInfo:
    case PhotoFullScreen:
    case SaveOriginalSize:
    case SaveCurrentSize:
    case CopyOriginalSize:
    case CopyCurrentSize: return true;
    default: return false;
    }
}

void CSlideViewPopupMenu::Popup(HWND owner, int x, int y)
{
    m_owner = owner;
    TrackResource(205, 0, owner, x, y, [this](HMENU menu) { Prepare(menu); });
}

void CSlideViewPopupMenu::Prepare(HMENU menu)
{
    if (m_photoHost && m_photoHost->HasMenuStatus())
        CheckMenuRadioItem(menu, PhotoView, PhotoFullScreen, PhotoSlideShow, MF_BYCOMMAND);
}

// Replaces the base's handling entirely, so the shared table is not consulted and ids outside this
// switch do nothing.
void CSlideViewPopupMenu::DispatchCommand(int id)
{
    if (!m_photoHost || !m_photoHost->HasControl() || IsUnavailable(id))
        return;
    IPhotoMenuHost& host = *m_photoHost;
    IPhotoMenuHost::Photo photo;
    switch (id) {
    case Settings:
        host.Raise(kAppEnvironment, {});
        // Hands the focus to the window that the last Popup was given as owner.
        host.FocusWindow(m_owner);
        return;
    case PhotoView:
    case PhotoFullScreen:
        host.SendClick(kSlideShowClickArea, id == PhotoView ? 16 : 17);
        // The photo is read first, as its path is still needed once the show has been told to
        // close. Without a photo the show goes on, though the click has been sent.
        if (host.GetPhoto(kSlideShowType, photo)) {
            host.Raise(kSlideClose, {});
            host.Raise(id == PhotoView ? kImageView : kShowFullScreenImageView, CommandArgs::Of(photo.layerPath));
        }
        return;
    case EndShow: host.Raise(kSlideClose, {}); return;
    default: return;
    }
}

CImageViewPopupMenuSet::CImageViewPopupMenuSet(IPhotoMenuHost* host)
    : m_host(host)
    , m_fullScreen(host)
    , m_imageView(host)
    , m_slideShow(host)
{
}

CBaseImageViewPopupMenu* CImageViewPopupMenuSet::GetCurrentMenu()
{
    // A missing host counts as type 0, which has no menu, so both callers then do nothing.
    switch (m_host ? m_host->GetCurrentWndType() : 0) {
    case kImageViewType: return &m_imageView;
    case kSlideShowType: return &m_slideShow;
    case kFullScreenType: return &m_fullScreen;
    default: return nullptr;
    }
}

void CImageViewPopupMenuSet::Popup(HWND owner, int x, int y)
{
    if (CBaseImageViewPopupMenu* menu = GetCurrentMenu())
        menu->Popup(owner, x, y);
}

void CImageViewPopupMenuSet::DispatchCommand(int id)
{
    // The window type is asked for again here, so the command goes to the menu of the window
    // current now, even if another type was current when the popup opened.
    if (CBaseImageViewPopupMenu* menu = GetCurrentMenu())
        menu->DispatchCommand(id);
}

} // namespace viewer
