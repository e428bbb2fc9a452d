/*
 * Carries out what the docked and the full-screen photo windows have in common. RouteCommand
 * receives a WM_COMMAND and sorts it into menu items, buttons that stand for a menu item and plain
 * buttons; menu items pass an availability and grey check before they become viewer commands, page
 * operations or setting changes. Setting changes come back through OnRegDataChanged, which passes
 * them on to the viewer and the bars. The rest fills the counter, zoom and information displays,
 * manages the page's event hooks, and moves the one TIFF page strip between windows while
 * recording which of them holds it.
 */
#include "imageview/window/PhotoWindowCommands.h"

#include "core/commands/ViewerCommandIds.h"
#include "common/settings/CZPRegData.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/IZPContentBase.h"
#include "imageview/fit/CZPVPhotoCalcRect.h"
#include "imageview/layers/CVirtualImageViewLayer.h"
#include "imageview/page/CZPVImagePageView.h"
#include "imageview/info/CItemInfoView.h"
#include "imageview/page/CZPVImageObj.h"
#include "imageview/page/ZoomSteps.h"
#include "imageview/toolbars/CImageViewToolbar.h"
#include "imageview/tools/CZPVToolManager.h"
#include "imageview/toolwnd/CImageViewToolWnd.h"
#include "imageview/window/CImageViewWnd.h"
#include "imageview/window/ITiffPageStrip.h"
#include "imageview/window/PhotoMenuHost.h"
#include "suitelists/ContentPath.h"
#include "core/model/IMenuStatus.h"

#include <iterator>

namespace viewer {

using namespace common;

using namespace content;

using namespace suitelists;

namespace photowindow {

namespace {

// Settings change codes the windows act on.
enum SettingsCode : int {
    kQualityChanged = 4,
    kNavigationChanged = 9,
    kFitChanged = 26,
    kDetailsChanged = 34,
    kSettingsSaved = 47,
    kTwoPhotoChanged = 48,
};

// The fit kinds of "HowToFitShowingPhoto" 0 to 4.
constexpr int kFitKindOfSetting[5]
    = { fitkind::kAutoFitIfBig, fitkind::kAutoFit, fitkind::kWidthFit, fitkind::kHeightFit, fitkind::kOriginal };
// The fit items of the popup menus for "LastHowToFitShowingPhoto" 0 to 3, then actual size.
constexpr int kFitMenuOfSetting[5] = { 32840, 32841, 32842, 32843, 32844 };
constexpr int kFullScreenMenu = 32873;
constexpr int kSlideshowMenu = 32872;
constexpr int kChangeAllMenu = 32795;
constexpr int kPrintMenu = 32781;
constexpr int kSettingsMenu = 32813;
constexpr int kBasketMenu = 32977;
constexpr int kDeleteMenu = 32779;
constexpr int kEditorMenu = 32799;
// Used as a mask, so either of the two low bits blocks an item, while a checked item (8) passes
// because 8 & 3 is 0.
constexpr UINT kGreyedState = 3;

// Sending, the editor and the file manager hand-off are not in this program. Printing, the
// batch changes, rename and save-as count once the program installed them.
constexpr int kUnavailableMenuIds[] = { 32799, 32809, 32810, 32811, 32968 };
constexpr int kRenameMenu = 32777;
constexpr int kChangeFormatMenu = 32796;
constexpr int kChangeSizeMenu = 32797;
constexpr int kSaveAsMenu = 32967;

struct CommandRow {
    int id;
    int command;
    int argument; // -1: none
};

// Menu commands that only send a viewer command.
constexpr CommandRow kMenuCommands[] = {
    { 32777, kRename, -1 },
    { kDeleteMenu, kDeleteContent, -1 },
    { 32788, kCopyImage, 0 },
    { 32790, kCopyTarget, -1 },
    { 32791, kRotateImage, 1 },
    { 32792, kRotateImage, 0 },
    { 32793, kFlipImage, 1 },
    { 32794, kFlipImage, 0 },
    { kSettingsMenu, kAppEnvironment, -1 },
    { 32850, kPrevImage, -1 },
    { 32851, kNextImage, -1 },
};

// Menu commands carried out by the photo menus (fit rules, actual size, size lock).
constexpr int kPopupSetCommands[] = { 32840, 32841, 32842, 32843, 32844, kSizeLockMenu };

// The buttons' ids, as the docked window names them (the full-screen bar uses the same).
using Button = CImageViewWnd::ButtonId;

// Buttons that run the menu command of the same meaning.
constexpr std::pair<int, int> kButtonMenus[] = {
    { Button::kSizeLockButton, kSizeLockMenu },
    { Button::kSettingsButton, kSettingsMenu },
    { Button::kChangeAllButton, kChangeAllMenu },
    { Button::kBasketButton, kBasketMenu },
    { Button::kDeleteButton, kDeleteMenu },
    { Button::kEditorButton, kEditorMenu },
};

// Only writes the setting. The view itself changes when kTwoPhotoChanged reaches OnRegDataChanged,
// which sends kSetViewTwo.
void ToggleTwoPhotos(CZPRegData* settings)
{
    if (settings)
        settings->SetShowTwoPhoto(1, !settings->GetShowTwoPhoto());
}

} // namespace

// The installed dialogs are asked for on each call, so an item becomes available as soon as the
// program installs its handler.
bool IsUnavailable(int id)
{
    if (id == kPrintMenu)
        return !CViewerControl::HasPhotoPrint();
    using Command = CViewerControl::DialogCommand;
    if (id == kChangeAllMenu)
        return !CViewerControl::HasDialog(Command::ChangeAll);
    if (id == kChangeFormatMenu)
        return !CViewerControl::HasDialog(Command::ChangeAllFormat);
    if (id == kChangeSizeMenu)
        return !CViewerControl::HasDialog(Command::ChangeAllSize);
    if (id == kRenameMenu)
        return !CViewerControl::HasDialog(Command::Rename);
    if (id == kSaveAsMenu)
        return !CViewerControl::HasDialog(Command::SaveAs);
    for (int unavailable : kUnavailableMenuIds)
        if (unavailable == id)
            return true;
    return false;
}

// Tries the command table, then the photo menus' own ids, then the cases below. It does not check
// whether the item is greyed or unavailable, so window input has to come through
// RunWindowMenuCommand. Parts missing from the target make their commands do nothing.
void RunMenuCommand(int id, const Target& t)
{
    for (const CommandRow& row : kMenuCommands) {
        if (row.id != id)
            continue;
        // 0 is a real argument (one of the two rotations, for instance), so only a negative value
        // selects the call without one.
        if (row.argument < 0)
            SendToControl(row.command);
        else
            SendToControl(row.command, row.argument);
        return;
    }
    for (int popup : kPopupSetCommands) {
        if (popup == id) {
            DispatchPhotoMenuCommand(id);
            return;
        }
    }
    CZPVToolManager* tools = t.selectionLayer ? t.selectionLayer->GetToolManager() : nullptr;
    switch (id) {
    case 32785:
        if (tools)
            tools->SelectAll(t.selectionLayer);
        break;
    case 32786:
        if (tools)
            tools->SelectNone(t.selectionLayer);
        break;
    case 32846:
        if (t.page)
            t.page->ZoomIn();
        break;
    case 32847:
        if (t.page)
            t.page->ZoomOut();
        break;
    case 32856:
        if (t.settings)
            t.settings->SetUseNavigation(1, !t.settings->GetUseNavigation());
        break;
    case 32857: ToggleTwoPhotos(t.settings); break;
    case 32860:
    case 32861:
    case 32862:
        if (t.settings)
            t.settings->SetImgProcessingAtPlusMinus(1, id - 32860);
        break;
    // Caught here so that it does not reach the default branch and the photo menus.
    case 32812: break;
    case kBasketMenu: SendToControl(kAddBasket, t.toolWnd ? t.toolWnd->m_hWnd : HWND(nullptr)); break;
    default:
        // The rest of the photo menus' items (copy sizes, full screen, slideshow…) are
        // carried out by the menus themselves.
        DispatchPhotoMenuCommand(id);
        break;
    }
}

// 0 stands for "no menu item", which RouteCommand relies on when it tests the result as a
// condition.
int MenuOfButton(int id)
{
    for (const auto& [button, menu] : kButtonMenus)
        if (button == id)
            return menu;
    return 0;
}

// The result says whether the id belongs here, not whether something happened: a zoom button
// without a page still returns true. Ids it does not know, such as kListButton and kInfoButton,
// return false and are left to the window.
bool RunButton(int id, const Target& t)
{
    switch (id) {
    case Button::kZoomOutButton:
        if (t.page)
            t.page->ZoomOut();
        return true;
    case Button::kZoomInButton:
        if (t.page)
            t.page->ZoomIn();
        return true;
    case Button::kActualSizeButton: DispatchPhotoMenuCommand(kFitMenuOfSetting[4]); return true;
    case Button::kFitButton: {
        // Returns to the last fit rule, which can only be 0 to 3; without settings the -1 makes
        // the button do nothing. A stored 2 runs item 32842.
        const int last = t.settings ? t.settings->GetLastHowToFitShowingPhoto() : -1;
        if (last >= 0 && last <= 3)
            DispatchPhotoMenuCommand(kFitMenuOfSetting[last]);
        return true;
    }
    case Button::kTwoPhotoButton:
    case Button::kTwoPhotoAltButton: ToggleTwoPhotos(t.settings); return true;
    case Button::kRotateRightButton: SendToControl(kRotateImage, 0); return true;
    case Button::kRotateLeftButton: SendToControl(kRotateImage, 1); return true;
    case Button::kPrevButton: SendToControl(kPrevImage); return true;
    case Button::kNextButton: SendToControl(kNextImage); return true;
    case Button::kSlideshowButton: DispatchPhotoMenuCommand(kSlideshowMenu); return true;
    case Button::kNothingButton: return true;
    default: return false;
    }
}

// Gives the one fit item to be marked as checked. The size lock takes precedence over the fit
// rule, and 0 means that none is marked; a fit of 4 gives 32844.
UINT CheckedFitItem(const CZPRegData* s)
{
    if (s && s->GetLockShowingPhoto())
        return kSizeLockMenu;
    const int fit = s ? s->GetHowToFitShowingPhoto() : -1;
    return fit >= 0 && fit <= 4 ? static_cast<UINT>(kFitMenuOfSetting[fit]) : 0;
}

int FitStateOf(const CZPRegData& s)
{
    return s.GetLockShowingPhoto() ? kShowFitLocked : s.GetHowToFitShowingPhoto();
}

// Both kinds of window use this. With `fullScreen` set, the quality and details changes are not
// passed on, nor is the navigation setting after a save; fit, two-photo and direct navigation
// changes are sent either way.
void OnRegDataChanged(int code, const Target& t, bool fullScreen)
{
    if (!t.settings)
        return;
    CZPRegData& s = *t.settings;
    switch (code) {
    case kQualityChanged:
        if (!fullScreen)
            SendToControl(kSetImageQuality, 1);
        break;
    case kNavigationChanged: SendToControl(kSetViewNavigation, s.GetUseNavigation()); break;
    case kFitChanged: {
        const int fit = s.GetHowToFitShowingPhoto();
        // A value outside 0 to 4 would read past the end of the table. The tool window is
        // refreshed regardless, since it also shows the size lock.
        if (fit >= 0 && fit <= 4)
            SendToControl(kSetZoom, kFitKindOfSetting[fit], 0, 1);
        if (t.toolWnd && t.toolWnd->m_hWnd)
            t.toolWnd->ShowFitState(FitStateOf(s));
        break;
    }
    case kDetailsChanged:
        if (!fullScreen)
            SendToControl(kSetViewExif, s.GetShowPhotoDetailedInfo());
        break;
    case kSettingsSaved:
        // A save reports no single setting, so each one is compared with its previous value and
        // only real differences cause a command.
        if (s.GetImgProcessingAtPlusMinus() != s.GetPreviousImgProcessingAtPlusMinus())
            SendToControl(kSetImageQuality);
        if (s.GetHideMinimapAtPlus() != s.GetPreviousHideMinimapAtPlus())
            SendToControl(kHideMinimapIfZoomIn, s.GetHideMinimapAtPlus());
        if (!fullScreen && s.GetUseNavigation() != s.GetPreviousUseNavigation())
            SendToControl(kSetViewNavigation, s.GetUseNavigation());
        // The order of the two photos takes effect only when they are laid out again, so the page
        // is shown anew from its left index.
        if (s.GetChangeLeftRightPhoto() != s.GetPreviousChangeLeftRightPhoto() && t.page && t.page->GetMode() == 1)
            t.page->ShowAt(t.page->GetLeftIndex(), 1);
        break;
    case kTwoPhotoChanged: SendToControl(kSetViewTwo, s.GetShowTwoPhoto()); break;
    default: break;
    }
}

// The count covers plain and archived photos, while the position counts just those up to and
// including `selected`. For folder, photo, folder, photo with index 3 selected, the position
// advances by 2, not 4. An index outside the folder never ends the loop early, so the position
// then counts through all photos.
PhotoCounter CountPhotos(CZPFolder& folder, int selected)
{
    PhotoCounter counter;
    counter.count = folder.GetCountOfKind(kKindPhoto) + folder.GetCountOfKind(kKindArchivePhoto);
    for (int i = 0; i < folder.GetCount(); ++i) {
        auto item = folder.GetAt(i);
        const int kind = item ? item->GetKind() : 0;
        if (kind == kKindPhoto || kind == kKindArchivePhoto)
            ++counter.position;
        if (i == selected)
            break;
    }
    return counter;
}

namespace {

std::u16string Utf16Number(int value)
{
    // to_string yields only ASCII digits and a minus sign, so each char can be widened directly to
    // UTF-16.
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

// Either bar may be null or have no window yet; each is updated independently of the other.
// Position 3 of 12 appears as "3" and "/ 12".
void ShowCounter(CViewToolbar* toolbar, CViewToolWnd* toolWnd, PhotoCounter counter, int cloudFile)
{
    if (toolbar && toolbar->m_hWnd) {
        toolbar->SetPhotoCount(counter.count);
        toolbar->EnableSlideshow(cloudFile);
    }
    if (toolWnd && toolWnd->m_hWnd) {
        toolWnd->SetCounterText(1, Utf16Number(counter.position));
        toolWnd->SetCounterText(2, u"/ " + Utf16Number(counter.count));
        toolWnd->UpdateButtonStates(cloudFile);
        toolWnd->Invalidate();
        // Paints at once instead of waiting for the message queue to run dry, so the counter keeps
        // up while photos change quickly.
        toolWnd->UpdateWindow();
    }
}

void ShowInInfoPane(CItemInfoView& pane, CZPVImageObj& image)
{
    InfoShownPhoto photo;
    photo.content = image.GetContent();
    photo.path = image.GetFilePath();
    photo.width = image.PhotoWidth();
    photo.height = image.PhotoHeight();
    // `photo` lives on the stack, so the pointer is valid for the duration of this call only.
    pane.GetEvent()->OnChangeImageViewLayer(&photo);
}

void ShowZoom(CViewToolWnd* toolWnd, int percent)
{
    if (!toolWnd || !toolWnd->m_hWnd)
        return;
    // The slider's scale is not the percentage itself, so the position is converted first;
    // ShowRatio receives both values.
    const int position = zoomsteps::ZoomToSliderPos(percent);
    toolWnd->SetSliderPos(position);
    toolWnd->ShowRatio(position, percent);
}

// The common gate for menu items and the buttons that stand for them: an unavailable or greyed
// item is dropped without a message. The information view is toggled through the callback, because
// showing it is up to the window.
void RunWindowMenuCommand(int id, const Target& target, IMenuStatus& status, const std::function<void()>& toggleInfo)
{
    if (IsUnavailable(id) || (status.GetMenuItemState(id) & kGreyedState))
        return;
    if (id == kInfoMenu)
        toggleInfo();
    else
        RunMenuCommand(id, target);
}

// Returns whether the message was consumed. Menu ids are accepted without a page and whatever the
// high word holds; buttons need a page and a high word of 0, the code of a click.
bool RouteCommand(WPARAM wParam, const Target& target, IMenuStatus& status, const std::function<void()>& toggleInfo,
    const std::function<bool(int)>& ownButton)
{
    auto menuCommand = [&](int menu) { RunWindowMenuCommand(menu, target, status, toggleInfo); };
    const int id = LOWORD(wParam);
    // Every popup-menu id counts as handled, also one that nothing here acts on.
    if (id >= kFirstMenuCommand && id <= kLastMenuCommand) {
        menuCommand(id);
        return true;
    }
    if (HIWORD(wParam) != 0 || !target.page)
        return false;
    // A button with a menu item obeys that item's grey state and counts as handled even when
    // blocked: kEditorButton maps to 32799, which IsUnavailable rejects. These buttons never reach
    // `ownButton`.
    if (const int menu = MenuOfButton(id)) {
        menuCommand(menu);
        return true;
    }
    // The window's own handler goes first, so it can replace the common behaviour of a button. Id
    // 342 that it declines ends in ZoomOut.
    return ownButton(id) || RunButton(id, target);
}

// A second call while hooked is ignored and keeps the first callbacks, so Unhook has to come
// before switching to another page. Page and settings are held as plain pointers and must outlive
// the hooks; settings may be null.
void Hooks::Hook(CZPVPageView& page, CZPRegData* settings, std::function<void(int)> onZoom,
    std::function<void(CVirtualViewLayer*)> onLayer, std::function<void(int)> onSettings)
{
    if (m_page)
        return;
    m_page = &page;
    m_zoomToken = page.OnZoomChanged.Hook(std::move(onZoom));
    m_layerToken = page.OnChangeImageViewLayer.Hook(std::move(onLayer));
    m_settings = settings;
    if (settings)
        m_settingsCookie = settings->OnRegDataChanged.Hook(std::move(onSettings));
}

void Hooks::Unhook()
{
    if (m_page) {
        m_page->OnZoomChanged.Unhook(m_zoomToken);
        m_page->OnChangeImageViewLayer.Unhook(m_layerToken);
    }
    if (m_settings && m_settingsCookie)
        m_settings->OnRegDataChanged.Unhook(m_settingsCookie);
    // Clearing everything makes a repeated Unhook harmless and lets Hook be used again.
    m_page = nullptr;
    m_settings = nullptr;
    m_zoomToken = m_layerToken = m_settingsCookie = 0;
}

// Makes the strip's folder and loader the page's source 1 and shows one of its pages. False means
// that nothing was changed, either for a negative index or because the strip has no pages or
// loader yet.
bool ShowStripPage(ITiffPageStrip& strip, CZPVImagePageView& page, int pageIndex, int& tiffFileIndex)
{
    CZPFolder* pages = strip.GetPageFolder();
    CZPCacheManager* loader = strip.GetPageLoader();
    if (pageIndex < 0 || !pages || !loader)
        return false;
    // The TIFF's folder index can be read only while source 0 is shown; afterwards the selection
    // is a page of the TIFF. With the TIFF at index 7, choosing page 2 stores 7, and choosing page
    // 3 next leaves it at 7.
    if (page.GetCurrentSource() == 0)
        tiffFileIndex = page.GetSelectedIndex();
    // Folder and loader have to be in place before ShowContent asks source 1 for the page.
    page.SetFolder(pages, 1);
    page.SetLoader(loader, 1);
    page.ShowContent(pageIndex, 1, 1);
    return true;
}

namespace {

// Remembers the window that last received the strip. The strip pointer serves for comparison only
// and is never followed.
struct StripPlace {
    const ITiffPageStrip* strip { nullptr };
    HWND host { nullptr };
};

StripPlace& LastStripPlace()
{
    static StripPlace place;
    return place;
}

} // namespace

// The strip has to be moved through here and not by calling Show directly, or StripHost would go
// on naming the previous window.
void PutStrip(ITiffPageStrip& strip, HWND host, const RECT& rect, bool show, const std::u16string& path, int pages)
{
    strip.Show(host, rect, show, path, pages);
    LastStripPlace() = { &strip, host };
}

HWND StripHost(const ITiffPageStrip& strip)
{
    return LastStripPlace().strip == &strip ? LastStripPlace().host : nullptr;
}

// Brings a strip that already holds a TIFF's pages into `host` and shows a page there; a negative
// index shows the first. The path comes from the page's selected file in its first folder, the
// page count from the strip itself. Without either one it returns false and the strip stays where
// it is.
bool AttachStripAt(ITiffPageStrip& strip, CZPVImagePageView& page, HWND host, const RECT& rect, int pageIndex,
    int& tiffFileIndex)
{
    CZPFolder* pages = strip.GetPageFolder();
    CZPFolder* folder = page.GetFirstFolder();
    auto file = folder ? folder->GetAt(page.GetSelectedIndex()) : ContentRefPtr<IZPContentBase>();
    if (!pages || !file)
        return false;
    PutStrip(strip, host, rect, true, ContentFullPath(file.Get()), pages->GetCount());
    return ShowStripPage(strip, page, pageIndex < 0 ? 0 : pageIndex, tiffFileIndex);
}

// Meant for a window about to go away: child windows are destroyed with their parent, so the strip
// is hidden and moved to `parking` first. If another window has taken the strip in the meantime,
// the host no longer matches and the strip is left alone.
void ReleaseStrip(ITiffPageStrip& strip, HWND host, HWND parking)
{
    if (!host || StripHost(strip) != host || !parking)
        return;
    PutStrip(strip, parking, RECT {}, false, u"", 0);
}

} // namespace photowindow

} // namespace viewer
